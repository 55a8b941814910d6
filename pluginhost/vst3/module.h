#pragma once

#include "abi.h"
#include "interface_ptr.h"
#include "native/result.h"
#include "platform/library.h"

#include <memory>
#include <string>

namespace quorvale::vst3 {

// What the factory says about the class the host runs.
struct ClassInfo {
    Uid cid;
    std::string name;
    std::string vendor;
    std::string version;
    std::string subCategories;
};

// A loaded VST 3 bundle: its library entered through ModuleEntry and its plug-in factory.
// The factory is released, ModuleExit called and the library unloaded when the last owner
// lets go. Error texts name the fault without the bundle path; callers add it.
class Module {
public:
    static Result<std::shared_ptr<Module>> load(const std::string& bundlePath);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    IPluginFactory& factory() const { return *factory_.get(); }

    // The first class in factory order whose category contains "Audio Module Class", with its
    // wide-character name and version when the factory offers them and they are not empty.
    Result<ClassInfo> audioModuleClass() const;

private:
    Module(std::shared_ptr<platform::Library> library, ModuleExitFunction exit,
           InterfacePtr<IPluginFactory> factory)
        : library_(std::move(library))
        , exit_(exit)
        , factory_(std::move(factory)) {}

    std::shared_ptr<platform::Library> library_;
    ModuleExitFunction exit_;
    InterfacePtr<IPluginFactory> factory_;
};

} // namespace quorvale::vst3

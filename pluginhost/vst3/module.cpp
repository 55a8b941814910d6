/*
 * Loads a VST 3 module. It finds the shared library in a bundle folder, opens it and resolves its
 * entry, exit and factory symbols. It then runs the entry function, adopts the factory and passes
 * the shared host context when the factory offers IPluginFactory3. The resulting Module holds the
 * library, the exit function and the factory reference. audioModuleClass scans the factory's
 * classes for the first audio module and merges its name, version and sub-categories from the
 * basic, second and Unicode class infos.
 */
#include "module.h"

#include "host_context.h"
#include "wide_text.h"

#include <filesystem>
#include <system_error>

namespace quorvale::vst3 {

namespace {

#if defined(__x86_64__)
constexpr const char* architectureFolder = "x86_64-linux";
#elif defined(__aarch64__)
constexpr const char* architectureFolder = "aarch64-linux";
#else
#error "no VST 3 bundle folder is known for this architecture"
#endif

// A bundle folder keeps its library at Contents/<architecture>-linux/<name>.so, where <name> is
// the folder's name without its extension. Anything else is taken to be the library itself.
Result<std::string> libraryPath(const std::string& bundlePath) {
    std::error_code error;
    // Paths that are not directories, including ones that do not exist, are returned unchanged and
    // fail later, when opened.
    if (!std::filesystem::is_directory(bundlePath, error)) return bundlePath;
    const std::string stem = std::filesystem::path(bundlePath).stem().string();
    // Example: "/p/Echo.vst3" on x86-64 gives "Contents/x86_64-linux/Echo.so".
    const std::string inside = std::string("Contents/") + architectureFolder + "/" + stem + ".so";
    const std::string library = bundlePath + "/" + inside;
    if (!std::filesystem::exists(library, error))
        return fail("the bundle has no library at " + inside);
    return library;
}

bool categoryIsAudioModule(const char* category, std::size_t capacity) {
    // Matches when audioModuleCategory appears anywhere in the category text.
    return textOfField(category, capacity).find(audioModuleCategory) != std::string::npos;
}

} // namespace

Result<std::shared_ptr<Module>> Module::load(const std::string& bundlePath) {
    const auto path = libraryPath(bundlePath);
    if (!path) return fail(path.error());
    auto library = platform::Library::open(path.value());
    if (!library) return fail(library.error());
    const auto& loaded = library.value();

    const auto entry = reinterpret_cast<ModuleEntryFunction>(loaded->symbol(moduleEntrySymbol));
    const auto exit = reinterpret_cast<ModuleExitFunction>(loaded->symbol(moduleExitSymbol));
    using GetFactory = IPluginFactory* (*)();
    const auto getFactory = reinterpret_cast<GetFactory>(loaded->symbol(factorySymbol));
    // Only the factory symbol is required; the entry and exit functions may be absent.
    if (!getFactory) return fail(std::string("the library exports no ") + factorySymbol);
    // Libraries built without the Linux entry points exist; they need no initialisation.
    if (entry && !entry(loaded->nativeHandle()))
        return fail(std::string(moduleEntrySymbol) + " failed");

    auto factory = InterfacePtr<IPluginFactory>::adopt(getFactory());
    if (!factory) {
        if (exit) exit();
        return fail(std::string(factorySymbol) + " returned no factory");
    }
    // Factories that do not offer IPluginFactory3 get no host context.
    if (auto factory3 = factory.query<IPluginFactory3>()) factory3->setHostContext(hostContext());
    return std::shared_ptr<Module>(
        new Module(std::move(library.value()), exit, std::move(factory)));
}

Module::~Module() {
    // The factory reference is released before exit_ runs, so the plug-in sees its last release
    // while the module is still initialised.
    factory_ = {};
    if (exit_) exit_();
}

Result<ClassInfo> Module::audioModuleClass() const {
    PFactoryInfo factoryInfo{};
    // The vendor comes only from the factory info; without it, the vendor stays empty.
    const bool hasFactoryInfo = factory_->getFactoryInfo(&factoryInfo) == kResultOk;
    const auto factory2 = factory_.query<IPluginFactory2>();
    const auto factory3 = factory_.query<IPluginFactory3>();

    const int32 count = factory_->countClasses();
    for (int32 index = 0; index < count; ++index) {
        PClassInfo basic{};
        // Classes whose info cannot be read, or whose category is not an audio module, are
        // skipped; the first class that matches is returned.
        if (factory_->getClassInfo(index, &basic) != kResultOk ||
            !categoryIsAudioModule(basic.category, sizeof basic.category))
            continue;
        ClassInfo info;
        info.cid = Uid::fromBytes(reinterpret_cast<const char*>(basic.cid));
        info.name = textOfField(basic.name, sizeof basic.name);
        if (hasFactoryInfo)
            info.vendor = textOfField(factoryInfo.vendor, sizeof factoryInfo.vendor);
        PClassInfo2 extended{};
        // Extended info replaces the basic name and adds the version and sub-categories.
        if (factory2 && factory2->getClassInfo2(index, &extended) == kResultOk) {
            info.name = textOfField(extended.name, sizeof extended.name);
            info.version = textOfField(extended.version, sizeof extended.version);
            info.subCategories = textOfField(extended.subCategories, sizeof extended.subCategories);
        }
        PClassInfoW wide{};
        if (factory3 && factory3->getClassInfoUnicode(index, &wide) == kResultOk) {
            const std::string name = utf8FromUtf16(wide.name, std::size(wide.name));
            const std::string version = utf8FromUtf16(wide.version, std::size(wide.version));
            // Unicode text wins only when it is non-empty.
            if (!name.empty()) info.name = name;
            if (!version.empty()) info.version = version;
            // Sub-categories come from the Unicode info only when there is no IPluginFactory2.
            if (!factory2)
                info.subCategories = textOfField(wide.subCategories, sizeof wide.subCategories);
        }
        return info;
    }
    // Reached when no class matched, including when the factory reports zero classes.
    return fail(std::string("the factory has no ") + audioModuleCategory);
}

} // namespace quorvale::vst3

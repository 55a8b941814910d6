// The Linux module entry points and the plug-in factory every VST 3 fixture exports.
#include "fixture_kit.h"

namespace fixture {
namespace {

// Serves the description a fixture returns as whichever of the three factory versions the caller
// asks for, up to the highest the description claims.
class Factory final : public Object<IPluginFactory3> {
public:
    explicit Factory(FactoryDescription description)
        : description_(std::move(description)) {}

    // A factory offers only the versions it claims to.
    tresult queryInterface(const TUID iid, void** object) override {
        // Hides versions newer than description_.version. A version-1 description refuses both
        // IPluginFactory2 and IPluginFactory3, and a version-2 one refuses only IPluginFactory3.
        // Everything else goes through Object's matching, which also answers for the older bases.
        if ((IPluginFactory3::iid.matches(iid) && description_.version < 3) ||
            (IPluginFactory2::iid.matches(iid) && description_.version < 2)) {
            *object = nullptr;
            return kNoInterface;
        }
        return Object::queryInterface(iid, object);
    }

    tresult getFactoryInfo(PFactoryInfo* info) override {
        *info = PFactoryInfo{};
        // snprintf with "%s" truncates to the field and always terminates it, so a long vendor
        // cannot overrun the fixed array.
        std::snprintf(info->vendor, sizeof info->vendor, "%s", description_.vendor);
        return kResultOk;
    }
    int32 countClasses() override { return static_cast<int32>(description_.classes.size()); }

    // Each class-info variant starts from fillShared, which clears the whole struct, so fields a
    // variant does not set read as empty.
    tresult getClassInfo(int32 index, PClassInfo* info) override {
        const ClassEntry* entry = at(index);
        if (!entry) return kInvalidArgument;
        fillShared(*info, *entry);
        std::snprintf(info->name, sizeof info->name, "%s", entry->name);
        return kResultOk;
    }
    tresult getClassInfo2(int32 index, PClassInfo2* info) override {
        const ClassEntry* entry = at(index);
        if (!entry) return kInvalidArgument;
        fillShared(*info, *entry);
        std::snprintf(info->name, sizeof info->name, "%s", entry->name);
        std::snprintf(info->subCategories, sizeof info->subCategories, "%s", entry->subCategories);
        std::snprintf(info->vendor, sizeof info->vendor, "%s", description_.vendor);
        std::snprintf(info->version, sizeof info->version, "%s", entry->version);
        std::snprintf(info->sdkVersion, sizeof info->sdkVersion, "VST 3.7");
        return kResultOk;
    }
    tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override {
        const ClassEntry* entry = at(index);
        if (!entry) return kInvalidArgument;
        fillShared(*info, *entry);
        // Copies at most 63 characters plus the terminator; a null wideName leaves the name empty.
        copyText(info->name, 64, entry->wideName);
        std::snprintf(info->subCategories, sizeof info->subCategories, "%s", entry->subCategories);
        copyText(info->version, 64, entry->wideVersion);
        return kResultOk;
    }
    tresult setHostContext(FUnknown*) override { return kResultOk; }

    tresult createInstance(FIDString cid, FIDString iid, void** object) override {
        *object = nullptr;
        for (const auto& entry : description_.classes) {
            if (!entry.cid.matches(cid)) continue;
            // create() returns an object that already holds one reference, and a successful
            // queryInterface adds the caller's. Releasing the creation reference leaves the caller
            // as the sole owner, or destroys the object when the interface is refused.
            FUnknown* created = entry.create();
            const tresult result = created->queryInterface(iid, object);
            created->release();
            return result;
        }
        // Reached when no entry's cid matches; *object is still null.
        return kInvalidArgument;
    }

private:
    // The fields every version of the class information shares; the rest starts cleared.
    template <typename Info>
    static void fillShared(Info& info, const ClassEntry& entry) {
        info = Info{};
        std::memcpy(info.cid, entry.cid.bytes.data(), 16);
        info.cardinality = 0x7FFFFFFF;
        std::snprintf(info.category, sizeof info.category, "%s", entry.category);
    }

    // Bounds check shared by all three class-info calls: a negative or too-large index yields
    // null, and those calls answer kInvalidArgument.
    const ClassEntry* at(int32 index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= description_.classes.size())
            return nullptr;
        return &description_.classes[index];
    }

    FactoryDescription description_;
};

} // namespace
} // namespace fixture

extern "C" {

// There is no per-module state to set up or tear down, so both entry points only report success.
__attribute__((visibility("default"))) bool ModuleEntry(void*) {
    return true;
}

__attribute__((visibility("default"))) bool ModuleExit() {
    return true;
}

// Each call builds a new factory from a fresh describeFactory() result, and the caller receives
// the factory's single initial reference.
__attribute__((visibility("default"))) quorvale::vst3::IPluginFactory* GetPluginFactory() {
    return new fixture::Factory(fixture::describeFactory());
}

} // extern "C"

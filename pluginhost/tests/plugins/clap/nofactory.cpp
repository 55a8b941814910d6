// A library with a CLAP entry that offers no plug-in factory.
#include "clap/abi.h"

namespace {

using namespace quorvale::clap;

bool entryInit(const char*) {
    return true;
}
void entryDeinit() {}
const void* entryFactory(const char*) {
    return nullptr;
}

} // namespace

extern "C" __attribute__((visibility("default")))
const PluginEntry clap_entry{abiVersion, entryInit, entryDeinit, entryFactory};

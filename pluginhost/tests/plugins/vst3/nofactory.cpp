// A library with the module entry points but without GetPluginFactory.
extern "C" {

__attribute__((visibility("default"))) bool ModuleEntry(void*) {
    return true;
}

__attribute__((visibility("default"))) bool ModuleExit() {
    return true;
}

} // extern "C"

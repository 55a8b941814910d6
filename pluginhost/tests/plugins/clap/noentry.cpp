// A shared library named like a CLAP bundle that exports no CLAP entry.
extern "C" __attribute__((visibility("default"))) int notAPlugin() {
    return 1;
}

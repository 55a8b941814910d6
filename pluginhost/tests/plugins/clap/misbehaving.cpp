// A stereo pass-through effect that misbehaves in the one way MISBEHAVIOUR names, built once per
// way: the host must survive each of them with an orderly answer.
#include "fixture_kit.h"

#include <dlfcn.h>
#include <string>
#include <unistd.h>

#define FIXTURE_TEXT(word) #word
#define FIXTURE_NAME(word) FIXTURE_TEXT(word)

namespace {

using namespace fixture;

enum class Misbehaviour {
    crashload,    // null write while the plug-in initialises
    hangload,     // sleeps for ever while the plug-in initialises
    crashprocess, // aborts in the first process call
    hangprocess,  // sleeps for ever in the first process call
    stdoutnoise,  // prints a debugging line to standard output while loading
    recordcrash,  // lets the host write its record, then aborts as the process exits
    stderrflood,  // writes megabytes to standard error while loading
    stderrcrash,  // explains itself on standard error, then aborts in process
};
constexpr Misbehaviour misbehaviour = Misbehaviour::MISBEHAVIOUR;

[[noreturn]] void crashWithNullWrite() {
    volatile int* volatile target = nullptr;
    *target = 1;
    std::abort();
}

[[noreturn]] void hang() {
    for (;;)
        ::sleep(1);
}

// Keeps this library mapped after the host unloads it, so that the handler registered here runs
// when the process exits, after the host has written its record.
void abortAtExit() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    Dl_info self{};
    if (::dladdr(reinterpret_cast<void*>(&abortAtExit), &self) && self.dli_fname)
        ::dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    std::atexit([] { std::abort(); });
}

void floodStandardError() {
    const std::string line(1023, 'e');
    for (int i = 0; i < 4096; ++i)
        std::fprintf(stderr, "%s\n", line.c_str());
}

class Misbehaving : public FixturePlugin {
public:
    using FixturePlugin::FixturePlugin;

    bool init() override {
        switch (misbehaviour) {
        case Misbehaviour::crashload:
            crashWithNullWrite();
        case Misbehaviour::hangload:
            hang();
        case Misbehaviour::stdoutnoise:
            std::printf("loading the misbehaving fixture\n");
            std::fflush(stdout);
            break;
        case Misbehaviour::recordcrash:
            abortAtExit();
            break;
        case Misbehaviour::stderrflood:
            floodStandardError();
            break;
        default:
            break;
        }
        return true;
    }

    const void* extension(std::string_view id) override {
        return id == audioPortsExtension ? audioPortsTable() : nullptr;
    }
    std::uint32_t portCount(bool) override { return 1; }
    bool portInfo(std::uint32_t index, bool isInput, AudioPortInfo* info) override {
        return index == 0 && describePort(info, 0, isInput ? "In" : "Out", 2, true);
    }

    ProcessStatus process(const Process& process) override {
        switch (misbehaviour) {
        case Misbehaviour::crashprocess:
            std::abort();
        case Misbehaviour::hangprocess:
            hang();
        case Misbehaviour::stderrcrash:
            std::fprintf(stderr, "  the filter state exploded at frame 0\n");
            std::abort();
        default:
            break;
        }
        for (std::uint32_t c = 0; c < 2; ++c)
            std::memcpy(process.audioOutputs[0].data32[c], process.audioInputs[0].data32[c],
                        process.framesCount * sizeof(float));
        return processContinue;
    }
};

const char* const features[] = {"audio-effect", nullptr};
const PluginDescriptor descriptor{abiVersion,
                                  "org.quorvale.fixture." FIXTURE_NAME(MISBEHAVIOUR),
                                  "Misbehaving " FIXTURE_NAME(MISBEHAVIOUR),
                                  "Quorvale Fixtures",
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  "1.0",
                                  nullptr,
                                  features};
const Registration all[] = {{&descriptor, create<Misbehaving>}};

} // namespace

std::span<const Registration> fixture::registrations() {
    return all;
}

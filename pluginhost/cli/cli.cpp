/*
 * Dispatches one command line to the scan, probe, render or render-worker mode, or prints the
 * version. scan and render hand plug-in loading to children of this program under the given time
 * limits. scan probes each bundle it finds in its own probe child, and render passes the job text,
 * unparsed, to a render-worker child. probe and render-worker are the child sides and load
 * plug-ins in this process. Each mode ends in writeRecord or failure, so standard output gets one
 * JSON line or nothing, and errors go to err with exit code 1.
 */
#include "cli.h"

#include "child_probe.h"
#include "child_render.h"
#include "core/records.h"
#include "core/render.h"
#include "core/version.h"
#include "discovery.h"
#include "formats.h"
#include "native/utf8.h"

#include <exception>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

namespace quorvale {

namespace {

constexpr const char* usage = "usage: quorvale-pluginhost <scan|probe|render> [args]";
constexpr const char* renderUsage =
    "usage: quorvale-pluginhost render [--input-file <path> --output-file <path>]";

int failure(std::ostream& err, const std::string& message) {
    err << message << '\n' << std::flush;
    return 1;
}

// Serialises first, so that a failure leaves standard output untouched.
template <typename Record>
int writeRecord(const Record& record, std::ostream& out, std::ostream& err) {
    // The line is built completely before anything is written. If toJson throws, the exception
    // becomes exit code 1 with out left empty.
    std::string line;
    try {
        line = toJson(record);
        line.push_back('\n');
    } catch (const std::exception& error) {
        return failure(err, std::string("cannot serialise the reply: ") + error.what());
    }
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.flush();
    return 0;
}

Result<std::string> readJobText(std::istream& in) {
    // Reads the stream to its end. Reaching the end is the normal case, so only bad() counts as a
    // read failure.
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return fail("cannot read the render job: the input stream failed");
    if (describeInvalidUtf8(text))
        return fail("cannot read the render job: the input is not valid UTF-8 text");
    return text;
}

// The audio files a caller names after "render" or "render-worker": both or neither. The job's
// own `inputFile` and `outputFile` are used when none are named.
Result<std::optional<RenderFiles>> readRenderFiles(const std::vector<std::string>& args) {
    std::optional<std::string> input;
    std::optional<std::string> output;
    // Options come in pairs starting at index 1. An unknown option, one given twice, or one
    // without a value fails with the render usage. Example: {"render", "--input-file", "a.wav"}
    // fails at i = 1, because i + 1 equals the size.
    for (std::size_t i = 1; i < args.size(); i += 2) {
        std::optional<std::string>* file = args[i] == "--input-file"    ? &input
                                           : args[i] == "--output-file" ? &output
                                                                        : nullptr;
        if (!file || file->has_value() || i + 1 == args.size()) return fail(renderUsage);
        *file = args[i + 1];
    }
    // Naming only one of the two files is also a usage error.
    if (input.has_value() != output.has_value()) return fail(renderUsage);
    if (!input) return std::optional<RenderFiles>();
    return std::optional<RenderFiles>(RenderFiles{*input, *output});
}

int probe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Only args[1] is used; any further arguments are ignored.
    if (args.size() < 2) return failure(err, "probe needs a path");
    return writeRecord(describeBundle(args[1]), out, err);
}

// Every argument after the mode is a root; without any, the default roots are searched.
int scan(const std::vector<std::string>& args, const ChildTimeLimits& limits, std::ostream& out,
         std::ostream& err) {
    // Example: ["scan"] searches the default roots, while ["scan", "/x"] searches only /x.
    std::vector<std::string> roots(args.begin() + 1, args.end());
    if (roots.empty()) roots = defaultRoots(RootVariables::ofThisProcess());
    const ScanReply reply = scanRoots(
        roots, [&](const std::string& bundle) { return probeInChild(bundle, limits.probe); });
    return writeRecord(reply, out, err);
}

// The job text is handed on unparsed: the worker's reader is the only one that judges it.
int render(const std::vector<std::string>& args, std::istream& in, const ChildTimeLimits& limits,
           std::ostream& out, std::ostream& err) {
    // The file options are checked before the job is read, so a usage error fails without reading
    // the input. The worker checks them again on the same arguments.
    if (auto files = readRenderFiles(args); !files) return failure(err, files.error());
    auto text = readJobText(in);
    if (!text) return failure(err, text.error());
    const std::vector<std::string> fileArguments(args.begin() + 1, args.end());
    return renderInChild(text.value(), fileArguments, limits.render, out, err);
}

int renderWorker(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err) {
    auto files = readRenderFiles(args);
    if (!files) return failure(err, files.error());
    auto text = readJobText(in);
    if (!text) return failure(err, text.error());
    auto job = readRenderJob(text.value(), files.value());
    if (!job) return failure(err, "the render job was not valid JSON: " + job.error());
    // createRenderInstance is passed as the factory, so this process creates and drives the
    // plug-in itself.
    auto reply = quorvale::render(job.value(), createRenderInstance);
    if (!reply) return failure(err, reply.error());
    return writeRecord(reply.value(), out, err);
}

} // namespace

int runCommandLine(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err, const ChildTimeLimits& limits) {
    // With no arguments there is no mode to choose, so only the usage line is written.
    if (args.empty()) return failure(err, usage);
    const std::string& mode = args.front();
    if (mode == "-V" || mode == "--version") {
        out << hostVersionText << '\n' << std::flush;
        return 0;
    }
    if (mode == "scan") return scan(args, limits, out, err);
    if (mode == "probe") return probe(args, out, err);
    if (mode == "render") return render(args, in, limits, out, err);
    if (mode == "render-worker") return renderWorker(args, in, out, err);
    return failure(err, "unknown mode: " + mode);
}

} // namespace quorvale

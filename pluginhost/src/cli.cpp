/*
 * Dispatches the host's command line to its modes by the first argument. scan and render run the
 * plug-in work in child copies of this program, in the probe and render-worker modes. probe and
 * render-worker do the work in this process and print one JSON record line. Every mode answers
 * with exit code 0 after writing to out, or with 1 after one line on err. Replies are serialised
 * whole before any byte reaches out. render-worker reads its job from standard input, which render
 * forwards to it unparsed.
 */
#include "cli.h"

#include "child_probe.h"
#include "child_render.h"
#include "discovery.h"
#include "probe.h"
#include "records.h"
#include "render.h"
#include "text.h"
#include "version.h"

#include <exception>
#include <iostream>
#include <iterator>
#include <sstream>

namespace quorvale {

namespace {

constexpr const char* usage = "usage: quorvale-pluginhost <scan|probe|render> [args]";

int failure(std::ostream& err, const std::string& message) {
    err << message << '\n' << std::flush;
    return 1;
}

// Serialises first, so that a failure leaves standard output untouched.
template <typename Record>
int writeRecord(const Record& record, std::ostream& out, std::ostream& err) {
    std::string line;
    try {
        // toJson may throw; catching it here turns that into one error line and exit code 1
        // instead of a partial line on out.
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
    // Reads standard input up to end of file; an empty input gives empty text, not an error.
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return fail("cannot read the render job: the input stream failed");
    // Valid UTF-8 is exactly the text that lossy decoding leaves unchanged, so any U+FFFD
    // substitution makes the two strings differ.
    if (utf8Lossy(text) != text)
        return fail("cannot read the render job: the input is not valid UTF-8 text");
    return text;
}

int probe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // args[0] is the mode, so the path is args[1]; any further arguments are ignored.
    if (args.size() < 2) return failure(err, "probe needs a path");
    return writeRecord(describeBundle(args[1]), out, err);
}

// Every argument after the mode is a root; without any, the default roots are searched.
int scan(const std::vector<std::string>& args, const ChildTimeLimits& limits, std::ostream& out,
         std::ostream& err) {
    // Arguments are taken as roots as they stand, so "--version" after scan is a root, not an
    // option.
    std::vector<std::string> roots(args.begin() + 1, args.end());
    if (roots.empty()) roots = defaultRoots(RootVariables::ofThisProcess());
    // Each bundle found is probed in its own child with the probe limit, so a crashing or hanging
    // plug-in ends up as a failed entry in the reply.
    const ScanReply reply = scanRoots(
        roots, [&](const std::string& bundle) { return probeInChild(bundle, limits.probe); });
    return writeRecord(reply, out, err);
}

int render(std::istream& in, const ChildTimeLimits& limits, std::ostream& out, std::ostream& err) {
    auto text = readJobText(in);
    if (!text) return failure(err, text.error());
    // The job text is forwarded unparsed; parsing happens in the worker, so a malformed job comes
    // back as the worker's standard-error line.
    return renderInChild(text.value(), limits.render, out, err);
}

int renderWorker(std::istream& in, std::ostream& out, std::ostream& err) {
    auto text = readJobText(in);
    if (!text) return failure(err, text.error());
    auto job = readRenderJob(text.value());
    if (!job) return failure(err, "the render job was not valid JSON: " + job.error());
    // Qualified, because unqualified lookup here would find the render mode function of this
    // unnamed namespace first.
    auto reply = quorvale::render(job.value());
    if (!reply) return failure(err, reply.error());
    return writeRecord(reply.value(), out, err);
}

} // namespace

int runCommandLine(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err, const ChildTimeLimits& limits) {
    // No arguments at all prints the usage line and exits with 1.
    if (args.empty()) return failure(err, usage);
    const std::string& mode = args.front();
    // The version flags are recognised only in first position.
    if (mode == "-V" || mode == "--version") {
        out << hostVersionText << '\n' << std::flush;
        return 0;
    }
    if (mode == "scan") return scan(args, limits, out, err);
    if (mode == "probe") return probe(args, out, err);
    if (mode == "render") return render(in, limits, out, err);
    // The mode that render starts in its child; it is not named in the usage line.
    if (mode == "render-worker") return renderWorker(in, out, err);
    return failure(err, "unknown mode: " + mode);
}

} // namespace quorvale

/*
 * Runs a render job in a "render-worker" child of this program and turns its outcome into the
 * render mode's answer. renderInChild locates the own executable, pipes the job text to the
 * child's standard input and passes the outcome to relayRenderOutcome. Its RenderRelay visitor
 * either writes the worker's reply to out with exit code 0, or writes exactly one message line to
 * err with exit code 1. Worker output is decoded lossily before it is written, so invalid UTF-8
 * reaches the caller as U+FFFD.
 */
#include "child_render.h"

#include "text.h"

#include <ostream>

namespace quorvale {

namespace {

// Writes the message as one line and flushes at once; 1 is the exit code of every failure of the
// render mode.
int failure(std::ostream& err, const std::string& message) {
    err << message << '\n' << std::flush;
    return 1;
}

struct RenderRelay {
    std::ostream& out;
    std::ostream& err;

    // Only exit code 0 relays standard output, and the worker's standard error is then dropped; on
    // any other code standard output is dropped instead.
    int operator()(const platform::ChildFinished& finished) const {
        if (finished.exitCode == 0) {
            // The worker's own line break is part of its reply.
            const std::string reply = utf8Lossy(finished.out);
            // Written with an explicit size, so the reply passes through byte for byte, NUL bytes
            // included.
            out.write(reply.data(), static_cast<std::streamsize>(reply.size()));
            out.flush();
            return 0;
        }
        // The worker's own message, or what a plug-in wrote before it crashed.
        const std::string message = std::string(trimWhitespace(utf8Lossy(finished.err)));
        // Error text that is empty after trimming falls through to the exit-code message: with err
        // " \n " and exit code 139 the answer is "the plugin crashed while rendering (exit code
        // 139)".
        if (!message.empty()) return failure(err, message);
        return failure(err, "the plugin crashed while rendering (exit code " +
                                std::to_string(finished.exitCode) + ")");
    }
    int operator()(const platform::ChildTimedOut& timedOut) const {
        return failure(err, platform::outcomeMessage(timedOut));
    }
    int operator()(const platform::ChildNotStarted& notStarted) const {
        return failure(err, platform::outcomeMessage(notStarted));
    }
    int operator()(const platform::ChildNotFinished& notFinished) const {
        return failure(err, platform::outcomeMessage(notFinished));
    }
};

} // namespace

int relayRenderOutcome(const platform::ChildOutcome& outcome, std::ostream& out,
                       std::ostream& err) {
    return std::visit(RenderRelay{out, err}, outcome);
}

int renderInChild(const std::string& jobText, std::chrono::seconds limit, std::ostream& out,
                  std::ostream& err) {
    auto executable = platform::ownExecutable();
    // Without the own executable no child is started, and the error still fits the one-line form.
    if (!executable) return failure(err, "cannot locate the plugin host: " + executable.error());
    return relayRenderOutcome(platform::runChild(*executable, {"render-worker"}, jobText, limit),
                              out, err);
}

} // namespace quorvale

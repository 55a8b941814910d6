/*
 * Runs a render in a worker child and turns the outcome into the render mode's output and exit
 * code. renderInChild builds the command from "render-worker" and the caller's file arguments. It
 * runs the command with the job text on standard input under a time limit and hands the outcome to
 * relayRenderOutcome. The RenderRelay visitor writes a successful reply to out after lossy UTF-8
 * decoding. Every other outcome becomes one message on err and exit code 1.
 */
#include "child_render.h"

#include "native/utf8.h"
#include "own_copy.h"

#include <ostream>

namespace quorvale {

namespace {

int failure(std::ostream& err, const std::string& message) {
    err << message << '\n' << std::flush;
    return 1;
}

struct RenderRelay {
    std::ostream& out;
    std::ostream& err;

    int operator()(const ChildFinished& finished) const {
        if (finished.exitCode == 0) {
            // The worker's own line break is part of its reply.
            const std::string reply = utf8Lossy(finished.out);
            out.write(reply.data(), static_cast<std::streamsize>(reply.size()));
            out.flush();
            return 0;
        }
        // The worker's own message, or what a plug-in wrote before it crashed.
        const std::string message = std::string(trimWhitespace(utf8Lossy(finished.err)));
        if (!message.empty()) return failure(err, message);
        // Only a crash that wrote nothing on standard error falls back to reporting the exit code.
        return failure(err, "the plugin crashed while rendering (exit code " +
                                std::to_string(finished.exitCode) + ")");
    }
    int operator()(const ChildTimedOut& timedOut) const {
        return failure(err, outcomeMessage(timedOut));
    }
    int operator()(const ChildNotStarted& notStarted) const {
        return failure(err, outcomeMessage(notStarted));
    }
    int operator()(const ChildNotFinished& notFinished) const {
        return failure(err, outcomeMessage(notFinished));
    }
};

} // namespace

int relayRenderOutcome(const ChildOutcome& outcome, std::ostream& out, std::ostream& err) {
    return std::visit(RenderRelay{out, err}, outcome);
}

int renderInChild(const std::string& jobText, const std::vector<std::string>& fileArguments,
                  std::chrono::seconds limit, std::ostream& out, std::ostream& err) {
    std::vector<std::string> arguments{"render-worker"};
    arguments.insert(arguments.end(), fileArguments.begin(), fileArguments.end());
    auto command = ownCopy(std::move(arguments));
    // If the command cannot be built, no child runs and the job text is not used.
    if (!command) return failure(err, command.error());
    return relayRenderOutcome(runChild(command.value(), jobText, limit), out, err);
}

} // namespace quorvale

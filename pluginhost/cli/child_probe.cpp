/*
 * Runs a probe child for one bundle path and turns its outcome into a BundleProbe record.
 * probeInChild builds a command that runs this program in probe mode and runs it with no standard
 * input under a time limit. It passes the outcome to probeFromOutcome, whose visitor has one case
 * per outcome kind. failedProbe's last argument is true only for a crash or a timeout, the two
 * cases where the child ended abnormally while loading.
 */
#include "child_probe.h"

#include "native/utf8.h"
#include "own_copy.h"

namespace quorvale {

namespace {

struct ProbeMapping {
    const std::string& path;

    BundleProbe operator()(const ChildFinished& finished) const {
        // A clean exit must carry a readable record. Unlike the crash case, its output is not
        // passed through utf8Lossy, so invalid bytes make it a failure.
        if (finished.exitCode == 0) {
            auto record = readBundleProbe(finished.out);
            if (!record)
                return failedProbe(path, "the probe returned unreadable output: " + record.error(),
                                   false);
            return std::move(record.value());
        }
        // A record written before the child went down still describes the bundle.
        if (auto record = readBundleProbe(utf8Lossy(finished.out)))
            return std::move(record.value());
        // The exit code is reported only when no record can be read, for example "the plugin
        // crashed while loading (exit code 3)".
        return failedProbe(path,
                           "the plugin crashed while loading (exit code " +
                               std::to_string(finished.exitCode) + ")",
                           true);
    }
    BundleProbe operator()(const ChildTimedOut& timedOut) const {
        return failedProbe(path, outcomeMessage(timedOut), true);
    }
    BundleProbe operator()(const ChildNotStarted& notStarted) const {
        return failedProbe(path, outcomeMessage(notStarted), false);
    }
    BundleProbe operator()(const ChildNotFinished& notFinished) const {
        return failedProbe(path, outcomeMessage(notFinished), false);
    }
};

} // namespace

BundleProbe probeFromOutcome(const std::string& path, const ChildOutcome& outcome) {
    return std::visit(ProbeMapping{path}, outcome);
}

BundleProbe probeInChild(const std::string& path, std::chrono::seconds limit) {
    auto command = ownCopy({"probe", path});
    // If the command to run this program cannot be built, the failure is recorded for this bundle
    // alone.
    if (!command) return failedProbe(path, command.error(), false);
    // The probe child's standard error is never used: a plug-in may print anything there.
    return probeFromOutcome(path, runChild(command.value(), std::nullopt, limit));
}

} // namespace quorvale

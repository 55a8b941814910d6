/*
 * Turns the outcome of a probe child into a BundleProbe record. probeInChild finds this program's
 * own executable, runs it in "probe" mode on one bundle path under a time limit, and hands the
 * outcome to probeFromOutcome, which visits the variant with ProbeMapping. A finished child with
 * exit code 0 must print a readable record on standard output. A child that ended badly is still
 * credited with any record it printed. Every other outcome becomes a failed probe naming the path,
 * with crashed set only for a non-zero exit without a record and for a timeout.
 */
#include "child_probe.h"

#include "text.h"

namespace quorvale {

namespace {

// Visitor over ChildOutcome holding a reference to the bundle path, so it must not outlive the
// string given to probeFromOutcome; std::visit uses it only within that call.
struct ProbeMapping {
    const std::string& path;

    BundleProbe operator()(const platform::ChildFinished& finished) const {
        if (finished.exitCode == 0) {
            // On a clean exit the raw output is parsed as it stands, so text before the record,
            // such as a plug-in's debug print, makes it unreadable; that failure is reported with
            // crashed false.
            auto record = readBundleProbe(finished.out);
            if (!record)
                return failedProbe(path, "the probe returned unreadable output: " + record.error(),
                                   false);
            return std::move(record.value());
        }
        // A record written before the child went down still describes the bundle.
        if (auto record = readBundleProbe(utf8Lossy(finished.out)))
            return std::move(record.value());
        // A child killed by signal 11 reports exit code -11 and yields "the plugin crashed while
        // loading (exit code -11)".
        return failedProbe(path,
                           "the plugin crashed while loading (exit code " +
                               std::to_string(finished.exitCode) + ")",
                           true);
    }
    // A timeout is reported with crashed true, the same as a crash that left no record.
    BundleProbe operator()(const platform::ChildTimedOut& timedOut) const {
        return failedProbe(path, platform::outcomeMessage(timedOut), true);
    }
    BundleProbe operator()(const platform::ChildNotStarted& notStarted) const {
        return failedProbe(path, platform::outcomeMessage(notStarted), false);
    }
    BundleProbe operator()(const platform::ChildNotFinished& notFinished) const {
        return failedProbe(path, platform::outcomeMessage(notFinished), false);
    }
};

} // namespace

BundleProbe probeFromOutcome(const std::string& path, const platform::ChildOutcome& outcome) {
    return std::visit(ProbeMapping{path}, outcome);
}

// Fails without starting anything when the own executable cannot be found; the child gets no
// standard input, only the mode and the path as arguments.
BundleProbe probeInChild(const std::string& path, std::chrono::seconds limit) {
    auto executable = platform::ownExecutable();
    if (!executable)
        return failedProbe(path, "cannot locate the plugin host: " + executable.error(), false);
    // The probe child's standard error is never used: a plug-in may print anything there.
    return probeFromOutcome(path,
                            platform::runChild(*executable, {"probe", path}, std::nullopt, limit));
}

} // namespace quorvale

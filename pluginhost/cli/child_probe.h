#pragma once

#include "core/records.h"
#include "native/process.h"

#include <chrono>
#include <string>

namespace quorvale {

// Describes a bundle in a "probe" child of this program, so that a plug-in that crashes or
// hangs while loading ends only that child. Every way the child ends becomes a record.
BundleProbe probeInChild(const std::string& path, std::chrono::seconds limit);

// The record for a probe child's outcome.
BundleProbe probeFromOutcome(const std::string& path, const ChildOutcome& outcome);

} // namespace quorvale

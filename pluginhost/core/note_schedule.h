#pragma once

#include "records.h"

#include <cstdint>
#include <vector>

namespace quorvale {

// One note-on or note-off that falls inside a block.
struct ScheduledNote {
    std::uint32_t offset; // frames from the block start
    std::uint32_t index;  // the note's position in the job's list
    bool isOn;
};

// The note events inside [blockStart, blockStart + blockLength): a note-on at startFrame and a
// note-off at startFrame + lengthFrames (saturating). Sorted stably by offset, note-ons before
// note-offs at the same offset, list order after that.
std::vector<ScheduledNote> scheduleNotes(const std::vector<NoteEvent>& notes,
                                         std::uint64_t blockStart, std::uint64_t blockLength);

} // namespace quorvale

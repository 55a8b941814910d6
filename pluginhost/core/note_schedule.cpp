/*
 * Turns a job's note list into the note-on and note-off events that fall in one block, with
 * offsets measured from the block start.
 */
#include "note_schedule.h"

#include <algorithm>
#include <limits>

namespace quorvale {

std::vector<ScheduledNote> scheduleNotes(const std::vector<NoteEvent>& notes,
                                         std::uint64_t blockStart, std::uint64_t blockLength) {
    const auto inBlock = [&](std::uint64_t frame) {
        // Subtracting only after the >= test avoids the overflow that blockStart + blockLength
        // could hit near the top of the 64-bit range.
        return frame >= blockStart && frame - blockStart < blockLength;
    };
    std::vector<ScheduledNote> events;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const NoteEvent& note = notes[i];
        const auto index = static_cast<std::uint32_t>(i);
        if (inBlock(note.startFrame))
            events.push_back(
                {static_cast<std::uint32_t>(note.startFrame - blockStart), index, true});
        // A note whose end would pass 2^64-1 ends there instead; startFrame 10 with lengthFrames
        // 2^64-1 ends at 2^64-1.
        const std::uint64_t end =
            note.lengthFrames > std::numeric_limits<std::uint64_t>::max() - note.startFrame
                ? std::numeric_limits<std::uint64_t>::max()
                : note.startFrame + note.lengthFrames;
        if (inBlock(end))
            events.push_back({static_cast<std::uint32_t>(end - blockStart), index, false});
    }
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
        if (a.offset != b.offset) return a.offset < b.offset;
        // Note-ons come first at equal offsets, so a zero-length note puts its on and then its off
        // at the same offset within one block.
        return a.isOn && !b.isOn;
    });
    return events;
}

} // namespace quorvale

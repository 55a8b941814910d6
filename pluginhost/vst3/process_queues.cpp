/*
 * Implements the host-side parameter changes and event list handed to a process call.
 * ParameterChanges owns one ParamValueQueue per parameter id, and each queue keeps its (offset,
 * value) points sorted by offset; EventList keeps events in the order added. Reads check the index
 * and return kInvalidArgument or null outside the range.
 */
#include "process_queues.h"

#include <algorithm>

namespace quorvale::vst3 {

tresult ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
    if (index < 0 || index >= getPointCount()) return kInvalidArgument;
    sampleOffset = points_[index].first;
    value = points_[index].second;
    return kResultOk;
}

tresult ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index) {
    // Finds the first point whose offset is not below the new one; with points at 0 and 64, adding
    // 32 inserts between them and reports index 1.
    auto at =
        std::lower_bound(points_.begin(), points_.end(), sampleOffset,
                         [](const auto& point, int32 offset) { return point.first < offset; });
    if (at != points_.end() && at->first == sampleOffset)
        at->second = value;
    else
        at = points_.insert(at, {sampleOffset, value});
    // Computed from the iterator insert returned, so it is the point's final index.
    index = static_cast<int32>(at - points_.begin());
    return kResultOk;
}

IParamValueQueue* ParameterChanges::getParameterData(int32 index) {
    if (index < 0 || index >= getParameterCount()) return nullptr;
    return queues_[index].get();
}

IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32& index) {
    for (std::size_t i = 0; i < queues_.size(); ++i)
        if (queues_[i]->getParameterId() == id) {
            index = static_cast<int32>(i);
            return queues_[i].get();
        }
    // Queues are held by unique_ptr, so a queue pointer handed out stays valid when the vector
    // grows; clear() destroys them all.
    queues_.push_back(std::make_unique<ParamValueQueue>(id));
    index = static_cast<int32>(queues_.size() - 1);
    return queues_.back().get();
}

tresult EventList::getEvent(int32 index, Event& event) {
    if (index < 0 || index >= getEventCount()) return kInvalidArgument;
    event = events_[index];
    return kResultOk;
}

tresult EventList::addEvent(Event& event) {
    events_.push_back(event);
    return kResultOk;
}

} // namespace quorvale::vst3

#pragma once

// The parameter changes and event lists the host hands to each process call. They belong to
// the host, which empties them after every call; the plug-in only reads the input ones and may
// add to the output ones, which are discarded.

#include "host_object.h"

#include <memory>
#include <utility>
#include <vector>

namespace quorvale::vst3 {

class ParamValueQueue final : public HostOwned<IParamValueQueue> {
public:
    explicit ParamValueQueue(ParamID id)
        : id_(id) {}

    ParamID getParameterId() override { return id_; }
    int32 getPointCount() override { return static_cast<int32>(points_.size()); }
    tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
    // Points stay ordered by offset; a second point at the same offset replaces the first.
    tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) override;

private:
    ParamID id_;
    std::vector<std::pair<int32, ParamValue>> points_;
};

class ParameterChanges final : public HostOwned<IParameterChanges> {
public:
    int32 getParameterCount() override { return static_cast<int32>(queues_.size()); }
    IParamValueQueue* getParameterData(int32 index) override;
    // One queue per parameter: asking again for a parameter returns its existing queue.
    IParamValueQueue* addParameterData(const ParamID& id, int32& index) override;

    void clear() { queues_.clear(); }

private:
    std::vector<std::unique_ptr<ParamValueQueue>> queues_;
};

class EventList final : public HostOwned<IEventList> {
public:
    int32 getEventCount() override { return static_cast<int32>(events_.size()); }
    tresult getEvent(int32 index, Event& event) override;
    tresult addEvent(Event& event) override;

    void clear() { events_.clear(); }

private:
    std::vector<Event> events_;
};

} // namespace quorvale::vst3

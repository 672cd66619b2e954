// The lists and streams a host written against the VST3 interfaces hands a
// plug-in: events, parameter changes and a state stream whose behaviour the
// caller chooses (how many bytes a read returns, what size it declares).
#pragma once

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sv1host {

// CPU time of the calling thread, in seconds: what a call costs, without the
// time the machine gave to other work meanwhile.
double threadSeconds();

// Objects the host owns and the plug-in only borrows: no reference counting.
#define SV1HOST_BORROWED_OBJECT                                  \
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; } \
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

class EventList : public Steinberg::Vst::IEventList {
public:
    Steinberg::int32 PLUGIN_API getEventCount() override;
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    SV1HOST_BORROWED_OBJECT

    std::vector<Steinberg::Vst::Event> events;
};

// One parameter's points in a process call: (sample offset, normalised value).
class ParamQueue : public Steinberg::Vst::IParamValueQueue {
public:
    explicit ParamQueue(Steinberg::Vst::ParamID id) : id(id) {}
    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override;
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 offset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    SV1HOST_BORROWED_OBJECT

    const Steinberg::Vst::ParamID id;
    std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points;
};

class ParamChanges : public Steinberg::Vst::IParameterChanges {
public:
    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    // The queue of id, made when there is none yet.
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    SV1HOST_BORROWED_OBJECT

    std::vector<std::unique_ptr<ParamQueue>> queues;
};

// A state stream over `bytes`, read-only. Each read returns at most
// `piece` bytes (as many as asked for when 0). With `sizeable` it answers
// ISizeableStream with `declaredSize`; `endless` streams go on past the
// bytes with filler for ever. bytesRead counts what the plug-in took.
class StateStream : public Steinberg::IBStream, public Steinberg::ISizeableStream {
public:
    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes,
                                       Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write(void*, Steinberg::int32, Steinberg::int32*) override;
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override;
    Steinberg::tresult PLUGIN_API getStreamSize(Steinberg::int64& size) override;
    Steinberg::tresult PLUGIN_API setStreamSize(Steinberg::int64) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    SV1HOST_BORROWED_OBJECT

    // A stream over the whole of `state` that declares its true size, as a
    // host's stream of a saved project does.
    static StateStream whole(std::string state);

    std::string bytes;
    Steinberg::int64 piece = 0;
    bool sizeable = true;
    Steinberg::int64 declaredSize = 0;
    bool endless = false;
    Steinberg::int64 position = 0;
    Steinberg::int64 bytesRead = 0;
};

// The component's state as getState writes it; empty when it writes none.
std::string componentState(Steinberg::Vst::IComponent& component);

} // namespace sv1host

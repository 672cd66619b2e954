/*
 * Implements the host-side VST3 objects a plug-in borrows: an event list, per-parameter point
 * queues collected in a changes list, and a read-only state stream. The stream's read size,
 * declared size and end behaviour come from its public fields. Each object keeps its data in a
 * plain vector or string that the caller fills and inspects directly. The file also measures calls
 * in thread CPU seconds and captures a component's state as bytes.
 */
#include "hostlists.h"

#include <public.sdk/source/common/memorystream.h>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace sv1host {

using namespace Steinberg;

namespace {

// Answers for the interfaces listed and FUnknown; nothing else.
template <typename... Interfaces>
tresult answer(FUnknown* self, const TUID iid, void** obj) {
    // Folds over the listed interface ids and adds FUnknown. self is returned uncast, so a class
    // with two bases must pass the pointer it means to hand out.
    const bool known =
        (FUnknownPrivate::iidEqual(iid, Interfaces::iid) || ...) || FUnknownPrivate::iidEqual(iid, FUnknown::iid);
    *obj = known ? self : nullptr;
    return known ? kResultOk : kNoInterface;
}

} // namespace

int32 PLUGIN_API EventList::getEventCount() { return static_cast<int32>(events.size()); }

tresult PLUGIN_API EventList::getEvent(int32 index, Vst::Event& e) {
    if (index < 0 || index >= getEventCount())
        return kInvalidArgument;
    e = events[static_cast<std::size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API EventList::addEvent(Vst::Event& e) {
    events.push_back(e);
    return kResultOk;
}

tresult PLUGIN_API EventList::queryInterface(const TUID iid, void** obj) {
    return answer<Vst::IEventList>(this, iid, obj);
}

int32 PLUGIN_API ParamQueue::getPointCount() { return static_cast<int32>(points.size()); }

tresult PLUGIN_API ParamQueue::getPoint(int32 index, int32& offset, Vst::ParamValue& value) {
    if (index < 0 || index >= getPointCount())
        return kResultFalse;
    offset = points[static_cast<std::size_t>(index)].first;
    value = points[static_cast<std::size_t>(index)].second;
    return kResultOk;
}

// index is the count before the append, which is the new point's position; points stay in
// insertion order and are not sorted by offset.
tresult PLUGIN_API ParamQueue::addPoint(int32 offset, Vst::ParamValue value, int32& index) {
    index = getPointCount();
    points.emplace_back(offset, value);
    return kResultOk;
}

tresult PLUGIN_API ParamQueue::queryInterface(const TUID iid, void** obj) {
    return answer<Vst::IParamValueQueue>(this, iid, obj);
}

int32 PLUGIN_API ParamChanges::getParameterCount() { return static_cast<int32>(queues.size()); }

Vst::IParamValueQueue* PLUGIN_API ParamChanges::getParameterData(int32 index) {
    return index >= 0 && index < getParameterCount() ? queues[static_cast<std::size_t>(index)].get() : nullptr;
}

// A linear search keeps one queue per id. With queues for ids 5 and 7, adding 7 returns index 1,
// and adding 9 makes a third queue at index 2.
Vst::IParamValueQueue* PLUGIN_API ParamChanges::addParameterData(const Vst::ParamID& id, int32& index) {
    for (std::size_t i = 0; i < queues.size(); ++i)
        if (queues[i]->id == id) {
            index = static_cast<int32>(i);
            return queues[i].get();
        }
    queues.push_back(std::make_unique<ParamQueue>(id));
    index = getParameterCount() - 1;
    return queues.back().get();
}

tresult PLUGIN_API ParamChanges::queryInterface(const TUID iid, void** obj) {
    return answer<Vst::IParameterChanges>(this, iid, obj);
}

tresult PLUGIN_API StateStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    const auto size = static_cast<int64>(bytes.size());
    // Example: 10 bytes, position 8, 5 asked, piece 0. A finite stream gives 2 bytes, and a read
    // past the end gives 0 with kResultOk. An endless stream gives 5, the last 3 being filler. A
    // piece of 4 caps either case at 4. A negative request reads nothing.
    int64 n = std::max<int64>(numBytes, 0);
    if (piece > 0)
        n = std::min(n, piece);
    if (!endless)
        n = std::min(n, std::max<int64>(size - position, 0));
    auto* out = static_cast<char*>(buffer);
    for (int64 i = 0; i < n; ++i)
        out[i] = position + i < size ? bytes[static_cast<std::size_t>(position + i)] : 'x';
    position += n;
    bytesRead += n;
    if (numBytesRead != nullptr)
        *numBytesRead = static_cast<int32>(n);
    return kResultOk;
}

tresult PLUGIN_API StateStream::write(void*, int32, int32* numBytesWritten) {
    if (numBytesWritten != nullptr)
        *numBytesWritten = 0;
    return kResultFalse;
}

tresult PLUGIN_API StateStream::seek(int64 pos, int32 mode, int64* result) {
    // Any mode other than set or current counts from the end of bytes, not from declaredSize;
    // positions past the end are accepted.
    const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : static_cast<int64>(bytes.size());
    if (base + pos < 0)
        return kResultFalse;
    position = base + pos;
    if (result != nullptr)
        *result = position;
    return kResultTrue;
}

tresult PLUGIN_API StateStream::tell(int64* pos) {
    if (pos == nullptr)
        return kInvalidArgument;
    *pos = position;
    return kResultTrue;
}

tresult PLUGIN_API StateStream::getStreamSize(int64& size) {
    // Reports declaredSize rather than the length of bytes, so the stream can claim a size that
    // differs from what it holds.
    size = declaredSize;
    return kResultOk;
}

tresult PLUGIN_API StateStream::setStreamSize(int64) { return kResultFalse; }

tresult PLUGIN_API StateStream::queryInterface(const TUID iid, void** obj) {
    // Answered only when sizeable, so otherwise a plug-in probing for ISizeableStream finds it
    // missing.
    if (sizeable && FUnknownPrivate::iidEqual(iid, ISizeableStream::iid)) {
        *obj = static_cast<ISizeableStream*>(this);
        return kResultOk;
    }
    return answer<IBStream>(static_cast<IBStream*>(this), iid, obj);
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

StateStream StateStream::whole(std::string state) {
    StateStream stream;
    stream.declaredSize = static_cast<int64>(state.size());
    stream.bytes = std::move(state);
    return stream;
}

std::string componentState(Vst::IComponent& component) {
    // owned adopts the new stream's first reference, so IPtr frees it on every return path.
    IPtr<MemoryStream> stream = owned(new MemoryStream());
    if (component.getState(stream) != kResultOk)
        return {};
    return std::string(stream->getData(), static_cast<std::size_t>(stream->getSize()));
}

} // namespace sv1host

// direct-render and idle: the bundle's component driven directly through the
// VST3 interfaces, as a minimal host written against the SDK does.
// direct-render plays notes. Unlike render (JUCE's hosting, which activates every bus and sends
// every event inside a block), it can leave the buses as the plug-in
// announces them, and deliver the events in process calls of no frames.
// The host fills its output buffers with a marker before every call and
// counts the samples the plug-in left as they were. It can also get things
// wrong as hosts do: announce one maximum block and send longer ones (or
// announce a maximum no block can have), process before any set-up, send
// parameter values that are no numbers, and send events in one call of no
// frames after another. idle loads an instance
// with its edit controller, makes it ready to process and then leaves it
// alone, measuring the CPU time the whole process takes meanwhile.
#include "commands.h"
#include "hostlists.h"
#include "options.h"
#include "vst3module.h"
#include "wavfile.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace sv1host {

namespace {

using namespace Steinberg;

// What the host writes into its output buffers before each call: a value no
// instrument output is likely to hold exactly.
constexpr float kHostFill = 0.375f;
constexpr double kMaxSeconds = 600.0;
// The longest call direct-render sends: longer than any maximum the plug-in
// takes, so that every way of exceeding it can be tried.
constexpr long kMaxCallFrames = 1 << 20;

struct NoteEvent {
    long long sample;
    bool on;
    int note;
    int velocity;
};

Vst::Event toEvent(const NoteEvent& n, int32 offset) {
    Vst::Event e{};
    e.busIndex = 0;
    e.sampleOffset = offset;
    e.flags = Vst::Event::kIsLive;
    if (n.on) {
        e.type = Vst::Event::kNoteOnEvent;
        e.noteOn = {0, static_cast<int16>(n.note), 0.0f, static_cast<float>(n.velocity) / 127.0f, 0, -1};
    } else {
        e.type = Vst::Event::kNoteOffEvent;
        e.noteOff = {0, static_cast<int16>(n.note), 0.0f, -1, 0.0f};
    }
    return e;
}

// A parameter-change point: a normalised value (any double, NaN and
// infinities included) at a sample of the render.
struct ParamPoint {
    std::string name; // a VST3 id, or a title the edit controller gives
    Vst::ParamID id = 0;
    double value = 0.0;
    long long sample = 0;
};

// NAME=VALUE@SECONDS; VALUE is a number, nan, inf or -inf.
bool parseParamPoint(const std::string& text, long rate, ParamPoint& out, std::string& error) {
    const auto eq = text.find('=');
    const auto at = text.rfind('@');
    if (eq == std::string::npos || eq == 0 || at == std::string::npos || at < eq) {
        error = "--param wants NAME=VALUE@SECONDS, got '" + text + "'";
        return false;
    }
    const std::string value = text.substr(eq + 1, at - eq - 1);
    char* end = nullptr;
    out.value = std::strtod(value.c_str(), &end);
    if (value.empty() || *end != 0) {
        error = "--param value is not a number: '" + value + "'";
        return false;
    }
    double seconds = 0;
    if (!parseSeconds(text.substr(at + 1), 0.0, false, kMaxSeconds, "--param time", seconds, error))
        return false;
    out.name = text.substr(0, eq);
    out.sample = std::llround(seconds * static_cast<double>(rate));
    return true;
}

// Resolves a point's name: a decimal VST3 id, or the title of one of the
// controller's parameters.
bool resolveParam(ParamPoint& p, Vst::IEditController* controller, std::string& error) {
    long id = 0;
    std::string ignored;
    if (parseInt(p.name, 0, std::numeric_limits<int32>::max(), "id", id, ignored)) {
        p.id = static_cast<Vst::ParamID>(id);
        return true;
    }
    for (int32 i = 0; controller != nullptr && i < controller->getParameterCount(); ++i) {
        Vst::ParameterInfo info{};
        if (controller->getParameterInfo(i, info) == kResultOk &&
            juce::String(juce::CharPointer_UTF16(
                reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(info.title))) == juce::String(p.name)) {
            p.id = info.id;
            return true;
        }
    }
    error = controller == nullptr ? "--param names need --with-controller (or give a VST3 id): '" + p.name + "'"
                                  : "no parameter titled '" + p.name + "'";
    return false;
}

enum class EmptyCalls { none, flush, buffers };

// Calls of no frames the host sends before the first events of the render,
// each holding `events` note events of their own: note-offs of note 0 (which
// nothing plays), or with `noteOns` note-ons of notes 20 to 119 in turn.
struct Filler {
    long calls = 0;
    long events = 0;
    bool noteOns = false;
};

// CALLSxEVENTS or CALLSxEVENTS:on
bool parseFiller(const std::string& text, Filler& out, std::string& error) {
    std::string spec = text;
    const auto colon = spec.find(':');
    if (colon != std::string::npos) {
        if (spec.substr(colon + 1) != "on") {
            error = "--filler takes CALLSxEVENTS or CALLSxEVENTS:on, not '" + text + "'";
            return false;
        }
        out.noteOns = true;
        spec = spec.substr(0, colon);
    }
    const auto x = spec.find('x');
    if (x == std::string::npos) {
        error = "--filler takes CALLSxEVENTS or CALLSxEVENTS:on, not '" + text + "'";
        return false;
    }
    return parseInt(spec.substr(0, x), 1, 100000, "--filler calls", out.calls, error) &&
           parseInt(spec.substr(x + 1), 1, 100000, "--filler events", out.events, error);
}

// The bundle's module and its first audio processor, created for a host of
// no abilities.
struct DirectInstance {
    Vst3Module module;
    MinimalHost host;
    IPtr<Vst::IComponent> component;
    FUnknownPtr<Vst::IAudioProcessor> processor;

    bool open(const std::string& bundle, std::string& error) {
        if (!module.open(bundle, error))
            return false;
        component = module.createComponent(host);
        processor = FUnknownPtr<Vst::IAudioProcessor>(component);
        if (processor == nullptr) {
            error = "the bundle gave no audio processor";
            return false;
        }
        return true;
    }
};

// Sets the processor up for rate and a maximum block, activates the output
// buses and the event input unless told not to, and starts processing
// (whatever the plug-in answered to the set-up, as a careless host does).
// Returns the answer to setupProcessing.
tresult startProcessing(Vst::IComponent& component, Vst::IAudioProcessor& processor, long rate, long maxBlock,
                        bool activateBuses) {
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, static_cast<int32>(maxBlock), static_cast<double>(rate)};
    const tresult result = processor.setupProcessing(setup);
    if (activateBuses) {
        for (int32 b = 0; b < component.getBusCount(Vst::kAudio, Vst::kOutput); ++b)
            component.activateBus(Vst::kAudio, Vst::kOutput, b, true);
        if (component.getBusCount(Vst::kEvent, Vst::kInput) > 0)
            component.activateBus(Vst::kEvent, Vst::kInput, 0, true);
    }
    component.setActive(true);
    processor.setProcessing(true);
    return result;
}

void stopProcessing(Vst::IComponent& component, Vst::IAudioProcessor& processor) {
    processor.setProcessing(false);
    component.setActive(false);
    component.terminate();
}

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Every time one of the process's threads went to sleep: its wake-ups, a
// figure the machine's load does not change.
long contextSwitches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

// The events and points of [from, from + n) of a call, moved to the start of
// that part; `first` and `last` take those before and after the call too.
void sliceInputs(const EventList& events, const ParamChanges& params, int32 from, int32 n, bool first, bool last,
                 EventList& eventsOut, ParamChanges& paramsOut) {
    const auto holds = [&](int32 offset) { return (first || offset >= from) && (last || offset < from + n); };
    eventsOut.events.clear();
    for (Vst::Event e : events.events)
        if (holds(e.sampleOffset)) {
            e.sampleOffset -= from;
            eventsOut.events.push_back(e);
        }
    paramsOut.queues.clear();
    for (const auto& q : params.queues)
        for (const auto& [offset, value] : q->points)
            if (holds(offset)) {
                int32 index = 0;
                paramsOut.addParameterData(q->id, index)->addPoint(offset - from, value, index);
            }
}

void printOutputEvent(long long sample, const Vst::Event& e) {
    switch (e.type) {
    case Vst::Event::kNoteOnEvent:
        std::printf("output event %lld note-on %d %ld\n", sample, e.noteOn.pitch, std::lround(e.noteOn.velocity * 127));
        break;
    case Vst::Event::kNoteOffEvent: std::printf("output event %lld note-off %d\n", sample, e.noteOff.pitch); break;
    case Vst::Event::kLegacyMIDICCOutEvent:
        std::printf("output event %lld controller %d %d %d\n", sample, e.midiCCOut.controlNumber, e.midiCCOut.value,
                    e.midiCCOut.value2);
        break;
    default: std::printf("output event %lld type %d\n", sample, e.type); break;
    }
}

} // namespace

int runDirectRender(const Args& args) {
    static const char* kName = "direct-render";
    ParsedArgs p;
    std::string error;
    if (!parseArgs(args,
                   {{"-o", false},
                    {"--rate", false},
                    {"--block", false},
                    {"--seconds", false},
                    {"--note", true},
                    {"--skip-bus-activation", false, true},
                    {"--events-in-empty-calls", false},
                    {"--setup-block", false},
                    {"--skip-setup", false, true},
                    {"--host-slices", false},
                    {"--param", true},
                    {"--with-controller", false, true},
                    {"--filler", false},
                    {"--print-events", false, true}},
                   p, error))
        return usageError(kName, error);
    if (p.positional.size() != 1)
        return usageError(kName, "direct-render takes one bundle path");
    if (!p.has("-o") || !p.has("--seconds"))
        return usageError(kName, "direct-render needs -o OUT.wav and --seconds S");
    long rate = 44100, block = 512;
    double seconds = 0;
    if ((p.has("--rate") && !parseInt(p.value("--rate"), 8000, 384000, "--rate", rate, error)) ||
        (p.has("--block") && !parseInt(p.value("--block"), 1, kMaxCallFrames, "--block", block, error)))
        return usageError(kName, error);
    if (!parseSeconds(p.value("--seconds"), 0.0, true, kMaxSeconds, "--seconds", seconds, error))
        return usageError(kName, error);
    long setupBlock = block, hostSlices = 0;
    if (p.has("--setup-block") && !parseInt(p.value("--setup-block"), std::numeric_limits<int32>::min(),
                                            std::numeric_limits<int32>::max(), "--setup-block", setupBlock, error))
        return usageError(kName, error);
    if (p.has("--host-slices") &&
        !parseInt(p.value("--host-slices"), 1, kMaxCallFrames, "--host-slices", hostSlices, error))
        return usageError(kName, error);
    EmptyCalls emptyCalls = EmptyCalls::none;
    if (p.has("--events-in-empty-calls")) {
        const std::string& how = p.value("--events-in-empty-calls");
        if (how == "flush")
            emptyCalls = EmptyCalls::flush;
        else if (how == "buffers")
            emptyCalls = EmptyCalls::buffers;
        else
            return usageError(kName, "--events-in-empty-calls takes flush or buffers, not '" + how + "'");
    }
    Filler filler;
    if (p.has("--filler") && !parseFiller(p.value("--filler"), filler, error))
        return usageError(kName, error);
    std::vector<NoteEvent> notes;
    if (p.has("--note"))
        for (const std::string& text : p.values.at("--note")) {
            NoteSpec n;
            if (!parseNote(text, n, error))
                return usageError(kName, error);
            notes.push_back({std::llround(n.start * static_cast<double>(rate)), true, n.note, n.velocity});
            notes.push_back({std::llround(n.end * static_cast<double>(rate)), false, n.note, 0});
        }
    std::stable_sort(notes.begin(), notes.end(), [](const NoteEvent& a, const NoteEvent& b) {
        return a.sample != b.sample ? a.sample < b.sample : !a.on && b.on;
    });
    std::vector<ParamPoint> points;
    if (p.has("--param"))
        for (const std::string& text : p.values.at("--param")) {
            ParamPoint point;
            if (!parseParamPoint(text, rate, point, error))
                return usageError(kName, error);
            points.push_back(point);
        }
    std::stable_sort(points.begin(), points.end(),
                     [](const ParamPoint& a, const ParamPoint& b) { return a.sample < b.sample; });
    const long long frames = std::llround(seconds * static_cast<double>(rate));
    if (frames < 1)
        return usageError(kName, "--seconds gives no sample at this rate");

    DirectInstance instance;
    if (!instance.open(p.positional[0], error))
        return failure(error);
    IPtr<Vst::IComponent>& component = instance.component;
    FUnknownPtr<Vst::IAudioProcessor>& processor = instance.processor;
    // With its edit controller connected the component knows the MIDI
    // controller parameters (pitch bend and the like come as those).
    IPtr<Vst::IEditController> controller;
    std::unique_ptr<Connection> connection;
    if (p.has("--with-controller")) {
        controller = instance.module.createController(*component, instance.host);
        if (controller == nullptr)
            return failure("the bundle gave no edit controller");
        connection = std::make_unique<Connection>(component, controller);
    }
    for (ParamPoint& point : points)
        if (!resolveParam(point, controller.get(), error))
            return usageError(kName, error);

    // One set of host buffers per output bus, as the plug-in announces them.
    const int32 numBuses = component->getBusCount(Vst::kAudio, Vst::kOutput);
    std::vector<std::vector<std::vector<float>>> channels(static_cast<std::size_t>(std::max(numBuses, 0)));
    std::vector<std::vector<float*>> pointers(channels.size());
    std::vector<Vst::AudioBusBuffers> buses(channels.size());
    for (int32 b = 0; b < numBuses; ++b) {
        Vst::BusInfo info{};
        component->getBusInfo(Vst::kAudio, Vst::kOutput, b, info);
        const auto k = static_cast<std::size_t>(b);
        channels[k].assign(static_cast<std::size_t>(std::max(info.channelCount, 0)),
                           std::vector<float>(static_cast<std::size_t>(block)));
        for (auto& c : channels[k])
            pointers[k].push_back(c.data());
        buses[k].numChannels = info.channelCount;
        buses[k].channelBuffers32 = pointers[k].data();
    }
    if (channels.empty() || channels[0].empty())
        return failure("the plug-in has no audio output");
    // What a host that slices its calls itself hands over: the same buffers
    // from a later frame on.
    std::vector<std::vector<float*>> slicePointers = pointers;
    std::vector<Vst::AudioBusBuffers> sliceBuses = buses;
    for (std::size_t b = 0; b < sliceBuses.size(); ++b)
        sliceBuses[b].channelBuffers32 = slicePointers[b].data();

    if (p.has("--skip-setup")) {
        std::printf("no set-up: processing straight after initialize\n");
    } else {
        const tresult setup =
            startProcessing(*component, *processor, rate, setupBlock, !p.has("--skip-bus-activation"));
        std::printf("setupProcessing with a maximum block of %ld: %s\n", setupBlock,
                    setup == kResultOk ? "accepted" : "refused");
    }

    WavWriter wav;
    if (!wav.open(p.value("-o"), static_cast<int>(rate), 2)) {
        stopProcessing(*component, *processor);
        return failure(wav.error());
    }
    const std::vector<float>& left = channels[0][0];
    const std::vector<float>& right = channels[0].size() > 1 ? channels[0][1] : channels[0][0];
    std::vector<float> interleaved(static_cast<std::size_t>(block) * 2);
    EventList events, sliceEvents, outEvents, emptyEvents;
    ParamChanges params, sliceParams;
    long long untouched = 0, refused = 0;
    std::vector<double> emptyCallTimes;
    std::size_t next = 0, nextPoint = 0;
    bool fillerSent = filler.calls == 0;
    bool written = true;

    // Calls of no frames are timed in this thread's CPU time: what the call
    // costs, without the time the machine gave to other work meanwhile.
    const auto process = [&](Vst::ProcessData& data) {
        const double started = threadSeconds();
        if (processor->process(data) != kResultOk)
            ++refused;
        if (data.numSamples == 0) {
            const double took = threadSeconds() - started;
            emptyCallTimes.push_back(took);
        }
    };
    const auto emptyCall = [&](EventList& list) {
        Vst::ProcessData data{};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = 0;
        data.numOutputs = emptyCalls == EmptyCalls::buffers ? numBuses : 0;
        data.outputs = emptyCalls == EmptyCalls::buffers ? buses.data() : nullptr;
        data.inputEvents = &list;
        process(data);
    };

    for (long long pos = 0; pos < frames && written; pos += block) {
        const int n = static_cast<int>(std::min<long long>(block, frames - pos));
        events.events.clear();
        for (; next < notes.size() && notes[next].sample < pos + n; ++next)
            events.events.push_back(toEvent(notes[next], static_cast<int32>(notes[next].sample - pos)));
        params.queues.clear();
        for (; nextPoint < points.size() && points[nextPoint].sample < pos + n; ++nextPoint) {
            int32 index = 0;
            params.addParameterData(points[nextPoint].id, index)
                ->addPoint(static_cast<int32>(points[nextPoint].sample - pos), points[nextPoint].value, index);
        }

        if (emptyCalls != EmptyCalls::none && !events.events.empty()) {
            // Calls of no frames full of events of their own first, once.
            for (long c = 0; !fillerSent && c < filler.calls; ++c) {
                emptyEvents.events.clear();
                for (long k = 0; k < filler.events; ++k)
                    emptyEvents.events.push_back(
                        toEvent({0, filler.noteOns, filler.noteOns ? static_cast<int>(20 + k % 100) : 0, 100}, 0));
                emptyCall(emptyEvents);
            }
            fillerSent = true;
            // The block's events alone first, in a call of no frames.
            for (Vst::Event& e : events.events)
                e.sampleOffset = 0;
            emptyCall(events);
            events.events.clear();
        }
        for (auto& bus : channels)
            for (auto& c : bus)
                std::fill(c.begin(), c.end(), kHostFill);
        const int part = hostSlices > 0 ? static_cast<int>(std::min<long>(hostSlices, n)) : n;
        for (int from = 0; from < n; from += part) {
            const int length = std::min(part, n - from);
            Vst::ProcessData data{};
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = length;
            data.numOutputs = numBuses;
            outEvents.events.clear();
            data.outputEvents = &outEvents;
            if (length == n) {
                data.outputs = buses.data();
                data.inputEvents = &events;
                data.inputParameterChanges = &params;
            } else {
                for (std::size_t b = 0; b < slicePointers.size(); ++b)
                    for (std::size_t c = 0; c < slicePointers[b].size(); ++c)
                        slicePointers[b][c] = pointers[b][c] + from;
                sliceInputs(events, params, from, length, from == 0, from + length >= n, sliceEvents, sliceParams);
                data.outputs = sliceBuses.data();
                data.inputEvents = &sliceEvents;
                data.inputParameterChanges = &sliceParams;
            }
            process(data);
            if (p.has("--print-events"))
                for (const Vst::Event& e : outEvents.events)
                    printOutputEvent(pos + from + e.sampleOffset, e);
        }
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            untouched += (left[k] == kHostFill) + (right[k] == kHostFill);
            interleaved[2 * k] = left[k];
            interleaved[2 * k + 1] = right[k];
        }
        written = wav.write(interleaved.data(), static_cast<std::uint64_t>(n));
    }
    if (!p.has("--skip-setup"))
        stopProcessing(*component, *processor);
    else
        component->terminate();
    connection.reset();
    if (controller != nullptr)
        controller->terminate();
    if (!written || !wav.close())
        return failure(wav.error());
    if (!emptyCallTimes.empty()) {
        double all = 0;
        for (const double t : emptyCallTimes)
            all += t;
        std::sort(emptyCallTimes.begin(), emptyCallTimes.end());
        std::printf("calls of no frames: %zu, median %.1f us, the slowest %.1f us, all of them %.3f ms (CPU time)\n",
                    emptyCallTimes.size(), emptyCallTimes[emptyCallTimes.size() / 2] * 1e6, emptyCallTimes.back() * 1e6,
                    all * 1e3);
    }
    std::printf("process calls refused: %lld\n", refused);
    std::printf("rendered %lld frames at %ld Hz in blocks of %ld; samples left as the host filled them: %lld\n", frames,
                rate, block, untouched);
    return 0;
}

int runIdle(const Args& args) {
    static const char* kName = "idle";
    ParsedArgs p;
    std::string error;
    if (!parseArgs(args, {{"--seconds", false}}, p, error))
        return usageError(kName, error);
    if (p.positional.size() != 1)
        return usageError(kName, "idle takes one bundle path");
    double seconds = 10.0;
    if (p.has("--seconds") && !parseSeconds(p.value("--seconds"), 0.0, true, 3600.0, "--seconds", seconds, error))
        return usageError(kName, error);

    DirectInstance instance;
    if (!instance.open(p.positional[0], error))
        return failure(error);
    IPtr<Vst::IComponent>& component = instance.component;
    FUnknownPtr<Vst::IAudioProcessor>& processor = instance.processor;
    IPtr<Vst::IEditController> controller = instance.module.createController(*component, instance.host);
    if (controller == nullptr)
        return failure("the bundle gave no edit controller");
    auto connection = std::make_unique<Connection>(component, controller);
    if (startProcessing(*component, *processor, static_cast<long>(kIdleRate), kIdleBlock, true) != kResultOk)
        return failure("the plug-in refused the process setup");
    // Whatever the instance does once loaded (timers started, files read)
    // settles first: the parameter tree's timer, for one, starts at 20 ms
    // after the last change and slows to 500 ms over some 6.5 s.
    std::this_thread::sleep_for(std::chrono::seconds(8));

    const double cpuBefore = processSeconds();
    const long switchesBefore = contextSwitches();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpu = processSeconds() - cpuBefore;
    const long switches = contextSwitches() - switchesBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();

    processor->setProcessing(false);
    component->setActive(false);
    connection.reset();
    controller->terminate();
    component->terminate();
    std::printf("idle for %.3f s: CPU time %.3f ms, %.1f thread wake-ups a second, %.4f %% of a core\n", wall,
                cpu * 1e3, static_cast<double>(switches) / wall, 100.0 * cpu / wall);
    return 0;
}

} // namespace sv1host

// direct-render and idle: the bundle's component driven directly through the
// VST3 interfaces, as a minimal host written against the SDK does.
// direct-render plays notes. Unlike render (JUCE's hosting, which activates every bus and sends
// every event inside a block), it can leave the buses as the plug-in
// announces them, and deliver the events in process calls of no frames.
// The host fills its output buffers with a marker before every call and
// counts the samples the plug-in left as they were. idle loads an instance
// with its edit controller, makes it ready to process and then leaves it
// alone, measuring the CPU time the whole process takes meanwhile.
#include "commands.h"
#include "options.h"
#include "vst3module.h"
#include "wavfile.h"

#include <pluginterfaces/vst/ivstevents.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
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

class EventList : public Vst::IEventList {
public:
    int32 PLUGIN_API getEventCount() override { return static_cast<int32>(events.size()); }
    tresult PLUGIN_API getEvent(int32 index, Vst::Event& e) override {
        if (index < 0 || index >= getEventCount())
            return kInvalidArgument;
        e = events[static_cast<std::size_t>(index)];
        return kResultOk;
    }
    tresult PLUGIN_API addEvent(Vst::Event& e) override {
        events.push_back(e);
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (FUnknownPrivate::iidEqual(iid, Vst::IEventList::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    std::vector<Vst::Event> events;
};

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

enum class EmptyCalls { none, flush, buffers };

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

// Sets the processor up for rate and block, activates the output buses and
// the event input unless told not to, and starts processing.
bool startProcessing(Vst::IComponent& component, Vst::IAudioProcessor& processor, long rate, long block,
                     bool activateBuses) {
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, static_cast<int32>(block), static_cast<double>(rate)};
    if (processor.setupProcessing(setup) != kResultOk)
        return false;
    if (activateBuses) {
        for (int32 b = 0; b < component.getBusCount(Vst::kAudio, Vst::kOutput); ++b)
            component.activateBus(Vst::kAudio, Vst::kOutput, b, true);
        if (component.getBusCount(Vst::kEvent, Vst::kInput) > 0)
            component.activateBus(Vst::kEvent, Vst::kInput, 0, true);
    }
    component.setActive(true);
    processor.setProcessing(true);
    return true;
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
                    {"--events-in-empty-calls", false}},
                   p, error))
        return usageError(kName, error);
    if (p.positional.size() != 1)
        return usageError(kName, "direct-render takes one bundle path");
    if (!p.has("-o") || !p.has("--seconds"))
        return usageError(kName, "direct-render needs -o OUT.wav and --seconds S");
    long rate = 0, block = 0;
    double seconds = 0;
    if (!parseRateAndBlock(p, rate, block, error))
        return usageError(kName, error);
    if (!parseSeconds(p.value("--seconds"), 0.0, true, kMaxSeconds, "--seconds", seconds, error))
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
    const long long frames = std::llround(seconds * static_cast<double>(rate));
    if (frames < 1)
        return usageError(kName, "--seconds gives no sample at this rate");

    DirectInstance instance;
    if (!instance.open(p.positional[0], error))
        return failure(error);
    IPtr<Vst::IComponent>& component = instance.component;
    FUnknownPtr<Vst::IAudioProcessor>& processor = instance.processor;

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

    if (!startProcessing(*component, *processor, rate, block, !p.has("--skip-bus-activation")))
        return failure("the plug-in refused the process setup");

    WavWriter wav;
    if (!wav.open(p.value("-o"), static_cast<int>(rate), 2)) {
        stopProcessing(*component, *processor);
        return failure(wav.error());
    }
    const std::vector<float>& left = channels[0][0];
    const std::vector<float>& right = channels[0].size() > 1 ? channels[0][1] : channels[0][0];
    std::vector<float> interleaved(static_cast<std::size_t>(block) * 2);
    EventList events;
    long long untouched = 0;
    std::size_t next = 0;
    bool written = true;
    for (long long pos = 0; pos < frames && written; pos += block) {
        const int n = static_cast<int>(std::min<long long>(block, frames - pos));
        events.events.clear();
        for (; next < notes.size() && notes[next].sample < pos + n; ++next)
            events.events.push_back(toEvent(notes[next], static_cast<int32>(notes[next].sample - pos)));

        Vst::ProcessData data{};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        if (emptyCalls != EmptyCalls::none && !events.events.empty()) {
            // The block's events alone first, in a call of no frames.
            for (Vst::Event& e : events.events)
                e.sampleOffset = 0;
            data.numSamples = 0;
            data.numOutputs = emptyCalls == EmptyCalls::buffers ? numBuses : 0;
            data.outputs = emptyCalls == EmptyCalls::buffers ? buses.data() : nullptr;
            data.inputEvents = &events;
            processor->process(data);
            events.events.clear();
        }
        for (auto& bus : channels)
            for (auto& c : bus)
                std::fill(c.begin(), c.end(), kHostFill);
        data.numSamples = n;
        data.numOutputs = numBuses;
        data.outputs = buses.data();
        data.inputEvents = &events;
        processor->process(data);
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            untouched += (left[k] == kHostFill) + (right[k] == kHostFill);
            interleaved[2 * k] = left[k];
            interleaved[2 * k + 1] = right[k];
        }
        written = wav.write(interleaved.data(), static_cast<std::uint64_t>(n));
    }
    stopProcessing(*component, *processor);
    if (!written || !wav.close())
        return failure(wav.error());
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
    if (!startProcessing(*component, *processor, static_cast<long>(kIdleRate), kIdleBlock, true))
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

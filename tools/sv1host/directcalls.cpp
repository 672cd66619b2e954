// direct-calls and direct-race: calls a careless or hostile host makes,
// through the VST3 interfaces alone. direct-calls makes each call of a list
// (null or negative bus arrays, parameter indices outside the list, bus
// arrangements the instrument cannot take, a 64-bit call after 64-bit
// processing was refused, a system-exclusive event without bytes) and prints
// the plug-in's answer and what the call changed. direct-race processes on
// one thread while another deactivates, sets up and activates the component
// again, round after round.
#include "commands.h"
#include "hostlists.h"
#include "options.h"
#include "vst3module.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace sv1host {

namespace {

using namespace Steinberg;

// What the host writes into its buffers before a call: a value no
// instrument output is likely to hold exactly.
constexpr float kFill32 = 0.375f;
constexpr double kFill64 = 0.625;

std::string answer(tresult r) {
    switch (r) {
    case kResultOk: return "ok";
    case kResultFalse: return "false";
    case kInvalidArgument: return "invalid argument";
    case kNotImplemented: return "not implemented";
    default: return "other (" + std::to_string(r) + ")";
    }
}

// The component, its audio processor and edit controller (connected), set up
// for 32-bit processing at 44.1 kHz, blocks of at most 512, and active.
struct Instance {
    Vst3Module module;
    MinimalHost host;
    IPtr<Vst::IComponent> component;
    FUnknownPtr<Vst::IAudioProcessor> processor;
    IPtr<Vst::IEditController> controller;
    std::unique_ptr<Connection> connection;

    bool open(const std::string& bundle, std::string& error) {
        if (!module.open(bundle, error))
            return false;
        component = module.createComponent(host);
        processor = FUnknownPtr<Vst::IAudioProcessor>(component);
        controller = component != nullptr ? module.createController(*component, host) : nullptr;
        if (processor == nullptr || controller == nullptr) {
            error = "the bundle gave no audio processor and edit controller";
            return false;
        }
        connection = std::make_unique<Connection>(component, controller);
        return true;
    }

    tresult setUp(int32 maxBlock, double rate) {
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, maxBlock, rate};
        return processor->setupProcessing(setup);
    }

    void start() {
        setUp(512, 44100.0);
        component->setActive(true);
        processor->setProcessing(true);
    }

    ~Instance() {
        if (component == nullptr)
            return;
        if (processor != nullptr) {
            processor->setProcessing(false);
            component->setActive(false);
        }
        connection.reset();
        if (controller != nullptr)
            controller->terminate();
        component->terminate();
    }
};

// One stereo output of 32-bit samples (and the same room as 64-bit ones),
// filled with the host's marker.
struct Buffers {
    explicit Buffers(int frames)
        : left(frames, kFill32), right(frames, kFill32), left64(frames, kFill64), right64(frames, kFill64) {
        bus.numChannels = 2;
        bus.channelBuffers32 = channels32;
        bus64.numChannels = 2;
        bus64.channelBuffers64 = channels64;
    }

    bool untouched() const {
        const auto all = [](const auto& v, auto fill) {
            return std::all_of(v.begin(), v.end(), [&](auto x) { return x == fill; });
        };
        return all(left, kFill32) && all(right, kFill32) && all(left64, kFill64) && all(right64, kFill64);
    }

    std::vector<float> left, right;
    std::vector<double> left64, right64;
    float* channels32[2] = {left.data(), right.data()};
    double* channels64[2] = {left64.data(), right64.data()};
    Vst::AudioBusBuffers bus{};
    Vst::AudioBusBuffers bus64{};
};

Vst::ProcessData processData(int32 frames) {
    Vst::ProcessData data{};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = frames;
    return data;
}

std::string arrangementName(Vst::SpeakerArrangement a) {
    if (a == Vst::SpeakerArr::kStereo)
        return "stereo";
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(a));
    return text;
}

// One call of the list: it gives what the plug-in answered and what changed.
struct Call {
    const char* name;
    std::function<std::string(Instance&)> run;
};

std::string processWithBuses(Instance& in, int32 numInputs, bool inputsThere, int32 numOutputs, bool outputsThere) {
    Buffers b(512);
    Vst::AudioBusBuffers inputs[2] = {};
    Vst::ProcessData data = processData(512);
    data.numInputs = numInputs;
    data.inputs = inputsThere ? inputs : nullptr;
    data.numOutputs = numOutputs;
    data.outputs = outputsThere ? &b.bus : nullptr;
    const tresult r = in.processor->process(data);
    return "answer " + answer(r) + "; buffers changed: " + (b.untouched() ? "no" : "yes");
}

std::string busArrangements(Instance& in, std::vector<Vst::SpeakerArrangement> inputs,
                            std::vector<Vst::SpeakerArrangement> outputs) {
    in.processor->setProcessing(false);
    in.component->setActive(false);
    const tresult r = in.processor->setBusArrangements(inputs.data(), static_cast<int32>(inputs.size()), outputs.data(),
                                                       static_cast<int32>(outputs.size()));
    Vst::SpeakerArrangement now = 0;
    in.processor->getBusArrangement(Vst::kOutput, 0, now);
    return "answer " + answer(r) + "; output now " + arrangementName(now);
}

const std::vector<Call>& calls() {
    static const std::vector<Call> list = {
        {"process 1 output bus, no array", [](Instance& in) { return processWithBuses(in, 0, false, 1, false); }},
        {"process -1 output buses, no array", [](Instance& in) { return processWithBuses(in, 0, false, -1, false); }},
        {"process -1 output buses, an array", [](Instance& in) { return processWithBuses(in, 0, false, -1, true); }},
        {"process 2 input buses, no array", [](Instance& in) { return processWithBuses(in, 2, false, 1, true); }},
        {"process 1 output bus of -2 channels",
         [](Instance& in) {
             Buffers b(512);
             b.bus.numChannels = -2;
             Vst::ProcessData data = processData(512);
             data.numOutputs = 1;
             data.outputs = &b.bus;
             const tresult r = in.processor->process(data);
             return "answer " + answer(r) + "; buffers changed: " + (b.untouched() ? "no" : "yes");
         }},
        {"getParameterInfo -1",
         [](Instance& in) {
             Vst::ParameterInfo info{};
             return "answer " + answer(in.controller->getParameterInfo(-1, info));
         }},
        {"getParameterInfo count",
         [](Instance& in) {
             Vst::ParameterInfo info{};
             return "answer " + answer(in.controller->getParameterInfo(in.controller->getParameterCount(), info));
         }},
        {"getParameterInfo INT_MAX",
         [](Instance& in) {
             Vst::ParameterInfo info{};
             return "answer " + answer(in.controller->getParameterInfo(INT_MAX, info));
         }},
        {"getParameterInfo last",
         [](Instance& in) {
             Vst::ParameterInfo info{};
             return "answer " + answer(in.controller->getParameterInfo(in.controller->getParameterCount() - 1, info));
         }},
        {"setBusArrangements 5 stereo outputs",
         [](Instance& in) {
             return busArrangements(in, {}, std::vector<Vst::SpeakerArrangement>(5, Vst::SpeakerArr::kStereo));
         }},
        {"setBusArrangements a stereo input",
         [](Instance& in) { return busArrangements(in, {Vst::SpeakerArr::kStereo}, {Vst::SpeakerArr::kStereo}); }},
        {"setBusArrangements all 64 speakers", [](Instance& in) { return busArrangements(in, {}, {~0ull}); }},
        {"setBusArrangements 5.1", [](Instance& in) { return busArrangements(in, {}, {Vst::SpeakerArr::k51}); }},
        {"setBusArrangements stereo", [](Instance& in) { return busArrangements(in, {}, {Vst::SpeakerArr::kStereo}); }},
        {"process 64-bit after 64-bit was refused",
         [](Instance& in) {
             in.processor->setProcessing(false);
             in.component->setActive(false);
             Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample64, 512, 44100.0};
             const tresult setupAnswer = in.processor->setupProcessing(setup);
             in.component->setActive(true);
             in.processor->setProcessing(true);
             Buffers b(512);
             Vst::ProcessData data = processData(512);
             data.symbolicSampleSize = Vst::kSample64;
             data.numOutputs = 1;
             data.outputs = &b.bus64;
             const tresult r = in.processor->process(data);
             return "set-up " + answer(setupAnswer) + "; answer " + answer(r) +
                    "; buffers changed: " + (b.untouched() ? "no" : "yes");
         }},
        {"process a system-exclusive event of size 0 without bytes",
         [](Instance& in) {
             Buffers b(512);
             EventList events;
             Vst::Event e{};
             e.type = Vst::Event::kDataEvent;
             e.data = {0, Vst::DataEvent::kMidiSysEx, nullptr};
             events.events.push_back(e);
             Vst::ProcessData data = processData(512);
             data.numOutputs = 1;
             data.outputs = &b.bus;
             data.inputEvents = &events;
             return "answer " + answer(in.processor->process(data));
         }},
    };
    return list;
}

} // namespace

int runDirectCalls(const Args& args) {
    static const char* kName = "direct-calls";
    ParsedArgs p;
    std::string error;
    if (!parseArgs(args, {{"--call", true}}, p, error))
        return usageError(kName, error);
    if (p.positional.size() != 1)
        return usageError(kName, "direct-calls takes one bundle path");
    std::vector<const Call*> chosen;
    for (const Call& c : calls())
        if (!p.has("--call") || std::count(p.values.at("--call").begin(), p.values.at("--call").end(), c.name) > 0)
            chosen.push_back(&c);
    if (p.has("--call") && chosen.size() != p.values.at("--call").size())
        return usageError(kName, "--call names a call of the list (sv1host help)");

    Instance in;
    if (!in.open(p.positional[0], error))
        return failure(error);
    for (const Call* c : chosen) {
        in.start();
        const std::string result = c->run(in);
        std::printf("%s: %s\n", c->name, result.c_str());
        std::fflush(stdout);
        in.processor->setProcessing(false);
        in.component->setActive(false);
    }
    return 0;
}

int runDirectRace(const Args& args) {
    static const char* kName = "direct-race";
    ParsedArgs p;
    std::string error;
    if (!parseArgs(args, {{"--rounds", false}}, p, error))
        return usageError(kName, error);
    if (p.positional.size() != 1)
        return usageError(kName, "direct-race takes one bundle path");
    long rounds = 100;
    if (p.has("--rounds") && !parseInt(p.value("--rounds"), 1, 100000, "--rounds", rounds, error))
        return usageError(kName, error);

    Instance in;
    if (!in.open(p.positional[0], error))
        return failure(error);
    in.start();

    // The audio thread: calls of 64 to 4,096 frames (longer than some of the
    // maximums announced meanwhile), a note struck every 50 calls, every
    // output sample looked at.
    constexpr int kLongest = 4096;
    std::atomic<bool> stop{false};
    std::atomic<long> calls{0};
    long rendered = 0, silenced = 0, otherAnswers = 0, untouched = 0, wild = 0;
    std::thread audio([&] {
        Buffers b(kLongest);
        EventList events;
        for (long k = 0; !stop.load(); ++k) {
            const int frames = 64 << (k % 7);
            std::fill(b.left.begin(), b.left.begin() + frames, kFill32);
            std::fill(b.right.begin(), b.right.begin() + frames, kFill32);
            events.events.clear();
            if (k % 50 == 0) {
                Vst::Event e{};
                e.type = Vst::Event::kNoteOnEvent;
                e.noteOn = {0, static_cast<int16>(48 + k / 50 % 24), 0.0f, 0.8f, 0, -1};
                events.events.push_back(e);
            }
            Vst::ProcessData data = processData(frames);
            data.numOutputs = 1;
            data.outputs = &b.bus;
            data.inputEvents = &events;
            const tresult r = in.processor->process(data);
            rendered += r == kResultOk ? 1 : 0;
            silenced += r == kResultFalse ? 1 : 0;
            otherAnswers += r != kResultOk && r != kResultFalse ? 1 : 0;
            for (int i = 0; i < frames; ++i)
                for (const float x : {b.left[static_cast<std::size_t>(i)], b.right[static_cast<std::size_t>(i)]}) {
                    untouched += x == kFill32 ? 1 : 0;
                    wild += std::isfinite(x) && std::fabs(x) < 8.0f ? 0 : 1;
                }
            calls.fetch_add(1);
        }
    });

    // The other thread: each step waits until the audio thread has made a
    // whole call since the step before, so that calls run between the steps
    // and into each of them.
    const auto afterACall = [&] {
        const long from = calls.load();
        while (calls.load() < from + 2)
            std::this_thread::yield();
    };
    const double rates[] = {44100.0, 96000.0, 48000.0};
    const int32 maximums[] = {512, 128, 2048, 4096};
    for (long r = 0; r < rounds; ++r) {
        afterACall();
        in.component->setActive(false);
        afterACall();
        in.setUp(maximums[r % 4], rates[r % 3]);
        afterACall();
        in.component->setActive(true);
    }
    afterACall();
    stop.store(true);
    audio.join();
    std::printf("rounds %ld; process calls %ld: rendered %ld, silent %ld, other answers %ld\n", rounds, calls.load(),
                rendered, silenced, otherAnswers);
    std::printf("samples left as the host filled them: %ld; samples of no number or beyond 8: %ld\n", untouched, wild);

    // The instance plays on afterwards.
    in.setUp(512, 44100.0);
    in.component->setActive(true);
    Buffers b(512);
    EventList events;
    Vst::Event e{};
    e.type = Vst::Event::kNoteOnEvent;
    e.noteOn = {0, 60, 0.0f, 0.8f, 0, -1};
    events.events.push_back(e);
    float peak = 0.0f;
    for (int k = 0; k < 40; ++k) {
        Vst::ProcessData data = processData(512);
        data.numOutputs = 1;
        data.outputs = &b.bus;
        data.inputEvents = k == 0 ? &events : nullptr;
        in.processor->process(data);
        for (const float x : b.left)
            peak = std::max(peak, std::fabs(x));
    }
    std::printf("a note after the rounds peaks at %.3f\n", static_cast<double>(peak));
    return 0;
}

} // namespace sv1host

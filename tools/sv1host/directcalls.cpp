// direct-calls and direct-race: calls a careless or hostile host makes,
// through the VST3 interfaces alone. direct-calls makes each call of a list
// (null or negative bus arrays, parameter indices outside the list, bus
// arrangements the instrument cannot take, a 64-bit call after 64-bit
// processing was refused, a system-exclusive event without bytes) and prints
// the plug-in's answer and what the call changed; its list also holds pairs
// of set-up calls made on two threads at once while a third processes.
// direct-race processes on one thread while another deactivates, sets up and
// activates the component again, round after round.
#include "commands.h"
#include "hostlists.h"
#include "options.h"
#include "vst3module.h"

#include <algorithm>
#include <atomic>
#include <chrono>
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
    double pairSeconds = 1.0; // how long each pair of set-up calls runs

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

// The events of the audio thread's call number k: a note-on every 50 calls,
// a semitone higher each time, round two octaves.
void noteNowAndThen(EventList& events, long k) {
    events.events.clear();
    if (k % 50 != 0)
        return;
    Vst::Event e{};
    e.type = Vst::Event::kNoteOnEvent;
    e.noteOn = {0, static_cast<int16>(48 + k / 50 % 24), 0.0f, 0.8f, 0, -1};
    events.events.push_back(e);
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

// What a set-up call of a pair does once, given the instance's own state as
// it was before the pair; true when its answer is one the call gives when it
// is made alone (setBusArrangements and activateBus may also be refused while
// the other thread has the instance active).
using SetUpCall = std::function<bool(Instance&, const std::string& state)>;

// setupProcessing with one maximum block and rate, then another.
SetUpCall setUpTwice(int32 firstBlock, double firstRate, int32 secondBlock, double secondRate) {
    return [=](Instance& in, const std::string&) {
        return in.setUp(firstBlock, firstRate) == kResultOk && in.setUp(secondBlock, secondRate) == kResultOk;
    };
}

bool toggleActive(Instance& in, const std::string&) {
    return in.component->setActive(false) == kResultOk && in.component->setActive(true) == kResultOk;
}

// A mono output, which the instrument refuses and answers with the nearest
// it takes, then stereo.
bool monoThenStereo(Instance& in, const std::string&) {
    bool asAlone = true;
    for (Vst::SpeakerArrangement output : {Vst::SpeakerArr::kMono, Vst::SpeakerArr::kStereo}) {
        const tresult r = in.processor->setBusArrangements(nullptr, 0, &output, 1);
        asAlone = asAlone && (r == kResultOk || r == kResultFalse);
    }
    return asAlone;
}

bool activateOutput(Instance& in, const std::string&) {
    const tresult r = in.component->activateBus(Vst::kAudio, Vst::kOutput, 0, true);
    return r == kResultOk || r == kResultFalse;
}

bool restoreState(Instance& in, const std::string& state) {
    StateStream stream = StateStream::whole(state);
    return in.component->setState(&stream) == kResultOk;
}

bool saveState(Instance& in, const std::string&) { return !componentState(*in.component).empty(); }

bool saveAndRestoreState(Instance& in, const std::string&) { return restoreState(in, componentState(*in.component)); }

bool controllerTakesState(Instance& in, const std::string& state) {
    StateStream stream = StateStream::whole(state);
    const tresult r = in.controller->setComponentState(&stream);
    return r == kResultOk || r == kNotImplemented;
}

// The peak of a note played for 40 blocks of 512 frames after the instance
// was set up again for 44.1 kHz: what tells that it plays on.
float notePeakAfterSetUp(Instance& in) {
    in.processor->setProcessing(false);
    in.component->setActive(false);
    in.setUp(512, 44100.0);
    in.component->setActive(true);
    in.processor->setProcessing(true);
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
    return peak;
}

// Two set-up calls made over and over on two threads at once, as a host
// that ignores VST3's one-thread rule does, while a third thread processes
// blocks of 512 frames with a note now and then. The calls must come one
// after the other: run together they freed each other's buffers.
std::string pairOnTwoThreads(Instance& in, const SetUpCall& first, const SetUpCall& second) {
    const std::string state = componentState(*in.component);
    if (state.empty())
        return "no state of its own";
    in.processor->setProcessing(true);
    std::atomic<bool> stop{false};
    std::atomic<long> processOther{0};
    std::thread audio([&] {
        Buffers b(512);
        EventList events;
        for (long k = 0; !stop.load(); ++k) {
            noteNowAndThen(events, k);
            Vst::ProcessData data = processData(512);
            data.numOutputs = 1;
            data.outputs = &b.bus;
            data.inputEvents = &events;
            const tresult r = in.processor->process(data);
            processOther += r == kResultOk || r == kResultFalse ? 0 : 1;
        }
    });
    // Each thread keeps within kAhead calls of the other: a quick call meets
    // a slow one several times over, and neither thread waits the pair out
    // for a lock the other keeps taking. The pair runs for its time and
    // until each thread has made kAtLeast calls.
    constexpr long kAhead = 8;
    constexpr long kAtLeast = 4;
    struct Tally {
        std::atomic<long> calls{0};
        long unexpected = 0;
    };
    Tally tallies[2];
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(in.pairSeconds);
    const auto running = [&tallies, until] {
        return std::chrono::steady_clock::now() < until || tallies[0].calls.load() < kAtLeast ||
               tallies[1].calls.load() < kAtLeast;
    };
    const auto caller = [&](const SetUpCall& call, Tally& mine, const Tally& other) {
        return std::thread([&] {
            while (running()) {
                while (other.calls.load() + kAhead < mine.calls.load() && running())
                    std::this_thread::yield();
                mine.unexpected += call(in, state) ? 0 : 1;
                ++mine.calls;
            }
        });
    };
    std::thread a = caller(first, tallies[0], tallies[1]);
    std::thread b = caller(second, tallies[1], tallies[0]);
    a.join();
    b.join();
    stop.store(true);
    audio.join();
    std::printf("  %ld and %ld calls\n", tallies[0].calls.load(), tallies[1].calls.load());

    Vst::SpeakerArrangement output = 0;
    in.processor->getBusArrangement(Vst::kOutput, 0, output);
    const float peak = notePeakAfterSetUp(in);
    const long unexpected = tallies[0].unexpected + tallies[1].unexpected;
    std::string result =
        unexpected == 0 ? "every answer as alone" : std::to_string(unexpected) + " answers not as alone";
    result += processOther.load() == 0 ? "; process answered ok or false" : "; process answered otherwise";
    result += "; output " + arrangementName(output);
    result += peak > 0.05f ? "; plays on afterwards" : "; silent afterwards";
    return result;
}

Call pairCall(const char* name, SetUpCall first, SetUpCall second) {
    return {name, [first, second](Instance& in) { return pairOnTwoThreads(in, first, second); }};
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
        pairCall("setupProcessing on two threads at once", setUpTwice(512, 44100.0, 128, 96000.0),
                 setUpTwice(2048, 48000.0, 4096, 44100.0)),
        pairCall("setupProcessing and setActive on two threads at once", setUpTwice(256, 48000.0, 1024, 44100.0),
                 toggleActive),
        pairCall("setActive and setBusArrangements on two threads at once", toggleActive, monoThenStereo),
        pairCall("activateBus and setupProcessing on two threads at once", activateOutput,
                 setUpTwice(64, 44100.0, 2048, 96000.0)),
        pairCall("setState and getState on two threads at once", restoreState, saveState),
        pairCall("setState and setActive on two threads at once", restoreState, toggleActive),
        pairCall("setComponentState and setState on two threads at once", controllerTakesState, saveAndRestoreState),
    };
    return list;
}

} // namespace

int runDirectCalls(const Args& args) {
    static const char* kName = "direct-calls";
    ParsedArgs p;
    std::string error;
    if (!parseArgs(args, {{"--call", true}, {"--pair-seconds", false}}, p, error))
        return usageError(kName, error);
    double pairSeconds = 1.0;
    if (p.has("--pair-seconds") &&
        !parseSeconds(p.value("--pair-seconds"), 0.0, true, 3600.0, "--pair-seconds", pairSeconds, error))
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
    in.pairSeconds = pairSeconds;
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
            noteNowAndThen(events, k);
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
    const float peak = notePeakAfterSetUp(in);
    std::printf("a note after the rounds peaks at %.3f\n", static_cast<double>(peak));
    return 0;
}

} // namespace sv1host

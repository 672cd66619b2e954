// render: plays MIDI through the plug-in in host-sized blocks and writes the
// main output to a 32-bit float stereo WAV.
#include "commands.h"
#include "host.h"
#include "options.h"
#include "wavfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sv1host {

namespace {

// A MIDI message placed on an absolute sample at the render rate; the list is sorted by sample,
// then rank, before playing.
struct Event {
    juce::int64 sample;
    int rank; // at one sample, note-offs go first so a repeated note restarts
    juce::MidiMessage message;
};

// Caps both --seconds and the length derived from the events.
constexpr double kMaxSeconds = 3600.0;
constexpr double kTailSeconds = 1.0;

// Rounds to the nearest sample: 0.5 s at 44100 Hz gives sample 22050. Note-offs get rank 0 so they
// sort first.
void addEvent(std::vector<Event>& events, double seconds, double rate, const juce::MidiMessage& m) {
    events.push_back({static_cast<juce::int64>(std::llround(seconds * rate)), m.isNoteOff() ? 0 : 1, m});
}

// Appends every non-meta event of all tracks to events, after any --note events, and raises
// lastSeconds. The events are left unsorted; the caller sorts them.
bool readMidiFile(const std::string& path, double rate, std::vector<Event>& events, double& lastSeconds,
                  std::string& error) {
    juce::MemoryBlock data;
    if (!readFile(path, kMaxMidiBytes, data, error))
        return false;
    juce::MemoryInputStream in(data, false);
    juce::MidiFile file;
    if (!file.readFrom(in)) {
        error = "not a standard MIDI file: " + path;
        return false;
    }
    // Uses the file's own tempo events, so the timestamps become seconds that can be scaled by the
    // rate.
    file.convertTimestampTicksToSeconds();
    for (int t = 0; t < file.getNumTracks(); ++t) {
        const juce::MidiMessageSequence& track = *file.getTrack(t);
        for (const auto* e : track) {
            // Meta events (tempo, text, end of track) are never sent to the plug-in.
            if (e->message.isMetaEvent())
                continue;
            const double at = e->message.getTimeStamp();
            // Uses the same 1e6 s limit as --note times, and refuses NaN and negative times before
            // they are turned into samples.
            if (!std::isfinite(at) || at < 0.0 || at > 1e6) {
                error = "MIDI file has an event time out of range: " + path;
                return false;
            }
            addEvent(events, at, rate, e->message);
            lastSeconds = std::max(lastSeconds, at);
        }
    }
    return true;
}

} // namespace

// Argument and note checks all run before anything is loaded, so a bad command line exits 2
// without touching the plug-in. After that come the MIDI file, plug-in load, state, --set values,
// the WAV file, and the block loop.
int runRender(const Args& args) {
    static const char* kName = "render";
    ParsedArgs p;
    std::string error;
    if (!parseArgs(args,
                   {{"-o", false},
                    {"--rate", false},
                    {"--block", false},
                    {"--seconds", false},
                    {"--note", true},
                    {"--midi", false},
                    {"--state", false},
                    {"--set", true}},
                   p, error))
        return usageError(kName, error);
    if (p.positional.size() != 1)
        return usageError(kName, "render takes one bundle path");
    if (!p.has("-o"))
        return usageError(kName, "render needs -o OUT.wav");
    long rate = 0, block = 0;
    double seconds = 0;
    if (!parseRateAndBlock(p, rate, block, error))
        return usageError(kName, error);
    if (p.has("--seconds") && !parseSeconds(p.value("--seconds"), 0.0, true, kMaxSeconds, "--seconds", seconds, error))
        return usageError(kName, error);

    std::vector<Event> events;
    double lastSeconds = 0;
    if (p.has("--note")) {
        for (const std::string& text : p.values.at("--note")) {
            NoteSpec n;
            if (!parseNote(text, n, error))
                return usageError(kName, error);
            addEvent(events, n.start, static_cast<double>(rate),
                     juce::MidiMessage::noteOn(1, n.note, static_cast<juce::uint8>(n.velocity)));
            addEvent(events, n.end, static_cast<double>(rate), juce::MidiMessage::noteOff(1, n.note));
            lastSeconds = std::max(lastSeconds, n.end);
        }
    }

    // Created before the MIDI file is read and the plug-in is loaded, and kept alive to the end of
    // the function.
    juce::ScopedJuceInitialiser_GUI juce;
    if (p.has("--midi") && !readMidiFile(p.value("--midi"), static_cast<double>(rate), events, lastSeconds, error))
        return failure(error);
    // A stable sort keeps the insertion order among equal keys, so at one sample --note events
    // stay ahead of --midi events. A note ending at 1.0 s and the same note starting there gives
    // off, then on.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.sample != b.sample ? a.sample < b.sample : a.rank < b.rank;
    });
    // Without --seconds the render runs to 1 s after the last event: a last note-off at 2.5 s
    // gives 3.5 s, which is 154350 frames at 44100 Hz.
    if (!p.has("--seconds")) {
        seconds = lastSeconds + kTailSeconds;
        if (seconds > kMaxSeconds)
            return usageError(kName, "the MIDI lasts over an hour: give --seconds");
    }
    const auto frames = static_cast<juce::int64>(std::llround(seconds * static_cast<double>(rate)));
    // A very short length can round to zero frames: 0.00001 s at 8000 Hz is llround(0.08) = 0.
    if (frames < 1)
        return usageError(kName, "--seconds gives no sample at this rate");
    if (static_cast<std::uint64_t>(frames) > WavWriter::maxFrames(2))
        return usageError(kName, "the render is too long for a WAV file");

    LoadedPlugin plugin;
    if (!loadPlugin(p.positional[0], static_cast<double>(rate), static_cast<int>(block), plugin, error))
        return failure(error);
    juce::AudioPluginInstance& instance = *plugin.instance;
    // The state is restored before --set, so the --set values override what the state held.
    if (p.has("--state")) {
        juce::MemoryBlock state;
        if (!readFile(p.value("--state"), kMaxStateBytes, state, error))
            return failure(error);
        setComponentState(instance, state);
    }
    bool usage = false;
    // setParameters reports through usage whether the error was in the command line (exit 2) or in
    // the plug-in (exit 1).
    if (p.has("--set") && !setParameters(instance, p.values.at("--set"), error, usage))
        return usage ? usageError(kName, error) : failure(error);
    instance.enableAllBuses();
    const int outputs = instance.getMainBusNumOutputChannels();
    if (outputs < 1)
        return failure("the plug-in has no audio output");
    // These are the buffer channels of the main output's first two channels. A mono main output
    // uses channel 0 for both, so the WAV file gets it on both sides.
    const int left = instance.getChannelIndexInProcessBlockBuffer(false, 0, 0);
    const int right = instance.getChannelIndexInProcessBlockBuffer(false, 0, outputs > 1 ? 1 : 0);

    WavWriter wav;
    if (!wav.open(p.value("-o"), static_cast<int>(rate), 2))
        return failure(wav.error());

    instance.prepareToPlay(static_cast<double>(rate), static_cast<int>(block));
    // One buffer serves both input and output in processBlock, so it needs the larger of the two
    // channel counts.
    const int channels = std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer(channels, static_cast<int>(block));
    juce::MidiBuffer midi;
    std::vector<float> interleaved(static_cast<std::size_t>(block) * 2);
    std::size_t next = 0;
    bool written = true;
    // The last block may be short: 154350 frames in blocks of 512 are 301 full blocks and one of
    // 238. The loop also stops at the first failed write.
    for (juce::int64 pos = 0; pos < frames && written; pos += block) {
        const int n = static_cast<int>(std::min<juce::int64>(block, frames - pos));
        // Clearing feeds silent input and keeps the previous block's output out of this one.
        buffer.clear();
        midi.clear();
        // Takes the events that fall inside this block, at offsets from its start. Events at or
        // past the end are never sent, and next ends as the count that was sent.
        for (; next < events.size() && events[next].sample < pos + n; ++next)
            midi.addEvent(events[next].message, static_cast<int>(events[next].sample - pos));
        // A view of the first n frames without copying, so a short last block reaches the plug-in
        // at its true length.
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), channels, n);
        instance.processBlock(view, midi);
        const float* l = view.getReadPointer(left);
        const float* r = view.getReadPointer(right);
        for (int i = 0; i < n; ++i) {
            interleaved[2 * static_cast<std::size_t>(i)] = l[i];
            interleaved[2 * static_cast<std::size_t>(i) + 1] = r[i];
        }
        written = wav.write(interleaved.data(), static_cast<std::uint64_t>(n));
    }
    // Resources are released even when a write failed, and before the WAV file is closed.
    instance.releaseResources();
    if (!written || !wav.close())
        return failure(wav.error());
    std::printf("rendered %lld frames at %ld Hz in blocks of %ld; MIDI events sent: %zu\n",
                static_cast<long long>(frames), rate, block, next);
    return 0;
}

} // namespace sv1host

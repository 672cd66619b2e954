// A constructed and prepared processor played block by block, as a host
// plays it: host parameters set as engine values, MIDI events at sample
// positions, the output of each block kept for inspection.
#pragma once

#include "fixture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace sv1test {

using Event = std::pair<int, juce::MidiMessage>; // sample position, message

class PlayRig {
public:
    static constexpr int kMaxBlock = 4096;

    explicit PlayRig(double rate = 44100.0, int blockSize = 512)
        : owner(std::make_unique<PluginProcessor>()), p(*owner), rate(rate), buffer(2, kMaxBlock) {
        p.prepareToPlay(rate, blockSize);
        midi.ensureSize(1 << 16);
    }

    // Sets the host parameter of a record for a part to an engine value (a
    // step index or a normalised value), as a control does.
    void set(int record, int part, float engineValue) {
        const DSPParams::Info& info = DSPParams::Infos[record];
        const float normalised =
            info.numValues >= 2 ? engineValue / static_cast<float>(info.numValues - 1) : engineValue;
        param(p, PluginProcessor::getFullParamName(record, part)).setValueNotifyingHost(normalised);
    }

    // Multi mode with this many instruments.
    void multi(int count) {
        set(DSPParams::kFirstMulti, 0, 1.0f);
        set(215, 0, static_cast<float>(count - 1));
    }

    // One block of n samples (at most kMaxBlock) with these events.
    void play(int n, std::initializer_list<Event> events = {}) {
        midi.clear();
        for (const Event& e : events)
            midi.addEvent(e.second, e.first);
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, n);
        p.processBlock(view, midi);
        last.assign(buffer.getReadPointer(0), buffer.getReadPointer(0) + n);
        lastRight.assign(buffer.getReadPointer(1), buffer.getReadPointer(1) + n);
    }

    // Plays about `seconds` in blocks of `block` samples and returns the
    // largest magnitude of either channel; every sample must be finite.
    float run(double seconds, int block = 512) {
        float peak = 0.0f;
        const int total = static_cast<int>(seconds * rate);
        for (int done = 0; done < total; done += block) {
            play(std::min(block, total - done));
            peak = std::max(peak, peakOf(last));
            peak = std::max(peak, peakOf(lastRight));
        }
        return peak;
    }

    static float peakOf(const std::vector<float>& samples) {
        float m = 0.0f;
        for (float s : samples)
            m = std::isfinite(s) ? std::max(m, std::fabs(s)) : INFINITY;
        return m;
    }

    DSPKernel::Part& part(int n) { return p.kernel.parts[n]; }

    // Voices of a part that sound (not idle and not silenced).
    int sounding(int n) {
        int count = 0;
        for (const tul::Voice& v : part(n).ensemble.voices)
            count += v.state.load() != tul::kVoiceIdle && !v.silenced.load();
        return count;
    }

    // The voice of a part holding a note (onset queued, playing or
    // releasing), or null.
    tul::Voice* voiceWith(int n, int note) {
        for (tul::Voice& v : part(n).ensemble.voices)
            if (v.state.load() != tul::kVoiceIdle && v.effectiveNote() == note)
                return &v;
        return nullptr;
    }

    std::unique_ptr<PluginProcessor> owner;
    PluginProcessor& p;
    double rate;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::vector<float> last, lastRight; // the last block's output
};

inline Event on(int position, int note, int velocity = 100, int channel = 1) {
    return {position, juce::MidiMessage::noteOn(channel, note, static_cast<juce::uint8>(velocity))};
}
inline Event off(int position, int note, int channel = 1) {
    return {position, juce::MidiMessage::noteOff(channel, note)};
}
inline Event cc(int position, int controller, int value, int channel = 1) {
    return {position, juce::MidiMessage::controllerEvent(channel, controller, value)};
}

} // namespace sv1test

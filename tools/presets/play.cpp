// A built-in preset played through the processor and measured by the
// library's level rules (see presetgen.h).
#include "presetgen.h"

#include "plugin/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace presetgen {

// Setting both the details and the preparation makes getSampleRate and getBlockSize report the
// level rate and kPlayBlock, which playPreset checks before playing.
void prepareForLevels(PluginProcessor& p) {
    p.setRateAndBufferSizeDetails(soundgen::kLevelRate, kPlayBlock);
    p.prepareToPlay(soundgen::kLevelRate, kPlayBlock);
}

soundgen::Levels playPreset(PluginProcessor& p, const soundgen::Play& play, double hold, double seconds) {
    using namespace soundgen;
    // The rate is rounded before comparing. A block size below 1 is refused, since the render
    // loops would then never advance.
    if (std::lround(p.getSampleRate()) != kLevelRate || p.getBlockSize() < 1)
        throw Error("a preset's level is measured from a processor prepared by prepareForLevels");
    const int block = p.getBlockSize();
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;

    // Whatever still sounds is cut (as a host's stop does) and the loaded
    // values reach the engine before the keys go down.
    const int settle = static_cast<int>(std::lround(kSettleSeconds * kLevelRate));
    // All-sound-off goes out only in the first settle block. The remaining blocks just run, so the
    // loaded values reach the engine before any key.
    for (int done = 0; done < settle; done += block) {
        midi.clear();
        if (done == 0)
            midi.addEvent(juce::MidiMessage::allSoundOff(1), 0);
        p.processBlock(buffer, midi);
    }

    const auto frames = static_cast<int>(std::lround(seconds * kLevelRate));
    const auto release = static_cast<int>(std::lround(hold * kLevelRate));
    const std::vector<int> keys = playedKeys(play);
    std::vector<float> left, right;
    left.reserve(static_cast<std::size_t>(frames + block));
    right.reserve(static_cast<std::size_t>(frames + block));
    for (int done = 0; done < frames; done += block) {
        midi.clear();
        for (int key : keys) {
            if (done == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, key, static_cast<juce::uint8>(kPlayVelocity)), 0);
            // The note-off lands in the block holding the release sample, at its offset. For
            // example, with release 1000 and block 480 it falls in the block starting at 960, at
            // offset 40. A hold at or beyond seconds never releases.
            if (release >= done && release < done + block)
                midi.addEvent(juce::MidiMessage::noteOff(1, key), release - done);
        }
        p.processBlock(buffer, midi);
        // The last block is cut so exactly frames samples are kept. For example, with frames 1000
        // and block 480, the block at 960 keeps 40.
        const int n = std::min(block, frames - done);
        left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + n);
        right.insert(right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + n);
    }
    return measureLevels(left, right, kLevelRate);
}

} // namespace presetgen

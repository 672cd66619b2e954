// What reaches the processor's audio callback from the editor side (the
// playing surface, the computer keyboard): the processor is prepared, its
// MIDI forwarding to the hardware is on and a recording output takes the
// place of the device, so every message a block plays is recorded.
#pragma once

#include "recording.h"

#include "plugin/PluginProcessor.h"

#include <vector>

namespace sv1test {

class ProcessorEar {
public:
    explicit ProcessorEar(PluginProcessor& p);
    // Gives the processor its hardware output back (none).
    ~ProcessorEar();
    ProcessorEar(const ProcessorEar&) = delete;
    ProcessorEar& operator=(const ProcessorEar&) = delete;

    // Plays one block and returns the messages it took in; adds them to the
    // totals.
    std::vector<Bytes> listen();

    int noteOns = 0;  // note-ons with a velocity above 0
    int noteOffs = 0; // note-offs, and note-ons with velocity 0
    int pressures = 0;

private:
    PluginProcessor& processor;
    Recording recording;
    juce::AudioBuffer<float> buffer{2, 64};
    juce::MidiBuffer midi;
};

} // namespace sv1test

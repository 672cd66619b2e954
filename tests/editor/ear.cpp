/*
 * Plays one processor block at a time into a recording output that stands in for the hardware, and
 * tallies the note-ons, note-offs and pressures it forwards.
 */
#include "ear.h"

#include "tests/support/pluginhome.h"

namespace sv1test {

ProcessorEar::ProcessorEar(PluginProcessor& p) : processor(p) {
    processor.hardwareManager.setOutput(std::make_unique<RecordingOutput>(recording));
    param(processor, "ForwardMIDIToHW").setValueNotifyingHost(1.0f);
    processor.prepareToPlay(48000.0, 64);
}

ProcessorEar::~ProcessorEar() { processor.hardwareManager.setOutput(nullptr); }

std::vector<Bytes> ProcessorEar::listen() {
    recording.clear();
    // The block's MIDI as a host hands it over: the last block's output gone.
    midi.clear();
    processor.processBlock(buffer, midi);
    std::vector<Bytes> heard = recording.all();
    for (const Bytes& m : heard) {
        // Messages that are not three bytes long are still returned, just not counted.
        if (m.size() != 3)
            continue;
        const int status = m[0] & 0xF0;
        // A note-on with velocity 0 falls through to the next test and counts as a note-off.
        if (status == 0x90 && m[2] > 0)
            ++noteOns;
        else if (status == 0x80 || status == 0x90)
            ++noteOffs;
        else if (status == 0xA0)
            ++pressures;
    }
    return heard;
}

} // namespace sv1test

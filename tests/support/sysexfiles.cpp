#include "tests/support/sysexfiles.h"

#include "synth/factorydata.h"
#include "synth/synthdata.h"
#include "synth/sysexloader.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace sv1test {

Bytes factorySet(int set) { return Bytes(tul::FactorySyx[set], tul::FactorySyx[set] + tul::FactorySyxSize[set]); }

Bytes message(std::uint8_t type, const Bytes& payload) {
    Bytes m(payload.size() + tul::sysex::kFrameBytes);
    m[0] = tul::sysex::kStart;
    m[1] = tul::sysex::kManufacturer;
    m[2] = tul::sysex::kInstrument;
    m[3] = 0x00;
    m[4] = type;
    std::copy(payload.begin(), payload.end(), m.begin() + tul::sysex::kHeaderBytes);
    m[m.size() - 2] = tul::sysex::checksum(payload.data(), payload.size());
    m[m.size() - 1] = tul::sysex::kEnd;
    return m;
}

// The 64 programs of factory set 0 with their names replaced where given.
Bytes programDump(const std::vector<std::string>& names) {
    const auto data = std::make_unique<tul::SynthData>();
    data->getFactoryProgramData(0, 0, true);
    Bytes payload(data->programs[0], data->programs[0] + tul::sysex::kProgramsPayload);
    for (std::size_t p = 0; p < names.size(); ++p) {
        std::uint8_t* const name = payload.data() + p * tul::kProgramBytes + tul::kProgramNameOffset;
        std::memset(name, 0, tul::kImageNameBytes);
        std::memcpy(name, names[p].data(), std::min<std::size_t>(tul::kImageNameBytes, names[p].size()));
    }
    return message(tul::sysex::kPrograms, payload);
}

// The messages of a sysex file as the system-exclusive events of a MIDI
// file's first track, with notes and a controller around them.
Bytes midiFileCarrying(const Bytes& syx) {
    juce::MidiMessageSequence track;
    double t = 0.0;
    track.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), t);
    for (std::size_t i = 0; i < syx.size();) {
        const std::size_t end =
            static_cast<std::size_t>(std::find(syx.begin() + static_cast<long>(i), syx.end(), 0xF7) - syx.begin());
        track.addEvent(juce::MidiMessage::createSysExMessage(syx.data() + i + 1, static_cast<int>(end - i - 1)),
                       t += 10);
        track.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100), t += 1);
        i = end + 1;
    }
    track.addEvent(juce::MidiMessage::noteOff(1, 60), t += 10);
    juce::MidiFile file;
    file.setTicksPerQuarterNote(96);
    file.addTrack(track);
    juce::MemoryOutputStream out;
    EXPECT_TRUE(file.writeTo(out));
    return Bytes(static_cast<const std::uint8_t*>(out.getData()),
                 static_cast<const std::uint8_t*>(out.getData()) + out.getDataSize());
}

} // namespace sv1test

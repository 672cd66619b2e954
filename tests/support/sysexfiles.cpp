/*
 * Builds byte inputs for sysex tests: messages framed around a payload, factory program and
 * complete dumps with names replaced, MIDI files carrying those messages (written by JUCE or chunk
 * by chunk), and sparse files. The dump builders feed message, and sysexTrack's output is a track
 * body for midiFile.
 */
#include "tests/support/sysexfiles.h"

#include "synth/factorydata.h"
#include "synth/synthdata.h"
#include "synth/sysexloader.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace sv1test {

Bytes factorySet(int set) { return Bytes(tul::FactorySyx[set], tul::FactorySyx[set] + tul::FactorySyxSize[set]); }

Bytes message(std::uint8_t type, const Bytes& payload) {
    // The frame adds the five header bytes before the payload and the checksum and end byte after
    // it.
    Bytes m(payload.size() + tul::sysex::kFrameBytes);
    m[0] = tul::sysex::kStart;
    m[1] = tul::sysex::kManufacturer;
    m[2] = tul::sysex::kInstrument;
    m[3] = 0x00;
    m[4] = type;
    std::copy(payload.begin(), payload.end(), m.begin() + tul::sysex::kHeaderBytes);
    // The checksum covers the payload only.
    m[m.size() - 2] = tul::sysex::checksum(payload.data(), payload.size());
    m[m.size() - 1] = tul::sysex::kEnd;
    return m;
}

namespace {

// Longer names are truncated to kImageNameBytes and shorter ones padded with zeros; programs past
// names.size() keep their names.
void renamePrograms(std::uint8_t* programs, const std::vector<std::string>& names) {
    for (std::size_t p = 0; p < names.size(); ++p) {
        std::uint8_t* const name = programs + p * tul::kProgramBytes + tul::kProgramNameOffset;
        std::memset(name, 0, tul::kImageNameBytes);
        std::memcpy(name, names[p].data(), std::min<std::size_t>(tul::kImageNameBytes, names[p].size()));
    }
}

} // namespace

// The 64 programs of factory set 0 with their names replaced where given.
Bytes programDump(const std::vector<std::string>& names) {
    const auto data = std::make_unique<tul::SynthData>();
    data->getFactoryProgramData(0, 0, true);
    // The payload is read as one contiguous run starting at the first program.
    Bytes payload(data->programs[0], data->programs[0] + tul::sysex::kProgramsPayload);
    renamePrograms(payload.data(), names);
    return message(tul::sysex::kPrograms, payload);
}

Bytes completeDump(const std::vector<std::string>& names) {
    const Bytes set = factorySet(0);
    const std::size_t length = static_cast<std::size_t>(tul::sysex::messageLength(tul::sysex::kCompleteDump));
    // A match needs the start byte at i, the complete-dump type at i+4 and the end byte at
    // i+length-1.
    for (std::size_t i = 0; i + length <= set.size(); ++i) {
        if (set[i] == tul::sysex::kStart && set[i + 4] == tul::sysex::kCompleteDump &&
            set[i + length - 1] == tul::sysex::kEnd) {
            // Header and the trailing checksum and end bytes are dropped.
            Bytes payload(set.begin() + static_cast<long>(i) + tul::sysex::kHeaderBytes,
                          set.begin() + static_cast<long>(i + length) - 2);
            renamePrograms(payload.data(), names);
            return message(tul::sysex::kCompleteDump, payload);
        }
    }
    // Callers get an empty vector after the failure.
    ADD_FAILURE() << "factory set 0 holds no complete dump";
    return {};
}

// The messages of a sysex file as the system-exclusive events of a MIDI
// file's first track, with notes and a controller around them.
Bytes midiFileCarrying(const Bytes& syx) {
    juce::MidiMessageSequence track;
    double t = 0.0;
    track.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), t);
    // Each message runs to its 0xF7; only the bytes between F0 and F7 go to JUCE. Times: note at
    // 0, first sysex at 10, controller at 11, next sysex at 21.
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

// Variable-length quantity, seven bits per byte, high bit set on all but the last; 200 gives 0x81
// 0x48.
Bytes midiNumber(std::uint32_t value) {
    Bytes out{static_cast<std::uint8_t>(value & 0x7F)};
    while ((value >>= 7) != 0)
        out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    return out;
}

Bytes midiFile(const std::vector<Bytes>& tracks) {
    const auto be = [](Bytes& out, std::uint32_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    Bytes file = {'M', 'T', 'h', 'd'};
    // Format 1, the track count, then 96 ticks per quarter note; each track chunk has a four-byte
    // big-endian length.
    be(file, 6, 4);
    be(file, 1, 2);
    be(file, static_cast<std::uint32_t>(tracks.size()), 2);
    be(file, 96, 2);
    for (const Bytes& track : tracks) {
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        be(file, static_cast<std::uint32_t>(track.size()), 4);
        file.insert(file.end(), track.begin(), track.end());
    }
    return file;
}

Bytes sysexTrack(const Bytes& syx) {
    Bytes track;
    bool first = true;
    for (std::size_t i = 0; i < syx.size();) {
        const std::size_t start = static_cast<std::size_t>(
            std::find(syx.begin() + static_cast<long>(i), syx.end(), tul::sysex::kStart) - syx.begin());
        const std::size_t end = static_cast<std::size_t>(
            std::find(syx.begin() + static_cast<long>(start), syx.end(), tul::sysex::kEnd) - syx.begin());
        // Bytes outside messages are skipped, and a message with no end byte stops the scan.
        if (end >= syx.size())
            break;
        // Delta time 0 for the first event and 1 after it.
        track.push_back(first ? 0 : 1);
        first = false;
        track.push_back(tul::sysex::kStart);
        // The length counts the bytes after F0 through F7; for F0 x y F7 it is 3, followed by x y
        // F7.
        const Bytes length = midiNumber(static_cast<std::uint32_t>(end - start));
        track.insert(track.end(), length.begin(), length.end());
        track.insert(track.end(), syx.begin() + static_cast<long>(start) + 1, syx.begin() + static_cast<long>(end) + 1);
        i = end + 1;
    }
    return track;
}

bool writeSparseFile(const std::string& path, std::uint64_t size, const Bytes& head, const Bytes& tail) {
    if (head.size() + tail.size() > size)
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const auto writeAt = [fd](const Bytes& bytes, std::uint64_t at) {
        return bytes.empty() ||
               ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)) == static_cast<ssize_t>(bytes.size());
    };
    const bool ok =
        ::ftruncate(fd, static_cast<off_t>(size)) == 0 && writeAt(head, 0) && writeAt(tail, size - tail.size());
    // Close always runs; any failed step returns false.
    return ::close(fd) == 0 && ok;
}

} // namespace sv1test

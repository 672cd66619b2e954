// The .mid import's reader of system-exclusive events against the
// framework's MIDI file reader, which it stands in for: for every file the
// same messages, byte for byte and in the same order, and the same verdict
// on files that are no MIDI file. Crafted files for each rule of the
// framework's reading, then many damaged variants of them.
#include "plugin/MidiFileSysex.h"
#include "tests/support/sysexfiles.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace sv1test;

namespace {

// A read result; equality needs both the MIDI-file verdict and every message to match, so a
// difference in either one fails a comparison.
struct Read {
    bool midiFile = false;
    std::vector<Bytes> messages;
    bool operator==(const Read& o) const { return midiFile == o.midiFile && messages == o.messages; }
};

// Lets gtest print a Read when a check fails, with each message cut to its first 24 bytes and its
// full size noted.
std::ostream& operator<<(std::ostream& out, const Read& r) {
    out << (r.midiFile ? "a MIDI file" : "no MIDI file") << " with " << r.messages.size() << " messages:";
    for (const Bytes& m : r.messages) {
        out << "\n ";
        for (std::size_t i = 0; i < m.size() && i < 24; ++i)
            out << ' ' << std::hex << static_cast<int>(m[i]) << std::dec;
        if (m.size() > 24)
            out << " ... (" << m.size() << " bytes)";
    }
    return out;
}

// What the import took before: the framework's reader, then every event
// whose first byte is F0, track by track.
Read framework(const Bytes& file) {
    Read r;
    juce::MidiFile midi;
    juce::MemoryInputStream in(file.data(), file.size(), false);
    r.midiFile = midi.readFrom(in, false);
    if (!r.midiFile)
        return r;
    for (int t = 0; t < midi.getNumTracks(); ++t) {
        const juce::MidiMessageSequence* track = midi.getTrack(t);
        for (int e = 0; e < track->getNumEvents(); ++e) {
            const juce::MidiMessage& m = track->getEventPointer(e)->message;
            // Only events that start with F0 are kept, in track order and then event order, which
            // is the order the reader under test must match.
            if (m.getRawDataSize() > 0 && m.getRawData()[0] == 0xF0)
                r.messages.emplace_back(m.getRawData(), m.getRawData() + m.getRawDataSize());
        }
    }
    return r;
}

// The reader under test, on a copy of exactly the file's size (a read past
// its end is a sanitizer report).
Read ours(const Bytes& file) {
    Read r;
    // An empty file still gets a one-byte buffer so that there is a pointer to pass, while the
    // size passed to the reader stays zero.
    const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[file.size() + (file.empty() ? 1 : 0)]);
    if (!file.empty())
        std::memcpy(exact.get(), file.data(), file.size());
    // The callback also checks that every message has at least one byte and starts with F0, as the
    // framework's filter above guarantees.
    r.midiFile = sv1midi::forEachSysexEvent(exact.get(), file.size(), [&r](const std::uint8_t* m, int length) {
        EXPECT_GE(length, 1);
        EXPECT_EQ(m[0], 0xF0);
        r.messages.emplace_back(m, m + length);
    });
    return r;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Writes the value as four bytes, most significant byte first, as MIDI chunk lengths are stored.
Bytes be32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}

// A chunk, with its stored length given where it is to lie.
Bytes chunk(const char* id, const Bytes& body, long length = -1) {
    return cat({Bytes(id, id + 4),
                be32(static_cast<std::uint32_t>(length < 0 ? static_cast<long>(body.size()) : length)), body});
}

// The body holds the format and track count as big-endian 16-bit values, then a division of 96;
// any length other than 6 misstates the header's size.
Bytes header(std::uint16_t format, std::uint16_t tracks, std::uint32_t length = 6) {
    return chunk("MThd",
                 {static_cast<std::uint8_t>(format >> 8), static_cast<std::uint8_t>(format),
                  static_cast<std::uint8_t>(tracks >> 8), static_cast<std::uint8_t>(tracks), 0, 96},
                 length);
}

const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};
const Bytes kNotes = {0x00, 0x90, 0x3C, 0x40, 0x10, 0x3E, 0x40, 0x10, 0x80, 0x3C, 0x00};

// A sysex event (delta 0): F0, the stored length, the bytes after F0.
Bytes sysex(const Bytes& afterStart) {
    // The stored length counts only the bytes after F0, and the event's delta time is zero.
    return cat({{0x00, 0xF0}, midiNumber(static_cast<std::uint32_t>(afterStart.size())), afterStart});
}

// A format 1 header announcing one track, followed by that track.
Bytes oneTrack(const Bytes& body) { return cat({header(1, 1), chunk("MTrk", body)}); }

const Bytes kA = {0x7D, 0x00, 0x00, 0x41, 0x01, 0x01, 0xF7};
const Bytes kB = {0x43, 0x10, 0x4C, 0x00, 0xF7};
const Bytes kC = {0x7E, 0x7F, 0x09, 0x01, 0xF7};

struct Case {
    const char* what;
    Bytes file;
    int messages; // what the framework's reader gives; -1: no MIDI file
};

std::vector<Case> craftedFiles() {
    // The first track holds kA and the second holds notes followed by kB and kC, so a correct
    // reader gives three messages in the order kA, kB, kC.
    const Bytes twoTracks = cat({header(1, 2), chunk("MTrk", cat({sysex(kA), kEnd})),
                                 chunk("MTrk", cat({kNotes, sysex(kB), sysex(kC), kEnd}))});
    const Bytes riffBody = cat({Bytes{'R', 'M', 'I', 'D'}, chunk("data", twoTracks)});
    // Each count is what the framework's reader gives for its file; -1 marks a file it rejects.
    return {
        {"the import's own writer: a set among notes and controllers", midiFileCarrying(factorySet(3)), 67},
        {"two tracks, in file order", twoTracks, 3},
        {"running status across sysex events",
         oneTrack(cat({{0x00, 0x90, 0x3C, 0x40}, sysex(kA), {0x00, 0x3E, 0x40}, sysex(kB), {0x00, 0x40, 0x40}, kEnd})),
         2},
        {"running status across a meta event",
         oneTrack(cat({{0x00, 0xB0, 0x07, 0x64, 0x00, 0xFF, 0x01, 0x01, 0x41, 0x00, 0x07, 0x60}, sysex(kA), kEnd})), 1},
        {"a data byte before any status ends the track",
         oneTrack(cat({sysex(kA), {0x00, 0x3C, 0x40}, sysex(kB), kEnd})), 1},
        {"note-offs sorted before note-ons of the same time leave sysex events in order",
         oneTrack(cat({{0x00, 0x90, 0x3C, 0x40},
                       sysex(kA),
                       {0x00, 0x80, 0x3C, 0x00},
                       sysex(kB),
                       {0x00, 0x90, 0x3E, 0x40},
                       sysex(kC),
                       {0x00, 0x80, 0x3E, 0x00, 0x00, 0x90, 0x3C, 0x40},
                       sysex(kA),
                       kEnd})),
         4},
        {"an F7 escape is one byte: its length and bytes are read as events",
         oneTrack(cat({{0x00, 0xF7, 0x04, 0xF0, 0x01, 0x02, 0xF7}, kEnd})), 1},
        {"an F7 escape continuing a packet",
         oneTrack(cat({{0x00, 0xF0, 0x03, 0x01, 0x02, 0x03, 0x00, 0xF7, 0x02, 0x04, 0xF7}, kEnd})), 1},
        {"the stored length is skipped, not used: the message runs to F7",
         oneTrack(cat({{0x00, 0xF0, 0x02, 0x01, 0x02, 0x03, 0x04, 0xF7}, kEnd})), 1},
        {"a sysex event ended by a status byte, without F7",
         oneTrack(cat({{0x00, 0xF0, 0x03, 0x01, 0x02, 0x03, 0x90, 0x3C, 0x40}, kEnd})), 1},
        {"a sysex event ended by the chunk", oneTrack({0x00, 0xF0, 0x05, 0x01, 0x02}), 1},
        {"a zero-length sysex event runs on over the next delta time, and the track is lost after it",
         oneTrack(cat({{0x00, 0xF0, 0x00, 0x00, 0x90, 0x3C, 0x40}, sysex(kB), kEnd})), 1},
        {"a sysex event of length bytes only", oneTrack({0x00, 0xF0, 0x81, 0x80}), 1},
        {"F7 among the length bytes", oneTrack(cat({{0x00, 0xF0, 0x81, 0xF7}, kEnd})), 1},
        {"a status byte among the length bytes", oneTrack(cat({{0x00, 0xF0, 0x90, 0x05, 0x01, 0xF7}, kEnd})), 1},
        {"F0 as the chunk's last byte", oneTrack({0x00, 0xF0}), 1},
        {"meta events",
         oneTrack(cat({{0x00, 0xFF, 0x03, 0x04, 'S', 'o', 'n', 'g', 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
                       sysex(kA),
                       kEnd})),
         1},
        {"a meta event longer than its chunk", oneTrack(cat({sysex(kA), {0x00, 0xFF, 0x01, 0x7F, 'a', 'b'}})), 1},
        {"a meta event as the chunk's last bytes", oneTrack(cat({sysex(kA), {0x00, 0xFF}})), 1},
        {"a meta event whose length has five bytes takes two: the rest ends the track",
         oneTrack(cat({sysex(kA), {0x00, 0xFF, 0x01, 0x81, 0x81, 0x81, 0x81, 0x01}, sysex(kB), kEnd})), 1},
        {"system common and real-time bytes",
         oneTrack(cat(
             {{0x00, 0xF1, 0x10, 0x00, 0xF2, 0x10, 0x20, 0x00, 0xF3, 0x01, 0x00, 0xF8, 0x00, 0xFE}, sysex(kA), kEnd})),
         1},
        {"a delta time of five bytes ends the track",
         oneTrack(cat({sysex(kA), {0x81, 0x81, 0x81, 0x81, 0x01, 0xF0, 0x01, 0xF7}})), 1},
        {"a delta time cut by the chunk", oneTrack(cat({sysex(kA), {0x81}})), 1},
        {"a foreign chunk among the tracks is skipped",
         cat({header(1, 2), chunk("XFIH", cat({sysex(kB)})), chunk("MTrk", cat({sysex(kA), kEnd}))}), 1},
        {"a RIFF file", cat({Bytes{'R', 'I', 'F', 'F'}, be32(static_cast<std::uint32_t>(riffBody.size())), riffBody}),
         3},
        {"a RIFF file with the header past its ninth word",
         cat({Bytes{'R', 'I', 'F', 'F'}, Bytes(32, 0x20), twoTracks}), -1},
        {"a RIFF file with the header off a word's start", cat({Bytes{'R', 'I', 'F', 'F', 0x00, 0x00}, twoTracks}), -1},
        {"a header longer than six bytes: the rest is read as a chunk",
         cat({header(1, 1, 10), Bytes{0, 0, 0, 0}, chunk("MTrk", cat({sysex(kA), kEnd}))}), -1},
        {"a header whose extra bytes read as a track", cat({header(0, 1, 14), chunk("MTrk", cat({sysex(kA), kEnd}))}),
         1},
        {"a header length past the end", cat({header(1, 1, 1000), chunk("MTrk", cat({sysex(kA), kEnd}))}), -1},
        {"format 0 with two tracks", cat({header(0, 2), chunk("MTrk", sysex(kA)), chunk("MTrk", sysex(kB))}), -1},
        {"format 3", cat({header(3, 1), chunk("MTrk", sysex(kA))}), -1},
        {"no tracks", header(1, 0), 0},
        {"a track count read as negative, nothing after the header", header(1, 0x8001), 0},
        {"a track count read as negative, a track after the header", cat({header(1, 0x8001), chunk("MTrk", sysex(kA))}),
         -1},
        {"fewer tracks announced than there are",
         cat({header(1, 1), chunk("MTrk", sysex(kA)), chunk("MTrk", sysex(kB))}), -1},
        {"more tracks announced than there are",
         cat({header(1, 3), chunk("MTrk", sysex(kA)), chunk("MTrk", sysex(kB))}), -1},
        {"a track length past the end",
         cat({header(1, 2), chunk("MTrk", sysex(kA)), chunk("MTrk", sysex(kB), 0x7FFFFFFF)}), -1},
        {"a chunk header cut short", cat({header(1, 2), chunk("MTrk", sysex(kA)), Bytes{'M', 'T', 'r', 'k', 0x00}}),
         -1},
        {"a header cut short", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0}, -1},
        {"a sysex file", factorySet(1), -1},
        {"one byte", Bytes{0xF0}, -1},
        {"nothing", Bytes{}, -1},
    };
}

} // namespace

// Each crafted file: what the framework's reader gives, the reader's own.
TEST(MidiFileSysex, GivesTheFrameworkReadersMessagesForCraftedFiles) {
    for (const Case& c : craftedFiles()) {
        SCOPED_TRACE(c.what);
        const Read expected = framework(c.file);
        // The file shows the rule it is named after.
        ASSERT_EQ(expected.midiFile ? static_cast<int>(expected.messages.size()) : -1, c.messages) << expected;
        EXPECT_EQ(ours(c.file), expected);
    }
}

// Damaged variants of the crafted files: bytes changed, put in, taken out
// or cut, both anywhere in the file and within its tracks with the chunks
// kept whole (so that the events, not only the chunks, are damaged).
TEST(MidiFileSysex, GivesTheFrameworkReadersMessagesForDamagedFiles) {
    std::vector<Case> seeds = craftedFiles();
    // A fixed seed makes every run damage the files the same way, so a failing round number can be
    // run again.
    std::mt19937 random(46);
    // Picks a value from 0 to n − 1; every caller passes a positive n, and the empty case is
    // guarded before b[pick(b.size())] and erase.
    const auto pick = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    // These bytes sit at the edges between data and status bytes or are sysex, meta and escape
    // markers, so half the damage uses values the readers treat in special ways.
    const std::uint8_t telling[] = {0x00, 0x01, 0x7F, 0x80, 0x81, 0x90, 0xC0, 0xF0, 0xF1, 0xF2, 0xF7, 0xFF};
    const auto damage = [&](Bytes& b) {
        const int changes = 1 + static_cast<int>(pick(4));
        for (int i = 0; i < changes; ++i) {
            const std::uint8_t byte =
                pick(2) == 0 ? telling[pick(sizeof(telling))] : static_cast<std::uint8_t>(pick(256));
            // Overwrites a byte, inserts one anywhere including at the end, erases one, or cuts
            // the file to any length from 0 to its full size.
            switch (pick(4)) {
            case 0:
                if (!b.empty())
                    b[pick(b.size())] = byte;
                break;
            case 1: b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), byte); break;
            case 2:
                if (!b.empty())
                    b.erase(b.begin() + static_cast<long>(pick(b.size())));
                break;
            default: b.resize(pick(b.size() + 1)); break;
            }
        }
    };
    int compared = 0, withMessages = 0;
    for (int round = 0; round < 20000; ++round) {
        const Case& seed = seeds[pick(seeds.size())];
        Bytes file;
        // Even rounds damage a whole crafted file, headers included; odd rounds damage only a
        // track's events and then wrap them with a correct length, so the chunk framing stays
        // sound.
        if (round % 2 == 0) {
            file = seed.file;
            damage(file);
        } else {
            // Damage one track of a one-track file and wrap it again.
            Bytes track = cat({kNotes,
                               sysex(kA),
                               {0x00, 0x3E, 0x40},
                               sysex(kB),
                               {0x00, 0xF7, 0x02, 0x01, 0xF7},
                               {0x00, 0xFF, 0x01, 0x02, 'x', 'y'},
                               sysex(kC),
                               kEnd});
            damage(track);
            file = oneTrack(track);
        }
        const Read expected = framework(file);
        // ASSERT stops at the first difference and reports the round in which it happened.
        ASSERT_EQ(ours(file), expected) << "round " << round;
        ++compared;
        withMessages += expected.messages.empty() ? 0 : 1;
    }
    // Most of the variants still carry messages to compare.
    EXPECT_GT(withMessages, compared / 3);
}

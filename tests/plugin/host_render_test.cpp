// Rendering MIDI through the built bundle into WAV files.
#include "hostrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace sv1test;

namespace {

// Checks the file is a 32-bit float stereo WAV of exactly `frames` frames
// at `rate`, every sample finite.
void expectFloatStereoWav(const std::string& path, int rate, std::uint64_t frames) {
    const Wav w = readWav(path);
    ASSERT_EQ(w.error, "") << path;
    EXPECT_TRUE(w.isFloat) << "format tag " << w.formatTag;
    EXPECT_EQ(w.bitsPerSample, 32);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.sampleRate, rate);
    EXPECT_EQ(w.frames, frames);
    ASSERT_EQ(w.samples.size(), frames * 2);
    for (float s : w.samples)
        ASSERT_TRUE(std::isfinite(s));
}

std::string midiFileWithOneNote() {
    // Format 0, 480 ticks per quarter note, default tempo (120 BPM): note 60
    // from tick 960 (1.0 s) to tick 1920 (2.0 s).
    // clang-format off
    const unsigned char bytes[] = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,  //
        'M', 'T', 'r', 'k', 0, 0, 0, 14,                         //
        0x87, 0x40, 0x90, 60, 100,                               // delta 960, note on
        0x87, 0x40, 0x80, 60, 0,                                 // delta 960, note off
        0x00, 0xFF, 0x2F, 0x00,                                  // end of track
    };
    // clang-format on
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// A format-0 MIDI file at 480 ticks per quarter note and the default tempo
// (120 BPM: 960 ticks a second) holding these events.
struct TimedEvent {
    int tick;
    std::vector<unsigned char> bytes;
};
std::string midiFile(const std::vector<TimedEvent>& events) {
    std::string track;
    int now = 0;
    auto delta = [&track](int ticks) {
        unsigned char groups[4];
        int n = 0;
        do {
            groups[n++] = static_cast<unsigned char>(ticks & 0x7F);
            ticks >>= 7;
        } while (ticks > 0);
        while (n-- > 0)
            track += static_cast<char>(groups[n] | (n > 0 ? 0x80 : 0));
    };
    for (const TimedEvent& e : events) {
        delta(e.tick - now);
        now = e.tick;
        track.append(e.bytes.begin(), e.bytes.end());
    }
    delta(0);
    track += std::string("\xFF\x2F\x00", 3);
    const auto be32 = [](std::size_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    return std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14) + "MTrk" + be32(track.size()) + track;
}

} // namespace

TEST(HostRender, RatesAndBlockSizesGiveExactLengths) {
    struct Case {
        int rate;
        int block;
    };
    const Case cases[] = {{44100, 1},    {44100, 20}, {44100, 4096}, {48000, 1},   {48000, 20},
                          {48000, 4096}, {96000, 1},  {96000, 20},   {96000, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE("rate " + std::to_string(c.rate) + ", block " + std::to_string(c.block));
        const std::string out = tempPath("render-" + std::to_string(c.rate) + "-" + std::to_string(c.block) + ".wav");
        // 1.25 s is not a whole number of blocks at any of these sizes but 1.
        const HostResult r = runHost({"render", bundle(), "-o", out, "--rate", std::to_string(c.rate), "--block",
                                      std::to_string(c.block), "--seconds", "1.25", "--note", "60:100:0:0.5", "--note",
                                      "64:90:0.25:1.1", "--note", "67:127:1.2:3"});
        ASSERT_EQ(r.status, 0) << r.err;
        // The last note-off lies past the end and is not sent.
        EXPECT_NE(r.out.find("MIDI events sent: 5"), std::string::npos) << r.out;
        expectFloatStereoWav(out, c.rate, static_cast<std::uint64_t>(std::llround(1.25 * c.rate)));
        EXPECT_GT(peak(readWav(out), 0, static_cast<std::uint64_t>(c.rate)), 0.05f);
    }
}

TEST(HostRender, TheStartUpSoundPlaysAtEveryRateAndDecaysToSilence) {
    for (int rate : {44100, 48000, 96000}) {
        SCOPED_TRACE("rate " + std::to_string(rate));
        const std::string out = tempPath("note-" + std::to_string(rate) + ".wav");
        const HostResult r = runHost({"render", bundle(), "-o", out, "--rate", std::to_string(rate), "--seconds", "5",
                                      "--note", "60:100:0.25:0.75"});
        ASSERT_EQ(r.status, 0) << r.err;
        const Wav w = readWav(out);
        ASSERT_EQ(w.error, "");
        ASSERT_EQ(w.frames, static_cast<std::uint64_t>(5 * rate));
        for (float s : w.samples)
            ASSERT_TRUE(std::isfinite(s));
        const auto at = [rate](double seconds) { return static_cast<std::uint64_t>(seconds * rate); };
        // Nothing before the note, not even the resampler's start.
        EXPECT_EQ(peak(w, 0, at(0.25)), 0.0f);
        // The note in both channels, at a sane level.
        float left = 0.0f, right = 0.0f;
        for (std::uint64_t i = at(0.25); i < at(0.75); ++i) {
            left = std::max(left, std::fabs(w.samples[2 * i]));
            right = std::max(right, std::fabs(w.samples[2 * i + 1]));
        }
        EXPECT_GT(left, 0.05f);
        EXPECT_GT(right, 0.05f);
        EXPECT_LT(std::max(left, right), 2.0f);
        // The release dies away: below -120 dB four seconds after the note-off.
        EXPECT_LT(peak(w, at(4.5), at(5.0)), 1e-6f);
    }
}

// The main job's demo phrase, with the arguments scripts/run.sh gives it:
// it plays below full scale and its recording ends in silence.
TEST(HostRender, TheDemoPhraseEndsInSilence) {
    const std::string out = tempPath("demo.wav");
    std::vector<std::string> args = {"render", bundle(), "-o", out};
    std::istringstream lines(readBytes(std::string(SV1_SOURCE_DIR) + "/scripts/demo-phrase.args"));
    std::string line, word;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        while (words >> word)
            args.push_back(word);
    }
    ASSERT_GT(args.size(), 4u);
    const HostResult r = runHost(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const Wav w = readWav(out);
    ASSERT_EQ(w.error, "");
    ASSERT_GT(w.frames, static_cast<std::uint64_t>(w.sampleRate));
    for (float s : w.samples)
        ASSERT_TRUE(std::isfinite(s));
    EXPECT_GT(peak(w, 0, w.frames), 0.05f);
    EXPECT_LT(peak(w, 0, w.frames), 0.891f); // -1 dBFS
    // The last quarter of a second below -100 dBFS.
    EXPECT_LT(peak(w, w.frames - static_cast<std::uint64_t>(w.sampleRate / 4), w.frames), 1e-5f);
}

TEST(HostRender, LengthDefaultsToOneSecondAfterTheLastEvent) {
    const std::string fromNotes = tempPath("notes.wav");
    HostResult r =
        runHost({"render", bundle(), "-o", fromNotes, "--note", "60:100:0:0.5", "--note", "62:100:0.1:0.75"});
    ASSERT_EQ(r.status, 0) << r.err;
    expectFloatStereoWav(fromNotes, 44100, 77175); // 1.75 s

    const std::string mid = tempPath("one-note.mid");
    writeBytes(mid, midiFileWithOneNote());
    const std::string fromMidi = tempPath("midi.wav");
    r = runHost({"render", bundle(), "-o", fromMidi, "--midi", mid, "--rate", "48000"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("MIDI events sent: 2"), std::string::npos) << r.out;
    expectFloatStereoWav(fromMidi, 48000, 144000); // 3.0 s
}

TEST(HostRender, MidiFileEventsPastTheEndAreNotSent) {
    const std::string mid = tempPath("one-note.mid");
    writeBytes(mid, midiFileWithOneNote());
    const std::string out = tempPath("cut.wav");
    const HostResult r = runHost({"render", bundle(), "-o", out, "--midi", mid, "--seconds", "1.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("MIDI events sent: 1"), std::string::npos) << r.out;
    expectFloatStereoWav(out, 44100, 66150);
}

TEST(HostRender, WriteFailureIsReportedAndLeavesNoFile) {
    const std::string out = tempPath("too-big.wav");
    HostEnv env;
    env.fileSizeLimit = 100000;
    const HostResult r = runHost({"render", bundle(), "-o", out, "--seconds", "2"}, env);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    EXPECT_FALSE(fileExists(out));
}

TEST(HostRender, AllNotesOffAndAllSoundOffSilenceTheInstrument) {
    // A held note, and from 0.5 s on nothing unless a controller ends it.
    for (const int controller : {0, 120, 123}) {
        SCOPED_TRACE(controller);
        std::vector<TimedEvent> events = {{0, {0x90, 60, 100}}};
        if (controller != 0)
            events.push_back({480, {0xB4, static_cast<unsigned char>(controller), 0}});
        const std::string mid = tempPath("cc.mid");
        writeBytes(mid, midiFile(events));
        const std::string out = tempPath("cc.wav");
        const HostResult r = runHost({"render", bundle(), "-o", out, "--midi", mid, "--seconds", "1"});
        ASSERT_EQ(r.status, 0) << r.err;
        const Wav w = readWav(out);
        ASSERT_EQ(w.error, "");
        EXPECT_GT(peak(w, 4410, 17640), 0.05f);
        // The voices fade out over 4,096 engine samples (16 ms).
        if (controller == 0)
            EXPECT_GT(peak(w, 24255, 44100), 0.05f);
        else
            EXPECT_LT(peak(w, 24255, 44100), 1e-6f);
    }
}

TEST(HostRender, ACancelEndsTheNoteWaitingForAStolenVoice) {
    // Eight notes held from the start; at 0.5 s a ninth takes a voice and
    // waits for its fade, and a controller cancels everything within 5 ms.
    // The ninth note's own note-off comes only at 1.5 s: nothing may sound
    // between the cancel's fade and the end. Through VST3 a controller
    // arrives at the start of its host block, so blocks of 64 keep it after
    // the note.
    struct Case {
        int controller;
        int tick; // of the controller; the ninth note is at tick 480
    };
    for (const Case c : {Case{123, 485}, Case{120, 485}, Case{123, 490}}) {
        SCOPED_TRACE(std::to_string(c.controller) + " at tick " + std::to_string(c.tick));
        std::vector<TimedEvent> events;
        for (const unsigned char note : {48, 50, 52, 53, 55, 57, 59, 60})
            events.push_back({0, {0x90, note, 100}});
        events.push_back({480, {0x90, 72, 100}});
        events.push_back({c.tick, {0xB0, static_cast<unsigned char>(c.controller), 0}});
        events.push_back({1440, {0x80, 72, 0}});
        const std::string mid = tempPath("steal.mid");
        writeBytes(mid, midiFile(events));
        const std::string out = tempPath("steal.wav");
        const HostResult r = runHost({"render", bundle(), "-o", out, "--midi", mid, "--seconds", "2", "--block", "64"});
        ASSERT_EQ(r.status, 0) << r.err;
        const Wav w = readWav(out);
        ASSERT_EQ(w.error, "");
        EXPECT_GT(peak(w, 4410, 22050), 0.05f);
        EXPECT_LT(peak(w, 26460, 88200), 1e-6f);
    }
}

TEST(HostRender, NotesStartWhereTheyLieInTheHostBlock) {
    // Offsets within a block of 512 from sample 11,264 on. A voice starts at
    // its next control update, at most about 3 ms after its note.
    for (const int offset : {0, 3, 8, 100, 300, 511}) {
        SCOPED_TRACE(offset);
        const int at = 11264 + offset;
        const std::string out = tempPath("onset.wav");
        const std::string start = std::to_string(at / 44100.0);
        const HostResult r =
            runHost({"render", bundle(), "-o", out, "--seconds", "0.5", "--note", "60:100:" + start + ":0.45"});
        ASSERT_EQ(r.status, 0) << r.err;
        const Wav w = readWav(out);
        ASSERT_EQ(w.error, "");
        const long onset = static_cast<long>(firstSoundingFrame(w));
        EXPECT_GE(onset, at);
        EXPECT_LE(onset, at + 176);
    }
}

// A system-exclusive event the host cannot size (an F7 escape holding only
// F0 reaches the plug-in with the size 0xFFFFFFFF; an F0 event of no bytes
// likewise) is dropped; the notes around it play.
TEST(HostRender, SysExEventsOfImpossibleSizeAreDropped) {
    const std::vector<std::vector<unsigned char>> escapes = {{0xF7, 0x01, 0xF0}, {0xF0, 0x00}, {0xF7, 0x00}};
    for (const auto& escape : escapes) {
        SCOPED_TRACE(static_cast<int>(escape[0]));
        const std::string mid = tempPath("lone-f0.mid");
        writeBytes(mid, midiFile({{0, {0x90, 60, 100}},
                                  {96, escape},
                                  {480, {0x80, 60, 0}},
                                  {576, {0x90, 64, 100}},
                                  {960, {0x80, 64, 0}}}));
        const std::string out = tempPath("lone-f0.wav");
        const HostResult r = runHost({"render", bundle(), "-o", out, "--midi", mid, "--seconds", "1"});
        ASSERT_EQ(r.status, 0) << r.err;
        const Wav w = readWav(out);
        ASSERT_EQ(w.error, "");
        EXPECT_GT(peak(w, 0, 22050), 0.05f);
        EXPECT_GT(peak(w, 26460, 44100), 0.05f);
    }
}

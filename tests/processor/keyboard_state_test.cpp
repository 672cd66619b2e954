// The computer keyboard's way into the audio callback: notes on and off
// queued by the message thread, played by the next block with samples while
// the enable flag is set, forgotten by preparation, never waiting on a lock
// or allocating on the audio thread, and always room for a note-off.
#include "allocation_counter.h"
#include "playrig.h"
#include "recording.h"

#include <atomic>
#include <thread>

using namespace sv1test;

namespace {

constexpr int kForwardMidi = DSPParams::kForwardMidiToHW;

// What the queue holds, taken as the audio callback takes it.
std::vector<Bytes> drain(KeyboardState& keys) {
    std::vector<Bytes> out;
    MidiInputQueue::Event e;
    while (keys.events().front(e)) {
        out.emplace_back(e.bytes, e.bytes + e.size);
        keys.events().pop();
    }
    return out;
}

class KeyboardPath : public ProcessorTest {};

} // namespace

TEST_F(KeyboardPath, NotesOnAndOffAreQueuedAsTheKeyboardStateTracksThem) {
    KeyboardState keys;
    struct Step {
        bool on;
        int channel, note;
        float velocity;
        Bytes expected; // empty: nothing queued
    };
    const Step steps[] = {
        {true, 1, 60, 0.8f, hex({0x90, 60, 102})}, // round(0.8 x 127)
        {true, 16, 127, 1.0f, hex({0x9F, 127, 127})},
        {false, 1, 60, 0.8f, hex({0x80, 60, 102})},
        {false, 1, 60, 0.8f, {}}, // not on any more
        {false, 2, 61, 0.5f, {}}, // never on
        {true, 0, 60, 0.5f, {}},  // no such channel
        {true, 17, 60, 0.5f, {}},
        {true, 1, 128, 0.5f, {}}, // no such note
        {true, 1, -1, 0.5f, {}},
        {true, 3, 0, 0.1f, hex({0x92, 0, 13})},
    };
    for (const Step& s : steps) {
        if (s.on)
            keys.noteOn(s.channel, s.note, s.velocity);
        else
            keys.noteOff(s.channel, s.note, s.velocity);
        const std::vector<Bytes> queued = drain(keys);
        if (s.expected.empty())
            EXPECT_TRUE(queued.empty()) << s.channel << " " << s.note;
        else
            EXPECT_EQ(queued, std::vector<Bytes>{s.expected}) << s.channel << " " << s.note;
    }
    EXPECT_TRUE(keys.isNoteOn(16, 127));
    EXPECT_TRUE(keys.isNoteOn(3, 0));
    EXPECT_FALSE(keys.isNoteOn(1, 60));

    keys.noteOn(1, 64, 0.5f);
    keys.reset();
    EXPECT_TRUE(keys.events().isEmpty());
    EXPECT_FALSE(keys.isNoteOn(16, 127));
    keys.noteOff(16, 127, 0.5f); // forgotten: nothing to stop
    EXPECT_TRUE(drain(keys).empty());
}

TEST_F(KeyboardPath, AFullQueueStillTakesTheNoteOffOfEveryNoteOn) {
    KeyboardState keys;
    // Nothing takes from the queue: note-ons are refused once only the
    // note-offs of the notes on would still fit.
    int accepted = 0;
    for (int note = 0; note < 128; ++note)
        for (int channel = 1; channel <= 16; ++channel)
            keys.noteOn(channel, note, 0.5f);
    for (int note = 0; note < 128; ++note)
        for (int channel = 1; channel <= 16; ++channel)
            accepted += keys.isNoteOn(channel, note);
    ASSERT_GT(accepted, 100);
    ASSERT_LT(accepted, 128 * 16);
    for (int note = 0; note < 128; ++note)
        for (int channel = 1; channel <= 16; ++channel)
            keys.noteOff(channel, note, 0.5f);
    int ons = 0, offs = 0;
    for (const Bytes& m : drain(keys))
        ((m[0] & 0xF0) == 0x90 ? ons : offs) += 1;
    EXPECT_EQ(ons, accepted);
    EXPECT_EQ(offs, accepted);
}

TEST_F(KeyboardPath, TheAudioCallbackPlaysKeyboardNotesOnlyWhileEnabled) {
    Recording rec;
    PlayRig rig;
    rig.p.hardwareManager.setOutput(std::make_unique<RecordingOutput>(rec));
    rig.set(kForwardMidi, 0, 1.0f);

    rig.p.keyboardState.noteOn(1, 64, 0.8f);
    rig.play(64);
    EXPECT_EQ(rig.voiceWith(0, 64), nullptr); // the flag is off: the note waits
    EXPECT_EQ(rec.messages(), 0);

    rig.p.keyboardEnabled = true;
    rig.play(0); // a block without samples plays nothing
    EXPECT_EQ(rig.voiceWith(0, 64), nullptr);
    rig.play(64, {on(10, 60)});
    EXPECT_NE(rig.voiceWith(0, 64), nullptr);
    const std::vector<Bytes> first = {hex({0x90, 64, 102}), hex({0x90, 60, 100})};
    EXPECT_EQ(rec.all(), first); // at the block's start, before the host's note

    rig.p.keyboardState.noteOff(1, 64, 0.8f);
    rig.play(64);
    EXPECT_EQ(rec.all().back(), hex({0x80, 64, 102}));

    // Preparation forgets what is on and drops what waits.
    rig.p.keyboardState.noteOn(1, 67, 0.8f);
    rig.p.prepareToPlay(44100.0, 512);
    EXPECT_FALSE(rig.p.keyboardState.isNoteOn(1, 67));
    rec.clear();
    rig.play(64);
    EXPECT_EQ(rec.messages(), 0);
}

TEST_F(KeyboardPath, TheAudioThreadTakesKeyboardNotesWithoutAllocating) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    Recording rec;
    p.hardwareManager.setOutput(std::make_unique<RecordingOutput>(rec));
    param(p, "ForwardMIDIToHW").setValueNotifyingHost(1.0f);
    p.keyboardEnabled = true;
    p.prepareToPlay(48000.0, 256);

    constexpr int kPresses = 200;
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    long allocations = -1;
    std::thread audio([&] {
        ThreadAllocationCounter counter;
        while (!stop.load()) {
            midi.clear(); // the last block's output gone, as a host does
            p.processBlock(buffer, midi);
            ++blocks;
        }
        allocations = counter.count();
    });
    // Keys pressed and released while the callback runs; a note-on the
    // queue had no room for (the callback fell behind) is not counted.
    int accepted = 0;
    for (int press = 0; press < kPresses; ++press) {
        const int note = 48 + press % 24;
        p.keyboardState.noteOn(1, note, 0.7f);
        accepted += p.keyboardState.isNoteOn(1, note);
        p.keyboardState.noteOff(1, note, 0.7f);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stop = true;
    audio.join();
    midi.clear();
    p.processBlock(buffer, midi); // takes what the last block left

    SV1_EXPECT_NO_ALLOCATIONS(allocations);
    EXPECT_FALSE(rec.overflow.load());
    int ons = 0, offs = 0;
    for (const Bytes& m : rec.all())
        ((m[0] & 0xF0) == 0x90 ? ons : offs) += 1;
    EXPECT_GT(blocks.load(), 0);
    EXPECT_GT(accepted, 0);
    EXPECT_EQ(ons, accepted);
    EXPECT_EQ(offs, accepted);
}

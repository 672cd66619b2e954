// The audio callback in single mode: output at the host's rate and block
// size, MIDI in slices of 8 host samples, parameters reaching the engine,
// live parameter messages and forwarded MIDI for the hardware instrument,
// and the MIDI handed over by the editor side.
#include "allocation_counter.h"
#include "playrig.h"
#include "recording.h"

#include "synth/DSPParams.h"
#include "synth/synthtimbre.h"

#include <cmath>
#include <cstring>

using namespace sv1test;

namespace {

constexpr int kLiveMode = DSPParams::kSendLiveParamsToHW;
constexpr int kForwardMidi = DSPParams::kForwardMidiToHW;

class AudioCallback : public ProcessorTest {};

void fill(juce::AudioBuffer<float>& b, float value) {
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        juce::FloatVectorOperations::fill(b.getWritePointer(ch), value, b.getNumSamples());
}

tul::Timbre& timbre(PlayRig& rig, int part) { return rig.part(part).ensemble.timbres[0]; }

} // namespace

TEST_F(AudioCallback, SilenceBeforeAnyNoteWhateverTheHostLeftInTheBuffer) {
    PlayRig rig;
    for (int b = 0; b < 40; ++b) {
        fill(rig.buffer, 7.0f);
        rig.play(512);
        for (int i = 0; i < 512; ++i) {
            ASSERT_EQ(rig.last[static_cast<std::size_t>(i)], 0.0f) << "block " << b;
            ASSERT_EQ(rig.lastRight[static_cast<std::size_t>(i)], 0.0f) << "block " << b;
        }
    }

    // Where the resampler cannot deliver (no usable rate, or a rate so low
    // that one slice needs more engine frames than it holds), every channel
    // is silent all the same, and a note changes nothing.
    // A host that plays before it prepares gets silence too.
    for (const double rate : {-1.0, 0.0, 1.0}) {
        const auto owner = std::make_unique<PluginProcessor>();
        if (rate >= 0.0)
            owner->prepareToPlay(rate, 64);
        juce::AudioBuffer<float> buffer(3, 64);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
        for (int b = 0; b < 4; ++b) {
            fill(buffer, 7.0f);
            owner->processBlock(buffer, midi);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_EQ(buffer.getMagnitude(ch, 0, 64), 0.0f) << "rate " << rate << " channel " << ch;
        }
    }
}

TEST_F(AudioCallback, ANoteSoundsAtEveryHostRateAndItsReleaseDiesAway) {
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        SCOPED_TRACE(rate);
        PlayRig rig(rate);
        rig.play(512, {on(100, 60)});
        float left = 0.0f, right = 0.0f;
        for (int b = 0; b < static_cast<int>(0.3 * rate / 512); ++b) {
            rig.play(512);
            left = std::max(left, PlayRig::peakOf(rig.last));
            right = std::max(right, PlayRig::peakOf(rig.lastRight));
        }
        ASSERT_TRUE(std::isfinite(left) && std::isfinite(right));
        EXPECT_GT(left, 0.05f);
        EXPECT_GT(right, 0.05f);
        EXPECT_LT(std::max(left, right), 2.0f);

        rig.play(512, {off(0, 60)});
        const float tail = rig.run(4.5);
        EXPECT_TRUE(std::isfinite(tail));
        EXPECT_LT(rig.run(0.5), 1e-6f); // -120 dB
        EXPECT_EQ(rig.sounding(0), 0);
    }
}

TEST_F(AudioCallback, AllSoundOffAndAllNotesOffOnAnyChannelCancelEveryVoice) {
    for (const int controller : {120, 123}) {
        for (const int channel : {1, 16}) {
            SCOPED_TRACE(std::to_string(controller) + " on channel " + std::to_string(channel));
            PlayRig rig;
            rig.play(512, {on(0, 60), on(0, 64)});
            rig.run(0.1);
            ASSERT_EQ(rig.sounding(0), 2);
            rig.play(512, {cc(10, controller, 0, channel)});
            // Served within the same block.
            EXPECT_FALSE(rig.p.cancelVoicesRequested.load());
            int fading = 0;
            for (const tul::Voice& v : rig.part(0).ensemble.voices)
                fading += v.cancelled.load();
            EXPECT_EQ(fading, 2);
            rig.run(0.05); // the 4,096-sample fade at 250,000 Hz
            EXPECT_EQ(rig.sounding(0), 0);
            EXPECT_LT(PlayRig::peakOf(rig.last), 1e-6f);
        }
    }
}

// Eight notes held, a ninth takes a voice and waits for its fade; a cancel
// that comes before the ninth starts ends it too, while a note played after
// the cancel still sounds.
TEST_F(AudioCallback, ACancelAlsoEndsTheNotesStillWaitingForAVoice) {
    struct Case {
        int controller;
        int ninthAt, cancelAt; // positions in one block of 512 at 44.1 kHz
        int laterAt;           // a note after the cancel, or -1
    };
    const Case cases[] = {
        {123, 0, 220, -1}, // 5 ms into the stolen voice's fade
        {120, 0, 220, -1},
        {123, 100, 100, -1}, // the same position: the note comes first
        {120, 300, 301, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.controller) + " at " + std::to_string(c.cancelAt));
        PlayRig rig;
        rig.play(512, {on(0, 48), on(0, 50), on(0, 52), on(0, 53), on(0, 55), on(0, 57), on(0, 59), on(0, 60)});
        rig.run(0.1);
        ASSERT_EQ(rig.sounding(0), 8);
        if (c.laterAt >= 0)
            rig.play(512, {on(c.ninthAt, 72), cc(c.cancelAt, c.controller, 0), on(c.laterAt, 76)});
        else
            rig.play(512, {on(c.ninthAt, 72), cc(c.cancelAt, c.controller, 0)});
        rig.run(0.2);
        EXPECT_EQ(rig.voiceWith(0, 72), nullptr);
        if (c.laterAt < 0) {
            EXPECT_EQ(rig.sounding(0), 0);
            EXPECT_LT(rig.run(0.5), 1e-6f);
        } else {
            EXPECT_EQ(rig.sounding(0), 1);
            const tul::Voice* later = rig.voiceWith(0, 76);
            ASSERT_NE(later, nullptr);
            EXPECT_EQ(later->state.load(), tul::kVoiceActive);
        }
    }
}

TEST_F(AudioCallback, EveryBlockSizeGivesTheSameSound) {
    // The jitter and random generators are shared by every instance of the
    // process: each render starts them from the same state.
    const std::uint32_t randMem = tul::SynthTimbre::randMemGen.load();
    const std::uint32_t jitter = tul::SynthTimbre::jitterRNG.load();
    constexpr int kFrames = 11025; // 0.25 s

    // Blocks of the pattern's sizes, repeated; the notes come with the
    // first block that has samples.
    auto render = [&](const std::vector<int>& pattern) {
        tul::SynthTimbre::randMemGen = randMem;
        tul::SynthTimbre::jitterRNG = jitter;
        PlayRig rig(44100.0, 4096);
        std::vector<float> out;
        bool noteSent = false;
        for (std::size_t k = 0; static_cast<int>(out.size()) < kFrames; ++k) {
            const int n = std::min(pattern[k % pattern.size()], kFrames - static_cast<int>(out.size()));
            if (!noteSent && n > 0) {
                rig.play(n, {on(0, 60, 110), on(0, 67, 90)});
                noteSent = true;
            } else {
                rig.play(n);
            }
            out.insert(out.end(), rig.last.begin(), rig.last.end());
        }
        return out;
    };

    const std::vector<float> reference = render({512});
    ASSERT_GT(PlayRig::peakOf(reference), 0.05f);
    for (const std::vector<int>& pattern : {std::vector<int>{1}, std::vector<int>{20}, std::vector<int>{4096},
                                            std::vector<int>{0, 7, 0, 20, 1, 333, 4096}}) {
        SCOPED_TRACE("blocks of " + std::to_string(pattern[0]) + (pattern.size() > 1 ? " and others" : ""));
        const std::vector<float> out = render(pattern);
        ASSERT_EQ(out.size(), reference.size());
        // Only the resampler's position sums may round differently.
        float worst = 0.0f;
        for (std::size_t i = 0; i < out.size(); ++i)
            worst = std::max(worst, std::fabs(out[i] - reference[i]));
        EXPECT_LT(worst, 1e-4f);
    }
}

TEST_F(AudioCallback, TheAntiAliasFilterBesideTheVoicesGivesTheFloatsOfTheFilterAfterTheRequest) {
    // While a lone voice or two wait on their filters, the output frames
    // already made pass the anti-alias filter; the rest at the end of the
    // request. Each frame must be filtered once and in order, silence must
    // still let the filter rest: the floats of the filter run once the
    // request is filled, to the bit. Notes start off the slice grid, end,
    // and fall silent (the settling step) before the last one.
    const std::uint32_t randMem = tul::SynthTimbre::randMemGen.load();
    const std::uint32_t jitter = tul::SynthTimbre::jitterRNG.load();
    struct Case {
        double rate;
        int voices; // one and two go beside the filter, three not
        int block;
    };
    for (const Case c : {Case{44100.0, 1, 512}, Case{48000.0, 1, 512}, Case{48000.0, 2, 333}, Case{96000.0, 1, 64},
                         Case{96000.0, 2, 512}, Case{48000.0, 3, 512}, Case{250000.0, 1, 512}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.voices) + " voices, blocks of " +
                     std::to_string(c.block));
        auto render = [&](bool beside) {
            tul::SynthTimbre::randMemGen = randMem;
            tul::SynthTimbre::jitterRNG = jitter;
            PlayRig rig(c.rate, c.block);
            rig.p.hostRateOutput.setFeedSource(beside);
            std::vector<float> out;
            const int blocks = static_cast<int>(6.0 * c.rate) / c.block;
            for (int b = 0; b < blocks; ++b) {
                std::vector<Event> events;
                if (b == 1 || b == blocks - 3)
                    for (int v = 0; v < c.voices; ++v)
                        events.push_back(on(5 + 3 * v, 48 + 7 * v, 100));
                if (b == 4)
                    for (int v = 0; v < c.voices; ++v)
                        events.push_back(off(11, 48 + 7 * v));
                rig.midi.clear();
                for (const Event& e : events)
                    rig.midi.addEvent(e.second, e.first);
                juce::AudioBuffer<float> view(rig.buffer.getArrayOfWritePointers(), 2, c.block);
                rig.p.processBlock(view, rig.midi);
                out.insert(out.end(), view.getReadPointer(0), view.getReadPointer(0) + c.block);
                out.insert(out.end(), view.getReadPointer(1), view.getReadPointer(1) + c.block);
            }
            return out;
        };
        const std::vector<float> reference = render(false);
        const std::vector<float> beside = render(true);
        ASSERT_GT(PlayRig::peakOf(reference), 0.05f);
        ASSERT_EQ(beside.size(), reference.size());
        std::size_t first = 0;
        while (first < reference.size() && std::memcmp(&beside[first], &reference[first], sizeof(float)) == 0)
            ++first;
        EXPECT_EQ(first, reference.size()) << "first differing sample " << first;
    }
}

TEST_F(AudioCallback, NotesLandInTheSliceOfTheirSamplePosition) {
    PlayRig rig;
    rig.play(512);
    const std::uint64_t start = rig.p.kernel.sampleTime;
    // A block of 20 samples is played as slices of 8, 8 and 4; events at or
    // past its end are not played.
    rig.play(20, {on(3, 60), on(7, 62), on(8, 64), on(12, 65), on(16, 67), on(19, 69), on(20, 71), on(25, 72)});
    auto stamp = [&](int note) -> std::int64_t {
        const tul::Voice* v = rig.voiceWith(0, note);
        return v != nullptr ? v->queued.time : -1;
    };
    EXPECT_EQ(stamp(60), static_cast<std::int64_t>(start));
    EXPECT_EQ(stamp(62), stamp(60));
    EXPECT_GT(stamp(64), stamp(62));
    EXPECT_EQ(stamp(65), stamp(64));
    EXPECT_GT(stamp(67), stamp(65));
    EXPECT_EQ(stamp(69), stamp(67));
    EXPECT_LT(stamp(69), static_cast<std::int64_t>(rig.p.kernel.sampleTime));
    EXPECT_EQ(stamp(71), -1);
    EXPECT_EQ(stamp(72), -1);
    // A slice of 8 samples at 44,100 Hz moves about 45 engine samples on.
    EXPECT_NEAR(static_cast<double>(stamp(64) - stamp(60)), 8 / 0.1764, 2.0);
}

TEST_F(AudioCallback, AnEmptyBlockPollsAndForwardsButPlaysNothing) {
    Recording rec;
    PlayRig rig;
    rig.p.hardwareManager.setOutput(std::make_unique<RecordingOutput>(rec));
    rig.set(kForwardMidi, 0, 1.0f);
    rig.play(512);
    const std::uint64_t time = rig.p.kernel.sampleTime;
    rig.set(DSPParams::kOsc1Detune, 0, 0.8f);
    rig.play(0, {on(0, 60)});
    EXPECT_EQ(rig.p.kernel.sampleTime, time);
    EXPECT_FLOAT_EQ(timbre(rig, 0).getParam(DSPParams::kOsc1Detune), 0.8f);
    EXPECT_EQ(rig.voiceWith(0, 60), nullptr);
    ASSERT_EQ(rec.messages(), 1);
    EXPECT_EQ(rec.message(0), hex({0x90, 60, 100}));
}

TEST_F(AudioCallback, ParameterValuesReachTheSinglePart) {
    PlayRig rig;
    // The first block pushes every record, whatever changed.
    rig.play(64);
    EXPECT_FALSE(rig.p.forceUpdateRequested.load());
    for (int r = 0; r < DSPParams::kFirstInstrument; ++r) {
        const int pid = DSPParams::Infos[r].pid;
        if (pid < 0)
            continue;
        ASSERT_EQ(timbre(rig, 0).getParam(pid), rig.p.soundLastPushed[0][r]) << DSPParams::Infos[r].id;
    }
    EXPECT_EQ(rig.p.soundLastPushed[0][1], PluginProcessor::engineValue(1, *rig.p.soundParams[0][1]));

    rig.set(DSPParams::kOsc1Detune, 0, 0.3f);
    rig.set(DSPParams::kMasterTune, 0, 0.7f);
    rig.set(DSPParams::kOsc1Detune, 2, 0.9f); // an instrument, out of play
    rig.play(64);
    EXPECT_FLOAT_EQ(timbre(rig, 0).getParam(DSPParams::kOsc1Detune), 0.3f);
    EXPECT_FLOAT_EQ(timbre(rig, 0).getParam(DSPParams::Infos[DSPParams::kMasterTune].pid), 0.7f);
    EXPECT_NE(timbre(rig, 2).getParam(DSPParams::kOsc1Detune), 0.9f);
    EXPECT_EQ(rig.p.soundLastPushed[2][DSPParams::kOsc1Detune], -1.0f);

    // A value the engine changed itself comes back only with a full push.
    timbre(rig, 0).setParam(DSPParams::kOsc1Detune, 0.1f, 4);
    rig.play(64);
    EXPECT_FLOAT_EQ(timbre(rig, 0).getParam(DSPParams::kOsc1Detune), 0.1f);
    rig.p.forceUpdateRequested = true;
    rig.play(64);
    EXPECT_FLOAT_EQ(timbre(rig, 0).getParam(DSPParams::kOsc1Detune), 0.3f);
}

TEST_F(AudioCallback, EveryParameterChangeIsPolledEvenBackToAnEarlierValue) {
    PlayRig rig;
    rig.play(32);
    // A discrete sound record (a choice parameter) beside the continuous ones.
    int choice = -1;
    for (int r = 0; r < DSPParams::kFirstInstrument && choice < 0; ++r)
        if (DSPParams::Infos[r].numValues >= 3 &&
            dynamic_cast<juce::AudioParameterChoice*>(rig.p.soundParams[0][r]) != nullptr)
            choice = r;
    ASSERT_GE(choice, 0);
    struct Case {
        int record;
        juce::RangedAudioParameter* param;
        const float* lastPushed;
    };
    const Case cases[] = {
        {DSPParams::kOsc1Detune, rig.p.soundParams[0][DSPParams::kOsc1Detune],
         &rig.p.soundLastPushed[0][DSPParams::kOsc1Detune]},
        {choice, rig.p.soundParams[0][choice], &rig.p.soundLastPushed[0][choice]},
        {DSPParams::kMasterTune, rig.p.globalParams[DSPParams::kMasterTune - DSPParams::kFirstGlobal],
         &rig.p.globalLastPushed[DSPParams::kMasterTune - DSPParams::kFirstGlobal]},
    };
    // Normalised values: away and back, repeated, the ends, out of range.
    const float values[] = {0.25f, 0.75f, 0.25f, 0.25f, 0.0f, 1.0f, 0.25f, 1.5f, -0.5f, 0.75f};
    for (const Case& c : cases) {
        ASSERT_NE(c.param, nullptr) << c.record;
        for (int k = 0; k < 20; ++k) {
            const float v = values[k % 10];
            // Half of the changes as the host's automation makes them, half
            // without telling any listener.
            if (k < 10)
                c.param->setValueNotifyingHost(v);
            else
                static_cast<juce::AudioProcessorParameter*>(c.param)->setValue(v);
            rig.play(32);
            ASSERT_EQ(*c.lastPushed, PluginProcessor::engineValue(c.record, *c.param))
                << DSPParams::Infos[c.record].id << " value " << v;
        }
    }
}

TEST_F(AudioCallback, LiveParameterMessagesGoOutFromTheAudioThread) {
    Recording rec;
    PlayRig rig;
    rig.p.hardwareManager.setOutput(std::make_unique<RecordingOutput>(rec));
    rig.set(DSPParams::kOsc1Detune, 0, 0.2f);
    rig.play(64); // the first push happens with the link off
    rig.set(kLiveMode, 0, 1.0f);
    rig.play(64);
    EXPECT_EQ(rec.messages(), 0);

    // A changed sound value of the single part and a changed global value,
    // in record order; a forced push sends nothing.
    rig.set(DSPParams::kMasterTune, 0, 1.0f);
    rig.set(DSPParams::kOsc1Detune, 0, 0.5f);
    rig.p.forceUpdateRequested = true;
    rig.play(64);
    ASSERT_EQ(rec.messages(), 2);
    EXPECT_EQ(rec.message(0), hex({0xF0, 0x7D, 0x00, 0x00, 0x60, 0x00, 0x00, 0x02, 0x40, 0x42, 0xF7}));
    EXPECT_EQ(rec.message(1), hex({0xF0, 0x7D, 0x00, 0x00, 0x62, 0x02, 0x7F, 0x01, 0xF7}));
    EXPECT_TRUE(rec.fromAudioThread(0));

    // Switching to multi mode sends every global record the instrument
    // knows; sound values of the instruments are never sent.
    rec.clear();
    rig.multi(2);
    rig.set(DSPParams::kOsc1Detune, 1, 0.25f);
    rig.play(64);
    int globals = 0;
    for (int r = DSPParams::kFirstGlobal; r < DSPParams::kFirstPlugin; ++r) {
        unsigned short number = 0;
        unsigned char byte = 0;
        globals += DSPParams::CanSendToHW(r, rig.p.globalLastPushed[r - DSPParams::kFirstGlobal], number, byte) == 2;
    }
    ASSERT_GT(globals, 0);
    ASSERT_EQ(rec.messages(), globals);
    for (const Bytes& m : rec.all())
        EXPECT_EQ(m[4], 0x62);
    rec.clear();
    rig.set(DSPParams::kOsc1Detune, 1, 0.75f);
    rig.play(64);
    EXPECT_EQ(rec.messages(), 0);
}

TEST_F(AudioCallback, TheBlocksMidiGoesToTheHardwareWhenForwardingIsOn) {
    Recording rec;
    PlayRig rig;
    rig.p.hardwareManager.setOutput(std::make_unique<RecordingOutput>(rec));
    rig.play(64, {on(0, 60)});
    EXPECT_EQ(rec.messages(), 0);

    rig.set(kForwardMidi, 0, 1.0f);
    rig.p.developerMode = true;
    const std::uint8_t injected[] = {0x91, 64, 90};
    ASSERT_TRUE(rig.p.injectedMidi.add(injected, 3, 10));
    // Events past the block are forwarded though not played.
    rig.play(64, {off(5, 60), cc(20, 7, 100), on(70, 62)});
    const std::vector<Bytes> expected = {hex({0x80, 60, 0}), hex({0x91, 64, 90}), hex({0xB0, 7, 100}),
                                         hex({0x90, 62, 100})};
    EXPECT_EQ(rec.all(), expected);
    EXPECT_NE(rig.voiceWith(0, 64), nullptr);
    EXPECT_EQ(rig.voiceWith(0, 62), nullptr);
    // The host reads the same events back as the instrument's output.
    std::vector<Bytes> out;
    for (const juce::MidiMessageMetadata e : rig.midi)
        out.push_back(Bytes(e.data, e.data + e.numBytes));
    EXPECT_EQ(out, expected);
}

// The queued events join the host's own buffer, which the host reads back as
// the instrument's MIDI output, without an allocation: in the buffer's own
// room, or in the room reserved at preparation that the buffer takes in
// exchange; what neither can hold is dropped and counted.
TEST_F(AudioCallback, QueuedEventsGoOutWithTheHostsMidi) {
    enum Room { kToSpare, kNone, kBeyondReserve };
    for (const Room room : {kToSpare, kNone, kBeyondReserve}) {
        SCOPED_TRACE(room);
        PlayRig rig;
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 5);
        if (room == kBeyondReserve) {
            const std::vector<std::uint8_t> payload(40000, 0x11);
            for (int k = 0; k < 2; ++k)
                midi.addEvent(juce::MidiMessage::createSysExMessage(payload.data(), static_cast<int>(payload.size())),
                              6);
        }
        if (room == kToSpare)
            midi.ensureSize(1 << 17);
        else
            midi.data.minimiseStorageOverheads();
        const int hostEvents = midi.getNumEvents();
        const std::uint8_t injected[] = {0x91, 64, 90};
        ASSERT_TRUE(rig.p.injectedMidi.add(injected, 3, 10));
        ASSERT_TRUE(rig.p.playingSurfaceMidi.add(juce::MidiMessage::noteOn(1, 72, static_cast<juce::uint8>(80)), 0));
        const std::uint32_t droppedBefore = rig.p.queuedMidiDropped.load();

        long allocations = 0;
        {
            ThreadAllocationCounter counter;
            juce::AudioBuffer<float> view(rig.buffer.getArrayOfWritePointers(), 2, 64);
            rig.p.processBlock(view, midi);
            allocations = counter.count();
        }
        SV1_EXPECT_NO_ALLOCATIONS(allocations);

        std::vector<std::pair<int, Bytes>> out;
        for (const juce::MidiMessageMetadata e : midi)
            if (e.numBytes <= 3)
                out.push_back({e.samplePosition, Bytes(e.data, e.data + e.numBytes)});
        if (room == kBeyondReserve) {
            EXPECT_EQ(midi.getNumEvents(), hostEvents);
            EXPECT_EQ(rig.p.queuedMidiDropped.load() - droppedBefore, 2u);
            EXPECT_EQ(rig.voiceWith(0, 64), nullptr);
        } else {
            const std::vector<std::pair<int, Bytes>> expected = {
                {0, hex({0x90, 72, 80})}, {5, hex({0x90, 60, 100})}, {10, hex({0x91, 64, 90})}};
            EXPECT_EQ(out, expected);
            EXPECT_EQ(rig.p.queuedMidiDropped.load(), droppedBefore);
            EXPECT_NE(rig.voiceWith(0, 64), nullptr);
            EXPECT_NE(rig.voiceWith(0, 72), nullptr);
        }
        EXPECT_TRUE(rig.p.injectedMidi.isEmpty());
        EXPECT_TRUE(rig.p.playingSurfaceMidi.isEmpty());
    }
}

TEST_F(AudioCallback, PitchBendAndPressureValues) {
    PlayRig rig;
    struct Bend {
        int lsb, msb;
        float value;
    };
    const Bend bends[] = {{0x00, 0x40, 0.0f}, {0x7F, 0x7F, 0.99987793f}, {0x00, 0x00, -1.0f}, {0x00, 0x60, 0.5f}};
    for (const Bend& b : bends) {
        rig.play(16, {{0, juce::MidiMessage(0xE5, b.lsb, b.msb)}});
        EXPECT_FLOAT_EQ(timbre(rig, 0).pitchBend, b.value) << b.lsb << " " << b.msb;
    }
    rig.play(16, {{0, juce::MidiMessage::channelPressureChange(3, 127)},
                  {0, juce::MidiMessage::aftertouchChange(1, 61, 64)}});
    EXPECT_FLOAT_EQ(timbre(rig, 0).channelPressure, 1.0f);
    EXPECT_FLOAT_EQ(timbre(rig, 0).pressurePerNote[61], 64 * 0.007874016f);
    // Program changes are not played.
    const float bend = timbre(rig, 0).pitchBend;
    rig.play(16, {{0, juce::MidiMessage::programChange(1, 5)}});
    EXPECT_EQ(timbre(rig, 0).pitchBend, bend);
}

TEST_F(AudioCallback, ANoteOnWithVelocityZeroIsANoteOff) {
    PlayRig rig;
    rig.play(64, {on(0, 60)});
    rig.run(0.05);
    ASSERT_NE(rig.voiceWith(0, 60), nullptr);
    rig.play(64, {{0, juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(0))}});
    rig.play(64);
    const tul::Voice* v = rig.voiceWith(0, 60);
    ASSERT_NE(v, nullptr);
    EXPECT_GE(v->state.load(), tul::kVoiceReleaseQueued);
}

TEST_F(AudioCallback, PlayingSurfaceNotesWaitForABlockWithSamples) {
    PlayRig rig;
    const auto note = juce::MidiMessage::noteOn(1, 72, static_cast<juce::uint8>(100));
    ASSERT_TRUE(rig.p.playingSurfaceMidi.add(note, 0));
    // Longer messages have no place in the queue.
    const juce::MidiMessage sysex = juce::MidiMessage::createSysExMessage("\x01\x02", 2);
    EXPECT_FALSE(rig.p.playingSurfaceMidi.add(sysex, 0));
    rig.play(0);
    EXPECT_EQ(rig.voiceWith(0, 72), nullptr);
    EXPECT_FALSE(rig.p.playingSurfaceMidi.isEmpty());
    rig.play(32);
    EXPECT_NE(rig.voiceWith(0, 72), nullptr);
    EXPECT_TRUE(rig.p.playingSurfaceMidi.isEmpty());

    // The developer test's events play at their positions; those outside
    // the next block are dropped, also by an empty block.
    const std::uint8_t a[] = {0x90, 74, 100};
    const std::uint8_t b[] = {0x90, 76, 100};
    const std::uint8_t c[] = {0x90, 77, 100};
    rig.p.injectedMidi.add(c, 3, 0);
    rig.play(0);
    EXPECT_TRUE(rig.p.injectedMidi.isEmpty());
    rig.p.injectedMidi.add(a, 3, 31);
    rig.p.injectedMidi.add(b, 3, 32);
    rig.play(32);
    EXPECT_NE(rig.voiceWith(0, 74), nullptr);
    EXPECT_EQ(rig.voiceWith(0, 76), nullptr);
    EXPECT_EQ(rig.voiceWith(0, 77), nullptr);
    EXPECT_TRUE(rig.p.injectedMidi.isEmpty());
}

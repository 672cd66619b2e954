// The audio callback on a thread of its own, as a host runs it, while the
// message thread changes parameters, switches modes, raises requests, hands
// MIDI over and arms MIDI learns: the callback, learning and applying mapped
// controllers among its work, must not allocate at all; and once running it
// takes no page fault.
#include "allocation_counter.h"
#include "fixture.h"
#include "recording.h"
#include "tests/support/sanitizer.h"

#include <sys/resource.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace sv1test;

namespace {

// A block's worth of everything a host sends: notes on and off, controllers
// (all-notes-off among them), pitch bend, pressure, program changes, system
// exclusive, and events outside the block.
juce::MidiBuffer busyMidi(int block, int n) {
    juce::MidiBuffer midi;
    const int last = std::max(n - 1, 0);
    auto at = [&](int k) { return n > 0 ? (k * 37) % n : 0; };
    for (int k = 0; k < 12; ++k) {
        const int note = 36 + (block * 7 + k * 5) % 60;
        midi.addEvent(juce::MidiMessage::noteOn(1 + k % 16, note, static_cast<juce::uint8>(20 + k * 9)), at(k));
        midi.addEvent(juce::MidiMessage::noteOff(1, 36 + (block * 7 + k * 3) % 60), at(k + 5));
    }
    for (int controller : {1, 7, 10, 11, 64, 74})
        midi.addEvent(juce::MidiMessage::controllerEvent(1, controller, (block * 13 + controller) % 128),
                      at(controller));
    if (block % 25 == 24)
        midi.addEvent(juce::MidiMessage::controllerEvent(3, block % 50 == 49 ? 120 : 123, 0), last);
    midi.addEvent(juce::MidiMessage::pitchWheel(1, (block * 997) % 16384), at(3));
    midi.addEvent(juce::MidiMessage::channelPressureChange(1, block % 128), at(4));
    midi.addEvent(juce::MidiMessage::aftertouchChange(1, 60, block % 128), at(6));
    midi.addEvent(juce::MidiMessage::programChange(1, block % 128), at(2));
    const std::uint8_t sysex[] = {0x7D, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    midi.addEvent(juce::MidiMessage::createSysExMessage(sysex, sizeof sysex), last);
    midi.addEvent(juce::MidiMessage::noteOn(1, 90, static_cast<juce::uint8>(100)), n + 3);
    return midi;
}

} // namespace

TEST_F(ProcessorTest, TheAudioCallbackNeverAllocates) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    Recording rec;
    p.hardwareManager.setOutput(std::make_unique<RecordingOutput>(rec));
    setEngineValue(p, 243, 0, 1.0f); // live parameter messages
    setEngineValue(p, 244, 0, 1.0f); // MIDI forwarding
    p.developerMode = true;
    // Controllers the busy MIDI moves, mapped to parameters they then set.
    p.mapParam(1, "FilterFreq");
    p.mapParam(11, "Osc2Detune_P3");
    p.mapParam(74, "MasterTune");
    // Values no 7-bit controller gives, to tell that the controllers arrived.
    param(p, "FilterFreq").setValueNotifyingHost(0.123f);
    param(p, "Osc2Detune_P3").setValueNotifyingHost(0.123f);
    int learned = 0;
    p.learnListener = [&learned](int) { ++learned; };
    const juce::String learnIds[] = {"FilterReso", "Osc1Detune_P2", "MultiVolume", "Osc1Octave"};
    p.prepareToPlay(48000.0, 4096);

    // Everything the audio thread touches exists before it starts: the
    // buffers for each block size and each block's MIDI.
    const int sizes[] = {512, 1, 20, 0, 4096, 64, 333};
    constexpr int kBlocks = 420;
    juce::AudioBuffer<float> storage(2, 4096);
    std::vector<std::unique_ptr<juce::AudioBuffer<float>>> views;
    for (int n : sizes)
        views.push_back(std::make_unique<juce::AudioBuffer<float>>(storage.getArrayOfWritePointers(), 2, n));
    std::vector<juce::MidiBuffer> midi;
    for (int b = 0; b < kBlocks; ++b)
        midi.push_back(busyMidi(b, sizes[b % 7]));

    std::atomic<int> blocksDone{0};
    std::atomic<int> stepsDone{0};
    std::atomic<bool> heard{false};
    long allocations = -1;
    int sawMulti = 0; // blocks played in multi mode, counted on the audio thread that sets the mode
    std::thread audio([&] {
        ThreadAllocationCounter counter;
        for (int b = 0; b < kBlocks; ++b) {
            // Paced to the message thread (a step for every two blocks), so
            // that a busy machine which holds that thread back still gives the
            // run its learns, mode switches and requests.
            while (stepsDone.load() < b / 2)
                std::this_thread::yield();
            juce::AudioBuffer<float>& buffer = *views[static_cast<std::size_t>(b % 7)];
            p.processBlock(buffer, midi[static_cast<std::size_t>(b)]);
            if (buffer.getNumSamples() > 0 && buffer.getMagnitude(0, 0, buffer.getNumSamples()) > 0.01f)
                heard = true;
            sawMulti += p.kernel.multiMode;
            blocksDone = b + 1;
        }
        allocations = counter.count();
    });

    // The message thread meanwhile: sound, instrument, multi, global and
    // plug-in values, mode switches, requests, notes from the editor side.
    for (int step = 0; blocksDone.load() < kBlocks; ++step) {
        const float x = static_cast<float>(step % 97) / 96.0f;
        setEngineValue(p, 2, 0, x);          // Osc1Detune: a live message in single mode
        setEngineValue(p, 137, step % 9, x); // a sound record of any part
        setEngineValue(p, 194, 1 + step % 8, static_cast<float>(step % 40)); // key windows
        setEngineValue(p, 188, 1 + step % 4, static_cast<float>(step % 3));  // off, on, solo
        setEngineValue(p, 218, 0, 1.0f - x);                                 // MasterTune: a global live message
        setEngineValue(p, 215, 0, static_cast<float>(step % 8));
        setEngineValue(p, 249, 0, x); // a plug-in record
        if (step % 10 == 0)
            setEngineValue(p, 209, 0, (step / 10) % 2 == 1 ? 1.0f : 0.0f); // MultiMode
        if (step % 7 == 0) {
            p.playingSurfaceMidi.add(juce::MidiMessage::noteOn(1, 60 + step % 12, static_cast<juce::uint8>(90)), 0);
            p.playingSurfaceMidi.add(juce::MidiMessage::noteOff(1, 60 + (step + 5) % 12), 0);
            p.injectedMidi.add(juce::MidiMessage::noteOn(2, 48 + step % 12, static_cast<juce::uint8>(70)), step % 30);
        }
        if (step % 13 == 0)
            p.cancelVoicesRequested = true;
        if (step % 17 == 0)
            p.forceUpdateRequested = true;
        // The first quarter of the run applies the mapped controllers; then a
        // learn is armed at every step: the controller that takes it is
        // whichever the audio thread meets next (and a learn on the first
        // controller soon replaces its mapping), so the run needs many to
        // fill that controller's slots.
        if (blocksDone.load() >= kBlocks / 4)
            p.ccMap.setLearnPending(&param(p, learnIds[step % 4]));
        p.storeLearnedControllers();
        stepsDone = step + 1;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    audio.join();

    p.storeLearnedControllers();

    SV1_EXPECT_NO_ALLOCATIONS(allocations);
    EXPECT_TRUE(heard.load());
    EXPECT_GT(learned, 10);
    EXPECT_NE(param(p, "FilterFreq").getValue(), 0.123f);
    EXPECT_NE(param(p, "Osc2Detune_P3").getValue(), 0.123f);
    int mappedOnOne = 0;
    for (int s = 0; s < ControllerMap::kNumSlots; ++s)
        mappedOnOne += p.ccMap.get(1, s) != nullptr;
    EXPECT_EQ(mappedOnOne, ControllerMap::kNumSlots); // learns filled the moving controllers
    EXPECT_GT(sawMulti, 0);
    EXPECT_FALSE(rec.overflow.load());
    int live = 0, forwarded = 0;
    for (const Bytes& m : rec.all()) {
        if (m.size() >= 5 && m[0] == 0xF0 && m[1] == 0x7D && (m[4] == 0x60 || m[4] == 0x62))
            ++live;
        else
            ++forwarded;
    }
    EXPECT_GT(live, 10);
    EXPECT_GT(forwarded, kBlocks);
}

// A page of memory the callback writes for the first time costs a page fault
// on the audio thread: some microseconds, and a wait on the process's memory
// map while another thread changes it. Once running, the callback writes only
// pages it has written before, whether it plays or rests (the output capture
// reaches new storage every 2^18 engine samples, about once a second).
TEST_F(ProcessorTest, TheRunningCallbackTakesNoPageFault) {
    if (SV1_UNDER_SANITIZER)
        GTEST_SKIP() << "a sanitizer's run-time maps memory of its own as the callback runs";
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    p.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    const auto faults = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    };
    const auto run = [&](int blocks) {
        for (int b = 0; b < blocks; ++b)
            p.processBlock(buffer, midi);
    };
    // Sound, then rest: each for four times 2^18 engine samples (the
    // callback's stack and the output path's buffers are in use after the
    // first blocks).
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
    run(1);
    midi.clear();
    run(20);
    const std::uint64_t start = p.kernel.sampleTime;
    long before = faults();
    run(400);
    EXPECT_GE(p.kernel.sampleTime - start, 4u << 18);
    EXPECT_EQ(faults() - before, 0) << "while a note sounds";

    midi.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
    run(1);
    midi.clear();
    before = faults();
    run(400);
    EXPECT_EQ(faults() - before, 0) << "at rest";
}

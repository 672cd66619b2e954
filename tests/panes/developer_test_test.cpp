// The developer performance test: a whole run step by step (no waiting),
// its log, the sounds it loads and the notes it sends, all on the message
// thread; a run stopped in the middle releases the notes it started; the
// test log stays open when its text is clicked.
// Cases that need no window; those that do are in tests/editor/developer_test_test.cpp.
#include "developer_test_cases.h"
#include "menu_rig.h"

#include "synth/DSPParams.h"
#include "synth/factorydata.h"
#include "ui/editor/TestManager.h"

#include <regex>

using namespace sv1test;

namespace {

// Takes every queued injected event (the test stands in for the audio
// callback, which is not running).
std::vector<NoteEvent> drain(PluginProcessor& p) {
    std::vector<NoteEvent> events;
    MidiInputQueue::Event e;
    while (p.injectedMidi.front(e)) {
        events.push_back({e.bytes[0], e.bytes[1], e.bytes[2]});
        p.injectedMidi.pop();
    }
    return events;
}

// Plays the taken events and a few blocks more, as the audio callback would
// in the second between two steps, so the load measurer has blocks to time.
void playBlocks(PluginProcessor& p, const std::vector<NoteEvent>& events) {
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    for (const NoteEvent& e : events)
        midi.addEvent(juce::MidiMessage(e.status, e.note, e.velocity), 0);
    for (int b = 0; b < 8; ++b) {
        p.processBlock(buffer, midi);
        midi.clear();
    }
}

} // namespace

TEST_F(EditorTest, ARunMeasuresFourSoundsWithGrowingChordsAndLogsEveryStep) {
    auto p = std::make_unique<PluginProcessor>();
    p->prepareToPlay(44100.0, 512);
    playBlocks(*p, {}); // the first idle figure has blocks to time too
    TestManager manager(*p);
    juce::String log;
    bool offMessageThread = false;
    ASSERT_TRUE(manager.start([&](const juce::String& s) {
        offMessageThread |= !juce::MessageManager::existsAndIsCurrentThread();
        log += s;
    }));
    EXPECT_FALSE(manager.start([](const juce::String&) {})); // one run at a time

    // The timer would run each step a second after the last.
    int waits = 0;
    std::vector<NoteEvent> events;
    for (bool more = true; more; ++waits) {
        more = manager.step();
        const std::vector<NoteEvent> taken = drain(*p);
        events.insert(events.end(), taken.begin(), taken.end());
        playBlocks(*p, taken);
    }
    EXPECT_EQ(waits, 40);
    EXPECT_FALSE(manager.isRunning());
    EXPECT_FALSE(offMessageThread);

    // Each sound: eight notes on, one more per second, then all eight off.
    ASSERT_EQ(events.size(), 4u * 16u);
    for (std::size_t m = 0; m < 4; ++m)
        for (std::size_t n = 0; n < 8; ++n) {
            EXPECT_EQ(events[m * 16 + n], (NoteEvent{0x90, kChord[n], 102})) << m << " " << n;
            EXPECT_EQ(events[m * 16 + 8 + n], (NoteEvent{0x80, kChord[n], 0})) << m << " " << n;
        }

    // The lines of the log; the text ends with a line break.
    juce::StringArray lines;
    for (juce::String rest = log; rest.isNotEmpty(); rest = rest.fromFirstOccurrenceOf("\n", false, false))
        lines.add(rest.upToFirstOccurrenceOf("\n", false, false));
    ASSERT_EQ(lines.size(), 2 + 4 * 13 + 1) << log;
    EXPECT_EQ(lines[0], "Running Tests...");
    EXPECT_EQ(lines[1], "");
    // Every figure is a load the blocks played gave: above 0, at most 100 %.
    auto expectLoad = [](const juce::String& line, const juce::String& label) {
        EXPECT_TRUE(line.startsWith(label)) << line;
        const juce::String figure = line.substring(label.length());
        EXPECT_TRUE(std::regex_match(figure.toStdString(), std::regex("[0-9.e+-]+ %"))) << line;
        const double percent = figure.getDoubleValue();
        EXPECT_GT(percent, 0.0) << line;
        EXPECT_LE(percent, 100.0) << line;
    };
    for (int m = 0; m < 4; ++m) {
        const int at = 2 + 13 * m;
        EXPECT_EQ(lines[at], "Measure CPU DSP Usage:");
        expectLoad(lines[at + 1], "Idle: ");
        for (int n = 1; n <= 8; ++n)
            expectLoad(lines[at + 1 + n], juce::String(n) + (n == 1 ? " Note: " : " Notes: "));
        expectLoad(lines[at + 10], "Idle:    ");
        EXPECT_EQ(lines[at + 11], "CPU DSP Usage test done!");
        EXPECT_EQ(lines[at + 12], "");
    }
    EXPECT_EQ(lines[lines.size() - 1], "All tests finished ok!");

    // The last sound stays: factory program 13 with its release at 0, and
    // the master volume at half.
    EXPECT_EQ(p->presetManager.bankNames[0], "Factory");
    EXPECT_EQ(p->presetManager.programNames[0], juce::String(tul::FactoryProgramNames[0][13]));
    EXPECT_EQ(valueOf(*p, DSPParams::kAmpEnvRelease), 0.0f);
    EXPECT_EQ(valueOf(*p, DSPParams::kMasterVolume), 0.5f);
}

TEST_F(EditorTest, ARunStoppedMidwayReleasesTheNotesItStarted) {
    auto p = std::make_unique<PluginProcessor>();
    {
        TestManager manager(*p);
        manager.start(nullptr);
        for (int i = 0; i < 3; ++i)
            manager.step(); // three notes sounding
        const std::vector<NoteEvent> on = drain(*p);
        ASSERT_EQ(on.size(), 3u);
    } // gone, as with the editor
    const std::vector<NoteEvent> off = drain(*p);
    ASSERT_EQ(off.size(), 3u);
    for (std::size_t n = 0; n < 3; ++n)
        EXPECT_EQ(off[n], (NoteEvent{0x80, kChord[n], 0}));
}

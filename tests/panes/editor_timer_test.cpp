// The editor's timer, parameter fan-out and part switching: listened changes
// reach every pane on the message thread, in order, without the changing
// thread allocating; the shown part follows multi mode and the selected
// instrument; nothing reaches a pane once the editor is gone.
// Cases that need no window; those that do are in tests/editor/editor_timer_test.cpp.
#include "editor_timer_cases.h"
#include "rig.h"

#include "allocation_counter.h"
#include "tests/support/sanitizer.h"
#include "ui/toolkit/ParamAttachment.h"

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

using namespace sv1test;

namespace {

bool shows(VelmoraASICEditor& e, const juce::Component& c) { return c.getParentComponent() == &e; }

} // namespace

TEST_F(EditorTest, EveryListenedValueIsDeliveredOnceAtCreationInRegistrationOrder) {
    const auto p = std::make_unique<PluginProcessor>();
    param(*p, "Osc1Wave_P3").setValueNotifyingHost(0.5f);
    param(*p, "MultiInstCount").setValueNotifyingHost(3.0f / 7.0f);
    auto editor = openEditor(*p);
    ProbePane first(*p), last(*p);
    editor->allPanes.insert(editor->allPanes.begin(), &first);
    editor->allPanes.push_back(&last);
    editor->timerCallback();
    editor->allPanes.erase(editor->allPanes.begin());
    editor->allPanes.pop_back();

    ASSERT_EQ(editor->listenedParameterIDs.size(), 277u);
    ASSERT_EQ(first.changes.size(), 277u);
    EXPECT_EQ(first.changes, last.changes); // every pane, in list order
    EXPECT_TRUE(first.onMessageThread);
    for (std::size_t i = 0; i < 277; ++i)
        EXPECT_EQ(first.changes[i].first, editor->listenedParameterIDs[i]);

    auto indexOf = [&](const char* id) {
        const auto& ids = editor->listenedParameterIDs;
        return std::find(ids.begin(), ids.end(), juce::String(id)) - ids.begin();
    };
    const std::vector<const char*> order = {
        "SV1OriginalMode",      "Osc1Wavetable",      "Osc1Wavetable_P8",     "Osc1Wave",
        "Osc1Startwample_P8",   "Osc2Wave",           "Osc2Startwample",      "Osc1WaveEnvKeyOffPt",
        "Osc1WaveEnvPt8Val_P8", "InstKeyLimitLow_P1", "InstVeloLimitHigh_P8", "SoloOsc",
        "SelectedInstrument",   "MultiMode",          "MultiInstCount",       "Lfo1Clocked",
        "Lfo2Clocked_P8",       "KeyboardHorizMode",  "KeyboardOffset"};
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        EXPECT_LT(indexOf(order[i]), indexOf(order[i + 1])) << order[i];
    EXPECT_EQ(indexOf("Osc2Wavetable"), 277);   // not listened
    EXPECT_EQ(indexOf("InstKeyLimitLow"), 277); // no instrument record for part 0
    EXPECT_EQ(first.changes[std::size_t(indexOf("Osc1Wave_P3"))].second, 0.5f);
    EXPECT_EQ(first.changes[std::size_t(indexOf("MultiInstCount"))].second, 3.0f); // a step index

    // Nothing new: the next tick delivers nothing.
    ProbePane again(*p);
    editor->allPanes.push_back(&again);
    editor->timerCallback();
    editor->allPanes.pop_back();
    EXPECT_TRUE(again.changes.empty());
    EXPECT_EQ(again.ticks, 1);
}

TEST_F(EditorTest, ChangesFromAnotherThreadReachThePanesOnTheMessageThread) {
    const auto p = std::make_unique<PluginProcessor>();
    OpenEditor open(*p);
    ProbePane& probe = open.probe;

    changeOnAnotherThread(param(*p, "KeyboardSize"), 0.25f);
    changeOnAnotherThread(param(*p, "Osc2Wave_P5"), 0.5f);
    changeOnAnotherThread(param(*p, "Osc2Wavetable"), 0.5f); // not listened
    // Two changes of one parameter before the tick: the last value arrives.
    changeOnAnotherThread(param(*p, "SoloOsc"), 0.5f);
    changeOnAnotherThread(param(*p, "SoloOsc"), 1.0f);
    EXPECT_TRUE(probe.changes.empty()); // nothing on the changing thread

    // The running timer delivers them.
    ASSERT_TRUE(runLoopUntil([&] { return probe.changes.size() >= 3; }));
    // Two more ticks bring nothing more.
    const int ticks = probe.ticks;
    ASSERT_TRUE(runLoopUntil([&] { return probe.ticks >= ticks + 2; }));
    const std::vector<std::pair<juce::String, float>> expected = {
        {"Osc2Wave_P5", 0.5f}, {"SoloOsc", 2.0f}, {"KeyboardSize", 0.25f}}; // registration order
    EXPECT_EQ(probe.changes, expected);
    EXPECT_TRUE(probe.onMessageThread);
}

TEST_F(EditorTest, TheChangingThreadAllocatesNothing) {
    const auto p = std::make_unique<PluginProcessor>();
    OpenEditor open(*p);
    const char* ids[] = {"MultiMode",      "SelectedInstrument", "Osc1Wave_P3", "Osc1WaveEnvPt4Time_P8",
                         "KeyboardOffset", "InstKeyLimitHigh_P2"};
    std::vector<juce::RangedAudioParameter*> parameters;
    for (const char* id : ids)
        parameters.push_back(&param(*p, id));
    long allocations = -1;
    std::thread audio([&] {
        sv1test::ThreadAllocationCounter counter;
        for (int round = 0; round < 50; ++round)
            for (juce::RangedAudioParameter* parameter : parameters)
                parameter->setValueNotifyingHost(static_cast<float>(round % 8) / 7.0f);
        allocations = counter.count();
    });
    audio.join();
    SV1_EXPECT_NO_ALLOCATIONS(allocations);
    open.editor->timerCallback();
    EXPECT_EQ(open.probe.changes.size(), std::size(ids));
}

TEST_F(EditorTest, MultiModeAndTheSelectedInstrumentSwitchTheShownPart) {
    const auto p = std::make_unique<PluginProcessor>();
    OpenEditor open(*p);
    VelmoraASICEditor& e = *open.editor;

    // Multi mode on with instrument 3 selected: part 3's pages.
    param(*p, "SelectedInstrument").setValueNotifyingHost(2.0f / 7.0f);
    param(*p, "MultiMode").setValueNotifyingHost(1.0f);
    e.timerCallback();
    EXPECT_EQ(e.currentPart, 3);
    EXPECT_TRUE(shows(e, e.mainPanes[3]));
    EXPECT_TRUE(shows(e, e.filterEnvPanes[3]));
    EXPECT_FALSE(shows(e, e.mainPanes[0]));

    // Choosing instrument 5 shows part 5 in whichever kinds are on screen.
    e.showInUpperArea(e.osc2Panes[3]);
    e.showInLowerArea(e.instrumentPanes[3]);
    param(*p, "SelectedInstrument").setValueNotifyingHost(4.0f / 7.0f);
    e.timerCallback();
    EXPECT_EQ(e.currentPart, 5);
    EXPECT_TRUE(shows(e, e.osc2Panes[5]));
    EXPECT_TRUE(shows(e, e.instrumentPanes[5]));

    // Multi mode off: part 0, whose instrument page is the wave envelope.
    param(*p, "MultiMode").setValueNotifyingHost(0.0f);
    e.timerCallback();
    EXPECT_EQ(e.currentPart, 0);
    EXPECT_TRUE(shows(e, e.osc2Panes[0]));
    EXPECT_TRUE(shows(e, e.waveEnvPanes[0]));
    EXPECT_FALSE(shows(e, e.instrumentPanes[0]));

    // A tool page stays; only the upper page follows the part.
    e.showInLowerArea(e.analyzerPane);
    param(*p, "MultiMode").setValueNotifyingHost(1.0f);
    e.timerCallback();
    EXPECT_EQ(e.currentPart, 5);
    EXPECT_TRUE(shows(e, e.osc2Panes[5]));
    EXPECT_TRUE(shows(e, e.analyzerPane));

    // The single pages stay whatever the part.
    e.showInUpperArea(e.globalPane);
    param(*p, "SelectedInstrument").setValueNotifyingHost(1.0f);
    e.timerCallback();
    EXPECT_EQ(e.currentPart, 8);
    EXPECT_TRUE(shows(e, e.globalPane));

    // Exactly one page per area at any time.
    auto countShown = [&](const std::vector<EditorPane*>& area) {
        return std::count_if(area.begin(), area.end(), [&](EditorPane* pane) { return shows(e, *pane); });
    };
    EXPECT_EQ(countShown(e.upperAreaPanes), 1);
    EXPECT_EQ(countShown(e.lowerAreaPanes), 1);
}

TEST_F(EditorTest, TheTimerFollowsMultiModeWhenNoChangeWasDelivered) {
    const auto p = std::make_unique<PluginProcessor>();
    OpenEditor open(*p);
    VelmoraASICEditor& e = *open.editor;

    // A value set without notification reaches no listener: the timer
    // alone sees multi mode and shows instrument 1.
    param(*p, "SelectedInstrument").setValue(3.0f / 7.0f);
    param(*p, "MultiMode").setValue(1.0f);
    e.timerCallback();
    EXPECT_EQ(e.currentPart, 1);
    EXPECT_TRUE(shows(e, e.mainPanes[1]));
    param(*p, "MultiMode").setValue(0.0f);
    e.timerCallback();
    EXPECT_EQ(e.currentPart, 0);

    // The selected instrument changed in single mode: the panes see its
    // part while they get the change, and the same tick returns to part 0.
    param(*p, "SelectedInstrument").setValueNotifyingHost(4.0f / 7.0f);
    e.timerCallback();
    ASSERT_EQ(open.probe.partsSeen.size(), 1u);
    EXPECT_EQ(open.probe.partsSeen[0], 5);
    EXPECT_EQ(e.currentPart, 0);
    EXPECT_TRUE(shows(e, e.mainPanes[0]));

    // Parts outside 0 to 8 change nothing.
    e.setCurrentPart(9);
    e.setCurrentPart(-1);
    EXPECT_EQ(e.currentPart, 0);
    EXPECT_TRUE(shows(e, e.mainPanes[0]));
}

TEST_F(EditorTest, EveryTickUpdatesEveryPaneAndPassesANewStateOnOnce) {
    const auto p = std::make_unique<PluginProcessor>();
    OpenEditor open(*p);
    VelmoraASICEditor& e = *open.editor;
    ProbePane& probe = open.probe;
    EXPECT_EQ(probe.newStates, 1); // createEditor raised the request
    const int ticks = probe.ticks;

    // Raised any number of times between two ticks: passed on once.
    p->guiRefreshRequested = true;
    p->guiRefreshRequested = true;
    e.timerCallback();
    e.timerCallback();
    EXPECT_EQ(probe.newStates, 2);
    EXPECT_EQ(probe.ticks, ticks + 2);
    EXPECT_FALSE(p->guiRefreshRequested.load());

    // Raised from another thread while the editor runs: within a tick.
    std::thread([&] { p->guiRefreshRequested = true; }).join();
    ASSERT_TRUE(runLoopUntil([&] { return probe.newStates == 3; }));
}

// A tick where nothing changed costs next to nothing, whichever pages are
// shown: it allocates nothing (so it looks no parameter up by name either).
TEST_F(EditorTest, ATickAtRestAllocatesNothingOnAnyPage) {
    const auto p = std::make_unique<PluginProcessor>();
    OpenEditor open(*p);
    VelmoraASICEditor& e = *open.editor;
    struct Case {
        const char* name;
        EditorPane& upper;
        EditorPane& lower;
    };
    const Case cases[] = {
        {"overview and filter envelope", e.mainPanes[0], e.filterEnvPanes[0]},
        {"oscillator 1 and wave envelope", e.osc1Panes[0], e.waveEnvPanes[0]},
        {"oscillator 2 and amplifier envelope", e.osc2Panes[0], e.ampEnvPanes[0]},
        {"filter and LFOs", e.filterPanes[0], e.lfosPanes[0]},
        {"global and analyzer", e.globalPane, e.analyzerPane},
        {"multi and instrument 1", e.multiPane, e.instrumentPanes[1]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.showInUpperArea(c.upper);
        e.showInLowerArea(c.lower);
        for (int tick = 0; tick < 3; ++tick)
            e.timerCallback();
        long allocations = -1;
        {
            ThreadAllocationCounter counter;
            for (int tick = 0; tick < 20; ++tick)
                e.timerCallback();
            allocations = counter.count();
        }
        SV1_EXPECT_NO_ALLOCATIONS(allocations);
    }
}

// Editors open and close while another thread changes a parameter a pane
// follows (the playing surface's offset) and one a knob is bound to. Every
// editor hears each listened value at its first tick, and the one open when
// the thread makes its last changes shows them, through the panes' hook and
// the knob's binding alike, as does the next editor opened.
TEST_F(EditorTest, EditorsOpenAndCloseWhileAnotherThreadChangesParameters) {
    const auto p = std::make_unique<PluginProcessor>();
    juce::RangedAudioParameter& offset = param(*p, "KeyboardOffset");
    juce::RangedAudioParameter& wave = param(*p, "Osc1Wave_P4");
    const std::vector<juce::String> ids = {offset.paramID, wave.paramID};
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::atomic<int> changes{0};
    // Values below one half while editors come and go, then a last pair
    // above it that no editor has seen. A pair every 100 microseconds, as
    // busy automation would be, is hundreds during one editor's opening.
    std::thread audio([&] {
        for (int i = 0; !stop; ++i) {
            offset.setValueNotifyingHost(static_cast<float>(i % 50) / 100.0f);
            wave.setValueNotifyingHost(static_cast<float>(i % 32) / 64.0f);
            changes.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        offset.setValueNotifyingHost(0.75f);
        wave.setValueNotifyingHost(0.75f);
        finished = true;
    });
    while (changes.load(std::memory_order_relaxed) == 0)
        std::this_thread::yield();

    // The values a pane heard last, by id.
    auto lastHeard = [&](const ProbePane& probe) {
        std::map<juce::String, float> last;
        for (const auto& [id, value] : probe.changes)
            last[id] = value;
        return last;
    };
    // A sanitizer checks every access of each round, and opening an editor
    // under it takes seconds: a few rounds show what it can find.
    constexpr int kRounds = SV1_UNDER_SANITIZER ? 4 : 20;
    EditorPtr editor;
    ProbePane probe(*p);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        if (editor != nullptr)
            editor->allPanes.pop_back();
        editor = nullptr; // a host closes one editor before it opens the next
        editor = openEditor(*p);
        probe.changes.clear();
        editor->allPanes.push_back(&probe);
        deliverPostedMessages();
        editor->timerCallback();
        const std::map<juce::String, float> heard = lastHeard(probe);
        for (const juce::String& id : ids)
            EXPECT_EQ(heard.count(id), 1u) << id;
    }

    // The last editor ticks on while the thread makes its last changes.
    stop = true;
    while (!finished)
        editor->timerCallback();
    audio.join();
    editor->timerCallback();
    const float offsetValue = p->parameters.getRawParameterValue(offset.paramID)->load();
    const float waveValue = p->parameters.getRawParameterValue(wave.paramID)->load();
    ASSERT_EQ(offset.getValue(), 0.75f);
    ASSERT_EQ(wave.getValue(), 0.75f);
    const std::map<juce::String, float> heard = lastHeard(probe);
    EXPECT_EQ(heard.at(offset.paramID), offsetValue);
    EXPECT_EQ(heard.at(wave.paramID), waveValue);
    const float surfaceOffset = editor->bottomPane.playingSurface.offset;
    EXPECT_EQ(editor->osc1Panes[4].wave.slider.getValue(), static_cast<double>(waveValue));

    // The next editor opens showing the same.
    editor->allPanes.pop_back();
    editor = nullptr;
    editor = openEditor(*p);
    editor->timerCallback();
    EXPECT_EQ(editor->bottomPane.playingSurface.offset, surfaceOffset);
    EXPECT_EQ(editor->osc1Panes[4].wave.slider.getValue(), static_cast<double>(waveValue));
}

// The editor's timer, parameter fan-out and part switching: listened changes
// reach every pane on the message thread, in order, without the changing
// thread allocating; the shown part follows multi mode and the selected
// instrument; nothing reaches a pane once the editor is gone.
// Cases that need no window; those that do are in tests/editor/editor_timer_test.cpp.
#include "editor_timer_cases.h"
#include "rig.h"

#include "allocation_counter.h"
#include "ui/toolkit/ParamAttachment.h"

#include <atomic>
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

TEST_F(EditorTest, EditorsOpenAndCloseWhileAnotherThreadChangesParameters) {
    const auto p = std::make_unique<PluginProcessor>();
    std::atomic<bool> stop{false};
    juce::RangedAudioParameter& offset = param(*p, "KeyboardOffset");
    juce::RangedAudioParameter& wave = param(*p, "Osc1Wave_P4");
    std::thread audio([&] {
        for (int i = 0; !stop; ++i) {
            offset.setValueNotifyingHost(static_cast<float>(i % 100) / 100.0f);
            wave.setValueNotifyingHost(static_cast<float>(i % 64) / 63.0f);
        }
    });
    for (int round = 0; round < 20; ++round) {
        auto editor = openEditor(*p);
        deliverPostedMessages();
        editor->timerCallback();
    }
    stop = true;
    audio.join();
}

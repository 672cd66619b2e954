// The editor's timer, parameter fan-out and part switching: listened changes
// reach every pane on the message thread, in order, without the changing
// thread allocating; the shown part follows multi mode and the selected
// instrument; nothing reaches a pane once the editor is gone; out of sight
// the timer rests and nothing is painted.
// Cases that need a window; the others are in tests/panes/editor_timer_test.cpp.
#include "editor_timer_cases.h"
#include "host_window.h"
#include "rig.h"

#include "allocation_counter.h"
#include "plugin/Settings.h"
#include "ui/toolkit/ParamAttachment.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace sv1test;

TEST_F(EditorTest, NothingReachesAPaneOnceTheEditorIsGone) {
    const auto p = std::make_unique<PluginProcessor>();
    ProbePane outlives(*p);
    {
        auto editor = openEditor(*p);
        editor->allPanes.push_back(&outlives);
        // Changes pending, a timer tick due, and a popup menu open on a
        // pane with its answer still to come (the top bar: the multi mode
        // switched here hides the single part's pages, which would close a
        // menu shown on one of them at once).
        changeOnAnotherThread(param(*p, "MultiMode"), 1.0f);
        changeOnAnotherThread(param(*p, "KeyboardRoot"), 0.5f);
        showInWindow(*editor);
        bool answered = false, reachedThePage = false;
        juce::PopupMenu menu;
        menu.addItem(1, "one");
        TopPane& page = editor->topPane;
        menu.showMenuAsync(
            juce::PopupMenu::Options().withTargetComponent(&page).withParentComponent(editor.get()),
            [&answered, callback = whileAlive(page, [&](int) { reachedThePage = true; })](int result) mutable {
                answered = true;
                callback(result);
            });
        deliverPostedMessages();
        // A busy display can close the menu before the editor goes (its
        // window not yet focused); such an answer may reach the page.
        const bool answeredWhileOpen = answered;
        editor->allPanes.pop_back();
        editor.reset();
        ASSERT_TRUE(runLoopUntil([&] { return answered; }));
        EXPECT_EQ(reachedThePage, answeredWhileOpen);
    }
    const std::size_t delivered = outlives.changes.size();
    const int ticks = outlives.ticks;
    // Changes after the editor closed go nowhere either.
    changeOnAnotherThread(param(*p, "MultiMode"), 0.0f);
    letTimersRun(VelmoraASICEditor::kTimerMs);
    EXPECT_EQ(outlives.changes.size(), delivered);
    EXPECT_EQ(outlives.ticks, ticks);
}

// Two instances with their editors open share nothing: a change made on
// another thread reaches the panes and the widget bindings of its own
// instance only, through that instance's editor tick, and a tick of the
// other editor neither delivers nor consumes it.
TEST_F(EditorTest, TwoEditorsOnTwoProcessorsCarryOnlyTheirOwnChanges) {
    const auto p1 = std::make_unique<PluginProcessor>();
    const auto p2 = std::make_unique<PluginProcessor>();
    OpenEditor one(*p1), two(*p2);
    std::vector<float> seen1, seen2;
    juce::RangedAudioParameter& cutoff1 = param(*p1, "FilterFreq");
    juce::RangedAudioParameter& cutoff2 = param(*p2, "FilterFreq");
    ParamAttachment binding1(cutoff1, ParamAttachment::fanOutOf(*p1), [&](float v) { seen1.push_back(v); });
    ParamAttachment binding2(cutoff2, ParamAttachment::fanOutOf(*p2), [&](float v) { seen2.push_back(v); });
    using Changes = std::vector<std::pair<juce::String, float>>;

    struct Case {
        PluginProcessor& changed;
        float solo;               // normalised
        VelmoraASICEditor& other; // ticks first: must carry nothing
        VelmoraASICEditor& own;
        ProbePane& ownProbe;
        ProbePane& otherProbe;
        std::vector<float>& ownSeen;
        std::vector<float>& otherSeen;
    };
    const Case cases[] = {
        {*p1, 1.0f, *two.editor, *one.editor, one.probe, two.probe, seen1, seen2},
        {*p2, 0.5f, *one.editor, *two.editor, two.probe, one.probe, seen2, seen1},
    };
    for (const Case& c : cases) {
        for (ProbePane* probe : {&one.probe, &two.probe})
            probe->changes.clear();
        seen1.clear();
        seen2.clear();
        juce::RangedAudioParameter& cutoff = param(c.changed, "FilterFreq");
        changeOnAnotherThread(cutoff, c.solo * 0.5f);
        changeOnAnotherThread(param(c.changed, "SoloOsc"), c.solo);

        c.other.timerCallback();
        EXPECT_TRUE(c.ownSeen.empty());
        EXPECT_TRUE(c.otherSeen.empty());
        EXPECT_TRUE(c.ownProbe.changes.empty());
        EXPECT_TRUE(c.otherProbe.changes.empty());

        c.own.timerCallback();
        EXPECT_EQ(c.ownSeen, std::vector<float>{cutoff.convertFrom0to1(c.solo * 0.5f)});
        EXPECT_TRUE(c.otherSeen.empty());
        EXPECT_EQ(c.ownProbe.changes, (Changes{{"SoloOsc", c.solo * 2.0f}}));
        EXPECT_TRUE(c.otherProbe.changes.empty());

        // Delivered once: the next ticks of both carry nothing more.
        c.own.timerCallback();
        c.other.timerCallback();
        EXPECT_EQ(c.ownSeen.size(), 1u);
        EXPECT_EQ(c.ownProbe.changes.size(), 1u);
    }

    // A change on the message thread reaches its binding at once.
    seen1.clear();
    seen2.clear();
    cutoff2.setValueNotifyingHost(0.75f);
    EXPECT_EQ(seen2, std::vector<float>{cutoff2.convertFrom0to1(0.75f)});
    EXPECT_TRUE(seen1.empty());
}

namespace {

// A transparent component over the whole window paints whenever any part of
// the window is repainted.
struct PaintCounter : juce::Component {
    void paint(juce::Graphics&) override { ++paints; }
    int paints = 0;
};

} // namespace

// At rest the open editor's ticks repaint nothing, whichever pages are
// shown; a level reaching the output meter repaints at a later tick.
TEST_F(EditorTest, AnIdleEditorRepaintsNothingUntilWhatItShowsChanges) {
    const auto p = std::make_unique<PluginProcessor>();
    OpenEditor open(*p);
    VelmoraASICEditor& e = *open.editor;
    showInWindow(e);
    PaintCounter counter;
    counter.setInterceptsMouseClicks(false, false);
    e.addAndMakeVisible(counter);
    counter.setBounds(e.getLocalBounds());
    ASSERT_TRUE(runLoopUntil([&] { return counter.paints > 0; }));
    auto runTicks = [&](int n) {
        const int until = open.probe.ticks + n;
        return runLoopUntil([&] { return open.probe.ticks >= until; });
    };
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.showInUpperArea(c.upper);
        e.showInLowerArea(c.lower);
        counter.toFront(false);
        ASSERT_TRUE(runTicks(20)); // the first paints pass
        const int settled = counter.paints;
        ASSERT_TRUE(runTicks(40));
        EXPECT_EQ(counter.paints, settled);
    }

    const int atRest = counter.paints;
    alignas(16) float loud[16] = {0.5f, -0.5f};
    p->outputMeterLeft.input = loud;
    p->outputMeterLeft.scanInput();
    EXPECT_TRUE(runLoopUntil([&] { return counter.paints > atRest; }));
    e.removeChildComponent(&counter);
}

// A host that hides the window the editor sits in keeps the view (Ardour
// hides a plug-in's window on close). Out of sight the editor's timer does
// no work and nothing is painted, while a learned controller is still
// stored; a change, a new state and a repaint asked for meanwhile reach the
// panes and the screen as soon as the window is back.
TEST_F(EditorTest, OutOfSightTheEditorRestsAndCatchesUpWhenShownAgain) {
    const auto p = std::make_unique<PluginProcessor>();
    p->prepareToPlay(48000.0, 256);
    HostWindow host(kW, kH);
    ASSERT_TRUE(host.ok()) << host.error();
    OpenEditor open(*p);
    VelmoraASICEditor& e = *open.editor;
    ProbePane& probe = open.probe;
    // The plug-in's wrapper attaches a plain component holding the editor.
    juce::Component view;
    view.setSize(e.getWidth(), e.getHeight());
    view.addAndMakeVisible(e);
    PaintCounter counter;
    counter.setInterceptsMouseClicks(false, false);
    e.addAndMakeVisible(counter);
    counter.setBounds(e.getLocalBounds());
    ASSERT_TRUE(host.embed(view));
    ASSERT_TRUE(runLoopUntil([&] { return counter.paints > 0 && probe.ticks > 0; }));

    struct Case {
        const char* name;
        HostWindow::Hide hidden;
        int controller;
    };
    const Case cases[] = {
        {"the host's window closed", HostWindow::Hide::window, 21},
        {"the window holding the view hidden", HostWindow::Hide::holder, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        juce::RangedAudioParameter& cutoff = param(*p, "FilterFreq");
        p->ccMap.setLearnPending(&cutoff);
        ASSERT_TRUE(host.hide(c.hidden));
        EXPECT_FALSE(e.isTimerRunning());

        const int ticks = probe.ticks;
        const int newStates = probe.newStates;
        const int paints = counter.paints;
        probe.changes.clear();
        changeOnAnotherThread(param(*p, "SoloOsc"), c.controller == 21 ? 1.0f : 0.0f);
        p->guiRefreshRequested = true;
        e.repaint();
        sendController(*p, c.controller, 64);
        EXPECT_TRUE(runLoopUntil(
            [&] { return userSettings(*p).getValue(sv1settings::ccMapKey(c.controller, 0)) == "FilterFreq"; }));
        letTimersRun(VelmoraASICEditor::kTimerMs, 10);
        EXPECT_EQ(probe.ticks, ticks);
        EXPECT_EQ(probe.newStates, newStates);
        EXPECT_TRUE(probe.changes.empty());
        EXPECT_EQ(counter.paints, paints);

        ASSERT_TRUE(host.show(c.hidden));
        EXPECT_TRUE(runLoopUntil([&] { return probe.newStates == newStates + 1 && !probe.changes.empty(); }));
        EXPECT_EQ(probe.changes.front().first, "SoloOsc");
        EXPECT_TRUE(runLoopUntil([&] { return counter.paints > paints; }));
        EXPECT_TRUE(e.isTimerRunning());
        const int shownTicks = probe.ticks;
        EXPECT_TRUE(runLoopUntil([&] { return probe.ticks > shownTicks + 2; }));
    }
    e.removeChildComponent(&counter);
}

#if defined(__linux__)
// The timers run from the message loop itself, with no thread of their own
// to wake: each fires at its own period, one started from another thread
// too, one stopped in another's callback never fires, and one restarted in
// its own callback keeps firing.
TEST(Timers, RunFromTheMessageLoopWithoutAThreadOfTheirOwn) {
    struct Counted : juce::Timer {
        void timerCallback() override {
            ++fired;
            if (onFire)
                onFire();
        }
        std::function<void()> onFire;
        int fired = 0;
    };
    Counted fast, slow, fromThread, stopped, restarted;
    fast.onFire = [&] { stopped.stopTimer(); };
    restarted.onFire = [&] { restarted.startTimer(3); };
    stopped.startTimer(40);
    fast.startTimer(5);
    slow.startTimer(50);
    restarted.startTimer(3);
    std::thread([&] { fromThread.startTimer(10); }).join();
    ASSERT_TRUE(runLoopUntil([&] { return slow.fired >= 4 && fromThread.fired >= 4; }));
    EXPECT_GT(fast.fired, slow.fired);
    EXPECT_GE(restarted.fired, 4);
    EXPECT_EQ(stopped.fired, 0);
    for (Counted* t : {&fast, &slow, &fromThread, &restarted})
        t->stopTimer();

    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        EXPECT_NE(name, "JUCE Timer");
    }
}

// The message queue delivers a long run of messages in the order they were
// posted, messages posted while it delivers included, as it drops what it
// has delivered on the way; and it takes new ones once it has emptied.
TEST(MessageQueue, DeliversALongRunInTheOrderPosted) {
    constexpr int kPosted = 3000, kPostedOnTheWay = 10, kPostedAfter = 5;
    // Shared with the messages: a failed assertion leaves some undelivered.
    const auto order = std::make_shared<std::vector<int>>();
    const auto post = [order](int value) {
        juce::MessageManager::callAsync([order, value] { order->push_back(value); });
    };
    for (int i = 0; i < kPosted; ++i)
        juce::MessageManager::callAsync([order, post, i] {
            order->push_back(i);
            if (i == 1000)
                for (int k = 0; k < kPostedOnTheWay; ++k)
                    post(kPosted + k);
        });
    ASSERT_TRUE(runLoopUntil([&] { return order->size() >= kPosted + kPostedOnTheWay; }));
    for (int k = 0; k < kPostedAfter; ++k)
        post(kPosted + kPostedOnTheWay + k);
    ASSERT_TRUE(runLoopUntil([&] { return order->size() >= kPosted + kPostedOnTheWay + kPostedAfter; }));
    deliverPostedMessages();
    ASSERT_EQ(order->size(), std::size_t{kPosted + kPostedOnTheWay + kPostedAfter});
    for (std::size_t i = 0; i < order->size(); ++i)
        ASSERT_EQ((*order)[i], static_cast<int>(i)) << "at " << i;
}
#endif

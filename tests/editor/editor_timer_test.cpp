// The editor's timer, parameter fan-out and part switching: listened changes
// reach every pane on the message thread, in order, without the changing
// thread allocating; the shown part follows multi mode and the selected
// instrument; nothing reaches a pane once the editor is gone.
// Cases that need a window; the others are in tests/panes/editor_timer_test.cpp.
#include "editor_timer_cases.h"
#include "rig.h"

#include "allocation_counter.h"
#include "ui/toolkit/ParamAttachment.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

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

// At rest the open editor's ticks repaint nothing; a level reaching the
// output meter repaints at a later tick. A transparent component over the
// whole window paints whenever any part of the window is repainted.
TEST_F(EditorTest, AnIdleEditorRepaintsNothingUntilWhatItShowsChanges) {
    struct PaintCounter : juce::Component {
        void paint(juce::Graphics&) override { ++paints; }
        int paints = 0;
    };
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
    ASSERT_TRUE(runTicks(20)); // the first paints pass
    const int settled = counter.paints;
    ASSERT_TRUE(runTicks(40));
    EXPECT_EQ(counter.paints, settled);

    alignas(16) float loud[16] = {0.5f, -0.5f};
    p->outputMeterLeft.input = loud;
    p->outputMeterLeft.scanInput();
    EXPECT_TRUE(runLoopUntil([&] { return counter.paints > settled; }));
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
#endif

// The instrument page: each instrument's page binds its own part's window,
// curve, tuning, voice mode and receive switches (the single part's page
// binds nothing), the velocity-limit menus leave out velocity 0 while the
// key-limit menus offer every key, a choice is one host gesture, and the
// switches and popups set their records.
// Cases that need a window; the others are in tests/panes/instrument_page_test.cpp.
#include "movementrig.h"
#include "widget_rig.h"

#include "ui/pages/InstrumentPane.h"

using namespace sv1test;

namespace {

// The ticked items of the open menu, by text.
juce::StringArray tickedItems() {
    juce::StringArray ticked;
    if (juce::Component* menu = openMenu())
        for (juce::Component* item : menu->getChildren())
            if (juce::AccessibilityHandler* handler = item->getAccessibilityHandler())
                if (handler->getCurrentState().isChecked())
                    ticked.add(handler->getTitle());
    return ticked;
}

juce::StringArray valueTexts(int record, int first, int last) {
    juce::StringArray texts;
    for (int step = first; step <= last; ++step)
        texts.add(EditorPane::textFromValue(record, step));
    return texts;
}

} // namespace

TEST_F(EditorTest, TheVelocityLimitMenuLeavesOutVelocityZero) {
    PlayedEditor w;
    InstrumentPane& page = w.e().instrumentPanes[2];
    w.e().showInLowerArea(page);
    HostRecorder host(param(w.p(), "InstVeloLimitLow_P2"));

    pressMiddle(page.veloLowButton);
    runLoopUntil([] { return openMenu() != nullptr; });
    EXPECT_EQ(menuItems(), valueTexts(196, 1, 127));
    EXPECT_EQ(tickedItems(), juce::StringArray(EditorPane::textFromValue(196, 1)));
    ASSERT_TRUE(chooseMenuItem(EditorPane::textFromValue(196, 64)));
    releaseMiddle(page.veloLowButton);
    EXPECT_EQ(page.veloLowButton.currentIndex, 64);
    EXPECT_EQ(host.count("begin"), 1);
    EXPECT_EQ(host.count("end"), 1);
    EXPECT_TRUE(host.valuesInsideOneGesture());
    EXPECT_NEAR(host.lastValue, 64.0f / 127.0f, 1e-6f);

    // The ticked item again: no change, no gesture; a dismissed menu: none.
    host.clear();
    pressMiddle(page.veloLowButton);
    runLoopUntil([] { return openMenu() != nullptr; });
    EXPECT_EQ(tickedItems(), juce::StringArray(EditorPane::textFromValue(196, 64)));
    ASSERT_TRUE(chooseMenuItem(EditorPane::textFromValue(196, 64)));
    releaseMiddle(page.veloLowButton);
    pressMiddle(page.veloHighButton);
    runLoopUntil([] { return openMenu() != nullptr; });
    dismissMenus();
    releaseMiddle(page.veloHighButton);
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(page.veloHighButton.currentIndex, 127);

    // The key limits keep the popup's own menu: every key, 0 included.
    pressMiddle(page.keyLowButton);
    runLoopUntil([] { return openMenu() != nullptr; });
    EXPECT_EQ(menuItems(), valueTexts(194, 0, 127));
    dismissMenus();
    releaseMiddle(page.keyLowButton);
}

TEST_F(EditorTest, TheInstrumentControlsSetTheirRecords) {
    PlayedEditor w;
    InstrumentPane& page = w.e().instrumentPanes[5];
    w.e().showInLowerArea(page);
    // A switch toggles its receive record.
    EXPECT_EQ(page.sustainSwitch.currentIndex, 1);
    pressMiddle(page.sustainSwitch.stepButton);
    releaseMiddle(page.sustainSwitch.stepButton);
    EXPECT_EQ(valueOf(w.p(), "InstSusPedEnable_P5"), 0.0f);
    EXPECT_EQ(valueOf(w.p(), "InstSusPedEnable_P4"), 1.0f);

    // A popup's menu sets the tuning; the host's value comes back.
    pressMiddle(page.tuningButton);
    runLoopUntil([] { return openMenu() != nullptr; });
    EXPECT_EQ(menuItems(), valueTexts(199, 0, 8));
    ASSERT_TRUE(chooseMenuItem(EditorPane::textFromValue(199, 3)));
    releaseMiddle(page.tuningButton);
    EXPECT_NEAR(valueOf(w.p(), "InstTemperament_P5"), 3.0f / 8.0f, 1e-6f);
    w.set("InstVoiceAllocMode_P5", 1.0f);
    EXPECT_EQ(page.voicesButton.valueString, EditorPane::textFromValue(208, 6));
}

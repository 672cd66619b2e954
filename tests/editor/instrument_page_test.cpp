// The instrument page: each instrument's page binds its own part's window,
// curve, tuning, voice mode and receive switches (the single part's page
// binds nothing), the velocity-limit menus leave out velocity 0 while the
// key-limit menus offer every key, a choice is one host gesture, and the
// switches and popups set their records.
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

TEST_F(EditorTest, EachInstrumentPageBindsItsOwnPart) {
    PlayedEditor w;
    for (int part : {3, 8}) {
        InstrumentPane& page = w.e().instrumentPanes[static_cast<std::size_t>(part)];
        struct Case {
            GenComponent* control;
            SV1ParamHandler* handler;
            int record, x, y; // y of the top, or of the bottom edge (220) for the switches
        };
        const Case cases[] = {
            {&page.keyLowButton, &page.keyLowButton, 194, 62, 135},
            {&page.keyHighButton, &page.keyHighButton, 195, 62, 50},
            {&page.veloLowButton, &page.veloLowButton, 196, 189, 135},
            {&page.veloHighButton, &page.veloHighButton, 197, 189, 50},
            {&page.veloCurveButton, &page.veloCurveButton, 198, 274, 135},
            {&page.tuningButton, &page.tuningButton, 199, 401, 135},
            {&page.voicesButton, &page.voicesButton, 208, 401, 50},
            {&page.progChangeSwitch, &page.progChangeSwitch, 200, 1123, 220},
            {&page.pitchBendSwitch, &page.pitchBendSwitch, 201, 528, 220},
            {&page.modWheelSwitch, &page.modWheelSwitch, 202, 613, 220},
            {&page.chanPressSwitch, &page.chanPressSwitch, 203, 698, 220},
            {&page.polyPressSwitch, &page.polyPressSwitch, 204, 783, 220},
            {&page.volumeSwitch, &page.volumeSwitch, 205, 868, 220},
            {&page.panSwitch, &page.panSwitch, 206, 953, 220},
            {&page.sustainSwitch, &page.sustainSwitch, 207, 1038, 220},
        };
        const float s = page.scale;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "part " << part << " record " << c.record);
            ASSERT_TRUE(c.handler->isAttached());
            EXPECT_EQ(c.handler->attachment->parameter.getParameterID(), PluginProcessor::getFullParamName(c.record, part));
            EXPECT_TRUE(isChild(page, *c.control));
            EXPECT_EQ(c.control->getX(), static_cast<int>(static_cast<float>(c.x) * s));
            const int edge = c.y == 220 ? c.control->getBottom() : c.control->getY();
            EXPECT_NEAR(edge, static_cast<int>(static_cast<float>(c.y) * s), 1);
        }
    }
    // The single part's page: unbound controls, no children, no size.
    InstrumentPane single(w.p(), 0);
    EXPECT_EQ(single.getNumChildComponents(), 0);
    EXPECT_FALSE(single.veloLowButton.isAttached());
    EXPECT_EQ(single.designWidth, 0);
}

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

// The widget base: placement from design units, the text band in its four
// positions, the right-press hook, popup options, and the image-button
// wrapper the logos are built on.
// Cases that need a window; the others are in tests/panes/widget_test.cpp.
#include "rig.h"
#include "widget_cases.h"

#include "BinaryData.h"
#include "ui/toolkit/SV1LookAndFeel.h"
#include "ui/toolkit/SV1Widgets.h"

using namespace sv1test;

TEST_F(EditorTest, ARightPressAnywhereOnAWidgetAsksForItsContextMenu) {
    ProbeWidget w;
    juce::Component inner;
    w.addAndMakeVisible(inner);
    w.setBounds(0, 0, 200, 100);
    inner.setBounds(100, 0, 100, 100);
    showInWindow(w);

    mouseDown(inner, {10, 10}, true);
    mouseUp(inner, {10, 10});
    EXPECT_EQ(w.menus, 1);
    mouseDown(w, {10, 10}, true);
    mouseUp(w, {10, 10});
    EXPECT_EQ(w.menus, 2);
    mouseDown(inner, {10, 10});
    mouseUp(inner, {10, 10});
    EXPECT_EQ(w.menus, 2);
}

TEST_F(EditorTest, ImageButtonsAndLogosActOnTheLeftButtonOnly) {
    SV1Logo logo; // its own click would open a web page
    int clicks = 0;
    logo.onClick = [&] { ++clicks; };
    logo.setScaledBounds(0, 0, 140, -1, 1.0f);
    EXPECT_EQ(logo.getHeight(), 140 * 420 / 1090); // from the image's aspect, no band
    showInWindow(logo);
    const juce::Point<float> centre = logo.getLocalBounds().getCentre().toFloat();
    mouseDown(logo, centre, true);
    mouseUp(logo, centre);
    EXPECT_EQ(clicks, 0);
    mouseDown(logo, centre);
    EXPECT_EQ(clicks, 0); // a plain image button acts on release
    mouseUp(logo, centre);
    EXPECT_EQ(clicks, 1);
}

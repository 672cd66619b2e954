// The level and load meters and the spectrum display, each in a window:
// pixels at known places, the menu's choices, and the meters fed from the
// processor's output meters as the panes feed them.
// Cases that need a window; the others are in tests/panes/displays_test.cpp.
#include "displays_cases.h"
#include "rig.h"
#include "viewrig.h"

#include "synth/dsp.h"
#include "ui/editor/DisplayPreviewPane.h"
#include "ui/editor/EditorViewRequest.h"
#include "ui/toolkit/Analyzer.h"
#include "ui/toolkit/Displays.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>
#include <cmath>

using namespace sv1test;

TEST_F(EditorTest, ARightPressOnTheSpectrumOpensItsMenu) {
    AnalyzerDisplay d;
    d.setBounds(0, 0, 830, 170);
    showInWindow(d);
    mouseDown(d, {200.0f, 80.0f});
    mouseUp(d, {200.0f, 80.0f});
    deliverPostedMessages();
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
    mouseDown(d, {200.0f, 80.0f}, true);
    mouseUp(d, {200.0f, 80.0f});
    EXPECT_TRUE(runLoopUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    deliverPostedMessages();
}

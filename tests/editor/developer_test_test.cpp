// The developer performance test: a whole run step by step (no waiting),
// its log, the sounds it loads and the notes it sends, all on the message
// thread; a run stopped in the middle releases the notes it started; the
// test log stays open when its text is clicked.
// Cases that need a window; the others are in tests/panes/developer_test_test.cpp.
#include "developer_test_cases.h"
#include "menu_rig.h"

#include "synth/DSPParams.h"
#include "synth/factorydata.h"
#include "ui/editor/TestManager.h"

#include <regex>

using namespace sv1test;

TEST_F(EditorTest, TheTestLogStaysOpenWhenItsTextIsClickedAndClosesOtherwise) {
    ShownEditor w;
    TestLogDialog dialog(w.p());
    dialog.show("Running Tests...\n");
    dialog.append("Measure CPU DSP Usage:\n");
    ASSERT_EQ(w.e().currentOverlay, &dialog);
    EXPECT_EQ(dialog.helpView.editor.getText(), "Running Tests...\nMeasure CPU DSP Usage:\n");
    EXPECT_EQ(dialog.helpView.editor.getCaretPosition(), dialog.helpView.editor.getTotalNumChars());

    const juce::Point<float> onText = dialog.helpView.getLocalBounds().getCentre().toFloat();
    mouseDown(dialog.helpView, onText);
    mouseUp(dialog.helpView, onText);
    EXPECT_EQ(w.e().currentOverlay, &dialog);
    // On the dimmed area beside the panel.
    const juce::Point<float> beside(20.0f, static_cast<float>(dialog.getHeight() / 2));
    mouseDown(dialog, beside);
    mouseUp(w.e(), beside);
    EXPECT_EQ(w.e().currentOverlay, nullptr);
}

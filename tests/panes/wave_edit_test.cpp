// The user-wave editor: drawing a wave's cycle on the view with the mouse,
// the Edit menu's shapes, random and oscillator waves, copy, paste and the
// one-step undo, the wave chosen from the editor, and an edited wave as the
// user wavetables play it.
// Cases that need no window; those that do are in tests/editor/wave_edit_test.cpp.
#include "page_rig.h"
#include "wave_edit_cases.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace sv1test;

TEST_F(EditorTest, TheEditorOpensTheWaveEditorAtAUserWave) {
    ShownWaveEditor w;
    w.e().showWaveEditPane(4);
    EXPECT_EQ(w.page().getParentComponent(), &w.e());
    EXPECT_EQ(w.page().waveSelector.comboBox.getSelectedId(), 5);
    EXPECT_EQ(w.page().waveView.selectedWave, 250);
    w.e().showWaveEditPane(-1);
    EXPECT_EQ(w.page().waveSelector.comboBox.getSelectedId(), 5);
    w.e().showWaveEditPane(122);
    EXPECT_EQ(w.page().waveSelector.comboBox.getSelectedId(), 5);
    // The list chooses what the view draws.
    w.page().waveSelector.comboBox.setSelectedId(122, juce::sendNotificationSync);
    EXPECT_EQ(w.page().waveView.selectedWave, 367);
}

// The user-wave editor: drawing a wave's cycle on the view with the mouse,
// the Edit menu's shapes, random and oscillator waves, copy, paste and the
// one-step undo, the wave chosen from the editor, and an edited wave as the
// user wavetables play it.
// Cases that need no window; those that do are in tests/editor/wave_edit_test.cpp.
#include "page_rig.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace sv1test;

namespace {

using Wave = std::vector<std::uint8_t>;

Wave waveOf(const std::uint8_t* bytes) { return Wave(bytes, bytes + dsp::kWaveBytes); }

struct ShownWaveEditor : ShownEditor {
    ShownWaveEditor() {
        e().showWaveEditPane(-1);
        settle();
        // A paint sets the view's insets, which map the pointer to samples.
        page().waveView.createComponentSnapshot(page().waveView.getLocalBounds());
    }
    WaveEditPane& page() { return e().waveEditPane; }
    Wave selected() { return waveOf(page().selectedWaveBytes()); }
    Wave userWave(int k) { return waveOf(p().kernel.synthData.wavetable.userWaves[k - 1]); }

    // The pointer position over sample index i at value v.
    juce::Point<float> at(int i, int v) {
        const WavetableView& view = page().waveView;
        const float w = static_cast<float>(view.getWidth()), h = static_cast<float>(view.getHeight());
        const float x = view.insetLeft + static_cast<float>(i) * (w - view.insetLeft - view.insetRight) / 127.0f;
        const float y =
            h - view.insetBottom - (static_cast<float>(v) + 128.0f) * (h - view.insetBottom - view.insetTop) / 256.0f;
        return {x + 0.5f, y - 0.5f};
    }
};

} // namespace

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

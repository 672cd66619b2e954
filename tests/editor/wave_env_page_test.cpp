// The wave-envelope page: the preview follows the part's settings as the
// editor delivers them, only the knobs of reachable points are shown, the
// loop band and key-off marker stand under the knob columns, a held point
// knob highlights its segment, a drag in the view moves the point's values
// and the preview follows, and the view's markers read the page's part.
// Cases that need a window; the others are in tests/panes/wave_env_page_test.cpp.
#include "movementrig.h"
#include "wave_env_page_cases.h"

#include "synth/DSPParams.h"
#include "ui/editors/WaveEnvPane.h"
#include "ui/toolkit/SV1LookAndFeel.h"

using namespace sv1test;

TEST_F(EditorTest, AHeldPointKnobHighlightsItsSegment) {
    PlayedEditor w;
    WaveEnvPane& page = w.e().waveEnvPanes[0];
    w.e().showInLowerArea(page);
    setLoop(w, 0, 3, 1, true); // points 0 1 2 3, 1 2 3, 1 2 3, then 4 to 7
    struct Case {
        SV1Knob* knob;
        int point, segment;
    };
    const Case cases[] = {{&page.levelKnobs[3], 3, 3}, {&page.timeKnobs[5], 5, 11}, {&page.timeKnobs[0], 0, 0}};
    for (const Case& c : cases) {
        const juce::Point<float> centre = c.knob->getLocalBounds().getCentre().toFloat();
        mouseDown(*c.knob, centre);
        EXPECT_EQ(page.view.highlightPoint, c.point);
        EXPECT_EQ(page.view.hoverMark, c.segment);
        mouseUp(*c.knob, centre);
        EXPECT_EQ(page.view.hoverMark, -1);
        EXPECT_EQ(page.view.highlightPoint, -1);
    }
}

TEST_F(EditorTest, DraggingTheViewMovesAPointAndThePreviewFollows) {
    PlayedEditor w;
    const int part = 2;
    WaveEnvPane& page = w.e().waveEnvPanes[part];
    w.e().showInLowerArea(page);
    setLoop(w, part, 7, 7, false);
    for (int k = 0; k < WaveEnvPane::kPoints; ++k) {
        w.rig.set(30 + 2 * k, part, 0.4f);
        w.rig.set(31 + 2 * k, part, k % 2 == 0 ? 0.8f : 0.2f);
    }
    w.tick();
    page.view.createComponentSnapshot(page.view.getLocalBounds()); // a paint: the hit test's scale

    GestureLog log(w.p(), {"Osc1WaveEnvPt3Val_P2", "Osc1WaveEnvPt3Time_P2", "Osc1WaveEnvPt3Val"});
    WaveEnvelopeView& view = page.view;
    const float x = view.originX + view.pixelsPerStep * (static_cast<float>(view.marks[1] + view.marks[2]) / 2.0f);
    const float y = static_cast<float>(view.getHeight()) / 2.0f;
    mouseDown(view, {x, y});
    ASSERT_EQ(view.dragPoint, 2);
    mouseDrag(view, {x, y - 8.0f}); // up: the level only
    mouseUp(view, {x, y - 8.0f});
    const float level = valueOf(w.p(), "Osc1WaveEnvPt3Val_P2");
    EXPECT_NEAR(level, 0.8f + 8.0f * 1.3f / static_cast<float>(view.getHeight()), 1e-5f);
    EXPECT_NEAR(valueOf(w.p(), "Osc1WaveEnvPt3Time_P2"), 0.4f, 1e-6f);
    // Both values written, without a gesture; part 0's untouched.
    const std::vector<std::string> written{"value Osc1WaveEnvPt3Val_P2", "value Osc1WaveEnvPt3Time_P2"};
    EXPECT_EQ(log.take(), written);
    w.tick();
    EXPECT_EQ(view.samples[static_cast<std::size_t>(view.marks[2])], level);
}

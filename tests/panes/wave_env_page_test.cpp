// The wave-envelope page: the preview follows the part's settings as the
// editor delivers them, only the knobs of reachable points are shown, the
// loop band and key-off marker stand under the knob columns, a held point
// knob highlights its segment, a drag in the view moves the point's values
// and the preview follows, and the view's markers read the page's part.
// Cases that need no window; those that do are in tests/editor/wave_env_page_test.cpp.
#include "movementrig.h"
#include "wave_env_page_cases.h"

#include "synth/DSPParams.h"
#include "ui/editors/WaveEnvPane.h"
#include "ui/toolkit/SV1LookAndFeel.h"

using namespace sv1test;

TEST_F(EditorTest, TheWaveEnvelopePageShowsWhatItsLoopReaches) {
    PlayedEditor w;
    WaveEnvPane& page = w.e().waveEnvPanes[0];
    w.e().showInLowerArea(page);
    struct Case {
        int keyOff, loopPoint;
        bool loopOn;
        int lastPointShown;
        int markCount;
        bool tail;
        int bandFrom, bandTo; // knob columns under the band; -1: none
    };
    const Case cases[] = {
        {3, 7, false, 7, 8, true, -1, -1}, // loop off
        {4, 4, true, 7, 8, true, -1, -1},  // loop at the key-off point: as loop off
        {2, 5, true, 5, 15, false, 2, 5},  // loop in the release: points 6 and 7 unreachable
        {3, 1, true, 7, 14, true, 1, 3},   // loop before the key-off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "K " << c.keyOff << " L " << c.loopPoint << " loop " << c.loopOn);
        setLoop(w, 0, c.keyOff, c.loopPoint, c.loopOn);
        for (int k = 0; k < WaveEnvPane::kPoints; ++k) {
            EXPECT_EQ(isChild(page, page.timeKnobs[k]), k <= c.lastPointShown) << "point " << k;
            EXPECT_EQ(isChild(page, page.levelKnobs[k]), k <= c.lastPointShown) << "point " << k;
        }
        EXPECT_EQ(isChild(page, page.loopPointKnob), c.loopOn);
        EXPECT_EQ(page.view.markCount, c.markCount);
        const int steps = page.view.marks[page.view.markCount - 1] + 1;
        EXPECT_EQ(page.view.sampleCount > steps, c.tail);

        // The band under the columns from the loop point to the key-off
        // point; the key-off marker in the gap right of the key-off column.
        const juce::Colour background = drawn(NormalSV1Colors[2]);
        const juce::Colour band = onBackground(NormalSV1Colors[3], 0.8f);
        for (int column = 0; column < WaveEnvPane::kPoints; ++column) {
            const bool under = column >= c.bandFrom && column <= c.bandTo;
            const juce::Colour seen = pixelAtDesign(page, 85.0f * static_cast<float>(column) + 50.0f, 216.5f);
            EXPECT_TRUE(near(seen, under ? band : background)) << "column " << column;
        }
        const float markerX = 85.0f * static_cast<float>(c.keyOff) + 93.5f;
        EXPECT_TRUE(near(pixelAtDesign(page, markerX, 100.0f), onBackground(NormalSV1Colors[1], 0.6f)));
        EXPECT_TRUE(near(pixelAtDesign(page, markerX + 85.0f, 100.0f), background));
    }
}

TEST_F(EditorTest, OnlyTheWaveEnvelopeSettingsRebuildThePreview) {
    PlayedEditor w;
    WaveEnvPane& page = w.e().waveEnvPanes[0];
    setLoop(w, 0, 3, 7, false);
    w.set("Osc1WaveEnvPt1Val", 1.0f);
    w.set("Osc1WaveEnvPt2Val", 0.2f); // point 1's time now matters
    const int steps = page.view.sampleCount;
    w.set("Osc1WaveEnvTimeModAmount", 0.9f);
    w.set("Osc1WaveEnvLevelModSource", 0.5f);
    w.set("Osc1WaveEnvPt2Time_P1", 0.9f); // another part's
    EXPECT_EQ(page.view.sampleCount, steps);
    w.set("Osc1WaveEnvPt2Time", 0.9f);
    EXPECT_GT(page.view.sampleCount, steps);
}

TEST_F(EditorTest, TheWaveEnvelopeMarkersReadThePagesPart) {
    PlayedEditor w;
    w.rig.multi(2);
    w.tick();
    w.rig.play(512, {on(0, 60)});
    w.rig.run(0.1);
    ASSERT_EQ(voicesInUse(w.rig.part(1)), 1);
    ASSERT_EQ(voicesInUse(w.rig.part(2)), 1);
    ASSERT_EQ(voicesInUse(w.rig.part(0)), 0);
    int sounding = 0;
    for (int v = 0; v < 8; ++v) {
        const DSPKernel::Part::PlayPos own = w.e().waveEnvPanes[2].playPosition(v);
        const DSPKernel::Part::PlayPos engine = w.rig.part(2).waveEnvPlayPos(v);
        EXPECT_EQ(own.stage, engine.stage);
        sounding += own.stage >= 0;
        EXPECT_EQ(w.e().waveEnvPanes[0].playPosition(v).stage, -1);
    }
    EXPECT_EQ(sounding, 1);
    WaveEnvPane outside(w.p(), 9);
    EXPECT_EQ(outside.playPosition(0).stage, -1);
}

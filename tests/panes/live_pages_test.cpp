// The live displays of the sound pages while a processor plays notes: the
// wave views mark the waves the part's sounding voices play, the filter
// curves follow the newest sounding voice (the parameters when none sounds),
// the envelope views mark where each voice stands; only pages on screen
// refresh, and a page refreshes as it is shown. Drags on the filter and
// envelope curves of a page edit its part's parameters, one complete host
// gesture per parameter and step.
// Cases that need no window; those that do are in tests/editor/live_pages_test.cpp.
#include "pagerig.h"
#include "synth/DSPParams.h"
#include "viewrig.h"

#include "synth/filter.h"

#include <vector>

using namespace sv1test;

namespace {

// The response the filter model gives for a pitch and a mapped resonance.
std::vector<float> responseFor(float pitch, float resonance) {
    dsp::SV1Filter filter;
    filter.init();
    filter.setMidiPitchAndNormReso(pitch, resonance);
    std::vector<float> curve(FilterView::kCurvePoints);
    filter.getLogResponseCurve(curve.data(), FilterView::kCurvePoints, FilterView::kLowestHz, FilterView::kHighestHz);
    return curve;
}

std::vector<float> curveOf(const FilterView& view) {
    return std::vector<float>(view.responseCurve, view.responseCurve + FilterView::kCurvePoints);
}

// The curve of the part's newest sounding voice, or of its parameters.
std::vector<float> expectedCurve(PluginProcessor& p, int part, const FilterView& view) {
    const DSPKernel::Part& k = p.kernel.parts[part];
    DSPKernel::Part::FilterReadout live{};
    if (k.filterReadout(k.newestVoiceInUse(), live))
        return responseFor(live.pitch, live.resonance);
    return responseFor(dsp::filterPitchOfCutoff(view.cutoff), dsp::mappedResonance(view.resonance, view.revision));
}

// The view's voice markers equal the part's readers for oscillator n.
::testing::AssertionResult marksVoices(PluginProcessor& p, int part, int oscillator, const WavetableView& view) {
    for (int v = 0; v < 8; ++v) {
        const DSPKernel::Part::WaveMarker m = p.kernel.parts[part].waveMarker(v, oscillator);
        if (view.voicePos[v] != m.position || view.voiceLevel[v] != m.level)
            return ::testing::AssertionFailure()
                   << "voice " << v << ": " << view.voicePos[v] << "/" << view.voiceLevel[v] << " instead of "
                   << m.position << "/" << m.level;
    }
    return ::testing::AssertionSuccess();
}

int markedVoices(const WavetableView& view) {
    int n = 0;
    for (int v = 0; v < 8; ++v)
        n += view.voicePos[v] >= 0 && view.voiceLevel[v] > 0.0f;
    return n;
}

} // namespace

TEST_F(EditorTest, PagesShowTheWavesAndFilterOfTheVoicesTheirPartPlays) {
    for (const int part : {0, 1}) {
        SCOPED_TRACE(part);
        PlayingEditor pe;
        VelmoraASICEditor& e = pe.e();
        if (part > 0)
            pe.rig.multi(1);
        pe.tick();
        MainPane& main = e.mainPanes[part];
        pe.set(DSPParams::kFilterFreq, part, 0.3f);
        pe.set(DSPParams::kFilterReso, part, 0.5f);
        pe.set(12, part, 1.0f); // Osc1Wave at its top shows wave 63
        pe.showUpper(main);
        pe.showLower(e.ampEnvPanes[part]);
        EXPECT_EQ(main.wavetableView.wave, 63);
        EXPECT_EQ(markedVoices(main.wavetableView), 0);
        for (int v = 0; v < 8; ++v)
            EXPECT_EQ(main.wavetableView.voicePos[v], -1);
        EXPECT_FALSE(main.filterView.curvePending);
        EXPECT_EQ(curveOf(main.filterView), expectedCurve(pe.p(), part, main.filterView));
        const std::vector<float> parameterCurve = curveOf(main.filterView);
        pe.set(12, part, 0.0f);

        // Two notes, the second later: the curve follows the second.
        pe.rig.play(512, {on(0, 48)});
        pe.rig.run(0.2);
        pe.rig.play(512, {on(0, 72, 127)});
        pe.rig.run(0.05);
        pe.tick();
        EXPECT_EQ(markedVoices(main.wavetableView), 2);
        EXPECT_TRUE(marksVoices(pe.p(), part, 1, main.wavetableView));
        EXPECT_EQ(curveOf(main.filterView), expectedCurve(pe.p(), part, main.filterView));
        EXPECT_NE(curveOf(main.filterView), parameterCurve);
        // The envelope page marks the same voices.
        AmpEnvPane& env = e.ampEnvPanes[part];
        for (int v = 0; v < 8; ++v) {
            const DSPKernel::Part::PlayPos a = env.envelopeView.playPositionFunction(v), b = env.playPosition(v);
            EXPECT_TRUE(a.step == b.step && a.stage == b.stage) << v;
        }

        // The oscillator pages and the filter page follow as well.
        OscPane& osc2 = e.osc2Panes[part];
        pe.showUpper(osc2);
        EXPECT_TRUE(marksVoices(pe.p(), part, 2, osc2.stackView));
        EXPECT_TRUE(marksVoices(pe.p(), part, 2, osc2.singleView));
        EXPECT_EQ(markedVoices(osc2.stackView), 2);
        FilterPane& filter = e.filterPanes[part];
        pe.showUpper(filter);
        EXPECT_EQ(curveOf(filter.filterView), expectedCurve(pe.p(), part, filter.filterView));

        // The main page off screen keeps what it showed; shown, it refreshes
        // at once.
        pe.set(166, part, 0.0f); // no volume release
        pe.rig.play(512, {off(0, 48), off(0, 72)});
        pe.rig.run(0.5);
        ASSERT_EQ(pe.rig.sounding(part), 0);
        pe.tick();
        EXPECT_EQ(markedVoices(main.wavetableView), 2);
        e.showInUpperArea(main);
        EXPECT_EQ(markedVoices(main.wavetableView), 0);
        EXPECT_EQ(curveOf(main.filterView), parameterCurve);
        // The other kind of part saw none of it.
        EXPECT_EQ(markedVoices(e.mainPanes[part == 0 ? 1 : 0].wavetableView), 0);
    }
}

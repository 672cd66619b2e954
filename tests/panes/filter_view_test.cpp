// The filter response view: the plot's axes, the response of the part's
// parameters mapped as the voice maps them, the newest sounding voice's live
// filter, and drags as one complete gesture per parameter and step.
// Cases that need no window; those that do are in tests/editor/filter_view_test.cpp.
#include "filter_view_cases.h"
#include "synth/DSPParams.h"
#include "viewrig.h"

#include "ui/editors/FilterView.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <cmath>

using namespace sv1test;

namespace {

float hzOfPitch(float pitch) { return 440.0f * std::pow(2.0f, (pitch - 69.0f) / 12.0f); }

} // namespace

TEST_F(EditorTest, FilterViewPlotsItsAxesAtItsSizeAndScale) {
    struct Case {
        float width, height, scale;
        float left, top, plotWidth, plotHeight, gridWidth;
    };
    for (const Case& c :
         {Case{482, 255, 1.0f, 45, 25, 427, 215, 426}, Case{241, 127, 0.5f, 22.5f, 12.5f, 213.5f, 107, 212}}) {
        const FilterView::Plot p = FilterView::plotFor(c.width, c.height, c.scale);
        EXPECT_EQ(p.left, c.left);
        EXPECT_EQ(p.top, c.top);
        EXPECT_EQ(p.width, c.plotWidth);
        EXPECT_EQ(p.height, c.plotHeight);
        EXPECT_EQ(p.gridWidth, c.gridWidth);
        EXPECT_EQ(p.xOfHz(10.0f), c.left);
        EXPECT_NEAR(p.xOfHz(60000.0f), c.left + c.gridWidth, 1e-3);
        EXPECT_NEAR(p.yOfDb(24.0f), c.top, 1e-4);
        EXPECT_NEAR(p.yOfDb(-36.0f), c.top + c.plotHeight, 1e-4);
    }
    const FilterView::Plot p = FilterView::plotFor(482, 255, 1.0f);
    EXPECT_NEAR(p.xOfHz(1000.0f), 270.5f, 0.05f);
    EXPECT_NEAR(p.xOfHz(10000.0f), 383.3f, 0.05f);
    EXPECT_EQ(p.yOfDb(0.0f), 111.0f);
}

TEST_F(EditorTest, FilterViewDrawsTheParametersResponseFromItsFirstUpdate) {
    const auto p = std::make_unique<PluginProcessor>();
    setValue(*p, "FilterFreq", 0.5f);
    setValue(*p, "FilterReso", 0.0f);
    setValue(*p, "SV1Revision", 0.0f);
    ShownFilter shown(*p);
    const FilterView::Plot plot = shown.plot();
    const int lowX = static_cast<int>(plot.xOfHz(15.0f));
    EXPECT_EQ(shown.curveTop(lowX), -1) << "no curve before the first update";

    shown.view.update();
    // 0 dB at low frequencies; -12 dB at the cutoff (pitch 83.55).
    EXPECT_NEAR(shown.curveTop(lowX), plot.yOfDb(0.0f), 1.5f);
    const float cutoffHz = hzOfPitch(dsp::filterPitchOfCutoff(0.5f));
    EXPECT_NEAR(cutoffHz, 1019.65f, 0.05f);
    EXPECT_NEAR(shown.curveTop(static_cast<int>(plot.xOfHz(cutoffHz))), plot.yOfDb(-12.0f), 2.5f);
    // Filled below the curve, in the curve colour at 0.6.
    const juce::Colour fill =
        pixelAt(shown.view, static_cast<int>(plot.xOfHz(150.0f)), static_cast<int>(plot.yOfDb(-20.0f)));
    EXPECT_TRUE(near(fill, overBlack(NormalSV1Colors[13], 0.6f))) << fill.toString();
    // Far above the cutoff the response leaves the plot at its bottom.
    EXPECT_EQ(shown.curveTop(static_cast<int>(plot.xOfHz(40000.0f))), -1);
}

TEST_F(EditorTest, FilterViewMapsTheResonanceAsTheVoiceDoes) {
    struct Case {
        float resonance;
        int revision;
        float mapped;
    };
    for (const Case& c : {Case{0.5f, 0, 0.344f}, Case{0.5f, 1, 0.28f}, Case{0.2f, 0, 0.148f}, Case{0.2f, 1, 0.092f},
                          Case{0.45f, 0, 0.333f}, Case{0.9f, 1, 0.4561024f}})
        EXPECT_NEAR(dsp::mappedResonance(c.resonance, c.revision), c.mapped, 1e-5f) << c.resonance << " " << c.revision;

    const auto p = std::make_unique<PluginProcessor>();
    FilterView view(p->kernel, 0);
    view.attachFilterParams(p->parameters, DSPParams::kFilterFreq, DSPParams::kFilterReso, DSPParams::kSV1Revision, {});
    auto curveWith = [&](float resonance, float revision) {
        setValue(*p, "FilterReso", resonance);
        setValue(*p, "SV1Revision", revision);
        view.update();
        return curveOf(view);
    };
    // Revision B stops at 95/127; revision A does not.
    EXPECT_EQ(curveWith(0.9f, 1.0f), curveWith(0.7480315f, 1.0f));
    EXPECT_NE(curveWith(0.9f, 0.0f), curveWith(0.7480315f, 0.0f));
    EXPECT_EQ(curveWith(0.6f, 0.0f), responseFor(dsp::filterPitchOfCutoff(view.cutoff), dsp::mappedResonance(0.6f, 0)));
}

TEST_F(EditorTest, FilterViewFollowsTheNewestSoundingVoice) {
    PlayRig rig;
    PluginProcessor& p = rig.p;
    setValue(p, "FilterFreq", 0.4f);
    setValue(p, "FilterReso", 0.3f);
    setValue(p, "FilterKeytrkAmnt", 1.0f); // the two notes get different cutoffs
    setValue(p, "AmpEnvRelease", 0.0f);
    FilterView view(p.kernel, 0);
    view.attachFilterParams(p.parameters, DSPParams::kFilterFreq, DSPParams::kFilterReso, DSPParams::kSV1Revision, {});
    const std::vector<float> fromParameters =
        responseFor(dsp::filterPitchOfCutoff(0.4f), dsp::mappedResonance(view.resonance, view.revision));
    view.update();
    EXPECT_EQ(curveOf(view), fromParameters);

    auto voiceCurve = [&](int note) {
        const tul::Voice* v = rig.voiceWith(0, note);
        DSPKernel::Part::FilterReadout r{};
        EXPECT_TRUE(v != nullptr && rig.part(0).filterReadout(v->index, r));
        return responseFor(r.pitch, r.resonance);
    };
    rig.play(512, {on(0, 40)});
    rig.run(0.1);
    view.update();
    EXPECT_EQ(curveOf(view), voiceCurve(40));
    EXPECT_NE(curveOf(view), fromParameters);

    rig.play(512, {on(0, 90)});
    rig.run(0.1);
    view.update();
    EXPECT_EQ(curveOf(view), voiceCurve(90));
    EXPECT_NE(voiceCurve(90), voiceCurve(40));

    // The newest ends first: back to the older voice, then to the parameters.
    rig.play(512, {off(0, 90)});
    rig.run(0.1);
    view.update();
    EXPECT_EQ(curveOf(view), voiceCurve(40));
    rig.play(512, {off(0, 40)});
    rig.run(0.2);
    ASSERT_EQ(voicesInUse(rig.part(0)), 0);
    view.update();
    EXPECT_EQ(curveOf(view), fromParameters);
}

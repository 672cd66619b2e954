// The envelope view: stage times from the model's attack table, the curve as
// the engine's envelope model plays it, the column cache at any size, drags
// as one complete gesture per parameter and step, voice markers from the
// play positions of a processor that plays notes, and the inert wheel.
// Cases that need no window; those that do are in tests/editor/envelope_view_test.cpp.
#include "envelope_view_cases.h"
#include "synth/DSPParams.h"
#include "viewrig.h"

#include "ui/editors/EnvelopeView.h"
#include "ui/editors/FilterView.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>
#include <cmath>

using namespace sv1test;

namespace {

juce::Colour curveColour() { return drawn(NormalSV1Colors[13]); }

// Where a voice's marker belongs on the view's drawn curve (curve-area
// pixels): in the first column whose ticks reach the voice's ticks (ticks
// since the release for stage 5), or, before the release, no later than
// the release point; between that column and the one before it by the
// share of their ticks.
juce::Point<float> markerPoint(const EnvelopeView& view, int step, bool released) {
    const int ticks = released ? step + view.releaseStart : step;
    std::size_t c = 0;
    while (c + 1 < view.columnTicks.size() && view.columnTicks[c] < ticks &&
           (released || static_cast<float>(c) < view.releasePoint.x))
        ++c;
    if (c == 0)
        return {0.0f, view.columnY[0]};
    const int before = view.columnTicks[c - 1];
    const float f =
        std::clamp(static_cast<float>(ticks - before) / static_cast<float>(view.columnTicks[c] - before), 0.0f, 1.0f);
    return {static_cast<float>(c - 1) + f, view.columnY[c - 1] + (view.columnY[c] - view.columnY[c - 1]) * f};
}

// Whether a marker's square covers the pixel right of and above its place
// that lies wholly inside it; the falling curve there passes below it.
bool markerShown(EnvelopeView& view, juce::Point<float> point) {
    const float x = view.marginLeft + point.x;
    const float y = view.marginTop + point.y;
    const int column = static_cast<int>(std::floor(x)) + 1;
    const int row = static_cast<int>(std::floor(y - 2.4f * view.layoutScale)) + 1;
    return near(pixelAt(view, column, row), curveColour());
}

} // namespace

TEST_F(EditorTest, EnvelopeViewTimesItsStagesWithTheModelsAttackTable) {
    const auto p = std::make_unique<PluginProcessor>();
    EnvelopeView view;
    ASSERT_TRUE(EnvelopeView::ticksTableInitialized);
    // The attack of the engine's model, from level 0 to its end.
    EXPECT_EQ(EnvelopeView::sTicksTable[0], 1);
    EXPECT_EQ(EnvelopeView::sTicksTable[1], 1);
    EXPECT_EQ(EnvelopeView::sTicksTable[127], 31822);
    for (int i = 1; i < 128; ++i)
        EXPECT_GE(EnvelopeView::sTicksTable[i], EnvelopeView::sTicksTable[i - 1]) << i;

    struct Case {
        Values v;
        bool bindDelay;
        int attackEnd, decayEnd, totalTicks;
    };
    const int a64 = EnvelopeView::sTicksTable[64];
    // clang-format off
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, true, 1, 2, 508},                 // int((1 + 1 + 500 + 1) x 1.01)
        {{0, 0, 0, 0, 1}, true, 2144, 2145, 2672},          // the longest delay: 2,143 ticks
        {{0, 0, 0, 0, 1}, false, 1, 2, 508},                // the volume envelope has no delay
        {{64 / 127.0f + 1e-4f, 0, 0.5f, 0, 8 / 127.0f + 1e-4f}, true, 16 + a64, 17 + a64,
         static_cast<int>((16 + a64 + 1 + 500 + 1) * 1.01)}, // delay 8: 8 x 8 / 8 + 8 ticks
    };
    // clang-format on
    for (const Case& c : cases) {
        setEnvelope(*p, c.v);
        EnvelopeView v;
        v.attachEnvelopeParams(p->parameters, DSPParams::kFilterEnvAttack, DSPParams::kFilterEnvDecay,
                               DSPParams::kFilterEnvSustain, DSPParams::kFilterEnvRelease,
                               c.bindDelay ? DSPParams::kFilterEnvDelay : -1, {});
        EXPECT_EQ(v.attackEnd, c.attackEnd);
        EXPECT_EQ(v.decayEnd, c.decayEnd);
        EXPECT_EQ(v.releaseStart, c.decayEnd + EnvelopeView::kSustainTicks);
        EXPECT_EQ(v.totalTicks, c.totalTicks);
    }
}

TEST_F(EditorTest, EnvelopeViewDrawsTheCurveTheEngineModelPlays) {
    const auto p = std::make_unique<PluginProcessor>();
    const Values v{0.3f, 0.35f, 0.5f, 0.3f, 0.1f};
    setEnvelope(*p, v);
    ShownView shown(*p);
    EnvelopeView& view = shown.view;
    const float h = shown.areaHeight();

    // Column by column up to the release, the curve is the engine's model
    // run for the ticks the column stands for.
    dsp::SV1Env model;
    model.attack = v.attack;
    model.decay = v.decay;
    model.sustain = v.sustain;
    model.release = v.release;
    const int d = static_cast<int>(v.delay * 127.0f);
    model.delay = static_cast<float>(d * d / 8 + d);
    model.start();
    int ticks = 0;
    int checked = 0;
    bool sawPeak = false;
    for (int c = 1; c < static_cast<int>(view.releasePoint.x); ++c) {
        for (; ticks < view.columnTicks[static_cast<std::size_t>(c)]; ++ticks)
            model.calc();
        EXPECT_EQ(view.columnY[static_cast<std::size_t>(c)], (1.0f - model.value) * h) << "column " << c;
        sawPeak |= view.columnY[static_cast<std::size_t>(c)] == 0.0f;
        ++checked;
    }
    EXPECT_GT(checked, 100);
    EXPECT_TRUE(sawPeak) << "the peak has a column of its own";
    EXPECT_EQ(view.columnY[1], h) << "silent through the delay";

    // On the sustain plateau: the curve at half height, filled below at 0.6,
    // black (or grid) above.
    const float x = (view.decayPoint.x + view.releasePoint.x) / 2.0f;
    const juce::Point<int> line = shown.pixel(x, 0.5f * h);
    EXPECT_TRUE(near(pixelAt(view, line.x, line.y + 2), overBlack(NormalSV1Colors[13], 0.6f)));
    EXPECT_LT(pixelAt(view, line.x, line.y - 2).getBrightness(), 0.2f);
    EXPECT_GT(pixelAt(view, line.x, line.y).getBrightness(), pixelAt(view, line.x, line.y + 2).getBrightness());
    // The release at 0.4, falling to the right of its line.
    const juce::Point<int> release = shown.pixel(view.releasePoint.x + 3.0f, h - 4.0f);
    EXPECT_TRUE(near(pixelAt(view, release.x, release.y), overBlack(NormalSV1Colors[13], 0.4f)));

    // The curve drawn is kept between paints; a new setting draws it anew.
    const juce::Point<int> above = shown.pixel(x, 0.39f * h);
    EXPECT_LT(pixelAt(view, above.x, above.y).getBrightness(), 0.2f);
    setValue(*p, "FilterEnvSustain", 0.8f);
    EXPECT_GT(pixelAt(view, above.x, above.y).getBrightness(), 0.3f);
}

TEST_F(EditorTest, EnvelopeViewRebuildsItsColumnsForASizeSetByAnyPath) {
    const auto p = std::make_unique<PluginProcessor>();
    setEnvelope(*p, {0.2f, 0.3f, 0.5f, 0.3f, 0.0f});
    ShownView shown(*p);
    EnvelopeView& view = shown.view;
    ASSERT_EQ(view.columnCount, static_cast<int>(std::ceil(405.0f - 16.0f)) + 10);

    // Wider and taller than the cache was made for, without setScaledBounds.
    view.setBounds(0, 0, 700, 300);
    shown.paint();
    const float w = 700.0f - 16.0f;
    const float h = 300.0f - 16.0f;
    EXPECT_EQ(view.columnCount, static_cast<int>(std::ceil(w)) + 10);
    EXPECT_EQ(view.columnY.size(), static_cast<std::size_t>(view.columnCount));
    const float plateau = (view.decayPoint.x + view.releasePoint.x) / 2.0f;
    EXPECT_NEAR(view.columnY[static_cast<std::size_t>(plateau)], 0.5f * h, 0.5f);
    // The curve runs on across the new width: the release begins beyond
    // the columns the old cache held, and is filled there.
    EXPECT_GT(view.releasePoint.x, 405.0f);
    const juce::Point<int> release = shown.pixel(view.releasePoint.x + 3.0f, h - 4.0f);
    EXPECT_TRUE(near(pixelAt(view, release.x, release.y), overBlack(NormalSV1Colors[13], 0.4f)));

    // Narrower than before.
    view.setBounds(0, 0, 120, 60);
    shown.paint();
    EXPECT_EQ(view.columnCount, static_cast<int>(std::ceil(120.0f - 16.0f)) + 10);
}

TEST_F(EditorTest, EnvelopeViewMarksVoicesWhereTheirEnvelopesStand) {
    const auto p = std::make_unique<PluginProcessor>();
    setEnvelope(*p, {0.2f, 0.3f, 0.5f, 0.5f, 0.0f});
    ShownView shown(*p);
    EnvelopeView& view = shown.view;

    // A sustain held longer than the 500 ticks shown stands on the release
    // point; a released voice on the release segment by its ticks since the
    // release; a voice in its decay on the decay.
    const int releaseTicks = (view.columnTicks.back() - view.releaseStart) / 2;
    ASSERT_GT(releaseTicks, 20);
    const int decayTicks = (view.attackEnd + view.decayEnd) / 2;
    const juce::Point<float> held = markerPoint(view, view.releaseStart + 20000, false);
    const juce::Point<float> released = markerPoint(view, releaseTicks, true);
    const juce::Point<float> decaying = markerPoint(view, decayTicks, false);
    EXPECT_EQ(held, view.releasePoint);
    for (const juce::Point<float>& at : {held, released, decaying})
        EXPECT_FALSE(markerShown(view, at));

    view.playPositionFunction = [&](int voice) -> DSPKernel::Part::PlayPos {
        switch (voice) {
        case 0: return {view.releaseStart + 20000, dsp::kEnvSustain, 0, 0.5f, 0.0f};
        case 3: return {releaseTicks, dsp::kEnvRelease, 0, 0.1f, 0.0f};
        case 7: return {decayTicks, dsp::kEnvDecay, 0, 0.7f, 0.0f};
        default: return {-1, -1, 0, 0.0f, 0.0f};
        }
    };
    shown.paint();
    for (const juce::Point<float>& at : {held, released, decaying})
        EXPECT_TRUE(markerShown(view, at));

    // Finished envelopes (stage 6) and silent voices show nothing.
    view.playPositionFunction = [](int) -> DSPKernel::Part::PlayPos { return {-1, dsp::kEnvFinished, 0, 0, 0}; };
    shown.paint();
    for (const juce::Point<float>& at : {held, released, decaying})
        EXPECT_FALSE(markerShown(view, at));
}

TEST_F(EditorTest, EnvelopeViewFollowsTheVoicesOfAPlayingProcessor) {
    PlayRig rig;
    PluginProcessor& p = rig.p;
    setEnvelope(p, {0.0f, 0.0f, 0.6f, 0.3f, 0.0f}, "AmpEnv");
    EnvelopeView view;
    view.attachEnvelopeParams(p.parameters, 163, 164, 165, 166, -1, {});
    view.playPositionFunction = [&p](int v) { return p.kernel.parts[0].ampEnvPlayPos(v); };
    view.setScaledBounds(0, 0, 405, 150, 1.0f);
    show(view);
    auto paint = [&] { view.createComponentSnapshot(view.getLocalBounds()); };
    paint();
    const juce::Point<float> releasePoint = view.releasePoint;
    EXPECT_FALSE(markerShown(view, releasePoint));

    // Held for longer than the 500 ticks of sustain shown (a voice steps its
    // envelopes at its turn of the part's control updates, some 50 times a
    // second).
    rig.play(512, {on(0, 60)});
    rig.run(12.0);
    ASSERT_EQ(voicesInUse(rig.part(0)), 1);
    const int voice = rig.voiceWith(0, 60)->index;
    ASSERT_GT(rig.part(0).ampEnvPlayPos(voice).step, view.releaseStart);
    paint();
    EXPECT_TRUE(markerShown(view, releasePoint));

    // Released: on the release segment by its ticks since the release.
    rig.play(512, {off(0, 60)});
    const int shownRelease = view.columnTicks.back() - view.releaseStart;
    for (int i = 0; i < 500 && rig.part(0).ampEnvPlayPos(voice).step < shownRelease / 3; ++i)
        rig.run(0.05);
    const DSPKernel::Part::PlayPos pos = rig.part(0).ampEnvPlayPos(voice);
    ASSERT_EQ(pos.stage, dsp::kEnvRelease);
    const juce::Point<float> released = markerPoint(view, pos.step, true);
    ASSERT_GT(released.x, releasePoint.x + 8.0f);
    paint();
    EXPECT_FALSE(markerShown(view, releasePoint));
    EXPECT_TRUE(markerShown(view, released));

    // Ended (all sound off): no marker.
    rig.play(512, {cc(0, 120, 0)});
    rig.run(0.2);
    ASSERT_EQ(voicesInUse(rig.part(0)), 0);
    paint();
    EXPECT_FALSE(markerShown(view, released));
}

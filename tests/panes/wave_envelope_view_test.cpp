// The wave-envelope view: previews run with the engine's own wave-envelope
// step in the three segment layouts, segment fills by their place in the
// layout, presses that arm the point a segment leads to, drags written
// without a gesture, the column walk and the voice markers kept inside the
// preview, and the markers of a processor that plays a note.
// Cases that need no window; those that do are in tests/editor/wave_envelope_view_test.cpp.
#include "viewrig.h"
#include "wave_envelope_view_cases.h"

#include "ui/editors/ViewSupport.h"
#include "ui/editors/WaveEnvelopeView.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace sv1test;

namespace {

// The points of the segments of a layout, in order.
std::vector<int> segmentPoints(int k, int l, bool loopOn) {
    std::vector<int> points;
    auto run = [&](int from, int to) {
        for (int p = from; p <= to; ++p)
            points.push_back(p);
    };
    if (loopOn && l < k) {
        run(0, k), run(l, k), run(l, k), run(k + 1, 7);
    } else if (loopOn && l > k) {
        run(0, l), run(k, l), run(k, l), run(k, k);
    } else {
        run(0, 7);
    }
    return points;
}

juce::Colour fillOf(int entry, float alpha) { return overBlack(NormalSV1Colors[entry], alpha); }

// x moved off the grid's vertical lines (the last paint's), so that a pixel
// there shows a fill alone.
float offTheGrid(const WaveEnvelopeView& view, float x) {
    const float spacing = static_cast<float>(viewsupport::gridStep(view.sampleCount)) * view.pixelsPerStep;
    const float inner = x - view.originX;
    const float nearest = std::round(inner / spacing) * spacing;
    return std::fabs(inner - nearest) < 2.0f ? x + 3.0f : x;
}

} // namespace

TEST_F(EditorTest, WaveEnvelopePreviewRunsTheEnginesStepInEachLayout) {
    const auto p = std::make_unique<PluginProcessor>();
    WaveEnvelopeView view(*p, 0);
    struct Case {
        int k, l;
        bool loopOn;
        int markCount, keyOffMark;
        int firstRepeat, lastRepeat; // repeat flags set on these segments, none when first > last
        bool tail;
    };
    const Case cases[] = {
        {3, 7, false, 8, 3, 1, 0, true},   // loop off
        {4, 4, true, 8, 4, 1, 0, true},    // loop on at the key-off point: as loop off
        {3, 1, true, 14, 9, 4, 9, true},   // sustain loop, shown three times
        {7, 0, true, 24, 23, 8, 23, true}, // the longest sustain loop
        {2, 5, true, 15, 2, 3, 14, false}, // release loop: no tail
        {0, 7, true, 25, 0, 1, 24, false}, // the longest release loop
        {7, 7, false, 8, 7, 1, 0, true},   // key-off at the last point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "K " << c.k << " L " << c.l << " loop " << c.loopOn);
        const WaveEnvelopeView::Settings s = settingsWith(c.k, c.l, c.loopOn);
        view.loadPreview(s);
        ASSERT_EQ(view.markCount, c.markCount);
        EXPECT_EQ(view.keyOffMark, c.keyOffMark);
        for (int i = 0; i < view.markCount; ++i)
            EXPECT_EQ(view.repeatFlags[i], i >= c.firstRepeat && i <= c.lastRepeat) << "segment " << i;
        // Each segment ends at the step that reaches its point's level.
        const std::vector<int> points = segmentPoints(c.k, c.l, c.loopOn);
        ASSERT_EQ(static_cast<int>(points.size()), view.markCount);
        for (int i = 0; i < view.markCount; ++i) {
            if (i > 0) {
                EXPECT_GT(view.marks[i], view.marks[i - 1]);
            }
            EXPECT_EQ(view.samples[static_cast<std::size_t>(view.marks[i])],
                      s.levels[points[static_cast<std::size_t>(i)]])
                << "segment " << i;
        }
        const int steps = view.marks[view.markCount - 1] + 1;
        EXPECT_EQ(view.sampleCount, c.tail ? static_cast<int>(static_cast<float>(steps) * 1.02f) : steps);
    }
}

TEST_F(EditorTest, WaveEnvelopeSegmentsAreFilledByTheirPlaceInTheLayout) {
    const auto p = std::make_unique<PluginProcessor>();
    ShownEnvelope shown(*p);
    WaveEnvelopeView& view = shown.view;
    struct Case {
        int k, l;
        bool loopOn;
        int segment;
        int entry;
        float alpha;
    };
    const Case cases[] = {
        {3, 7, false, 1, 13, 0.6f}, {3, 7, false, 3, 13, 0.6f}, {3, 7, false, 5, 13, 0.4f}, {3, 1, true, 2, 13, 0.6f},
        {3, 1, true, 6, 3, 0.6f},   {3, 1, true, 12, 13, 0.4f}, {2, 5, true, 1, 13, 0.6f},  {2, 5, true, 8, 3, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "K " << c.k << " L " << c.l << " segment " << c.segment);
        view.loadPreview(settingsWith(c.k, c.l, c.loopOn));
        shown.paint();
        const juce::Colour at =
            pixelAt(view, static_cast<int>(offTheGrid(view, shown.xOfSegment(c.segment))), kViewH - 4);
        EXPECT_TRUE(near(at, fillOf(c.entry, c.alpha))) << at.toString();
    }
    // The segment of a held knob's point is highlighted.
    view.highlightPoint = 5;
    view.loadPreview(settingsWith(3, 1, true));
    EXPECT_EQ(view.hoverMark, 11);
    shown.paint();
    EXPECT_TRUE(
        near(pixelAt(view, static_cast<int>(offTheGrid(view, shown.xOfSegment(11))), kViewH - 4), fillOf(4, 0.7f)));
}

TEST_F(EditorTest, WaveEnvelopeColumnWalkStaysWithinThePreview) {
    const auto p = std::make_unique<PluginProcessor>();
    ShownEnvelope shown(*p);
    WaveEnvelopeView& view = shown.view;
    // The longest previews: full-range segments at the slowest time, a
    // release loop without a tail; hundreds of steps to a pixel.
    WaveEnvelopeView::Settings s = settingsWith(0, 7, true, 1.0f);
    for (int k = 0; k < WaveEnvelopeView::kPoints; ++k)
        s.levels[k] = k % 2 == 0 ? 1.0f : 0.0f;
    view.loadPreview(s);
    ASSERT_GT(view.sampleCount, 300000);
    for (int width = 150; width <= 420; ++width) {
        view.setBounds(0, 0, width, kViewH);
        shown.paint();
        for (int px = 1; px < view.walkedColumns; ++px)
            ASSERT_LE(view.stepsUpToColumn(px), view.sampleCount) << "width " << width << " column " << px;
        // Every segment ends inside the area, the last at its right edge.
        EXPECT_LE(view.segmentEnd(view.markCount - 1).x, static_cast<float>(width) - 4.0f) << width;
    }
}

TEST_F(EditorTest, WaveEnvelopeMarkersStayWithinThePreview) {
    const auto p = std::make_unique<PluginProcessor>();
    ShownEnvelope shown(*p);
    WaveEnvelopeView& view = shown.view;
    view.loadPreview(settingsWith(2, 5, true));
    shown.paint();
    // A marker's square covers this pixel right of and above its place.
    auto shows = [&](juce::Point<float> place) {
        return near(pixelAt(view, static_cast<int>(view.originX + place.x) + 1,
                            static_cast<int>(std::floor(view.originX + place.y - 2.4f)) + 1),
                    drawn(NormalSV1Colors[13]));
    };
    auto placeOf = [&](int segment, float progress, float level) {
        const juce::Point<float> a = segment > 0 ? view.segmentEnd(segment - 1) : juce::Point<float>(0.0f, 0.0f);
        const juce::Point<float> b = view.segmentEnd(segment);
        return juce::Point<float>(a.x + (b.x - a.x) * progress, (1.0f - level) * (kViewH - 4.0f));
    };
    // A voice in the second pass of the release loop at point 3 (segment 3
    // + 4), and one whose state lies past the layout (its note began with
    // other settings): shown on the last segment.
    const juce::Point<float> looping = placeOf(7, 0.5f, 0.95f);
    const juce::Point<float> beyond = placeOf(14, 1.0f, 0.95f);
    EXPECT_FALSE(shows(looping));
    EXPECT_FALSE(shows(beyond));
    view.playPositionFunction = [](int voice) -> DSPKernel::Part::PlayPos {
        if (voice == 1)
            return {40, 3, 1, 0.95f, 0.5f};
        if (voice == 6)
            return {40, 7, 5, 0.95f, 1.0f};
        return {-1, -1, 0, 0.0f, 0.0f};
    };
    shown.paint();
    EXPECT_TRUE(shows(looping));
    EXPECT_TRUE(shows(beyond));
}

TEST_F(EditorTest, WaveEnvelopeMarksTheVoicesOfAPlayingProcessor) {
    PlayRig rig;
    PluginProcessor& p = rig.p;
    // Loop off, key-off at point 3; quick segments toward distinct levels.
    const WaveEnvelopeView::Settings s = settingsWith(3, 7, false, 0.05f);
    setValue(p, "Osc1WaveEnvLoopMode", 0.0f);
    setValue(p, "Osc1WaveEnvKeyOffPt", 3.0f / 7.0f);
    for (int k = 0; k < WaveEnvelopeView::kPoints; ++k) {
        const std::string n = std::to_string(k + 1);
        setValue(p, ("Osc1WaveEnvPt" + n + "Time").c_str(), s.times[k]);
        setValue(p, ("Osc1WaveEnvPt" + n + "Val").c_str(), s.levels[k]);
    }
    ShownEnvelope shown(p);
    WaveEnvelopeView& view = shown.view;
    view.playPositionFunction = [&p](int v) { return p.kernel.parts[0].waveEnvPlayPos(v); };
    view.loadPreview(s);
    shown.paint();
    const float h = kViewH - 4.0f;
    auto shows = [&](juce::Point<float> place) {
        return near(pixelAt(view, static_cast<int>(view.originX + place.x) + 1,
                            static_cast<int>(std::floor(view.originX + place.y - 2.4f)) + 1),
                    drawn(NormalSV1Colors[13]));
    };
    const juce::Point<float> held(view.segmentEnd(3).x, (1.0f - s.levels[3]) * h);
    EXPECT_FALSE(shows(held));

    // Held at the key-off point: the square at the end of segment 3, at the
    // held level.
    rig.play(512, {on(0, 60)});
    rig.run(3.0);
    const int voice = rig.voiceWith(0, 60)->index;
    const DSPKernel::Part::PlayPos pos = rig.part(0).waveEnvPlayPos(voice);
    ASSERT_EQ(pos.stage, 3);
    ASSERT_EQ(pos.level, s.levels[3]);
    shown.paint();
    EXPECT_TRUE(shows(held));

    // Ended: none.
    rig.play(512, {cc(0, 120, 0)});
    rig.run(0.2);
    shown.paint();
    EXPECT_FALSE(shows(held));
}

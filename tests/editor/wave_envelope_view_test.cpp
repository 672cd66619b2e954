// The wave-envelope view: previews run with the engine's own wave-envelope
// step in the three segment layouts, segment fills by their place in the
// layout, presses that arm the point a segment leads to, drags written
// without a gesture, the column walk and the voice markers kept inside the
// preview, and the markers of a processor that plays a note.
// Cases that need a window; the others are in tests/panes/wave_envelope_view_test.cpp.
#include "viewrig.h"
#include "wave_envelope_view_cases.h"

#include "ui/editors/ViewSupport.h"
#include "ui/editors/WaveEnvelopeView.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace sv1test;

TEST_F(EditorTest, WaveEnvelopePressesArmThePointASegmentLeadsTo) {
    const auto p = std::make_unique<PluginProcessor>();
    ShownEnvelope shown(*p);
    WaveEnvelopeView& view = shown.view;
    struct Case {
        int k, l;
        bool loopOn;
        int segment, point;
    };
    const Case cases[] = {
        {3, 7, false, 5, 5}, {3, 1, true, 2, 2}, {3, 1, true, 6, 3}, {3, 1, true, 8, 2},  {3, 1, true, 9, 3},
        {3, 1, true, 11, 5}, {2, 5, true, 1, 1}, {2, 5, true, 8, 4}, {2, 5, true, 14, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "K " << c.k << " L " << c.l << " segment " << c.segment);
        view.loadPreview(settingsWith(c.k, c.l, c.loopOn));
        shown.paint();
        const juce::Point<float> at(shown.xOfSegment(c.segment), 40.0f);
        mouseDown(view, at);
        EXPECT_EQ(view.hoverMark, c.segment);
        EXPECT_EQ(view.dragPoint, c.point);
        mouseUp(view, at);
        EXPECT_EQ(view.dragPoint, -1);
    }
    // Moving (no button held) highlights the segment under the pointer;
    // leaving clears it.
    mouseUp(view, {shown.xOfSegment(4), 40.0f});
    EXPECT_EQ(view.hoverMark, 4);
    mouseUp(view, {kViewW + 50.0f, 40.0f});
    EXPECT_EQ(view.hoverMark, -1);
}

TEST_F(EditorTest, WaveEnvelopeDragsMoveOneAxisWithoutAGesture) {
    struct Move {
        float dx, dy;
        bool time; // the time moves, else the level
    };
    for (const int part : {0, 3}) {
        const auto p = std::make_unique<PluginProcessor>();
        const juce::String suffix = part == 0 ? juce::String() : "_P" + juce::String(part);
        const std::string timeId = ("Osc1WaveEnvPt3Time" + suffix).toStdString();
        const std::string levelId = ("Osc1WaveEnvPt3Val" + suffix).toStdString();
        setValue(*p, timeId.c_str(), 0.5f);
        setValue(*p, levelId.c_str(), 0.5f);
        ShownEnvelope shown(*p, part);
        WaveEnvelopeView& view = shown.view;
        view.loadPreview(settingsWith(3, 7, false));
        shown.paint();
        GestureLog log(*p, {timeId.c_str(), levelId.c_str()});

        juce::Point<float> at(shown.xOfSegment(2), 40.0f); // point 2: Pt3
        mouseDown(view, at);
        ASSERT_EQ(view.dragPoint, 2);
        float time = 0.5f, level = 0.5f;
        for (const Move& m : {Move{10, -4, true}, Move{2, -7, false}, Move{-9, 3, true}, Move{1, 3, false}}) {
            at += juce::Point<float>(m.dx, m.dy);
            mouseDrag(view, at);
            if (m.time)
                time += m.dx * 1.3f / kViewW;
            else
                level -= m.dy * 1.3f / kViewH;
            EXPECT_NEAR(valueOf(*p, timeId.c_str()), time, 1e-6f);
            EXPECT_NEAR(valueOf(*p, levelId.c_str()), level, 1e-6f);
        }
        // Far down: the level stops at 0.
        at += juce::Point<float>(0.0f, 500.0f);
        mouseDrag(view, at);
        EXPECT_EQ(valueOf(*p, levelId.c_str()), 0.0f);
        mouseUp(view, at);
        EXPECT_EQ(log.count("begin " + timeId) + log.count("begin " + levelId), 0);
        EXPECT_GT(log.count("value " + levelId), 0);
        // A press in the tail, past every segment, arms nothing: its drag
        // changes nothing.
        const juce::Point<float> tail(view.originX + view.pixelsPerStep * (view.sampleCount - 1.0f), 40.0f);
        mouseDown(view, tail);
        EXPECT_EQ(view.dragPoint, -1);
        mouseDrag(view, tail + juce::Point<float>(0.0f, -60.0f));
        mouseUp(view, tail + juce::Point<float>(0.0f, -60.0f));
        EXPECT_EQ(valueOf(*p, levelId.c_str()), 0.0f);
    }
}

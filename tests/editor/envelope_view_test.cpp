// The envelope view: stage times from the model's attack table, the curve as
// the engine's envelope model plays it, the column cache at any size, drags
// as one complete gesture per parameter and step, voice markers from the
// play positions of a processor that plays notes, and the inert wheel.
// Cases that need a window; the others are in tests/panes/envelope_view_test.cpp.
#include "envelope_view_cases.h"
#include "synth/DSPParams.h"
#include "viewrig.h"

#include "ui/editors/EnvelopeView.h"
#include "ui/editors/FilterView.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>
#include <cmath>

using namespace sv1test;

// Each case presses at a point, drags through one or more moves and releases. It then checks the
// logged gestures and that each pixel moved changed the values by 1.3 of the range per full width
// or height.
TEST_F(EditorTest, EnvelopeViewDragsMoveTheSustainAndTheStageUnderThePress) {
    struct Move {
        int dx, dy; // pixels; up is negative
    };
    struct Case {
        const char* name;
        float pressShare; // of the width; below 0 presses on the sustain plateau
        std::vector<Move> moves;
        const char* stage; // parameter the horizontal movement changes
        std::vector<std::string> events;
    };
    // clang-format off
    const Case cases[] = {
        {"attack at the left", 0.05f, {{40, 0}}, "FilterEnvAttack",
         {"begin FilterEnvAttack", "value FilterEnvAttack", "end FilterEnvAttack"}},
        {"release at the right", 0.95f, {{-40, 0}}, "FilterEnvRelease",
         {"begin FilterEnvRelease", "value FilterEnvRelease", "end FilterEnvRelease"}},
        {"decay on the plateau, sustain first", -1.0f, {{20, -30}}, "FilterEnvDecay",
         {"begin FilterEnvSustain", "value FilterEnvSustain", "end FilterEnvSustain", "begin FilterEnvDecay",
          "value FilterEnvDecay", "end FilterEnvDecay"}},
        {"steps add up", 0.05f, {{10, 0}, {10, 0}, {10, 0}}, "FilterEnvAttack",
         {"begin FilterEnvAttack", "value FilterEnvAttack", "end FilterEnvAttack", "begin FilterEnvAttack",
          "value FilterEnvAttack", "end FilterEnvAttack", "begin FilterEnvAttack", "value FilterEnvAttack",
          "end FilterEnvAttack"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = std::make_unique<PluginProcessor>();
        // Attack, decay and release at 0.3 and sustain at 0.5 leave room both ways, so none of
        // these small moves reaches an end of a range.
        setEnvelope(*p, {0.3f, 0.3f, 0.5f, 0.3f, 0.0f});
        ShownView shown(*p);
        EnvelopeView& view = shown.view;
        const float w = static_cast<float>(view.getWidth());
        const float h = static_cast<float>(view.getHeight());
        // A share of the width is rounded to a whole pixel: 0.05 × 405 = 20.25 gives 20, and 0.95
        // × 405 = 384.75 gives 385. A negative share presses midway between the decay and release
        // points, shifted by the left margin, which lands on the sustain plateau.
        const float x =
            std::round(c.pressShare >= 0.0f ? c.pressShare * w
                                            : view.marginLeft + (view.decayPoint.x + view.releasePoint.x) / 2.0f);
        const float stageBefore = valueOf(*p, c.stage);
        const float sustainBefore = valueOf(*p, "FilterEnvSustain");
        // The log starts after setEnvelope, so the setup writes are not among the recorded events.
        GestureLog log(*p, {"FilterEnvAttack", "FilterEnvDecay", "FilterEnvSustain", "FilterEnvRelease"});

        juce::Point<float> at(x, 70.0f);
        mouseDown(view, at);
        // The totals feed the expected values, so several steps must add up to the same change as
        // one move of their sum.
        int dx = 0, dy = 0;
        for (const Move& m : c.moves) {
            at += juce::Point<float>(static_cast<float>(m.dx), static_cast<float>(m.dy));
            mouseDrag(view, at);
            dx += m.dx;
            dy += m.dy;
        }
        mouseUp(view, at);
        // Every drag step logs begin, value and end for each parameter it changes; on the plateau
        // the sustain comes before the decay.
        EXPECT_EQ(log.take(), c.events);
        // For the attack case, 40 px on a 405 px width gives 40 × 1.3 / 405 ≈ 0.128, so the attack
        // goes from 0.3 to about 0.428.
        EXPECT_NEAR(valueOf(*p, c.stage), stageBefore + static_cast<float>(dx) * 1.3f / w, 1e-5f);
        // Up is negative, so dy = -30 on a 150 px height raises the sustain by 30 × 1.3 / 150 =
        // 0.26, from 0.5 to 0.76. Cases that only move sideways leave it unchanged.
        EXPECT_NEAR(valueOf(*p, "FilterEnvSustain"), sustainBefore - static_cast<float>(dy) * 1.3f / h, 1e-5f);
    }
}

TEST_F(EditorTest, EnvelopeViewDragsStopAtTheEndsOfTheRange) {
    const auto p = std::make_unique<PluginProcessor>();
    // The sustain already sits at 1.0, the top of its range, and the attack is near it at 0.9.
    setEnvelope(*p, {0.9f, 0.3f, 1.0f, 0.3f, 0.0f});
    ShownView shown(*p);
    GestureLog log(*p, {"FilterEnvAttack", "FilterEnvSustain"});
    mouseDown(shown.view, {10.0f, 70.0f});
    // 390 px right would take the attack to 0.9 + 390 × 1.3 / 405 ≈ 2.15, which is held at 1.0.
    // Moving up cannot raise the sustain past 1.0, so only the attack's gesture is logged.
    mouseDrag(shown.view, {400.0f, 20.0f}); // far right and up
    EXPECT_EQ(valueOf(*p, "FilterEnvAttack"), 1.0f);
    EXPECT_EQ(valueOf(*p, "FilterEnvSustain"), 1.0f);
    EXPECT_EQ(log.take(),
              (std::vector<std::string>{"begin FilterEnvAttack", "value FilterEnvAttack", "end FilterEnvAttack"}));
    // With both values at their ends, a further drag changes nothing and so opens no gesture.
    mouseDrag(shown.view, {404.0f, 10.0f}); // nothing left to change: no gesture
    mouseUp(shown.view, {404.0f, 10.0f});
    EXPECT_TRUE(log.take().empty());
}

TEST_F(EditorTest, EnvelopeAndFilterViewsKeepTheWheelToThemselves) {
    // The parent counts every wheel event that reaches it, so a view passing the wheel upward
    // would show up as a count above zero.
    struct WheelParent : juce::Component {
        void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        int wheels = 0;
    };
    const auto p = std::make_unique<PluginProcessor>();
    WheelParent parent;
    parent.setBounds(0, 0, 500, 600);
    EnvelopeView envelope;
    envelope.attachEnvelopeParams(p->parameters, DSPParams::kFilterEnvAttack, DSPParams::kFilterEnvDecay,
                                  DSPParams::kFilterEnvSustain, DSPParams::kFilterEnvRelease,
                                  DSPParams::kFilterEnvDelay, {});
    envelope.setScaledBounds(0, 0, 405, 150, 1.0f);
    FilterView filter(p->kernel, 0);
    filter.attachFilterParams(p->parameters, 132, 133, 239, {});
    filter.setScaledBounds(0, 200, 482, 255, 1.0f);
    parent.addAndMakeVisible(envelope);
    parent.addAndMakeVisible(filter);
    showInWindow(parent);
    const char* ids[] = {"FilterEnvAttack", "FilterEnvDecay", "FilterEnvSustain", "FilterFreq", "FilterReso"};
    std::vector<float> before;
    for (const char* id : ids)
        before.push_back(valueOf(*p, id));
    for (juce::Component* view : {static_cast<juce::Component*>(&envelope), static_cast<juce::Component*>(&filter)}) {
        mouseWheel(*view, {100.0f, 70.0f}, 0.5f);
        // Each view gets two turns of opposite sign; the second call also passes the helper's
        // extra flag.
        mouseWheel(*view, {100.0f, 70.0f}, -0.5f, true);
    }
    // Anything posted while handling the wheel is delivered here, before the checks, so a deferred
    // parameter change would still be caught.
    deliverPostedMessages();
    EXPECT_EQ(parent.wheels, 0);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(valueOf(*p, ids[i]), before[i]) << ids[i];
    // The page itself does get the wheel outside the views.
    mouseWheel(parent, {490.0f, 590.0f}, 0.5f);
    // The point (490, 590) lies outside the envelope view (0–405 × 0–150) and the filter view
    // (0–482 × 200–455), so the parent takes this event itself.
    EXPECT_EQ(parent.wheels, 1);
}

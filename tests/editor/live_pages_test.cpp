// The live displays of the sound pages while a processor plays notes: the
// wave views mark the waves the part's sounding voices play, the filter
// curves follow the newest sounding voice (the parameters when none sounds),
// the envelope views mark where each voice stands; only pages on screen
// refresh, and a page refreshes as it is shown. Drags on the filter and
// envelope curves of a page edit its part's parameters, one complete host
// gesture per parameter and step.
// Cases that need a window; the others are in tests/panes/live_pages_test.cpp.
#include "pagerig.h"
#include "synth/DSPParams.h"
#include "viewrig.h"

#include "synth/filter.h"

#include <vector>

using namespace sv1test;

namespace {} // namespace

TEST_F(EditorTest, CurveDragsOnThePagesEditTheirPartOneGesturePerStep) {
    PlayingEditor pe;
    VelmoraASICEditor& e = pe.e();
    const int part = 3;
    pe.set(DSPParams::kFilterFreq, part, 1.0f);
    pe.set(DSPParams::kFilterReso, part, 0.2f);
    pe.set(164, part, 0.3f); // AmpEnvDecay
    pe.set(165, part, 0.5f); // AmpEnvSustain

    // The filter curves of the filter page and of the main page.
    for (FilterView* view : {&e.filterPanes[part].filterView, &e.mainPanes[part].filterView}) {
        pe.showUpper(*static_cast<EditorPane*>(view->getParentComponent()));
        pe.set(DSPParams::kFilterFreq, part, 1.0f);
        pe.set(DSPParams::kFilterReso, part, 0.2f);
        GestureLog log(pe.p(), {"FilterFreq_P3", "FilterReso_P3", "FilterFreq"});
        const juce::Point<float> start = view->getLocalBounds().getCentre().toFloat();
        mouseDown(*view, start);
        mouseDrag(*view, start.translated(-40.0f, -20.0f));
        EXPECT_EQ(log.take(),
                  (std::vector<std::string>{"begin FilterFreq_P3", "value FilterFreq_P3", "end FilterFreq_P3",
                                            "begin FilterReso_P3", "value FilterReso_P3", "end FilterReso_P3"}));
        EXPECT_NEAR(valueOf(pe.p(), "FilterFreq_P3"), 1.0f - 1.3f * 40.0f / view->getWidth(), 1e-5f);
        EXPECT_NEAR(valueOf(pe.p(), "FilterReso_P3"), 0.2f + 1.3f * 20.0f / view->getHeight(), 1e-5f);
        mouseDrag(*view, start.translated(-40.0f, -40.0f)); // up only: the resonance alone
        EXPECT_EQ(log.take().size(), 3u);
        mouseUp(*view, start.translated(-40.0f, -40.0f));
        EXPECT_TRUE(log.take().empty());
    }

    // The volume envelope: a press in the middle takes the decay; upward
    // moves the sustain.
    AmpEnvPane& env = e.ampEnvPanes[part];
    pe.showLower(env);
    EnvelopeView& view = env.envelopeView;
    pixelAt(view, 0, 0); // a paint: the stage boundaries the press is measured against
    GestureLog log(pe.p(), {"AmpEnvDecay_P3", "AmpEnvSustain_P3", "AmpEnvDecay"});
    const juce::Point<float> start = view.getLocalBounds().getCentre().toFloat();
    mouseDown(view, start);
    mouseDrag(view, start.translated(20.0f, -30.0f));
    EXPECT_EQ(log.take(),
              (std::vector<std::string>{"begin AmpEnvSustain_P3", "value AmpEnvSustain_P3", "end AmpEnvSustain_P3",
                                        "begin AmpEnvDecay_P3", "value AmpEnvDecay_P3", "end AmpEnvDecay_P3"}));
    EXPECT_NEAR(valueOf(pe.p(), "AmpEnvSustain_P3"), 0.5f + 1.3f * 30.0f / view.getHeight(), 1e-5f);
    EXPECT_NEAR(valueOf(pe.p(), "AmpEnvDecay_P3"), 0.3f + 1.3f * 20.0f / view.getWidth(), 1e-5f);
    mouseUp(view, start.translated(20.0f, -30.0f));
    // The page's knobs show the new values.
    EXPECT_NEAR(env.sustain.slider.getValue(), valueOf(pe.p(), "AmpEnvSustain_P3"), 1e-6);
}

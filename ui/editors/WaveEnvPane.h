// The page of oscillator 1's 8-point wave envelope of one part: a time and a
// level knob per point, the key-off point, the loop mode and loop point, the
// two modulation routes, and the wave-envelope view.
//
// Whenever a point, the key-off point, the loop point or the loop mode of
// its part changes (and while a point's knob is pressed or released), the
// page has the view run the engine's own wave-envelope step over one
// imagined note and lays out its segments; it shows only the knobs of the
// points the envelope can reach, the loop-point knob only with the loop on,
// and draws the loop band and key-off marker under the knob rows. It hands
// the view the live positions of the part's voices and repaints it on every
// editor tick while on screen. Oscillator 2's wave envelope has no page.
//
// Threading: message thread only. The play positions read values the audio
// thread publishes (DSPKernel's readers); a position may mix two blocks,
// which misplaces a marker for one frame.
#pragma once

#include "ui/editors/WaveEnvelopeView.h"
#include "ui/toolkit/ParameterPane.h"
#include "ui/toolkit/SV1Controls.h"
#include "ui/toolkit/SV1Knob.h"

class WaveEnvPane : public ParameterPane {
public:
    static constexpr int kPoints = WaveEnvelopeView::kPoints;

    WaveEnvPane(PluginProcessor& processor, int part);
    ~WaveEnvPane() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Repaints the view while the page is on screen.
    void timerUpdate() override;
    // A wave-envelope setting of this part (records 27 to 45) rebuilds the
    // preview; every change repaints the page.
    void parameterChanged(const juce::String& id, float value) override;

    // Runs the preview for the part's current settings, shows the knobs in
    // use and repaints.
    void updateEnvelope();
    // Voice 0 to 7 of the part: its oscillator-1 wave envelope's live state,
    // or the silent read-out.
    DSPKernel::Part::PlayPos playPosition(int voice) const;

    // --- Members, in construction order ----------------------------------
    WaveEnvelopeView view;
    SV1Knob timeKnobs[kPoints] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1},
                                  {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    SV1Knob levelKnobs[kPoints] = {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 0, 1},
                                   {1, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 0, 1}};
    SV1Knob keyOffKnob{0, 0, 1};
    SV1Knob loopPointKnob{0, 0, 1};
    SV1Knob timeModKnob{1, 0, 1};
    SV1Knob levelModKnob{1, 0, 1};
    SV1LEDSelector loopModeSelector;
    SV1PopupButton timeModSourceButton{0};
    SV1PopupButton levelModSourceButton{0};

private:
    // The key-off point, loop point and loop mode as the page reads them.
    struct Loop {
        int keyOff = 0;
        int loopPoint = 0;
        bool on = false;
    };
    Loop readLoop() const;
    bool isEnvelopeId(const juce::String& id) const;
    void highlight(int point);

    juce::StringArray envelopeIds; // records 27 to 45 of this part
    int headerWidth = 0;           // design units, from the grid

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WaveEnvPane)
};

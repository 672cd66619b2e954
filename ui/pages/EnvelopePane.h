// What the two envelope pages of a part share (FilterEnvPane, the filter
// envelope with its delay; AmpEnvPane, the volume envelope without): one
// header over the page, the envelope view bound to the envelope's time and
// level records, one knob per stage with a modulation-amount knob and a
// modulation-source button below it, and the play positions of the part's
// voices on that envelope, which the view marks and the page repaints on
// every editor tick while it is on screen.
//
// Threading: message thread only. playPosition reads the part's voices
// through the engine's readers, which read values the audio thread
// publishes atomically.
#pragma once

#include "synth/DSPKernel.h"
#include "ui/editors/EnvelopeView.h"
#include "ui/toolkit/ParameterPane.h"
#include "ui/toolkit/SV1Controls.h"
#include "ui/toolkit/SV1Knob.h"

class EnvelopePane : public ParameterPane {
public:
    // One stage: its knob, its modulation amount and source, and the records
    // they bind.
    struct Stage {
        SV1Knob* knob;
        SV1Knob* modAmount;
        SV1PopupButton* modSource;
        int record, modAmountRecord, modSourceRecord;
        int x; // the stage's first column (design units)
    };

    // amplifier: the volume envelope, else the filter envelope. The view is
    // bound to the envelope's records (attack, decay, sustain, release,
    // delay; delay -1 for none).
    EnvelopePane(PluginProcessor& processor, int part, const char* title, bool amplifier, const int (&viewRecords)[5]);

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Repaints the envelope view while the page is on screen and a voice
    // moved on it (an idle editor does not redraw it at every tick).
    void timerUpdate() override;

    // Where voice 0 to 7 of the page's part stands on the page's envelope; a
    // voice not in use (or a part above 8) gives -1, -1, 0, 0, 0.
    DSPKernel::Part::PlayPos playPosition(int voice) const;

    const int headerX = 20;
    const int headerY = 20;
    const int headerWidth;
    const bool amplifier;
    EnvelopeView envelopeView;

protected:
    // Binds the stage knobs in stage order, then each stage's modulation
    // amount and source.
    void bindStages(const Stage* stages, int count);

private:
    const char* title;
    // Where the voices stood at the last repaint: step and stage per voice.
    int shownSteps[tul::kNumVoices] = {};
    int shownStages[tul::kNumVoices] = {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EnvelopePane)
};

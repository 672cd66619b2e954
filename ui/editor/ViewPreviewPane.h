// A developer's page that shows the graphic views of one part, fed as their
// pages will feed them: the filter response, the wavetable stack and single
// wave, the filter and volume envelopes and oscillator 1's wave envelope,
// with the live markers of the part's voices. Only a view request (the test
// host's snapshots) puts it on screen, over both page areas; no control of
// the editor reaches it.
//
// Threading: message thread only.
#pragma once

#include "ui/editors/EnvelopeView.h"
#include "ui/editors/FilterView.h"
#include "ui/editors/WaveEnvelopeView.h"
#include "ui/editors/WavetableView.h"
#include "ui/toolkit/ParameterPane.h"

class ViewPreviewPane : public ParameterPane, private juce::Timer {
public:
    // part 0 to 8; the design size covers both page areas.
    ViewPreviewPane(PluginProcessor& processor, int part, int designWidth, int designHeight);
    ~ViewPreviewPane() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // One refresh as an editor tick gives it: the wavetable state and voice
    // markers pushed, the filter curve recomputed, the wave-envelope preview
    // rebuilt when its settings changed, every view repainted.
    void refresh();

    FilterView filterView;
    WavetableView stackView;
    WavetableView singleView;
    EnvelopeView filterEnvelope;
    EnvelopeView ampEnvelope;
    WaveEnvelopeView waveEnvelope;

private:
    void timerCallback() override;
    float normalised(int record) const;

    bool havePreview = false;
    WaveEnvelopeView::Settings previewSettings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ViewPreviewPane)
};

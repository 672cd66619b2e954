// A developer's look at the displays whose panes do not show them yet: the
// spectrum display over a fixed test spectrum, the level meters and the
// load meter with fixed sample values, and a playable playing surface that
// follows the keyboard parameters as the bottom bar keeps it. Users never
// see it: the editor makes it only when a view request (SV1_EDITOR_VIEW,
// "lower=preview") asks for it, and shows it in the lower page area.
//
// Threading: message thread only.
#pragma once

#include "ui/editors/PlayingSurface.h"
#include "ui/toolkit/Analyzer.h"
#include "ui/toolkit/Displays.h"
#include "ui/toolkit/ParameterPane.h"

class DisplayPreviewPane : public ParameterPane {
public:
    explicit DisplayPreviewPane(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void parameterChanged(const juce::String& id, float value) override;

    SV1AnalyzerDisplay analyzer;
    SV1VUMeter stereoMeter; // as the top bar feeds it: two bars
    SV1VUMeter monoMeter;   // as it looks before its first update: one bar and the peak mark
    CPUMeter loadMeter;
    PlayingSurface surface;

private:
    void fillTestSpectrum();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DisplayPreviewPane)
};

// The spectrum analyzer page: one spectrum display under its header. While
// the page is on screen, every editor tick takes the newest FFT-size
// samples of the instrument's output (left plus right) from the processor's
// analyzer capture, windows and transforms them, smooths the power of each
// bin into the display's running spectrum and hands the display one level
// per bin. The display owns the settings (FFT size, window, smoothing,
// scales) and the buffers; the page owns nothing else.
//
// A sample that is no number or an infinity counts as silence, so one bad
// sample cannot leave the running spectrum without a value.
//
// Once every bin has decayed to the floor, silence changes nothing: while
// the output stays silent an update then only looks at the samples, and
// nothing is transformed or repainted. A spectrum that did not change is
// not repainted either.
//
// Threading: message thread only. The capture rings are written by the
// audio thread and read here without a lock (Scope::readRings); a torn read
// affects one update only.
#pragma once

#include "ui/toolkit/Analyzer.h"
#include "ui/toolkit/ParameterPane.h"

class AnalyzerPane : public ParameterPane {
public:
    explicit AnalyzerPane(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void timerUpdate() override;

    // One update of the display from the capture, on screen or not.
    void updateSpectrum();

    SV1AnalyzerDisplay display;

private:
    // Every bin stands at the floor (its average 0) and the last samples
    // were silent.
    bool restingInSilence = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AnalyzerPane)
};

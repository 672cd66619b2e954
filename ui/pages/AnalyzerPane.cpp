#include "ui/pages/AnalyzerPane.h"

#include "plugin/PluginProcessor.h"
#include "synth/dsp.h"
#include "synth/fft.h"

#include <algorithm>
#include <cmath>

namespace {

// Design units: the header and the display below it.
constexpr int kLeft = 20;
constexpr int kHeaderY = 20;
constexpr int kDisplayColumns = 10; // the display is 10 cells less a gap wide
constexpr int kDisplayRows = 2;

// Added to every bin's power before the logarithm, and to the logarithm
// after it (the single-precision value of pi / 2).
constexpr float kPowerFloor = 1e-19f;
constexpr float kLevelOffset = 1.5707964f;
// A sample larger than this (far beyond any output the instrument makes) is
// held here, so a bin's power stays a finite float.
constexpr float kLargestSample = 1.0e6f;

float usableSample(float x) {
    if (!std::isfinite(x))
        return 0.0f;
    return std::clamp(x, -kLargestSample, kLargestSample);
}

} // namespace

AnalyzerPane::AnalyzerPane(PluginProcessor& processor) : ParameterPane(processor, 0) {
    setGridDesignSize(kDisplayColumns, kDisplayRows);
    addAndMakeVisible(display);
}

void AnalyzerPane::paint(juce::Graphics& g) {
    const SectionHeader headers[] = {{"SPECTRUM ANALYZER", kLeft, kHeaderY, kDisplayColumns * cellWidth - gap}};
    paintPage(g, headers);
}

void AnalyzerPane::resized() {
    scale = scaleForWidth();
    const float s = scale;
    auto scaled = [s](int v) { return static_cast<int>(static_cast<float>(v) * s); };
    display.setBounds(scaled(kLeft), scaled(kHeaderY + headerHeight), scaled(kDisplayColumns * cellWidth - gap),
                      scaled(kDisplayRows * cellHeight));
}

void AnalyzerPane::timerUpdate() {
    if (getParentComponent() != nullptr)
        updateSpectrum();
}

void AnalyzerPane::updateSpectrum() {
    AnalyzerDisplay& d = display;
    const int n = d.fftSize;
    // The newest n samples of both rings, oldest first, ending at the write
    // position rounded down to a whole block: left into the real array,
    // right into the imaginary one, which the sum then frees.
    float* re = d.fftReal;
    float* im = d.fftImag;
    const int got = processor.analyzerCapture.readRings(re, im, n);
    bool silent = true;
    for (int i = 0; i < n; ++i) {
        const float sum = i < got ? usableSample(re[i]) + usableSample(im[i]) : 0.0f;
        silent = silent && sum == 0.0f;
        re[i] = d.analysisWindow[i] * sum;
        im[i] = 0.0f;
    }
    const int bins = n / 2;
    if (silent && restingInSilence && !d.windowChanged && d.binCount == bins)
        return;
    dsp::fft(re, im, n, false);

    d.binCount = bins;
    const float s = d.smoothing;
    const float rest = 1.0f - s;
    const float perBin = static_cast<float>(dsp::dsp_sample_rate.load()) / static_cast<float>(n);
    const float floorLevel = std::log10(kPowerFloor) + kLevelOffset;
    bool changed = d.windowChanged;
    bool atFloor = true;
    for (int i = 0; i < bins; ++i) {
        const float power = re[i] * re[i] + im[i] * im[i];
        d.powerAverage[i] = s * d.powerAverage[i] + rest * power;
        const float level = std::log10(d.powerAverage[i] * perBin + kPowerFloor) + kLevelOffset;
        changed = changed || level != d.spectrum[i];
        atFloor = atFloor && level == floorLevel;
        d.spectrum[i] = level;
    }
    // At the floor a bin stays there while the output is silent: its average
    // only shrinks further, below what the floor's sum can tell.
    restingInSilence = silent && atFloor;
    if (restingInSilence)
        std::fill(d.powerAverage, d.powerAverage + bins, 0.0f);
    d.windowChanged = false;
    if (changed)
        d.repaint();
}

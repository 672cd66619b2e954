// The spectrum view of the analyzer page: a frequency and level grid with
// its labels and the spectrum curve, and a right-click menu for the
// frequency scale, the FFT size and the level range. It owns the analysis
// settings and the buffers the page works in, but computes no spectrum: the
// page windows and transforms the output capture with analysisWindow,
// fftReal and fftImag, smooths the power into powerAverage with smoothing,
// writes one level per bin into spectrum, clears windowChanged and repaints.
//
// A level value v in spectrum stands for 10 x (v - 10) dB. Frequencies are
// those of the engine's sample rate (dsp_sample_rate), whatever rate the
// host runs at.
//
// The settings are not stored: every new editor starts with the defaults.
//
// Threading: message thread only (menu, paint and the page's update).
#pragma once

#include "ui/toolkit/GenComponent.h"

class AnalyzerDisplay : public juce::Component, public UXBase {
public:
    static constexpr int kMaxFftSize = 16384;
    static constexpr int kMaxBins = kMaxFftSize / 2;

    // Menu result ids.
    static constexpr int kMenuLogarithmic = 1;
    static constexpr int kMenuLinear = 2;
    static constexpr int kMenuFft4096 = 3;
    static constexpr int kMenuFft8192 = 4;
    static constexpr int kMenuFft16384 = 5;
    static constexpr int kMenuMinDb = 100; // + i: i x 10 - 150 dB, i = 0 to 17
    static constexpr int kMenuMaxDb = 200; // + i, the same levels
    static constexpr int kMenuLevelCount = 18;

    AnalyzerDisplay();
    ~AnalyzerDisplay() override;

    void paint(juce::Graphics& g) override;
    // A right press opens the menu; other presses do nothing.
    void mouseDown(const juce::MouseEvent& e) override;

    // The menu as it stands now (built anew for every opening).
    juce::PopupMenu buildContextMenu() const;
    void showContextMenu();
    // What choosing menu item id does (0, a dismissed menu, does nothing).
    // A level range whose bottom equals its top has no scale, so a choice
    // that would make them equal is ignored.
    void menuItemChosen(int id);

    // Fills analysisWindow with the Hamming window of n points.
    void computeWindow(int n);

    int binCount = 0;   // fftSize / 2, written by the page
    int fftSize = 8192; // 4096, 8192 or 16384
    float spectrum[kMaxBins] = {};
    float powerAverage[kMaxBins] = {};
    float analysisWindow[kMaxFftSize] = {};
    float fftReal[kMaxFftSize] = {};
    float fftImag[kMaxFftSize] = {};
    float smoothing = 0.85f;
    bool logScale = true;
    bool windowChanged = true;                                             // no curve is drawn while set
    static constexpr float kPlotMargins[4] = {50.0f, 10.0f, 14.0f, 12.0f}; // left, right, top, bottom (pixels)
    int minDb = -120;
    int maxDb = 0;
    // The grid and its labels are in the frequency plots' colours
    // (PlotStyle.h).
    tul::UXColor curveColour = kCurveColour;

    static constexpr tul::UXColor kCurveColour{0.2f, 0.6f, 1.0f, 1.0f};

private:
    struct Plot; // the paint's pixel geometry
    void drawFrequencyGrid(tul::UXDrawContext& ctx, const Plot& plot);
    void drawLevelGrid(tul::UXDrawContext& ctx, const Plot& plot);
    void drawCurve(tul::UXDrawContext& ctx, const Plot& plot);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AnalyzerDisplay)
};

// The display as the analyzer page shows it: the curve in the skin's curve
// colour (entry 13), looked up at every paint.
class SV1AnalyzerDisplay : public AnalyzerDisplay {
public:
    void paint(juce::Graphics& g) override;
};

#include "ui/editor/DisplayPreviewPane.h"

#include "synth/dsp.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <cmath>

namespace {

// Design rectangles (x, y, width, height).
struct Place {
    int x, y, w, h;
};
constexpr Place kAnalyzer{20, 50, 560, 170};
constexpr Place kStereoMeter{610, 60, 15, 43};
constexpr Place kMonoMeter{645, 60, 15, 43};
constexpr Place kLoadMeter{610, 130, 60, 10};
constexpr Place kSurface{700, 50, 570, 170};

struct Header {
    const char* title;
    float x, width;
};
constexpr float kHeaderY = 20.0f;
constexpr Header kHeaders[] = {
    {"SPECTRUM (PREVIEW)", 20.0f, 560.0f},
    {"METERS", 600.0f, 80.0f},
    {"PLAYING SURFACE (PREVIEW)", 700.0f, 570.0f},
};

// Sample values: the stereo meter at -20 dB left and 0 dB right, the fresh
// meter's bar and peak mark, a 37 % load.
constexpr float kLeftLevel = 0.5f, kRightLevel = 1.0f;
constexpr float kMonoLevel = 0.6f, kMonoPeak = 0.8f;
constexpr float kSampleLoad = 0.37f;

// The test spectrum: a falling slope with the partials of a tone.
constexpr double kToneHz = 261.6;
constexpr int kPartials = 40;
constexpr double kLowestHz = 20.0; // the slope levels off below

void place(juce::Component& c, const Place& r, float s) {
    c.setBounds(static_cast<int>(static_cast<float>(r.x) * s), static_cast<int>(static_cast<float>(r.y) * s),
                static_cast<int>(static_cast<float>(r.w) * s), static_cast<int>(static_cast<float>(r.h) * s));
}

} // namespace

DisplayPreviewPane::DisplayPreviewPane(PluginProcessor& processor) : ParameterPane(processor, 0), surface(processor) {
    for (juce::Component* c : {static_cast<juce::Component*>(&analyzer), static_cast<juce::Component*>(&stereoMeter),
                               static_cast<juce::Component*>(&monoMeter), static_cast<juce::Component*>(&loadMeter),
                               static_cast<juce::Component*>(&surface)})
        addAndMakeVisible(c);

    fillTestSpectrum();
    stereoMeter.levelL = kLeftLevel;
    stereoMeter.levelR = kRightLevel;
    stereoMeter.stereo = true;
    monoMeter.levelL = kMonoLevel;
    monoMeter.peakL = kMonoPeak;
    loadMeter.load = kSampleLoad;
    surface.applyKeyboardParameters();
}

void DisplayPreviewPane::fillTestSpectrum() {
    const int bins = analyzer.fftSize / 2;
    const double binHz = dsp::dsp_sample_rate.load() / static_cast<double>(analyzer.fftSize);
    for (int k = 0; k < bins; ++k) {
        const double f = std::max(binHz * static_cast<double>(k), kLowestHz);
        double db = -40.0 - 6.0 * std::log2(f / 100.0);
        for (int h = 1; h <= kPartials; ++h) {
            const double distance = std::fabs(f - kToneHz * h) / binHz;
            if (distance < 2.0)
                db = std::max(db, -10.0 - 4.0 * std::log2(static_cast<double>(h)) - 12.0 * distance);
        }
        analyzer.spectrum[k] = static_cast<float>(std::clamp(db, -150.0, 0.0) / 10.0 + 10.0);
    }
    analyzer.binCount = bins;
    analyzer.windowChanged = false;
}

void DisplayPreviewPane::paint(juce::Graphics& g) {
    paintPageBackground(g);
    tul::UXDrawContext ctx(g, *this);
    tul::UXColor bar = skinTable(this)[1];
    bar.a = 0.8f;
    for (const Header& h : kHeaders)
        drawHeader(ctx, h.title, {h.x, kHeaderY, h.width, 0.0f}, nullptr, bar);
}

void DisplayPreviewPane::resized() {
    scale = scaleForWidth();
    place(analyzer, kAnalyzer, scale);
    place(stereoMeter, kStereoMeter, scale);
    place(monoMeter, kMonoMeter, scale);
    place(loadMeter, kLoadMeter, scale);
    surface.setScaledBounds(kSurface.x, kSurface.y, kSurface.w, kSurface.h, scale);
}

void DisplayPreviewPane::parameterChanged(const juce::String& id, float) {
    if (id.startsWith("Keyboard"))
        surface.applyKeyboardParameters();
}

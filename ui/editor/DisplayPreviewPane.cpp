/*
 * Builds the developer preview: a spectrum display, two level meters, a load meter and a playing
 * surface, each at a fixed design rectangle and filled once at construction with fixed data.
 * Afterwards only the surface changes, and only when a keyboard parameter changes. It uses
 * BottomPane::isKeyboardParameter, so it follows the same records as the bottom bar.
 */
#include "ui/editor/DisplayPreviewPane.h"

#include "synth/dsp.h"
#include "ui/editor/BottomPane.h"
#include "ui/pages/PagePlacement.h"

#include <algorithm>
#include <cmath>

namespace {

using pageplacement::DesignRect;
constexpr DesignRect kAnalyzer{20, 50, 560, 170};
constexpr DesignRect kStereoMeter{610, 60, 15, 43};
constexpr DesignRect kMonoMeter{645, 60, 15, 43};
constexpr DesignRect kLoadMeter{610, 130, 60, 10};
constexpr DesignRect kSurface{700, 50, 570, 170};

constexpr int kHeaderY = 20;
constexpr ParameterPane::SectionHeader kHeaders[] = {
    {"SPECTRUM (PREVIEW)", 20, kHeaderY, 560},
    {"METERS", 600, kHeaderY, 80},
    {"PLAYING SURFACE (PREVIEW)", 700, kHeaderY, 570},
};

// Sample values: the stereo meter at -20 dB left and 0 dB right, the fresh
// meter's bar and peak mark, a 37 % load.
constexpr float kLeftLevel = 0.5f, kRightLevel = 1.0f;
constexpr float kMonoLevel = 0.6f, kMonoPeak = 0.8f;
constexpr float kSampleLoad = 0.37f;

// The test spectrum: a falling slope with the partials of a tone.
constexpr double kToneHz = 261.6;
constexpr int kPartials = 40;
// Bin 0 sits at 0 Hz; raising it to 20 Hz keeps log2 finite.
constexpr double kLowestHz = 20.0; // the slope levels off below

// Each coordinate is scaled and truncated on its own: at scale 1.5, kAnalyzer becomes 30, 75, 840,
// 255.
void place(juce::Component& c, const DesignRect& r, float s) {
    c.setBounds(static_cast<int>(static_cast<float>(r.x) * s), static_cast<int>(static_cast<float>(r.y) * s),
                static_cast<int>(static_cast<float>(r.width) * s), static_cast<int>(static_cast<float>(r.height) * s));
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
    // Uses the sample rate at construction; the spectrum is never refilled afterwards.
    const double binHz = dsp::dsp_sample_rate.load() / static_cast<double>(analyzer.fftSize);
    for (int k = 0; k < bins; ++k) {
        const double f = std::max(binHz * static_cast<double>(k), kLowestHz);
        // A slope of -6 dB per octave through -40 dB at 100 Hz: 200 Hz gives -46 dB, and the 20 Hz
        // floor gives about -26 dB.
        double db = -40.0 - 6.0 * std::log2(f / 100.0);
        for (int h = 1; h <= kPartials; ++h) {
            // Within two bins of partial h, the level rises to -10 dB less 4 dB per octave of h,
            // less 12 dB per bin away. The fundamental on its own bin gives -10 dB; partial 4
            // gives -18 dB.
            const double distance = std::fabs(f - kToneHz * h) / binHz;
            if (distance < 2.0)
                db = std::max(db, -10.0 - 4.0 * std::log2(static_cast<double>(h)) - 12.0 * distance);
        }
        // Clamped to -150..0 dB, then stored as dB/10 + 10, so -40 dB becomes 6 and stored values
        // run from -5 to 10.
        analyzer.spectrum[k] = static_cast<float>(std::clamp(db, -150.0, 0.0) / 10.0 + 10.0);
    }
    analyzer.binCount = bins;
    analyzer.windowChanged = false;
}

void DisplayPreviewPane::paint(juce::Graphics& g) { paintPage(g, kHeaders); }

void DisplayPreviewPane::resized() {
    scale = scaleForWidth();
    place(analyzer, kAnalyzer, scale);
    place(stereoMeter, kStereoMeter, scale);
    place(monoMeter, kMonoMeter, scale);
    place(loadMeter, kLoadMeter, scale);
    // The surface scales its own bounds, unlike the other displays, which go through place.
    surface.setScaledBounds(kSurface.x, kSurface.y, kSurface.width, kSurface.height, scale);
}

void DisplayPreviewPane::parameterChanged(const juce::String& id, float) {
    if (BottomPane::isKeyboardParameter(id))
        surface.applyKeyboardParameters();
}

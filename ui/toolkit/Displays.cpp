/*
 * Paints the level and load meters and feeds them. showLevels and showLoad write new values into a
 * meter's public fields and repaint only when something changed. Each paint draws those fields on
 * a black ground. SV1VUMeter reads its bar colour from the skin table before the shared paint, so
 * a skin change shows at the next repaint.
 */
#include "ui/toolkit/Displays.h"

#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const tul::UXColor kDisplayBlack{0.0f, 0.0f, 0.0f, 1.0f};
const tul::UXColor kLoadBarColour{0.0f, 1.0f, 0.0f, 1.0f};
const tul::UXColor kLoadTextColour{1.0f, 1.0f, 1.0f, 1.0f};

// Stereo bars: each 0.49 of the width, the right one from 0.51.
constexpr float kStereoBarWidth = 0.49f;
constexpr float kRightBarStart = 0.51f;

} // namespace

void VUMeter::paint(juce::Graphics& g) {
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    tul::UXDrawContext ctx(g, w, h);
    ctx.fillRect({0.0f, 0.0f, w, h}, kDisplayBlack);
    // Bars grow up from the bottom edge: level 0.25 in a 40-pixel-high meter puts the top at 30
    // and fills 10 pixels.
    auto bar = [&](float x, float width, float level) {
        const float top = (1.0f - level) * h;
        ctx.fillRect({x, top, width, h - top}, barColour);
    };
    if (stereo) {
        bar(0.0f, kStereoBarWidth * w, levelL);
        bar(kRightBarStart * w, kStereoBarWidth * w, levelR);
        // Two-bar drawing ends here, so neither peak mark is drawn in it.
        return;
    }
    bar(0.0f, w, levelL);
    ctx.fillRect({0.0f, (1.0f - peakL) * h - kPeakMarkHeight, w, kPeakMarkHeight}, kPeakColour);
}

void SV1VUMeter::paint(juce::Graphics& g) {
    barColour = skinTable(this)[18];
    VUMeter::paint(g);
}

void CPUMeter::paint(juce::Graphics& g) {
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float textWidth = kTextWidthPerHeight * h;
    const float barWidth = w - textWidth;
    tul::UXDrawContext ctx(g, w, h);
    ctx.fillRect({0.0f, 0.0f, barWidth, h}, kDisplayBlack);
    // The width works out to load x barWidth: load 0.5 in a meter 90 wide and 10 high leaves 60
    // for the bar and fills 30.
    ctx.fillRect({0.0f, 0.0f, (load - 1.0f) * barWidth + barWidth, h}, kLoadBarColour);
    if (!font.valid) {
        textSize = static_cast<int>(kTextSizePerHeight * h);
        font.size = textSize;
        textName = "unknown";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.0f %%", static_cast<double>(load) * 100.0);
    useSkinTypeface(g);
    ctx.drawText(text, {barWidth, 0.0f, textWidth, h}, &font, kLoadTextColour, 1);
}

// The meters are read at every tick of the editor's timer; they repaint only
// when what they show changed, so a silent editor paints nothing.
void showLevels(VUMeter& meter, tul::VU& left, tul::VU& right) {
    const float levelL = left.read();
    const float levelR = right.read();
    const float peakL = tul::VU::displayOf(left.hold);
    const float peakR = tul::VU::displayOf(right.hold);
    // A meter already in two-bar drawing with the same four values is left alone; a one-bar meter
    // is switched over and repainted.
    if (meter.stereo && meter.levelL == levelL && meter.levelR == levelR && meter.peakL == peakL &&
        meter.peakR == peakR)
        return;
    meter.levelL = levelL;
    meter.levelR = levelR;
    meter.peakL = peakL;
    meter.peakR = peakR;
    meter.stereo = true;
    meter.repaint();
}

void showLoad(CPUMeter& meter, double proportion) {
    // Comparisons with NaN are false, so NaN and anything at or below 0 give 0; 1.7 gives 1.
    const float load = proportion > 0.0 ? static_cast<float>(std::min(proportion, 1.0)) : 0.0f; // NaN too
    if (load == meter.load)
        return;
    meter.load = load;
    meter.repaint();
}

void useSkinTypeface(juce::Graphics& g) { g.setFont(juce::Font(SV1getFont())); }

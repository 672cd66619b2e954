// The look the frequency plots share (the analyzer page's spectrum and the
// filter view's response): grid and label colours, the decade labels of the
// logarithmic axis, the label boxes and the label text size.
//
// Threading: none (constants).
#pragma once

#include "ui/toolkit/uxdraw.h"

namespace plotstyle {

constexpr tul::UXColor kGridColour{0.2f, 0.2f, 0.2f, 1.0f};
constexpr tul::UXColor kZeroLineColour{0.6f, 0.6f, 0.6f, 1.0f};
constexpr tul::UXColor kLabelColour{0.4f, 0.4f, 0.4f, 1.0f};

// A decade of the logarithmic axis and its label, ascending.
struct DecadeLabel {
    float hz;
    const char* text;
};
constexpr DecadeLabel kDecadeLabels[] = {
    {10.0f, "10 Hz"}, {100.0f, "100 Hz "}, {1000.0f, "1 kHz"}, {10000.0f, "10 kHz"}};

// A frequency label's box starts this far right of its line; pixels.
constexpr float kLabelInset = 2.0f;
constexpr float kLabelBoxWidth = 100.0f;
constexpr float kLabelBoxHeight = 50.0f;
// A level label's box: its height, and how far its top lies above its line;
// pixels.
constexpr float kLevelLabelHeight = 20.0f;
constexpr float kLevelLabelRise = 8.0f;

// The labels' text size for a plot area this many pixels high.
constexpr int labelTextSize(float plotHeight) { return plotHeight < 150.0f ? 8 : (plotHeight < 200.0f ? 12 : 14); }

} // namespace plotstyle

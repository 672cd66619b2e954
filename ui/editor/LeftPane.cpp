#include "ui/editor/LeftPane.h"

#include "ui/toolkit/SV1LookAndFeel.h"

namespace {

constexpr int kDesignWidth = 85;
constexpr float kBackgroundAlpha = 0.1f;

} // namespace

LeftPane::LeftPane(PluginProcessor& processor) : EditorPane(processor, {}) {}

void LeftPane::paint(juce::Graphics& g) {
    tul::UXDrawContext ctx(g, *this);
    tul::UXColor colour = skinTable(this)[1];
    colour.a = kBackgroundAlpha;
    ctx.fillRect({0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight())}, colour);
}

void LeftPane::finalizeLayout() {
    designWidth = kDesignWidth;
    designHeight = 0;
    setBounds(getX(), getY(), designWidth, designHeight);
}

void LowerLeftPane::switchLedsOff() {}

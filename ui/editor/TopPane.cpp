#include "ui/editor/TopPane.h"

#include "ui/toolkit/SV1LookAndFeel.h"

namespace {

constexpr int kDesignHeight = 70;
// The image-button wrapper takes the height from the image.
constexpr int kAutoHeight = -1;

} // namespace

TopPane::TopPane(PluginProcessor& processor) : EditorPane(processor, {}) {
    // A click on the product logo in the top bar does nothing.
    productLogo.onClick = nullptr;
    addAndMakeVisible(productLogo);
}

void TopPane::paint(juce::Graphics& g) {
    tul::UXDrawContext ctx(g, *this);
    ctx.fillRect({0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight())}, skinTable(this)[5]);
}

void TopPane::resized() {
    scale = scaleForWidth();
    const int w = designWidth;
    productLogo.setScaledBounds(w - 150, 10, 140, kAutoHeight, scale);
    jadelineLogo.setScaledBounds(w - 148, 12, 135, kAutoHeight, scale);
}

void TopPane::finalizeLayout() {
    designWidth = 0;
    designHeight = kDesignHeight;
    setBounds(getX(), getY(), designWidth, designHeight);
}

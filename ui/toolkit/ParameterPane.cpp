#include "ui/toolkit/ParameterPane.h"

#include "plugin/PluginProcessor.h"
#include "ui/toolkit/SV1LookAndFeel.h"

namespace {

juce::String suffixForPart(int part) { return part == 0 ? juce::String() : "_P" + juce::String(part); }

constexpr float kHeaderFontSize = 21.0f;
constexpr float kRightTextFontSize = 19.95f;
constexpr float kBarHeight = 16.0f;
constexpr float kHeaderAlpha = 0.8f;
// A grid page's design size beyond its cells (less one gap) and header row.
constexpr int kGridPageWidthExtra = 35;
constexpr int kGridPageHeightExtra = 30;

} // namespace

ParameterPane::ParameterPane(PluginProcessor& processor, int partNumber)
    : EditorPane(processor, suffixForPart(partNumber)), part(partNumber) {}

void ParameterPane::finalizeLayout() { setBounds(getX(), getY(), designWidth, designHeight); }

void ParameterPane::drawHeader(tul::UXDrawContext& ctx, const char* title, tul::UXRect rect, const char* rightText,
                               tul::UXColor colour) {
    const float s = scale;
    if (!font.valid)
        setUpSkinFont(kHeaderFontSize);
    font.size = static_cast<int>(kHeaderFontSize * s);
    ctx.fillRect({rect.x * s, rect.y * s, rect.width * s, kBarHeight * s}, colour);
    const tul::UXColor titleColour = skinTable(this)[2];
    ctx.drawText(title, {(rect.x + 8.0f) * s, (rect.y - 2.0f) * s, (rect.width - 16.0f) * s, kBarHeight * s}, &font,
                 titleColour, 0);
    if (rightText == nullptr)
        return;
    font.size = static_cast<int>(kRightTextFontSize * s);
    // The box follows the text as drawn: the width at the font object's own
    // height (which the header never changes) is what the box was made for
    // at scale 1, so it grows with the drawn size, and a text that fits at
    // scale 1 fits at every scale.
    const float drawnGrowth = static_cast<float>(font.size) / static_cast<float>(static_cast<int>(kRightTextFontSize));
    const float tw = font.font != nullptr
                         ? fontObject.getStringWidthFloat(PluginProcessor::textFromLatin1(rightText)) * drawnGrowth / s
                         : 0.0f;
    ctx.drawText(rightText,
                 {(rect.x + rect.width - tw - 32.0f) * s, (rect.y - 1.0f) * s, (tw + 26.0f) * s, kBarHeight * s}, &font,
                 titleColour, 1);
}

void ParameterPane::paintPageBackground(juce::Graphics& g) {
    tul::UXDrawContext ctx(g, *this);
    ctx.fillRect({0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight())}, skinTable(this)[2]);
}

tul::UXColor ParameterPane::headerColour() const {
    tul::UXColor bar = skinTable(this)[1];
    bar.a = kHeaderAlpha;
    return bar;
}

void ParameterPane::setGridDesignSize(int columns, int rows) {
    designWidth = columns * cellWidth - gap + kGridPageWidthExtra;
    designHeight = headerHeight + rows * cellHeight + kGridPageHeightExtra;
}

void ParameterPane::paintPage(juce::Graphics& g, const SectionHeader* headers, int count) {
    paintPageBackground(g);
    tul::UXDrawContext ctx(g, *this);
    for (int i = 0; i < count; ++i) {
        const SectionHeader& h = headers[i];
        drawHeader(ctx, h.title, {static_cast<float>(h.x), static_cast<float>(h.y), static_cast<float>(h.width), 0.0f},
                   nullptr, headerColour());
    }
}

#include "artgen.h"

namespace artgen {

namespace {

juce::Image textLogo(const ArtContext& ctx, sv1art::Size size, const juce::String& text, juce::Colour colour) {
    juce::Image image = blankImage(size);
    juce::Graphics g(image);
    g.setFont(juce::Font(ctx.font).withHeight(float(size.height) * 0.8f));
    g.setColour(colour);
    g.drawFittedText(text, 0, 0, size.width, size.height, juce::Justification::centred, 1);
    return image;
}

}  // namespace

juce::Image makerLogo(const ArtContext& ctx) { return textLogo(ctx, sv1art::kMakerLogo, "VELMORA", juce::Colour(0xffe6e6e6)); }
juce::Image makerLogoClassic(const ArtContext& ctx) {
    return textLogo(ctx, sv1art::kMakerLogoClassic, "Velmora", juce::Colour(0xffe6e6e6));
}
juce::Image productLogo(const ArtContext& ctx) { return textLogo(ctx, sv1art::kProductLogo, "SV1", juce::Colour(0xffe6e6e6)); }
juce::Image jadelineLogo(const ArtContext& ctx) {
    return textLogo(ctx, sv1art::kJadelineLogo, "Jadeline", juce::Colour(0xffe6e6e6));
}

}  // namespace artgen

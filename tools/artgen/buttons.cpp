#include "artgen.h"

namespace artgen {

namespace {

using juce::Colour;

juce::Image button(sv1art::Size size, Colour face, bool pressed, bool round) {
    juce::Image image = blankImage(size);
    juce::Graphics g(image);
    g.setColour(pressed ? face.darker(0.4f) : face);
    const auto area = juce::Rectangle<float>(0, 0, float(size.width), float(size.height)).reduced(12.0f);
    if (round)
        g.fillEllipse(area);
    else
        g.fillRoundedRectangle(area, 16.0f);
    return image;
}

juce::Image led(Colour colour) {
    juce::Image image = blankImage(sv1art::kLed);
    juce::Graphics g(image);
    g.setColour(colour);
    g.fillEllipse(25.0f, 25.0f, 50.0f, 50.0f);
    return image;
}

const Colour kGray(0xff585c60);
const Colour kRed(0xffa82a1c);

}  // namespace

juce::Image grayHorizontalOut(const ArtContext&) { return button(sv1art::kHorizontalButton, kGray, false, false); }
juce::Image grayHorizontalIn(const ArtContext&) { return button(sv1art::kHorizontalButton, kGray, true, false); }
juce::Image redHorizontalOut(const ArtContext&) { return button(sv1art::kHorizontalButton, kRed, false, false); }
juce::Image redHorizontalIn(const ArtContext&) { return button(sv1art::kHorizontalButton, kRed, true, false); }
juce::Image grayRoundOut(const ArtContext&) { return button(sv1art::kRoundButton, kGray, false, true); }
juce::Image grayRoundIn(const ArtContext&) { return button(sv1art::kRoundButton, kGray, true, true); }
juce::Image redRoundOut(const ArtContext&) { return button(sv1art::kRoundButton, kRed, false, true); }
juce::Image redRoundIn(const ArtContext&) { return button(sv1art::kRoundButton, kRed, true, true); }
juce::Image ledOff(const ArtContext&) { return led(Colour(0xff302020)); }
juce::Image ledRedOn(const ArtContext&) { return led(Colour(0xffff3020)); }
juce::Image ledGreenOn(const ArtContext&) { return led(Colour(0xff40ff40)); }
juce::Image ledAmberOn(const ArtContext&) { return led(Colour(0xffffb020)); }

}  // namespace artgen

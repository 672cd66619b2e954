// The editor's artwork generator: every embedded image, drawn with JUCE's
// graphics from nothing but code and the skin font. Deterministic: no
// clock, no unseeded randomness, no system fonts.
#pragma once

#include "resources/ArtLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace artgen {

struct ArtContext {
    juce::Typeface::Ptr font; // the skin font every text is set in
};

struct ArtImage {
    const char* fileName; // the embedded resource is named after it
    sv1art::Size size;
    juce::Image (*draw)(const ArtContext&);
    // A filmstrip's frame height: the PNG is written with a band index
    // (resources/StripIndex.h) so the editor decodes one row of frames at a
    // time. 0 for a plain image.
    int bandHeight = 0;
};

// Every image the editor embeds, in the order they are written.
const std::vector<ArtImage>& catalogue();

// The PNG of a filmstrip with its band index: the same pixels as any other
// PNG of image, bands of bandHeight rows (strippng.cpp).
juce::MemoryBlock stripPng(const juce::Image& image, int bandHeight);

// A blank, fully transparent image.
juce::Image blankImage(sv1art::Size size);

// Draws every frame of a strip with drawFrame(g, frame); g's origin is the
// frame's top-left corner and its clip the frame.
template <typename DrawFrame>
juce::Image drawStrip(const sv1art::Strip& strip, DrawFrame&& drawFrame) {
    juce::Image image = blankImage(strip.size());
    juce::Graphics g(image);
    for (int f = 0; f < strip.frames(); ++f) {
        juce::Graphics::ScopedSaveState saved(g);
        const int column = f / strip.framesPerColumn;
        const int row = f % strip.framesPerColumn;
        g.reduceClipRegion(column * strip.frameWidth, row * strip.frameHeight, strip.frameWidth, strip.frameHeight);
        g.setOrigin(column * strip.frameWidth, row * strip.frameHeight);
        drawFrame(g, f);
    }
    return image;
}

// The drawings, one per image (knobs.cpp, wheel.cpp, buttons.cpp, logos.cpp).
juce::Image grayKnobStrip(const ArtContext&);
juce::Image redKnobStrip(const ArtContext&);
juce::Image bigKnobStrip(const ArtContext&);
juce::Image bigKnobClassicStrip(const ArtContext&);
juce::Image wheelStrip(const ArtContext&);
juce::Image grayHorizontalOut(const ArtContext&);
juce::Image grayHorizontalIn(const ArtContext&);
juce::Image redHorizontalOut(const ArtContext&);
juce::Image redHorizontalIn(const ArtContext&);
juce::Image grayRoundOut(const ArtContext&);
juce::Image grayRoundIn(const ArtContext&);
juce::Image redRoundOut(const ArtContext&);
juce::Image redRoundIn(const ArtContext&);
juce::Image ledOff(const ArtContext&);
juce::Image ledRedOn(const ArtContext&);
juce::Image ledGreenOn(const ArtContext&);
juce::Image ledAmberOn(const ArtContext&);
juce::Image makerLogo(const ArtContext&);
juce::Image makerLogoClassic(const ArtContext&);
juce::Image productLogo(const ArtContext&);
juce::Image jadelineLogo(const ArtContext&);

} // namespace artgen

// Push buttons (horizontal and round, gray and red, out and pressed) and
// the LEDs. A button is a cap standing in a recess of the panel: out, it
// stands proud with its side showing and a shadow below; pressed, it sits
// lower in the recess, darker, with the recess's upper edge shading it.
#include "artgen.h"
#include "paint.h"

namespace artgen {

namespace {

struct CapColours {
    Colour faceTop, faceBottom, side;
};

const CapColours kGrayCap{rgb(0x969ba1), rgb(0x686d73), rgb(0x3a3d41)};
const CapColours kRedCap{rgb(0xd8452c), rgb(0xa52914), rgb(0x5a1409)};

constexpr float kTravel = 6.0f; // how far a pressed cap sinks

// The cap's outline at a given top edge: a rounded rectangle or a circle.
using Outline = juce::Path (*)(juce::Rectangle<float>);

juce::Path roundedOutline(juce::Rectangle<float> r) {
    juce::Path p;
    p.addRoundedRectangle(r, juce::jmin(r.getHeight(), r.getWidth()) * 0.17f);
    return p;
}

juce::Path roundOutline(juce::Rectangle<float> r) {
    juce::Path p;
    p.addEllipse(r);
    return p;
}

// cap: the cap's top face when out; recess: the opening it stands in.
juce::Image button(sv1art::Size size, const CapColours& k, bool pressed, Outline outline, juce::Rectangle<float> recess,
                   juce::Rectangle<float> cap) {
    juce::Image image = blankImage(size);
    juce::Graphics g(image);

    // The recess: a dark opening with a light lower lip (lit from above).
    const juce::Path recessPath = outline(recess);
    g.setColour(rgb(0x07080a).withAlpha(0.9f));
    g.fillPath(recessPath);
    g.setGradientFill(verticalGradient(juce::Colours::black.withAlpha(0.6f), juce::Colours::white.withAlpha(0.22f),
                                       recess.getY(), recess.getBottom()));
    g.strokePath(recessPath, juce::PathStrokeType(2.0f));

    const float sink = pressed ? kTravel : 0.0f;
    const float sideHeight = pressed ? 3.0f : 3.0f + kTravel;
    const auto face = cap.translated(0.0f, sink);

    // Shadow, then the cap's side below its face.
    const juce::Path body = outline(face.withBottom(face.getBottom() + sideHeight));
    softShadow(g, body, pressed ? 0.55f : 0.85f, pressed ? 3 : 8, pressed ? 1 : 5);
    g.setColour(k.side);
    g.fillPath(body);

    // The face, lit from above; pressed it is a little darker overall.
    const float dim = pressed ? 0.82f : 1.0f;
    const juce::Path facePath = outline(face);
    g.setGradientFill(verticalGradient(k.faceTop.withMultipliedBrightness(dim),
                                       k.faceBottom.withMultipliedBrightness(dim), face.getY(), face.getBottom()));
    g.fillPath(facePath);
    // A soft sheen across the upper half.
    g.setGradientFill(verticalGradient(juce::Colours::white.withAlpha(pressed ? 0.06f : 0.14f),
                                       juce::Colours::white.withAlpha(0.0f), face.getY(), face.getCentreY()));
    g.fillPath(facePath);
    // Edge: light along the top, dark along the bottom.
    g.setGradientFill(verticalGradient(juce::Colours::white.withAlpha(pressed ? 0.12f : 0.45f),
                                       juce::Colours::black.withAlpha(0.35f), face.getY(), face.getBottom()));
    g.strokePath(facePath, juce::PathStrokeType(2.0f));

    if (pressed) {
        // The recess's upper edge shades the sunken cap.
        juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(facePath);
        g.setGradientFill(verticalGradient(juce::Colours::black.withAlpha(0.45f), juce::Colours::black.withAlpha(0.0f),
                                           face.getY(), face.getY() + face.getHeight() * 0.3f));
        g.fillPath(facePath);
    }
    return image;
}

juce::Image horizontal(const CapColours& k, bool pressed) {
    const auto size = sv1art::kHorizontalButton;
    const juce::Rectangle<float> recess(10.0f, 8.0f, float(size.width) - 20.0f, float(size.height) - 18.0f);
    return button(size, k, pressed, roundedOutline, recess, recess.reduced(8.0f).withTrimmedBottom(kTravel + 1.0f));
}

juce::Image round(const CapColours& k, bool pressed) {
    const auto size = sv1art::kRoundButton;
    const juce::Rectangle<float> recess(8.0f, 6.0f, float(size.width) - 16.0f, float(size.width) - 16.0f);
    auto cap = recess.reduced(10.0f);
    cap = cap.withSizeKeepingCentre(cap.getWidth(), cap.getHeight()).translated(0.0f, -kTravel * 0.5f);
    return button(size, k, pressed, roundOutline, recess, cap);
}

// LEDs: a lens in a dark metal bezel. Lit, the lens glows from its centre
// outwards and throws a halo round the bezel; unlit, it is smoky glass.
constexpr float kLensRadius = 24.0f;
constexpr float kBezelRadius = 30.0f;

juce::Image led(const Colour* lit) {
    juce::Image image = blankImage(sv1art::kLed);
    juce::Graphics g(image);
    const Point<float> c(50.0f, 50.0f);

    if (lit != nullptr) {
        // The halo: light spilling round the bezel onto the panel.
        juce::ColourGradient halo(lit->withAlpha(0.9f), c.x, c.y, lit->withAlpha(0.0f), c.x + 50.0f, c.y, true);
        halo.addColour(0.6, lit->withAlpha(0.42f));
        halo.addColour(0.8, lit->withAlpha(0.14f));
        g.setGradientFill(halo);
        g.fillEllipse(circleBounds(c, 50.0f));
    } else {
        softShadow(g, circlePath(c, kBezelRadius), 0.6f, 4, 2);
    }

    g.setGradientFill(verticalGradient(rgb(0x8a9097), rgb(0x1c1e21), c.y - kBezelRadius, c.y + kBezelRadius));
    g.fillEllipse(circleBounds(c, kBezelRadius));
    g.setColour(juce::Colours::black.withAlpha(0.8f));
    g.fillEllipse(circleBounds(c, kLensRadius + 1.5f));

    if (lit != nullptr) {
        juce::ColourGradient lens(lit->interpolatedWith(juce::Colours::white, 0.75f), c.x, c.y - 3.0f,
                                  lit->darker(0.5f), c.x + kLensRadius, c.y - 3.0f, true);
        lens.addColour(0.45, *lit);
        g.setGradientFill(lens);
    } else {
        juce::ColourGradient lens(rgb(0x3b3d40), c.x, c.y - 4.0f, rgb(0x121314), c.x + kLensRadius, c.y - 4.0f, true);
        g.setGradientFill(lens);
    }
    g.fillEllipse(circleBounds(c, kLensRadius));

    // Reflection of the light above on the dome of the lens.
    const juce::Rectangle<float> spot(c.x - 13.0f, c.y - 20.0f, 22.0f, 12.0f);
    g.setGradientFill(verticalGradient(juce::Colours::white.withAlpha(lit != nullptr ? 0.7f : 0.45f),
                                       juce::Colours::white.withAlpha(0.0f), spot.getY(), spot.getBottom()));
    g.fillEllipse(spot);
    return image;
}

const Colour kLedRed = rgb(0xff2d1e);
const Colour kLedGreen = rgb(0x3dff4e);
const Colour kLedAmber = rgb(0xffae1f);

} // namespace

juce::Image grayHorizontalOut(const ArtContext&) { return horizontal(kGrayCap, false); }
juce::Image grayHorizontalIn(const ArtContext&) { return horizontal(kGrayCap, true); }
juce::Image redHorizontalOut(const ArtContext&) { return horizontal(kRedCap, false); }
juce::Image redHorizontalIn(const ArtContext&) { return horizontal(kRedCap, true); }
juce::Image grayRoundOut(const ArtContext&) { return round(kGrayCap, false); }
juce::Image grayRoundIn(const ArtContext&) { return round(kGrayCap, true); }
juce::Image redRoundOut(const ArtContext&) { return round(kRedCap, false); }
juce::Image redRoundIn(const ArtContext&) { return round(kRedCap, true); }
juce::Image ledOff(const ArtContext&) { return led(nullptr); }
juce::Image ledRedOn(const ArtContext&) { return led(&kLedRed); }
juce::Image ledGreenOn(const ArtContext&) { return led(&kLedGreen); }
juce::Image ledAmberOn(const ArtContext&) { return led(&kLedAmber); }

} // namespace artgen

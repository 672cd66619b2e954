// The pitch and modulation wheel: a ribbed rubber wheel turning in a slot.
// The slot and the wheel's shading stay put; the ribs and the centre mark
// roll with the value, upwards as it rises, through both columns of frames.
#include "artgen.h"
#include "paint.h"

namespace artgen {

namespace {

constexpr float kDegree = juce::MathConstants<float>::pi / 180.0f;

// Geometry in frame pixels.
constexpr float kCentreY = 150.0f;
constexpr float kRadius = 140.0f;      // of the wheel
constexpr float kVisibleHalf = 128.0f; // half the height of the slot's opening
constexpr float kWheelLeft = 36.0f, kWheelRight = 124.0f;
constexpr float kTravel = 80.0f * kDegree; // turn from value 0 to value 1
constexpr float kRibSpacing = 6.0f * kDegree;

// Brightness of the wheel's surface at angle phi above the axis, under the
// light from above and in front.
float surfaceLight(float phi) {
    const float facing = 0.42f * std::sin(phi) + 0.91f * std::cos(phi);
    return 0.18f + 0.82f * std::pow(juce::jmax(0.0f, facing), 1.6f);
}

float yAt(float phi) { return kCentreY - kRadius * std::sin(phi); }

juce::Image wheelBody() {
    const auto& s = sv1art::kWheelStrip;
    const float w = float(s.frameWidth);
    return drawLayer(s.frameWidth, s.frameHeight, [&](juce::Graphics& g) {
        // Bezel round the slot, raised from the panel.
        const juce::Rectangle<float> bezel(16.0f, 6.0f, w - 32.0f, 288.0f);
        juce::Path bezelPath;
        bezelPath.addRoundedRectangle(bezel, 16.0f);
        softShadow(g, bezelPath, 0.6f, 6, 3);
        g.setGradientFill(verticalGradient(rgb(0x3a3e44), rgb(0x16181b), bezel.getY(), bezel.getBottom()));
        g.fillPath(bezelPath);
        g.setGradientFill(verticalGradient(juce::Colours::white.withAlpha(0.3f), juce::Colours::white.withAlpha(0.0f),
                                           bezel.getY(), bezel.getY() + 30.0f));
        g.strokePath(bezelPath, juce::PathStrokeType(1.5f));

        // The opening, dark, shaded deeper at the top.
        const juce::Rectangle<float> slot(kWheelLeft - 7.0f, kCentreY - kVisibleHalf - 6.0f,
                                          kWheelRight - kWheelLeft + 14.0f, 2.0f * kVisibleHalf + 12.0f);
        g.setColour(rgb(0x050607));
        g.fillRoundedRectangle(slot, 9.0f);

        // The wheel's rubber, shaded by the angle of its surface.
        const float phiMax = std::asin(kVisibleHalf / kRadius);
        juce::ColourGradient shade(rgb(0x000000), 0.0f, yAt(phiMax), rgb(0x000000), 0.0f, yAt(-phiMax), false);
        shade.clearColours();
        const Colour rubber = rgb(0x5c6168);
        for (int i = 0; i <= 32; ++i) {
            const float phi = phiMax - 2.0f * phiMax * float(i) / 32.0f;
            const float y = yAt(phi);
            shade.addColour((y - yAt(phiMax)) / (yAt(-phiMax) - yAt(phiMax)),
                            rubber.withMultipliedBrightness(surfaceLight(phi)));
        }
        g.setGradientFill(shade);
        g.fillRect(kWheelLeft, yAt(phiMax), kWheelRight - kWheelLeft, yAt(-phiMax) - yAt(phiMax));
    });
}

// Shade cast on the wheel's sides by the slot, and the slot's lip.
juce::Image wheelOverlay() {
    const auto& s = sv1art::kWheelStrip;
    return drawLayer(s.frameWidth, s.frameHeight, [&](juce::Graphics& g) {
        const float top = kCentreY - kVisibleHalf, height = 2.0f * kVisibleHalf;
        for (int side = 0; side < 2; ++side) {
            const float edge = side == 0 ? kWheelLeft : kWheelRight;
            const float inner = side == 0 ? kWheelLeft + 18.0f : kWheelRight - 18.0f;
            g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(0.55f), edge, 0.0f,
                                                   juce::Colours::black.withAlpha(0.0f), inner, 0.0f, false));
            g.fillRect(juce::jmin(edge, inner), top, 18.0f, height);
        }
        // The slot's upper lip shades the wheel just below it.
        g.setGradientFill(verticalGradient(juce::Colours::black.withAlpha(0.6f), juce::Colours::black.withAlpha(0.0f),
                                           top, top + 16.0f));
        g.fillRect(kWheelLeft, top, kWheelRight - kWheelLeft, 16.0f);
    });
}

} // namespace

juce::Image wheelStrip(const ArtContext&) {
    const auto& s = sv1art::kWheelStrip;
    const juce::Image body = wheelBody();
    const juce::Image overlay = wheelOverlay();
    const float phiMax = std::asin(kVisibleHalf / kRadius);
    const float width = kWheelRight - kWheelLeft;

    return drawStrip(s, [&](juce::Graphics& g, int f) {
        g.drawImageAt(body, 0, 0);
        juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(juce::Rectangle<float>(kWheelLeft, yAt(phiMax), width, yAt(-phiMax) - yAt(phiMax))
                               .getSmallestIntegerContainer());

        // Frame frames / 2 shows value 0.5: the centre mark exactly level.
        const float turn = float(f - s.frames() / 2) * kTravel / float(s.frames());
        const int ribs = int(std::ceil((phiMax + kTravel) / kRibSpacing));
        for (int k = -ribs; k <= ribs; ++k) {
            const float phi = float(k) * kRibSpacing + turn;
            if (std::abs(phi) > phiMax)
                continue;
            const float y = yAt(phi);
            const float depth = std::cos(phi); // ribs foreshorten towards the edges
            const float light = surfaceLight(phi);
            if (k == 0) {
                // The centre mark: a light painted groove, level with the
                // slot's middle when the wheel is at rest in the middle.
                g.setColour(rgb(0xd8dce0).withMultipliedBrightness(0.35f + 0.65f * light));
                g.fillRect(kWheelLeft, y - 2.6f * depth, width, 5.2f * depth);
                continue;
            }
            // A rib: a dark groove with its upper edge catching the light.
            g.setColour(juce::Colours::black.withAlpha(0.65f));
            g.fillRect(kWheelLeft, y - 1.1f * depth, width, 2.2f * depth);
            g.setColour(juce::Colours::white.withAlpha(0.28f * light));
            g.fillRect(kWheelLeft, y - 2.4f * depth, width, 1.3f * depth);
        }
        g.drawImageAt(overlay, 0, 0);
    });
}

} // namespace artgen

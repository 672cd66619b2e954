// Parameter knobs (gray and red) and the big wavetable knob (two looks).
// Light and shadow stay where they are while a knob turns: only the parts
// that turn with it (pointer, grip ridges) are drawn per
// frame, over a body drawn once.
#include "artgen.h"
#include "paint.h"

namespace artgen {

namespace {

constexpr float kPi = juce::MathConstants<float>::pi;
constexpr float kTwoPi = juce::MathConstants<float>::twoPi;

// Pointer angle of a parameter knob's frame, clockwise from 12 o'clock.
float knobAngle(int frame) {
    const float t = float(frame) / float(sv1art::kKnobStrip.frames() - 1);
    return juce::degreesToRadians((t - 0.5f) * sv1art::kKnobTravelDegrees);
}

// Pointer angle of a big-knob frame: one clockwise turn over the strip,
// straight up at the frame where the wavetable range starts.
float bigKnobAngle(int frame) {
    const auto& s = sv1art::kBigKnobStrip;
    return kTwoPi * float(frame - sv1art::kBigKnobUpFrame) / float(s.frames());
}

// A rounded bar along the radius at angle a, from r0 to r1.
juce::Path radialBar(Point<float> c, float r0, float r1, float width, float a) {
    juce::Path p;
    p.addRoundedRectangle(-width * 0.5f, -r1, width, r1 - r0, width * 0.5f);
    p.applyTransform(juce::AffineTransform::rotation(a).translated(c));
    return p;
}

// ---------------------------------------------------------------------------
// Parameter knobs: a soft-touch skirt, a satin cap with a bevelled edge and
// a white pointer line running from near the centre over the cap's edge.

struct KnobColours {
    Colour skirtTop, skirtBottom, capTop, capBottom, pointer;
};

const KnobColours kGrayKnob{rgb(0x5a5e64), rgb(0x1b1d20), rgb(0x7b8086), rgb(0x3a3e43), rgb(0xf4f3ee)};
const KnobColours kRedKnob{rgb(0xa52e1d), rgb(0x4a0e07), rgb(0xd9492f), rgb(0x8e2213), rgb(0xfbf4ec)};

constexpr float kSkirtRadius = 43.0f;
constexpr float kCapRadius = 34.0f;

juce::Image knobBody(const KnobColours& k) {
    const auto& s = sv1art::kKnobStrip;
    const Point<float> c(float(s.frameWidth) * 0.5f, float(s.frameHeight) * 0.5f);
    return drawLayer(s.frameWidth, s.frameHeight, [&](juce::Graphics& g) {
        softShadow(g, circlePath(c.translated(0, 2), kSkirtRadius), 0.75f, 7, 3);

        // Skirt, lit from above, with a fine light edge on top.
        g.setGradientFill(verticalGradient(k.skirtTop, k.skirtBottom, c.y - kSkirtRadius, c.y + kSkirtRadius));
        g.fillEllipse(circleBounds(c, kSkirtRadius));
        rimLight(g, c, kSkirtRadius, 1.6f, 0.35f, 0.3f);

        // The groove where the cap sits on the skirt.
        g.setColour(juce::Colours::black.withAlpha(0.55f));
        g.fillEllipse(circleBounds(c.translated(0, 1.2f), kCapRadius + 1.8f));

        // Satin cap: light from above, a soft sheen up left, a bevel.
        g.setGradientFill(juce::ColourGradient(k.capTop, c.x - 14.0f, c.y - kCapRadius, k.capBottom, c.x + 10.0f,
                                               c.y + kCapRadius, false));
        g.fillEllipse(circleBounds(c, kCapRadius));
        juce::ColourGradient sheen(juce::Colours::white.withAlpha(0.22f), c.x - 9.0f, c.y - 14.0f,
                                   juce::Colours::white.withAlpha(0.0f), c.x - 9.0f + 26.0f, c.y - 14.0f, true);
        g.setGradientFill(sheen);
        g.fillEllipse(circleBounds(c, kCapRadius - 0.5f));
        rimLight(g, c, kCapRadius, 2.0f, 0.45f, 0.45f);
    });
}

juce::Image parameterKnob(const KnobColours& k) {
    const juce::Image body = knobBody(k);
    const auto& s = sv1art::kKnobStrip;
    const Point<float> c(float(s.frameWidth) * 0.5f, float(s.frameHeight) * 0.5f);
    return drawStrip(s, [&](juce::Graphics& g, int f) {
        g.drawImageAt(body, 0, 0);
        const float a = knobAngle(f);
        // The pointer's own little shadow keeps it legible on the light part of the cap.
        g.setColour(juce::Colours::black.withAlpha(0.35f));
        g.fillPath(radialBar(c.translated(0, 1.3f), 10.0f, kSkirtRadius - 3.5f, 5.4f, a));
        g.setColour(k.pointer);
        g.fillPath(radialBar(c, 10.0f, kSkirtRadius - 3.5f, 4.4f, a));
    });
}

// ---------------------------------------------------------------------------
// Big wavetable knob. Default look: a dark graphite encoder with a spun
// metal top and a glowing amber index. Classic look: a
// black ribbed knob with a polished aluminium insert and a white index line,
// as on the hardware's panel.

constexpr float kBigRadius = 102.0f;

Point<float> bigCentre() {
    const auto& s = sv1art::kBigKnobStrip;
    return {float(s.frameWidth) * 0.5f, float(s.frameHeight) * 0.5f};
}

// Grip ridges round the skirt between r0 and r1: each ridge a thin band
// whose lit face brightens near the top of the knob and darkens below.
void gripRidges(juce::Graphics& g, Point<float> c, float r0, float r1, int count, float rotation, float light) {
    const float half = kPi / float(count) * 0.45f;
    for (int i = 0; i < count; ++i) {
        const float a = rotation + kTwoPi * float(i) / float(count);
        const float facing = std::cos(a); // 1 at the top, -1 at the bottom
        juce::Path ridge;
        ridge.startNewSubPath(polar(c, r0, a - half * 0.6f));
        ridge.lineTo(polar(c, r1, a - half));
        ridge.lineTo(polar(c, r1, a + half));
        ridge.lineTo(polar(c, r0, a + half * 0.6f));
        ridge.closeSubPath();
        g.setColour(facing > 0 ? juce::Colours::white.withAlpha(light * (0.25f + 0.75f * facing))
                               : juce::Colours::black.withAlpha(light * 1.4f * (0.3f - 0.7f * facing)));
        g.fillPath(ridge);
    }
}

// The big knob's shadow and skirt, lit from above.
void bigSkirt(juce::Graphics& g, Point<float> c, Colour top, Colour bottom, float shadow, float rim) {
    softShadow(g, circlePath(c.translated(0, 4), kBigRadius), shadow, 14, 6);
    g.setGradientFill(verticalGradient(top, bottom, c.y - kBigRadius, c.y + kBigRadius));
    g.fillEllipse(circleBounds(c, kBigRadius));
    rimLight(g, c, kBigRadius, 2.5f, rim, rim * 1.3f);
}

juce::Image bigKnobDefaultBody() {
    const auto& s = sv1art::kBigKnobStrip;
    const Point<float> c = bigCentre();
    const juce::Image metal = spunMetalDisc(s.frameWidth, c, 78.0f, rgb(0x4b5157), 0.55f);
    return drawLayer(s.frameWidth, s.frameHeight, [&](juce::Graphics& g) {
        bigSkirt(g, c, rgb(0x4a4f56), rgb(0x121416), 0.8f, 0.3f);

        // Chamfer between skirt and top.
        g.setGradientFill(verticalGradient(rgb(0x9aa0a6), rgb(0x15171a), c.y - 84.0f, c.y + 84.0f));
        g.fillEllipse(circleBounds(c, 84.0f));
        g.setColour(juce::Colours::black.withAlpha(0.6f));
        g.drawEllipse(circleBounds(c, 84.5f), 1.2f);

        g.drawImageAt(metal, 0, 0);
        rimLight(g, c, 78.0f, 1.6f, 0.35f, 0.5f);
    });
}

juce::Image bigKnobClassicBody() {
    const auto& s = sv1art::kBigKnobStrip;
    const Point<float> c = bigCentre();
    const juce::Image metal = spunMetalDisc(s.frameWidth, c, 58.0f, rgb(0xa9aeb3), 0.5f);
    return drawLayer(s.frameWidth, s.frameHeight, [&](juce::Graphics& g) {
        bigSkirt(g, c, rgb(0x3a3c3f), rgb(0x070708), 0.85f, 0.25f);

        // Glossy black top with a broad reflection of the light above.
        g.setGradientFill(verticalGradient(rgb(0x2c2e31), rgb(0x0b0b0c), c.y - 80.0f, c.y + 80.0f));
        g.fillEllipse(circleBounds(c, 80.0f));
        juce::ColourGradient gloss(juce::Colours::white.withAlpha(0.20f), c.x, c.y - 80.0f,
                                   juce::Colours::white.withAlpha(0.0f), c.x, c.y - 10.0f, false);
        g.setGradientFill(gloss);
        g.fillEllipse(circleBounds(c, 79.0f));
        rimLight(g, c, 80.0f, 1.6f, 0.4f, 0.5f);

        // Aluminium insert, set into the top.
        g.setColour(juce::Colours::black.withAlpha(0.7f));
        g.fillEllipse(circleBounds(c.translated(0, -1.0f), 60.0f));
        g.drawImageAt(metal, 0, 0);
        rimLight(g, c, 58.0f, 1.4f, 0.6f, 0.35f);
    });
}

} // namespace

juce::Image grayKnobStrip(const ArtContext&) { return parameterKnob(kGrayKnob); }
juce::Image redKnobStrip(const ArtContext&) { return parameterKnob(kRedKnob); }

juce::Image bigKnobStrip(const ArtContext&) {
    const juce::Image body = bigKnobDefaultBody();
    const Point<float> c = bigCentre();
    const Colour amber = rgb(0xffc45c);
    return drawStrip(sv1art::kBigKnobStrip, [&](juce::Graphics& g, int f) {
        g.drawImageAt(body, 0, 0);
        const float a = bigKnobAngle(f);
        gripRidges(g, c, 86.0f, kBigRadius - 1.5f, 40, a, 0.22f);

        // Amber index from the middle of the top to its rim, lit from within.
        glow(g, polar(c, 58.0f, a), 30.0f, amber, 0.35f);
        g.setColour(juce::Colours::black.withAlpha(0.55f));
        g.fillPath(radialBar(c.translated(0, 1.5f), 36.0f, 75.0f, 10.5f, a));
        g.setColour(amber);
        g.fillPath(radialBar(c, 36.0f, 75.0f, 8.5f, a));
        g.setColour(rgb(0xfff3d6).withAlpha(0.85f));
        g.fillPath(radialBar(c, 39.5f, 72.0f, 3.0f, a));
    });
}

juce::Image bigKnobClassicStrip(const ArtContext&) {
    const juce::Image body = bigKnobClassicBody();
    const Point<float> c = bigCentre();
    return drawStrip(sv1art::kBigKnobStrip, [&](juce::Graphics& g, int f) {
        g.drawImageAt(body, 0, 0);
        const float a = bigKnobAngle(f);
        gripRidges(g, c, 81.0f, kBigRadius - 1.0f, 32, a, 0.3f);

        // Index: white paint on the black top, an engraved line in the metal.
        g.setColour(juce::Colours::black.withAlpha(0.5f));
        g.fillPath(radialBar(c.translated(0, 1.2f), 61.0f, 78.0f, 7.5f, a));
        g.setColour(rgb(0xf6f4ee));
        g.fillPath(radialBar(c, 61.0f, 78.0f, 6.0f, a));
        g.setColour(juce::Colours::white.withAlpha(0.7f));
        g.fillPath(radialBar(c.translated(0, 1.0f), 12.0f, 56.0f, 3.2f, a));
        g.setColour(rgb(0x2a2c2f));
        g.fillPath(radialBar(c, 12.0f, 56.0f, 3.2f, a));
    });
}

} // namespace artgen

#include "artgen.h"

namespace artgen {

namespace {

using juce::Colour;

// Pointer angle of a parameter knob's frame, clockwise from 12 o'clock.
float knobAngle(int frame) {
    const float t = float(frame) / float(sv1art::kKnobStrip.frames() - 1);
    return juce::degreesToRadians((t - 0.5f) * sv1art::kKnobTravelDegrees);
}

void drawKnob(juce::Graphics& g, float size, float angle, Colour cap) {
    const float c = size * 0.5f, r = size * 0.3f;
    g.setColour(cap);
    g.fillEllipse(c - r, c - r, 2 * r, 2 * r);
    g.setColour(Colour(0xffffffff));
    juce::Path pointer;
    pointer.addRectangle(-2.0f, -r, 4.0f, r * 0.6f);
    g.fillPath(pointer, juce::AffineTransform::rotation(angle).translated(c, c));
}

juce::Image parameterKnob(Colour cap) {
    return drawStrip(sv1art::kKnobStrip, [&](juce::Graphics& g, int f) {
        drawKnob(g, float(sv1art::kKnobStrip.frameWidth), knobAngle(f), cap);
    });
}

juce::Image bigKnob(Colour cap) {
    const auto& s = sv1art::kBigKnobStrip;
    return drawStrip(s, [&](juce::Graphics& g, int f) {
        const float turn = float(f - sv1art::kBigKnobUpFrame) / float(s.frames());
        drawKnob(g, float(s.frameWidth), turn * juce::MathConstants<float>::twoPi, cap);
    });
}

}  // namespace

juce::Image grayKnobStrip(const ArtContext&) { return parameterKnob(Colour(0xff505458)); }
juce::Image redKnobStrip(const ArtContext&) { return parameterKnob(Colour(0xffa82a1c)); }
juce::Image bigKnobStrip(const ArtContext&) { return bigKnob(Colour(0xff303436)); }
juce::Image bigKnobClassicStrip(const ArtContext&) { return bigKnob(Colour(0xff202020)); }

}  // namespace artgen

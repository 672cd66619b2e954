/*
 * Implements the shared drawing primitives: circle geometry, gradient, shadow and rim fills on a
 * juce::Graphics, and two routines that build images. drawLayer runs a drawing callback into a
 * fresh transparent ARGB image, and spunMetalDisc computes its disc pixel by pixel, so both
 * results can be laid over other layers with drawImageAt.
 */
#include "paint.h"

namespace artgen {

juce::Rectangle<float> circleBounds(Point<float> c, float r) { return {c.x - r, c.y - r, 2 * r, 2 * r}; }

juce::Path circlePath(Point<float> c, float r) {
    juce::Path p;
    p.addEllipse(circleBounds(c, r));
    return p;
}

juce::ColourGradient verticalGradient(Colour top, Colour bottom, float yTop, float yBottom) {
    // Both ends sit at x = 0, so the colour depends only on y and is the same across the whole
    // width.
    return juce::ColourGradient(top, 0.0f, yTop, bottom, 0.0f, yBottom, false);
}

void softShadow(juce::Graphics& g, const juce::Path& path, float opacity, int radius, int drop) {
    juce::DropShadow(juce::Colours::black.withAlpha(opacity), radius, {0, drop}).drawForPath(g, path);
}

juce::Image drawLayer(int width, int height, const std::function<void(juce::Graphics&)>& draw) {
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    draw(g);
    return image;
}

juce::Image spunMetalDisc(int size, Point<float> centre, float radius, Colour base, float sheen) {
    juce::Image image(juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = float(x) + 0.5f - centre.x, dy = float(y) + 0.5f - centre.y;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Gives a one-pixel antialiased edge: a pixel centre at radius - 0.5 gets full
            // coverage and one at radius + 0.5 none, so with radius 78 a centre at 78.2 gets 0.3.
            const float coverage = juce::jlimit(0.0f, 1.0f, radius - d + 0.5f);
            if (coverage <= 0.0f)
                continue;
            // Circular tool marks reflect the light where they run across
            // it: strongest straight above and below the centre.
            const float a = std::atan2(dx, -dy);
            const float lobes = std::pow(std::abs(std::cos(a)), 3.0f);
            const float ring = 0.5f + 0.5f * std::cos(a * 6.0f);
            // With sheen 0.55, straight above the centre lobes and ring are both 1, so light is
            // 0.55 - 0.1925 = 0.3575; at the sides lobes is 0 and light is -0.1925, so the sides
            // darken.
            const float light = sheen * (0.75f * lobes + 0.25f * ring * lobes) - 0.35f * sheen;
            const float top = -dy / radius * 0.12f; // a touch lighter towards the top
            // A positive total brightens the base colour and a negative one darkens it by the same
            // amount.
            const Colour c = light + top >= 0.0f ? base.brighter(light + top) : base.darker(-(light + top));
            data.setPixelColour(x, y, c.withMultipliedAlpha(coverage));
        }
    }
    return image;
}

void rimLight(juce::Graphics& g, Point<float> c, float r, float width, float light, float shade) {
    juce::ColourGradient grad(juce::Colours::white.withAlpha(light), c.x, c.y - r,
                              juce::Colours::black.withAlpha(shade), c.x, c.y + r, false);
    // The transparent middle stop leaves the sides of the ring unlit, so only the top and bottom
    // carry light and shade.
    grad.addColour(0.5, juce::Colours::transparentBlack);
    g.setGradientFill(grad);
    // The stroke is centred half its width inside r, so it stays within the circle: r 43 and width
    // 1.6 stroke radius 42.2, covering 41.4 to 43.
    g.drawEllipse(circleBounds(c, r - width * 0.5f), width);
}

void glow(juce::Graphics& g, Point<float> c, float r, Colour colour, float strength) {
    juce::ColourGradient grad(colour.withMultipliedAlpha(strength), c.x, c.y, colour.withAlpha(0.0f), c.x + r, c.y,
                              true);
    // The extra stops make the falloff steep near the centre: full strength at the centre, 0.55 of
    // it a quarter of the way out, 0.18 at 0.55 of r, and nothing at r.
    grad.addColour(0.25, colour.withMultipliedAlpha(strength * 0.55f));
    grad.addColour(0.55, colour.withMultipliedAlpha(strength * 0.18f));
    g.setGradientFill(grad);
    g.fillEllipse(circleBounds(c, r));
}

} // namespace artgen

// The four logos, set in the skin font: the maker's wordmark (plain, and as
// a badge for the classic look), the product logo of the classic blue skin
// and that of the Jadeline skin. They sit on the top and bottom bars of
// either skin, so they are light, with a soft shadow, on transparency.
#include "artgen.h"
#include "paint.h"

namespace artgen {

namespace {

// The outline of a line of text, letters spaced apart by tracking (a
// fraction of the font height), at an arbitrary size.
juce::Path textOutline(const ArtContext& ctx, const juce::String& text, float tracking) {
    constexpr float kHeight = 100.0f;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(juce::Font(ctx.font).withHeight(kHeight), text, 0.0f, 0.0f);
    for (int i = 1; i < glyphs.getNumGlyphs(); ++i)
        glyphs.moveRangeOfGlyphs(i, glyphs.getNumGlyphs() - i, tracking * kHeight, 0.0f);
    juce::Path path;
    glyphs.createPath(path);
    return path;
}

// Scales a path to fit the box, keeping its proportions, centred.
juce::Path fitted(juce::Path path, juce::Rectangle<float> box) {
    path.applyTransform(path.getTransformToScaleToFit(box, true, juce::Justification::centred));
    return path;
}

// A line of text spaced out so that, at the given height, it is exactly as
// wide as the box: a subtitle aligned with the name above it.
juce::Path justifiedText(const ArtContext& ctx, const juce::String& text, juce::Rectangle<float> box) {
    float lo = 0.0f, hi = 2.0f;
    for (int i = 0; i < 40; ++i) {
        const float mid = 0.5f * (lo + hi);
        const auto b = textOutline(ctx, text, mid).getBounds();
        (b.getWidth() / b.getHeight() < box.getWidth() / box.getHeight() ? lo : hi) = mid;
    }
    return fitted(textOutline(ctx, text, lo), box);
}

// Makes the image transparent where the path covers it (its glyph contours
// may overlap, so the path is filled as a whole before it cuts).
void cutOut(juce::Image& image, const juce::Path& path) {
    juce::Image mask(juce::Image::SingleChannel, image.getWidth(), image.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g(mask);
        g.setColour(juce::Colours::white);
        g.fillPath(path);
    }
    const juce::Image::BitmapData m(mask, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData d(image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            const float keep = 1.0f - float(m.getPixelPointer(x, y)[0]) / 255.0f;
            d.setPixelColour(x, y, d.getPixelColour(x, y).withMultipliedAlpha(keep));
        }
}

void fillWithShadow(juce::Graphics& g, const juce::Path& path, const juce::ColourGradient& fill, int blur, int drop) {
    softShadow(g, path, 0.55f, blur, drop);
    g.setGradientFill(fill);
    g.fillPath(path);
}

// Light metal lettering: bright at the top, a cooler tint at the bottom.
juce::ColourGradient metal(const juce::Path& p, Colour top, Colour bottom) {
    const auto b = p.getBounds();
    return verticalGradient(top, bottom, b.getY(), b.getBottom());
}

// The product's nameplate: "SV1" large, the subtitle below it spaced out
// to the same width, both in light metal with a soft shadow.
struct Nameplate {
    const char* subtitle;
    Colour nameTop, nameBottom, subtitleTop, subtitleBottom;
};

juce::Image nameplate(const ArtContext& ctx, sv1art::Size size, const Nameplate& n) {
    juce::Image image = blankImage(size);
    juce::Graphics g(image);
    const float w = float(size.width), h = float(size.height);
    const juce::Path name = fitted(textOutline(ctx, "SV1", 0.06f), {0.02f * w, 0.03f * h, 0.96f * w, 0.64f * h});
    const auto nb = name.getBounds();
    const juce::Path subtitle = justifiedText(ctx, n.subtitle, {nb.getX(), 0.74f * h, nb.getWidth(), 0.17f * h});
    const float shadow = h / 400.0f; // shadows keep their size on screen
    fillWithShadow(g, name, metal(name, n.nameTop, n.nameBottom), int(8 * shadow), int(6 * shadow));
    fillWithShadow(g, subtitle, metal(subtitle, n.subtitleTop, n.subtitleBottom), int(5 * shadow), int(4 * shadow));
    return image;
}

} // namespace

juce::Image makerLogo(const ArtContext& ctx) {
    const auto size = sv1art::kMakerLogo;
    juce::Image image = blankImage(size);
    juce::Graphics g(image);
    const juce::Path word = fitted(textOutline(ctx, "VELMORA", 0.32f),
                                   {8.0f, 10.0f, float(size.width) - 16.0f, float(size.height) - 24.0f});
    fillWithShadow(g, word, metal(word, rgb(0xffffff), rgb(0xb9c1ca)), 4, 3);
    return image;
}

juce::Image makerLogoClassic(const ArtContext& ctx) {
    // An enamel-and-metal badge with the name cut out of it.
    const auto size = sv1art::kMakerLogoClassic;
    juce::Image image = blankImage(size);
    juce::Graphics g(image);
    const juce::Rectangle<float> badge(10.0f, 8.0f, float(size.width) - 20.0f, float(size.height) - 26.0f);
    juce::Path shape;
    shape.addRoundedRectangle(badge, badge.getHeight() * 0.22f);
    const juce::Path word =
        fitted(textOutline(ctx, "VELMORA", 0.30f), badge.reduced(badge.getHeight() * 0.62f, badge.getHeight() * 0.27f));

    softShadow(g, shape, 0.55f, 8, 6);
    g.setGradientFill(verticalGradient(rgb(0xf1f3f5), rgb(0xa7aeb6), badge.getY(), badge.getBottom()));
    g.fillPath(shape);
    // Bevel: a bright upper edge and a darker lower one, and an inner line.
    g.setGradientFill(verticalGradient(juce::Colours::white.withAlpha(0.9f), juce::Colours::black.withAlpha(0.45f),
                                       badge.getY(), badge.getBottom()));
    g.strokePath(shape, juce::PathStrokeType(4.0f));
    juce::Path inner;
    inner.addRoundedRectangle(badge.reduced(16.0f), (badge.getHeight() - 32.0f) * 0.2f);
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.strokePath(inner, juce::PathStrokeType(3.0f));
    cutOut(image, word);
    return image;
}

juce::Image productLogo(const ArtContext& ctx) {
    return nameplate(ctx, sv1art::kProductLogo,
                     {"SORVANE 1", rgb(0xffffff), rgb(0x9db3cd), rgb(0xffc878), rgb(0xf0a245)});
}

juce::Image jadelineLogo(const ArtContext& ctx) {
    return nameplate(ctx, sv1art::kJadelineLogo,
                     {"JADELINE", rgb(0xfbfdf4), rgb(0xc9d8b0), rgb(0xd9ff8a), rgb(0x9fd94a)});
}

} // namespace artgen

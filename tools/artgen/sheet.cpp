// A contact sheet of the artwork as the editor shows it, on both skins'
// backgrounds, for looking at the images while working on them.
#include "sheet.h"

#include "paint.h"

namespace artgen {

namespace {

// The colours of one half of the sheet; kSkins[0] is labelled Classic blue and kSkins[1] Jadeline
// at the foot of each half.
struct Skin {
    Colour page, bar, ringBase, value, label;
};

// Page background, bar background, ring, value arc and label colours of
// the classic blue and the green skin.
const Skin kSkins[] = {
    {rgb(0x0d1b2a), rgb(0x09131d), rgb(0xe6e6e6), rgb(0xffb558), rgb(0xe6e6e6)},
    {rgb(0x709838), rgb(0x496324), rgb(0x1a1a1a), rgb(0xffd065), rgb(0x1a1a1a)},
};

// Scales the src rectangle of the image into dst, then resets opacity to 1 so later drawing on the
// same Graphics is not faded.
void drawPart(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> src, juce::Rectangle<float> dst,
              float opacity = 1.0f) {
    g.setOpacity(opacity);
    g.drawImage(image, dst.getX(), dst.getY(), dst.getWidth(), dst.getHeight(), float(src.getX()), float(src.getY()),
                float(src.getWidth()), float(src.getHeight()));
    g.setOpacity(1.0f);
}

// Strips are laid out in columns, so frame f sits in column f / framesPerColumn and row f %
// framesPerColumn; if framesPerColumn were 50, frame 53 would be column 1, row 3. The inset trims
// that many pixels from every side of the frame.
juce::Rectangle<int> frameRect(const sv1art::Strip& s, int f, int inset) {
    return juce::Rectangle<int>((f / s.framesPerColumn) * s.frameWidth, (f % s.framesPerColumn) * s.frameHeight,
                                s.frameWidth, s.frameHeight)
        .reduced(inset);
}

// A knob as the editor draws it: ring, value arc, then the frame.
void drawKnob(juce::Graphics& g, const Skin& skin, const juce::Image& strip, int f, float x, float y, float side) {
    // Sizes are designed for a 65-pixel knob and scaled by s: at side 65, s is 1, the ring's
    // diameter is 53, its radius 26.5, and its centre 32.5 from the corner.
    const float s = side / 65.0f;
    const float d = side - 12 * s, r = d / 2, cx = x + 6 * s + r, cy = y + 6 * s + r;
    juce::Path ring;
    // The ring runs from -0.68π to +0.68π, clockwise from 12 o'clock, which is about 122 degrees
    // either side of the top.
    ring.addCentredArc(cx, cy, r, r, 0, -0.68f * juce::MathConstants<float>::pi, 0.68f * juce::MathConstants<float>::pi,
                       true);
    // Laying the ring colour over the page colour gives an opaque stroke in the blended colour.
    g.setColour(skin.page.overlaidWith(skin.ringBase.withAlpha(0.35f)));
    g.strokePath(ring, juce::PathStrokeType(1.6f * s));
    const float p = float(f) / 127.0f;
    // Frame f maps to p = f / 127 and an end angle of (1.5p - 0.75)π, clamped to the ring. Frame
    // 64 gives about +0.006π, just past the top; frames up to 5 clamp to the start, and from frame
    // 122 on the arc is full.
    const float a = juce::jlimit(-0.68f, 0.68f, 1.5f * p - 0.75f) * juce::MathConstants<float>::pi;
    // At the start angle the arc would be empty, so nothing is stroked.
    if (a > -0.68f * juce::MathConstants<float>::pi) {
        juce::Path arc;
        arc.addCentredArc(cx, cy, r, r, 0, -0.68f * juce::MathConstants<float>::pi, a, true);
        g.setColour(skin.value.withAlpha(0.9f));
        g.strokePath(arc, juce::PathStrokeType(2.5f * s));
    }
    // The frame, trimmed by kKnobInset, fills the inside of the ring with a 7s margin on each
    // side.
    drawPart(g, strip, frameRect(sv1art::kKnobStrip, f, sv1art::kKnobInset),
             {x + 7 * s, y + 7 * s, side - 14 * s, side - 14 * s});
}

} // namespace

juce::Image contactSheet(const ArtContext& ctx, const std::map<juce::String, juce::Image>& art,
                         const juce::String& page) {
    // Two halves of 650 by 820 sit side by side, one per skin; the RGB image has no alpha, and
    // each half is filled with its page colour first.
    const int halfWidth = 650, height = 820;
    juce::Image sheet(juce::Image::RGB, 2 * halfWidth, height, true, juce::SoftwareImageType());
    juce::Graphics g(sheet);
    // High-quality resampling is used because most parts are drawn smaller or larger than their
    // own pixel size.
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.setFont(juce::Font(ctx.font).withHeight(18.0f));

    // Looks up an image by file name; a name missing from the map yields an empty juce::Image
    // instead of failing.
    auto image = [&](const char* name) {
        auto it = art.find(name);
        return it == art.end() ? juce::Image() : it->second;
    };

    for (int half = 0; half < 2; ++half) {
        const Skin& skin = kSkins[half];
        const float x0 = float(half * halfWidth);
        g.setColour(skin.page);
        g.fillRect(x0, 0.0f, float(halfWidth), float(height));
        float x = x0 + 20, y = 20;

        // Any page name other than knobs, controls and detail falls through to the logos page.
        if (page == "knobs") {
            // Five frames spread over the whole range: first drawn at 110 pixels, then each at 65
            // and 40 side by side, 120 pixels apart.
            const int frames[] = {0, 32, 64, 96, 127};
            for (const char* name :
                 {"regular_gray_knob_280degree_incl_shade.png", "regular_red_knob_280degree_incl_shade.png"}) {
                const juce::Image strip = image(name);
                x = x0 + 20;
                for (int f : frames) {
                    drawKnob(g, skin, strip, f, x, y, 110);
                    x += 120;
                }
                y += 120;
                x = x0 + 20;
                for (int f : frames) {
                    drawKnob(g, skin, strip, f, x, y, 65);
                    drawKnob(g, skin, strip, f, x + 70, y + 16, 40);
                    x += 120;
                }
                y += 80;
            }
            const int bigFrames[] = {96, 112, 0, 64};
            for (const char* name : {"temp_binary_data_90", "temp_binary_data_89"}) {
                const juce::Image strip = image(name);
                x = x0 + 20;
                for (int f : bigFrames) {
                    drawPart(g, strip, frameRect(sv1art::kBigKnobStrip, f, sv1art::kBigKnobInset), {x, y, 125, 125});
                    x += 150;
                }
                y += 150;
            }
        } else if (page == "controls") {
            const juce::Image wheel = image("temp_binary_data_121");
            // Six wheel frames at 60-pixel steps leave x at x0 + 380 for the two larger wheels
            // drawn after them, all at 0.65 opacity.
            for (int f : {0, 26, 52, 53, 79, 105}) {
                drawPart(g, wheel, frameRect(sv1art::kWheelStrip, f, 0), {x, y, 50, 119}, 0.65f);
                x += 60;
            }
            drawPart(g, wheel, frameRect(sv1art::kWheelStrip, 53, 0), {x, y, 160, 300}, 0.65f);
            drawPart(g, wheel, frameRect(sv1art::kWheelStrip, 105, 0), {x + 100, y + 320, 40, 95}, 0.65f);
            y += 140;
            x = x0 + 20;
            const char* horizontal[] = {"gray_horizontal_out.png", "gray_horizontal_in.png", "red_horizontal_out.png",
                                        "red_horizontal_in.png"};
            for (int i = 0; i < 4; ++i) {
                const juce::Image b = image(horizontal[i]);
                // A two-by-two grid in which i % 2 picks the column and i / 2 the row, so i = 3
                // lands at x + 95, y + 55; a small copy of each button goes to the right, at x +
                // 200.
                drawPart(g, b, b.getBounds(), {x + float(i % 2) * 95, y + float(i / 2) * 55, 90, 48});
                drawPart(g, b, b.getBounds(), {x + 200 + float(i % 2) * 45, y + float(i / 2) * 30, 40, 21});
            }
            y += 120;
            x = x0 + 20;
            for (const char* name :
                 {"gray_round_out.png", "gray_round_in.png", "red_round_out.png", "red_round_in.png"}) {
                const juce::Image b = image(name);
                drawPart(g, b, b.getBounds(), {x, y, 64, 64});
                drawPart(g, b, b.getBounds(), {x + 70, y + 20, 24, 24});
                x += 105;
            }
            y += 80;
            x = x0 + 20;
            for (const char* name : {"led_off.png", "led_red_on.png", "led_green_on.png", "led_amber_on.png"}) {
                const juce::Image b = image(name);
                drawPart(g, b, b.getBounds(), {x, y, 50, 50});
                drawPart(g, b, b.getBounds(), {x + 56, y + 16, 18, 18});
                x += 90;
            }
        } else if (page == "detail") {
            // Pixel for pixel, as a display at twice the design size shows them.
            for (const char* name : {"temp_binary_data_90", "temp_binary_data_89"}) {
                drawPart(g, image(name), frameRect(sv1art::kBigKnobStrip, 100, sv1art::kBigKnobInset),
                         {x, y, 250, 250});
                x += 270;
            }
            x = x0 + 20;
            y += 270;
            for (const char* name :
                 {"regular_gray_knob_280degree_incl_shade.png", "regular_red_knob_280degree_incl_shade.png"}) {
                drawKnob(g, skin, image(name), 40, x, y, 142);
                x += 150;
            }
            drawPart(g, image("temp_binary_data_121"), frameRect(sv1art::kWheelStrip, 40, 0), {x0 + 460, y, 160, 300},
                     0.65f);
            x = x0 + 20;
            y += 160;
            for (const char* name : {"gray_horizontal_out.png", "gray_horizontal_in.png"}) {
                const juce::Image b = image(name);
                drawPart(g, b, b.getBounds(), {x, y, 150, 80});
                x += 155;
            }
            x = x0 + 20;
            y += 90;
            for (const char* name : {"red_round_out.png", "red_round_in.png", "led_off.png", "led_amber_on.png"}) {
                const juce::Image b = image(name);
                drawPart(g, b, b.getBounds(), {x, y, float(b.getWidth()) * 0.6f, float(b.getHeight()) * 0.6f});
                x += 105;
            }
        } else {
            // The logos page repaints the half with the bar colour, the background the logos sit
            // on.
            g.setColour(skin.bar);
            g.fillRect(x0, 0.0f, float(halfWidth), float(height));
            for (const char* name :
                 {"maker_logo.png", "maker_logo_classic.png", "product_logo.png", "jadeline_logo.png"}) {
                const juce::Image b = image(name);
                // h is the logo's height over its width, so both copies keep their proportions.
                const float h = float(b.getHeight()) / float(b.getWidth());
                drawPart(g, b, b.getBounds(), {x, y, 140, 140 * h});
                drawPart(g, b, b.getBounds(), {x + 160, y, 420, 420 * h});
                // Rows advance by the large copy's height plus 20, at least 60, so a logo four
                // times as wide as it is high (h 0.25) advances 125.
                y += juce::jmax(60.0f, 420 * h + 20);
            }
        }
        // Each half is labelled with its skin's name in that skin's label colour.
        g.setColour(skin.label);
        g.drawText(half == 0 ? "Classic blue" : "Jadeline", int(x0) + 20, height - 30, 400, 24,
                   juce::Justification::centredLeft);
    }
    return sheet;
}

} // namespace artgen

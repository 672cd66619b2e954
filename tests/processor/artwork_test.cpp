// The embedded images and font the editor draws with: each decodes at the
// size and frame layout the editor cuts it by, the strips move the way the
// controls turn, LEDs light up, buttons look pressed, and the font is Jost.
#include "resources/ArtLayout.h"
#include "tests/support/embeddedstrips.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace {

struct Embedded {
    const char* name;
    const char* data;
    int size;
    sv1art::Size pixels;
};

#define SV1_EMBEDDED(label, symbol, pixels) \
    Embedded { label, BinaryData::symbol, BinaryData::symbol##Size, pixels }

Embedded fromStrip(const sv1test::EmbeddedStrip& s) { return {s.name, s.data, s.size, s.layout.size()}; }

const Embedded kGrayKnob = fromStrip(sv1test::kGrayKnobStrip);
const Embedded kRedKnob = fromStrip(sv1test::kRedKnobStrip);
const Embedded kBigKnob = fromStrip(sv1test::kBigKnobStrip);
const Embedded kBigKnobClassic = fromStrip(sv1test::kBigKnobClassicStrip);
const Embedded kWheel = fromStrip(sv1test::kWheelStrip);

// Normal and pressed images of each button.
const std::pair<Embedded, Embedded> kButtons[] = {
    {SV1_EMBEDDED("gray horizontal out", gray_horizontal_out_png, sv1art::kHorizontalButton),
     SV1_EMBEDDED("gray horizontal in", gray_horizontal_in_png, sv1art::kHorizontalButton)},
    {SV1_EMBEDDED("red horizontal out", red_horizontal_out_png, sv1art::kHorizontalButton),
     SV1_EMBEDDED("red horizontal in", red_horizontal_in_png, sv1art::kHorizontalButton)},
    {SV1_EMBEDDED("gray round out", gray_round_out_png, sv1art::kRoundButton),
     SV1_EMBEDDED("gray round in", gray_round_in_png, sv1art::kRoundButton)},
    {SV1_EMBEDDED("red round out", red_round_out_png, sv1art::kRoundButton),
     SV1_EMBEDDED("red round in", red_round_in_png, sv1art::kRoundButton)},
};

const Embedded kLedOff = SV1_EMBEDDED("LED off", led_off_png, sv1art::kLed);
// Lit LEDs: red, green, amber.
const Embedded kLedsOn[] = {
    SV1_EMBEDDED("LED red", led_red_on_png, sv1art::kLed),
    SV1_EMBEDDED("LED green", led_green_on_png, sv1art::kLed),
    SV1_EMBEDDED("LED amber", led_amber_on_png, sv1art::kLed),
};

const Embedded kLogos[] = {
    SV1_EMBEDDED("maker logo", maker_logo_png, sv1art::kMakerLogo),
    SV1_EMBEDDED("maker logo, classic look", maker_logo_classic_png, sv1art::kMakerLogoClassic),
    SV1_EMBEDDED("product logo", product_logo_png, sv1art::kProductLogo),
    SV1_EMBEDDED("Jadeline logo", jadeline_logo_png, sv1art::kJadelineLogo),
};

std::vector<Embedded> everyImage() {
    std::vector<Embedded> all{kGrayKnob, kRedKnob, kBigKnob, kBigKnobClassic, kWheel, kLedOff};
    for (const auto& [out, in] : kButtons)
        all.insert(all.end(), {out, in});
    all.insert(all.end(), std::begin(kLedsOn), std::end(kLedsOn));
    all.insert(all.end(), std::begin(kLogos), std::end(kLogos));
    return all;
}

juce::Image decode(const Embedded& e) { return juce::ImageFileFormat::loadFrom(e.data, size_t(e.size)); }

// Brightness of a pixel as it shows over black (premultiplied), 0 to 255.
float luminance(juce::Colour c) {
    const auto p = c.getPixelARGB();
    return 0.30f * p.getRed() + 0.59f * p.getGreen() + 0.11f * p.getBlue();
}

juce::Rectangle<int> frameArea(const sv1art::Strip& s, int f) {
    return {(f / s.framesPerColumn) * s.frameWidth, (f % s.framesPerColumn) * s.frameHeight, s.frameWidth,
            s.frameHeight};
}

// Angle (degrees clockwise from 12 o'clock) of what turns in each frame of
// a knob strip: the frame is compared with the strip's median frame (which
// holds what stays put: body, light, shadow), and the direction round the
// centre that holds the most change is the pointer's.
std::vector<double> pointerAngles(const juce::Image& image, const sv1art::Strip& s) {
    const int w = s.frameWidth, h = s.frameHeight, n = s.frames();
    std::vector<float> lum(size_t(n) * size_t(w * h));
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    for (int f = 0; f < n; ++f) {
        const auto area = frameArea(s, f);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                lum[size_t(f) * size_t(w * h) + size_t(y * w + x)] =
                    luminance(data.getPixelColour(area.getX() + x, area.getY() + y));
    }
    std::vector<float> median(size_t(w * h));
    std::vector<float> column(static_cast<size_t>(n));
    for (int i = 0; i < w * h; ++i) {
        for (int f = 0; f < n; ++f)
            column[size_t(f)] = lum[size_t(f) * size_t(w * h) + size_t(i)];
        std::nth_element(column.begin(), column.begin() + n / 2, column.end());
        median[size_t(i)] = column[size_t(n / 2)];
    }

    constexpr int kBins = 360;
    std::vector<double> angles;
    for (int f = 0; f < n; ++f) {
        std::vector<double> mass(kBins, 0.0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double dx = x + 0.5 - w * 0.5, dy = y + 0.5 - h * 0.5;
                // Squared, so the pointer's strong change outweighs the
                // fainter change of a turning grip.
                const double change =
                    std::pow(lum[size_t(f) * size_t(w * h) + size_t(y * w + x)] - median[size_t(y * w + x)], 2.0);
                const double a = std::atan2(dx, -dy) * 180.0 / M_PI; // clockwise from 12 o'clock
                mass[size_t(int(std::floor(a + 360.0)) % kBins)] += change;
            }
        // The heaviest 15-degree sector, then the change-weighted mean
        // direction within it.
        int best = 0;
        double bestMass = -1.0;
        for (int b = 0; b < kBins; ++b) {
            double m = 0.0;
            for (int k = -7; k <= 7; ++k)
                m += mass[size_t((b + k + kBins) % kBins)];
            if (m > bestMass)
                bestMass = m, best = b;
        }
        double sx = 0.0, sy = 0.0;
        for (int k = -7; k <= 7; ++k) {
            const double a = (best + k + 0.5) * M_PI / 180.0;
            sx += mass[size_t((best + k + kBins) % kBins)] * std::sin(a);
            sy += mass[size_t((best + k + kBins) % kBins)] * std::cos(a);
        }
        angles.push_back(std::atan2(sx, sy) * 180.0 / M_PI);
    }
    return angles;
}

// The difference b - a of two angles in degrees, in -180 to 180.
double turn(double a, double b) { return std::remainder(b - a, 360.0); }

TEST(Artwork, EveryImageIsAPngOfItsLayoutSizeWithATransparentCorner) {
    for (const auto& e : everyImage()) {
        SCOPED_TRACE(e.name);
        ASSERT_GT(e.size, 8);
        EXPECT_EQ(std::memcmp(e.data, "\x89PNG", 4), 0);
        const juce::Image image = decode(e);
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getWidth(), e.pixels.width);
        EXPECT_EQ(image.getHeight(), e.pixels.height);
        // None of the artwork is a plain rectangle: it sits on the skin's
        // background wherever it is not drawn.
        EXPECT_TRUE(image.hasAlphaChannel());
        EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
    }
}

TEST(Artwork, KnobPointersSweep280DegreesClockwiseFrameByFrame) {
    const auto& s = sv1art::kKnobStrip;
    const double step = sv1art::kKnobTravelDegrees / (s.frames() - 1);
    for (const auto& e : {kGrayKnob, kRedKnob}) {
        SCOPED_TRACE(e.name);
        const auto angles = pointerAngles(decode(e), s);
        EXPECT_NEAR(angles.front(), -sv1art::kKnobTravelDegrees / 2, 3.0);
        EXPECT_NEAR(angles.back(), sv1art::kKnobTravelDegrees / 2, 3.0);
        for (int f = 1; f < s.frames(); ++f) {
            SCOPED_TRACE(f);
            EXPECT_GT(turn(angles[size_t(f - 1)], angles[size_t(f)]), 0.4 * step);
            EXPECT_LT(turn(angles[size_t(f - 1)], angles[size_t(f)]), 1.6 * step);
        }
    }
}

TEST(Artwork, BigKnobTurnsOnceRoundPointingUpWhereTheRangeStarts) {
    const auto& s = sv1art::kBigKnobStrip;
    const double step = 360.0 / s.frames();
    for (const auto& e : {kBigKnob, kBigKnobClassic}) {
        SCOPED_TRACE(e.name);
        const auto angles = pointerAngles(decode(e), s);
        EXPECT_NEAR(turn(0.0, angles[size_t(sv1art::kBigKnobUpFrame)]), 0.0, 3.0);
        // Frame by frame, round the whole turn and back to the start.
        for (int f = 0; f < s.frames(); ++f) {
            SCOPED_TRACE(f);
            const double t = turn(angles[size_t(f)], angles[size_t((f + 1) % s.frames())]);
            EXPECT_GT(t, 0.4 * step);
            EXPECT_LT(t, 1.6 * step);
        }
    }
}

// How far the wheel's surface moves up from one frame to the next, in
// pixels: the shift that best lines up the two frames' brightness down the
// middle of the wheel.
int upwardShift(const juce::Image& strip, int f) {
    const auto& s = sv1art::kWheelStrip;
    auto profile = [&](int frame) {
        const auto area = frameArea(s, frame);
        std::vector<float> p(size_t(s.frameHeight));
        for (int y = 0; y < s.frameHeight; ++y)
            for (int x = s.frameWidth / 3; x < 2 * s.frameWidth / 3; ++x)
                p[size_t(y)] += luminance(strip.getPixelAt(area.getX() + x, area.getY() + y));
        return p;
    };
    const auto a = profile(f), b = profile(f + 1);
    int best = 0;
    double bestError = 1e300;
    for (int d = -6; d <= 6; ++d) {
        double error = 0.0;
        for (int y = s.frameHeight / 6; y < 5 * s.frameHeight / 6; ++y)
            error += std::abs(b[size_t(y)] - a[size_t(y + d)]);
        if (error < bestError)
            bestError = error, best = d;
    }
    return best;
}

TEST(Artwork, WheelRibsRollUpwardsWithTheValueThroughBothColumns) {
    const juce::Image strip = decode(kWheel);
    for (int f = 0; f + 1 < sv1art::kWheelStrip.frames(); ++f) {
        SCOPED_TRACE(f);
        EXPECT_GT(upwardShift(strip, f), 0);
    }
}

// Mean brightness (its brightest colour component, premultiplied) and
// opacity of an image's pixels in a ring round its centre.
struct Light {
    float brightness = 0, alpha = 0;
};

Light lightWithin(const juce::Image& image, float r0, float r1) {
    Light sum;
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const float d = std::hypot(x + 0.5f - image.getWidth() * 0.5f, y + 0.5f - image.getHeight() * 0.5f);
            if (d < r0 || d >= r1)
                continue;
            const auto p = image.getPixelAt(x, y).getPixelARGB();
            sum.brightness += juce::jmax(p.getRed(), p.getGreen(), p.getBlue());
            sum.alpha += p.getAlpha();
            ++count;
        }
    return {sum.brightness / float(count), sum.alpha / float(count)};
}

TEST(Artwork, LitLedsGlowInTheirColourWhereTheUnlitLedIsDark) {
    const juce::Image off = decode(kLedOff);
    const float half = sv1art::kLed.width * 0.5f;
    const Light offLens = lightWithin(off, 0, half * 0.3f);
    const Light offHalo = lightWithin(off, half * 0.66f, half * 0.84f);
    for (int colour = 0; colour < 3; ++colour) {
        SCOPED_TRACE(kLedsOn[colour].name);
        const juce::Image on = decode(kLedsOn[colour]);
        EXPECT_GT(lightWithin(on, 0, half * 0.3f).brightness, 2.0f * offLens.brightness + 40.0f);
        // A halo round the bezel, where the unlit LED shows little.
        EXPECT_GT(lightWithin(on, half * 0.66f, half * 0.84f).alpha, offHalo.alpha + 20.0f);
        const auto lens = on.getPixelAt(on.getWidth() / 2 + 10, on.getHeight() / 2 + 10);
        const int r = lens.getRed(), g = lens.getGreen(), b = lens.getBlue();
        if (colour == 0)
            EXPECT_TRUE(r > 2 * g && r > 2 * b) << r << " " << g << " " << b;
        else if (colour == 1)
            EXPECT_TRUE(g > 2 * r && g > 2 * b) << r << " " << g << " " << b;
        else
            EXPECT_TRUE(r > g && g > 2 * b) << r << " " << g << " " << b;
    }
}

TEST(Artwork, PressedButtonsSinkAndDarken) {
    for (const auto& [out, in] : kButtons) {
        SCOPED_TRACE(out.name);
        const juce::Image a = decode(out), b = decode(in);
        double diff = 0.0, lumOut = 0.0, lumIn = 0.0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x) {
                const float la = luminance(a.getPixelAt(x, y)), lb = luminance(b.getPixelAt(x, y));
                diff += std::abs(la - lb);
                lumOut += la;
                lumIn += lb;
            }
        const double pixels = double(a.getWidth()) * a.getHeight();
        EXPECT_GT(diff / pixels, 6.0);
        EXPECT_LT(lumIn, 0.95 * lumOut);
    }
}

TEST(Artwork, SkinFontIsJostSemiBold) {
    const auto typeface =
        juce::Typeface::createSystemTypefaceFor(BinaryData::JostSemiBold_ttf, size_t(BinaryData::JostSemiBold_ttfSize));
    ASSERT_NE(typeface, nullptr);
    EXPECT_EQ(typeface->getName(), "Jost");
    const juce::Font font = juce::Font(typeface).withHeight(20.0f);
    EXPECT_GT(font.getStringWidthFloat("Sorvane 1"), 40.0f);
}

} // namespace

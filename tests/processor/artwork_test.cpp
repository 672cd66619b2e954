// The embedded images and font the editor draws with: each decodes at the
// size and frame layout the editor cuts it by, and the font is Jost.
#include "resources/ArtLayout.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstring>

namespace {

struct Embedded {
    const char* name;
    const char* data;
    int size;
    sv1art::Size pixels;
};

const Embedded kImages[] = {
    {"gray knob", BinaryData::regular_gray_knob_280degree_incl_shade_png,
     BinaryData::regular_gray_knob_280degree_incl_shade_pngSize, sv1art::kKnobStrip.size()},
    {"red knob", BinaryData::regular_red_knob_280degree_incl_shade_png,
     BinaryData::regular_red_knob_280degree_incl_shade_pngSize, sv1art::kKnobStrip.size()},
    {"big knob", BinaryData::temp_binary_data_90, BinaryData::temp_binary_data_90Size, sv1art::kBigKnobStrip.size()},
    {"big knob, classic look", BinaryData::temp_binary_data_89, BinaryData::temp_binary_data_89Size,
     sv1art::kBigKnobStrip.size()},
    {"wheel", BinaryData::temp_binary_data_121, BinaryData::temp_binary_data_121Size, sv1art::kWheelStrip.size()},
    {"gray horizontal out", BinaryData::gray_horizontal_out_png, BinaryData::gray_horizontal_out_pngSize,
     sv1art::kHorizontalButton},
    {"gray horizontal in", BinaryData::gray_horizontal_in_png, BinaryData::gray_horizontal_in_pngSize,
     sv1art::kHorizontalButton},
    {"red horizontal out", BinaryData::red_horizontal_out_png, BinaryData::red_horizontal_out_pngSize,
     sv1art::kHorizontalButton},
    {"red horizontal in", BinaryData::red_horizontal_in_png, BinaryData::red_horizontal_in_pngSize,
     sv1art::kHorizontalButton},
    {"gray round out", BinaryData::gray_round_out_png, BinaryData::gray_round_out_pngSize, sv1art::kRoundButton},
    {"gray round in", BinaryData::gray_round_in_png, BinaryData::gray_round_in_pngSize, sv1art::kRoundButton},
    {"red round out", BinaryData::red_round_out_png, BinaryData::red_round_out_pngSize, sv1art::kRoundButton},
    {"red round in", BinaryData::red_round_in_png, BinaryData::red_round_in_pngSize, sv1art::kRoundButton},
    {"LED off", BinaryData::led_off_png, BinaryData::led_off_pngSize, sv1art::kLed},
    {"LED red", BinaryData::led_red_on_png, BinaryData::led_red_on_pngSize, sv1art::kLed},
    {"LED green", BinaryData::led_green_on_png, BinaryData::led_green_on_pngSize, sv1art::kLed},
    {"LED amber", BinaryData::led_amber_on_png, BinaryData::led_amber_on_pngSize, sv1art::kLed},
    {"maker logo", BinaryData::maker_logo_png, BinaryData::maker_logo_pngSize, sv1art::kMakerLogo},
    {"maker logo, classic look", BinaryData::maker_logo_classic_png, BinaryData::maker_logo_classic_pngSize,
     sv1art::kMakerLogoClassic},
    {"product logo", BinaryData::product_logo_png, BinaryData::product_logo_pngSize, sv1art::kProductLogo},
    {"Jadeline logo", BinaryData::jadeline_logo_png, BinaryData::jadeline_logo_pngSize, sv1art::kJadelineLogo},
};

juce::Image decode(const Embedded& e) { return juce::ImageFileFormat::loadFrom(e.data, size_t(e.size)); }

TEST(Artwork, EveryImageIsAPngOfItsLayoutSizeWithATransparentCorner) {
    for (const auto& e : kImages) {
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

TEST(Artwork, SkinFontIsJostSemiBold) {
    const auto typeface =
        juce::Typeface::createSystemTypefaceFor(BinaryData::JostSemiBold_ttf, size_t(BinaryData::JostSemiBold_ttfSize));
    ASSERT_NE(typeface, nullptr);
    EXPECT_EQ(typeface->getName(), "Jost");
    const juce::Font font = juce::Font(typeface).withHeight(20.0f);
    EXPECT_GT(font.getStringWidthFloat("Sorvane 1"), 40.0f);
}

}  // namespace

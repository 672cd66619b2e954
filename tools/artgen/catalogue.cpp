/*
 * Builds the fixed list of artwork the generator produces: each entry pairs an output file name
 * with the size its image must have and the function that draws it, and strips also carry their
 * frame height as a band height. main walks this list in order, draws each entry, checks its size,
 * and then either writes it or hands it to the contact sheet.
 */
#include "artgen.h"

namespace artgen {

// A transparent ARGB canvas of exactly the catalogued size, held in a software image so its pixels
// can be read and written directly.
juce::Image blankImage(sv1art::Size size) {
    return juce::Image(juce::Image::ARGB, size.width, size.height, true, juce::SoftwareImageType());
}

// The file names give the embedded symbols their names (JUCE's binary data
// turns "led_off.png" into BinaryData::led_off_png); the editor refers to
// the strips without an extension by their plain names.
const std::vector<ArtImage>& catalogue() {
    using namespace sv1art;
    // A function-local static, built on the first call and shared by every later one, so the names
    // main checks and the images it draws come from the same list.
    static const std::vector<ArtImage> images{
        {"regular_gray_knob_280degree_incl_shade.png", kKnobStrip.size(), grayKnobStrip, kKnobStrip.frameHeight},
        {"regular_red_knob_280degree_incl_shade.png", kKnobStrip.size(), redKnobStrip, kKnobStrip.frameHeight},
        {"temp_binary_data_90", kBigKnobStrip.size(), bigKnobStrip, kBigKnobStrip.frameHeight},
        {"temp_binary_data_89", kBigKnobStrip.size(), bigKnobClassicStrip, kBigKnobStrip.frameHeight},
        {"temp_binary_data_121", kWheelStrip.size(), wheelStrip, kWheelStrip.frameHeight},
        {"gray_horizontal_out.png", kHorizontalButton, grayHorizontalOut},
        {"gray_horizontal_in.png", kHorizontalButton, grayHorizontalIn},
        {"red_horizontal_out.png", kHorizontalButton, redHorizontalOut},
        {"red_horizontal_in.png", kHorizontalButton, redHorizontalIn},
        {"gray_round_out.png", kRoundButton, grayRoundOut},
        {"gray_round_in.png", kRoundButton, grayRoundIn},
        {"red_round_out.png", kRoundButton, redRoundOut},
        {"red_round_in.png", kRoundButton, redRoundIn},
        {"led_off.png", kLed, ledOff},
        {"led_red_on.png", kLed, ledRedOn},
        {"led_green_on.png", kLed, ledGreenOn},
        {"led_amber_on.png", kLed, ledAmberOn},
        {"maker_logo.png", kMakerLogo, makerLogo},
        {"maker_logo_classic.png", kMakerLogoClassic, makerLogoClassic},
        {"product_logo.png", kProductLogo, productLogo},
        {"jadeline_logo.png", kJadelineLogo, jadelineLogo},
    };
    return images;
}

} // namespace artgen

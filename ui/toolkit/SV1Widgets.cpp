#include "ui/toolkit/SV1Widgets.h"

#include "BinaryData.h"

namespace {

// Placeholders under a reserved domain until the maker names its addresses:
// a guessed address could belong to somebody else.
constexpr const char* kMakerHomePage = "https://www.velmora.example";
constexpr const char* kProductPage = "https://www.velmora.example/sorvane1";

// A logo has no text band, only its normal image, and opens url on a click.
void setUpLogo(GenImageButton& logo, const char* png, int pngSize, const char* url) {
    logo.labelHeight = 0.0f;
    logo.labelOffset = 0.0f;
    logo.setImageData(png, pngSize, nullptr, 0);
    const juce::URL address(url);
    logo.onClick = [address] { address.launchInDefaultBrowser(); };
}

} // namespace

VelmoraLogo::VelmoraLogo() {
    setUpLogo(*this, BinaryData::maker_logo_png, BinaryData::maker_logo_pngSize, kMakerHomePage);
}

SV1Logo::SV1Logo() { setUpLogo(*this, BinaryData::product_logo_png, BinaryData::product_logo_pngSize, kProductPage); }

VelmoraClassicLogo::VelmoraClassicLogo() {
    setUpLogo(*this, BinaryData::maker_logo_classic_png, BinaryData::maker_logo_classic_pngSize, kMakerHomePage);
}

JDLLogo::JDLLogo() {
    setUpLogo(*this, BinaryData::jadeline_logo_png, BinaryData::jadeline_logo_pngSize, kProductPage);
}

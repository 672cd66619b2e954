#include "ui/toolkit/AboutDialog.h"

#include "ui/toolkit/Overlay.h"
#include "ui/toolkit/SV1LookAndFeel.h"

namespace {

// Three short paragraphs, each line indented by four blanks, separated by a
// line of nine blanks.
constexpr const char* kCredits = "\n"
                                 "    The Sorvane 1 plug-in for your computer was developed\n"
                                 "    and designed by the Velmora instrument team.\n"
                                 "         \n"
                                 "    Our thanks go to every player who tested early builds\n"
                                 "    and who told us what the hardware felt like.\n"
                                 "         \n"
                                 "    The firmware of the Sorvane 1 hardware, whose voice this\n"
                                 "    plug-in carries, was written by Velmora's own engineers.\n"
                                 "    ";
constexpr const char* kNotice = "Sorvane 1 and Velmora are trademarks of Velmora.\n"
                                "This plug-in is free software under GPL-3.0-or-later;\n"
                                "its text: LICENSE in the source, or gnu.org/licenses";

// Layout in design units: the panel is 580 wide and starts a fifth of the
// way down (F is the single-precision value just below 0.2), 0.6 of the
// height plus 20 high; the text and logos hang from T = F x height.
constexpr float kFifth = 0.19999999f;
constexpr float kPanelHeightShare = 0.6f;
constexpr int kPanelHalfWidth = 290, kPanelWidth = 580, kPanelAbove = 10, kPanelExtra = 20;
constexpr int kTextHalfWidth = 250, kTextWidth = 500, kTextBelow = 60, kTextLess = 70;
constexpr int kProductLogoX = -245, kProductLogoBelow = 20, kProductLogoWidth = 150;
constexpr int kMakerLogoX = 40, kMakerLogoBelow = 40, kMakerLogoWidth = 200;
// The logos take their height from their images.
constexpr int kAutoHeight = -1;

} // namespace

AboutDialog::AboutDialog(PluginProcessor& processor) : EditorPane(processor, {}) {
    // A press on the text reaches the dialog, which closes.
    textView.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(textView);
    addAndMakeVisible(makerLogo);
    addAndMakeVisible(productLogo);
}

juce::String AboutDialog::aboutText() {
    return juce::String(kCredits) + "\n\nVersion " + JucePlugin_VersionString + "\n" + "Compiled at " + __DATE__ +
           ", " + __TIME__ + "\n" + kNotice;
}

void AboutDialog::resized() {
    scale = scaleForWidth();
    const int cx = designWidth / 2;
    const int t = static_cast<int>(kFifth * static_cast<float>(designHeight));
    const int textHeight = static_cast<int>(kPanelHeightShare * static_cast<float>(designHeight) - kTextLess);
    textView.setScaledBounds(cx - kTextHalfWidth, t + kTextBelow, kTextWidth, textHeight, scale);
    productLogo.setScaledBounds(cx + kProductLogoX, t + kProductLogoBelow, kProductLogoWidth, kAutoHeight, scale);
    makerLogo.setScaledBounds(cx + kMakerLogoX, t + kMakerLogoBelow, kMakerLogoWidth, kAutoHeight, scale);
}

void AboutDialog::paint(juce::Graphics& g) {
    const float s = scale;
    const float dh = static_cast<float>(designHeight);
    const juce::Rectangle<float> panel(
        static_cast<float>(designWidth / 2 - kPanelHalfWidth) * s, (kFifth * dh - static_cast<float>(kPanelAbove)) * s,
        static_cast<float>(kPanelWidth) * s, (kPanelHeightShare * dh + static_cast<float>(kPanelExtra)) * s);
    paintOverlayPanel(g, *this, panel, skinTable(this)[17]);
}

void AboutDialog::mouseDown(const juce::MouseEvent&) { closeCurrentOverlay(processor); }

bool AboutDialog::keyPressed(const juce::KeyPress& key) {
    return takeOverlayKey(key, {}, [this] { closeCurrentOverlay(processor); });
}

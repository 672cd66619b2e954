/*
 * Implements the two page-button columns. Each derived column owns its button and LED arrays and
 * hands them to the base through addButtons, which keeps pointers to them in two parallel vectors,
 * wires each click to buttonClicked with the button's index and lights the starting LED. A click
 * asks the active editor to show a page through the column's own showPage, then lights that LED
 * alone. resized places everything from design units at the pane's current scale. The upper column
 * also follows the SoloOsc parameter, and every lower page a button shows also deselects the multi
 * pane's settings LEDs.
 */
#include "ui/editor/LeftPane.h"

#include "synth/DSPParams.h"
#include "ui/editor/VelmoraASICEditor.h"
#include "ui/toolkit/SV1LookAndFeel.h"

namespace {

constexpr int kLeftPaneDesignWidth = 85;
constexpr float kBackgroundAlpha = 0.1f;

constexpr float kButtonFontSize = 18.0f;
// Skin table entries for the button label: the solo entry while soloMark is set, the plain entry
// otherwise; kAmber is the colour argument each PageLED passes to SV1LED.
constexpr int kSoloLabelEntry = 4;
constexpr int kLabelEntry = 7;
constexpr int kAmber = 2;

// The buttons and LEDs of a column (design units): button i at
// (kButtonX, first + kButtonStep x i), its LED kLedDrop lower at kLedX.
constexpr int kButtonX = 8;
constexpr int kButtonWidth = 54;
constexpr int kLedX = 62;
constexpr int kLedWidth = 20;
constexpr int kButtonStep = 55;
constexpr int kAuto = -1; // height from the image
constexpr int kUpperFirstButtonY = 60;
constexpr int kLowerFirstButtonY = 14;
constexpr int kLedDrop = 4;

// Texts follow the order of each column's Button enum, because addButtons pairs text i with button
// i.
constexpr const char* kUpperTexts[UpperLeftPane::kNumButtons] = {"Main", "Osc 1", "Osc 2", "Filter", "Global", "Multi"};
constexpr const char* kLowerTexts[LowerLeftPane::kNumButtons] = {"Wave Env", "Filter Env", "Vol Env", "LFOs"};

template <typename Page>
EditorPane& ofCurrentPart(VelmoraASICEditor& editor, VelmoraASICEditor::PartPages<Page>& pages) {
    // Picks the page of the part the editor shows now; currentPart is used directly as the index,
    // so it must lie inside pages.
    return pages[static_cast<std::size_t>(editor.currentPart)];
}

} // namespace

LeftPaneButton::LeftPaneButton(int) : SV1HorizontalButton(0) { labelFontSize = kButtonFontSize; }

void LeftPaneButton::paint(juce::Graphics& g) {
    // The colour is chosen again on every paint, so a change of soloMark shows at the next
    // repaint.
    labelColour = skinTable(this)[soloMark ? kSoloLabelEntry : kLabelEntry];
    GenComponent::paint(g);
}

PageLED::PageLED() : SV1LED(kAmber) {}

// --- Column ----------------------------------------------------------------------

LeftPane::LeftPane(PluginProcessor& processor) : EditorPane(processor, {}) {}

void LeftPane::paint(juce::Graphics& g) {
    tul::UXDrawContext ctx(g, *this);
    tul::UXColor colour = skinTable(this)[1];
    // Skin entry 1 at 10% opacity fills the whole pane.
    colour.a = kBackgroundAlpha;
    ctx.fillRect({0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight())}, colour);
}

void LeftPane::finalizeLayout() {
    designWidth = kLeftPaneDesignWidth;
    designHeight = 0;
    setBounds(getX(), getY(), designWidth, designHeight);
}

void LeftPane::addButtons(LeftPaneButton* buttonArray, SV1LED* ledArray, const char* const* texts, int count, int lit) {
    for (int i = 0; i < count; ++i) {
        LeftPaneButton& button = buttonArray[i];
        SV1LED& led = ledArray[i];
        buttons.push_back(&button);
        leds.push_back(&led);
        button.setLabel(texts[i]);
        // i is captured by value, so each button reports its own index, which is also its LED's
        // index and its page in the column's Button enum.
        button.onClick = [this, i] { buttonClicked(i); };
        addAndMakeVisible(button);
        addAndMakeVisible(led);
    }
    // Runs after the loop, because lightOnly only walks the LEDs already in leds.
    lightOnly(lit);
}

void LeftPane::layOutButtons(int firstButtonY, int firstLedY) {
    scale = scaleForWidth();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const int step = kButtonStep * static_cast<int>(i);
        // Example: in the upper column button 2 (Osc 2) lands at design y 60 + 110 = 170 and its
        // LED at 174; both are then multiplied by scale.
        buttons[i]->setScaledBounds(kButtonX, firstButtonY + step, kButtonWidth, kAuto, scale);
        leds[i]->setScaledBounds(kLedX, firstLedY + step, kLedWidth, kAuto, scale);
    }
}

void LeftPane::buttonClicked(int i) {
    // With no open editor the page stays as it was, but the LEDs still follow the click.
    if (VelmoraASICEditor* editor = VelmoraASICEditor::activeEditorOf(processor))
        showPage(*editor, i);
    lightOnly(i);
}

void LeftPane::lightOnly(int i) {
    // An index outside 0 to count - 1, such as -1, matches no LED, so every LED goes out.
    for (std::size_t n = 0; n < leds.size(); ++n)
        leds[n]->button.setToggleState(static_cast<int>(n) == i, juce::dontSendNotification);
}

// --- Upper column ------------------------------------------------------------------

UpperLeftPane::UpperLeftPane(PluginProcessor& processor) : LeftPane(processor) {
    // The editor opens on the main page.
    addButtons(pageButtons.data(), pageLeds.data(), kUpperTexts, kNumButtons, kMain);
}

void UpperLeftPane::resized() { layOutButtons(kUpperFirstButtonY, kUpperFirstButtonY + kLedDrop); }

void UpperLeftPane::showPage(VelmoraASICEditor& editor, int i) {
    switch (i) {
    case kMain: editor.showInUpperArea(ofCurrentPart(editor, editor.mainPanes)); break;
    case kOsc1: editor.showInUpperArea(ofCurrentPart(editor, editor.osc1Panes)); break;
    case kOsc2: editor.showInUpperArea(ofCurrentPart(editor, editor.osc2Panes)); break;
    case kFilter: editor.showInUpperArea(ofCurrentPart(editor, editor.filterPanes)); break;
    // Global and Multi have a single pane each, not one per part.
    case kGlobal: editor.showInUpperArea(editor.globalPane); break;
    case kMulti: editor.showInUpperArea(editor.multiPane); break;
    default: break;
    }
}

void UpperLeftPane::parameterChanged(const juce::String& id, float value) {
    if (id != DSPParams::Infos[DSPParams::kSoloOsc].id)
        return;
    // Lifts a value just below an integer before truncation: 1.99995 becomes 2.00005, then 2. A
    // value of 0, or anything other than 1 or 2, clears both marks, and both buttons are repainted
    // either way.
    const int n = static_cast<int>(static_cast<double>(value) + 0.0001);
    pageButtons[kOsc1].soloMark = n == 1;
    pageButtons[kOsc2].soloMark = n == 2;
    pageButtons[kOsc1].repaint();
    pageButtons[kOsc2].repaint();
}

// --- Lower column ------------------------------------------------------------------

LowerLeftPane::LowerLeftPane(PluginProcessor& processor) : LeftPane(processor) {
    // The editor opens on the filter envelope page.
    addButtons(pageButtons.data(), pageLeds.data(), kLowerTexts, kNumButtons, kFilterEnv);
}

void LowerLeftPane::resized() { layOutButtons(kLowerFirstButtonY, kLowerFirstButtonY + kLedDrop); }

void LowerLeftPane::showPage(VelmoraASICEditor& editor, int i) {
    switch (i) {
    case kWaveEnv: editor.showInLowerArea(ofCurrentPart(editor, editor.waveEnvPanes)); break;
    case kFilterEnv: editor.showInLowerArea(ofCurrentPart(editor, editor.filterEnvPanes)); break;
    case kVolEnv: editor.showInLowerArea(ofCurrentPart(editor, editor.ampEnvPanes)); break;
    case kLfos: editor.showInLowerArea(ofCurrentPart(editor, editor.lfosPanes)); break;
    // An unknown index returns before the multi pane is touched.
    default: return;
    }
    // Runs after every lower page shown by a button.
    editor.multiPane.deselectSettingsLEDs();
}

void LowerLeftPane::switchLedsOff() { lightOnly(-1); }

/*
 * Lays out and paints the bottom strip, swaps its two logos when the classic look changes, and
 * passes keyboard parameter changes on to the hidden playing surface. After construction only
 * makerLogo is a child; setClassicMode then keeps exactly one of the two logos a child.
 */
#include "ui/editor/BottomPane.h"

#include "synth/DSPParams.h"
#include "ui/editor/VelmoraASICEditor.h"
#include "ui/toolkit/SV1LookAndFeel.h"

namespace {

constexpr int kDesignHeight = 40;
constexpr int kLogoWidth = 140;
// The image-button wrapper takes the height from the image.
constexpr int kAutoHeight = -1;

} // namespace

BottomPane::BottomPane(PluginProcessor& processor) : EditorPane(processor, {}), playingSurface(processor) {
    addAndMakeVisible(makerLogo);
    // The logos switch the look of whichever editor the processor has open.
    makerLogo.onClick = [&processor] {
        if (auto* editor = VelmoraASICEditor::activeEditorOf(processor))
            editor->setClassicMode(true);
    };
    classicLogo.onClick = [&processor] {
        if (auto* editor = VelmoraASICEditor::activeEditorOf(processor))
            editor->setClassicMode(false);
    };
}

void BottomPane::paint(juce::Graphics& g) {
    tul::UXDrawContext ctx(g, *this);
    ctx.fillRect({0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight())}, skinTable(this)[5]);
}

void BottomPane::resized() {
    scale = scaleForWidth();
    // Both logos share one centred spot: a designWidth of 1000 puts their left edge at 500 - 70 =
    // 430 design units.
    const int half = designWidth / 2;
    makerLogo.setScaledBounds(half - kLogoWidth / 2, 10, kLogoWidth, kAutoHeight, scale);
    classicLogo.setScaledBounds(half - kLogoWidth / 2, 9, kLogoWidth, kAutoHeight, scale);
}

void BottomPane::finalizeLayout() {
    designWidth = 0;
    designHeight = kDesignHeight;
}

void BottomPane::setClassicMode(bool classic) {
    // Casting one operand to the common base gives both branches of ?: a single reference type.
    GenImageButton& shown = classic ? static_cast<GenImageButton&>(classicLogo) : makerLogo;
    GenImageButton& hidden = classic ? static_cast<GenImageButton&>(makerLogo) : classicLogo;
    // The other logo is removed before this one is added, so the two are never children at the
    // same time.
    removeChildComponent(&hidden);
    addAndMakeVisible(shown);
}

bool BottomPane::isKeyboardParameter(const juce::String& id) {
    // Relies on the keyboard records lying contiguously in Infos from kKeyboardHorizMode to
    // kKeyboardOffset, and compares id with each record's plain Infos id.
    for (int r = DSPParams::kKeyboardHorizMode; r <= DSPParams::kKeyboardOffset; ++r)
        if (id == DSPParams::Infos[r].id)
            return true;
    return false;
}

void BottomPane::parameterChanged(const juce::String& id, float) {
    // The value is not passed on: applyKeyboardParameters takes no argument.
    if (isKeyboardParameter(id))
        playingSurface.applyKeyboardParameters();
}

#include "ui/toolkit/SV1Controls.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"
#include "ui/toolkit/EditorPane.h"
#include "ui/toolkit/SV1LookAndFeel.h"

namespace {

// The skinned combo box: label below, 22 units.
constexpr float kComboLabelHeight = 22.0f;
constexpr float kComboLabelOffset = 8.0f;
constexpr float kComboFontSize = 22.0f;
// The wavetable list's face: skin entry 2 at this lightness.
constexpr float kWavetableListLightness = 0.1f;

// The LED selector's text band, and its LED column: the LEDs stand kLedInset
// units in from the left when there are several (their value texts start
// kLedTextOffset units into each row).
constexpr float kSelectorLabelHeight = 20.0f;
constexpr float kSelectorLabelOffset = 8.0f;
constexpr float kSelectorFontSize = 20.0f;
constexpr int kLedInset = 14;
constexpr float kLedTextOffset = 16.0f;
// The step button's square starts this far below the LED column, less the
// text band, and reaches this far up: with the standard band its round image
// lies just below the column.
constexpr int kStepButtonDrop = 10;
constexpr int kStepBandOverlap = 28;

// The popup button's image inside its widget.
constexpr GenImageButton::Insets kPopupInsets{6, 6, 19, -7};
// A value text this long or longer may break into two lines.
constexpr int kOneLineLength = 11;

int indexOf(float plainValue) { return static_cast<int>(static_cast<double>(plainValue) + 0.0001); }

bool isRecord(int r) { return r >= 0 && r < DSPParams::kNumInfos; }

juce::String nameOf(int r) {
    return isRecord(r) && DSPParams::Infos[r].name != nullptr
               ? PluginProcessor::textFromLatin1(DSPParams::Infos[r].name)
               : juce::String();
}

// The combo-box colours of the skin, by colour id, as skin entries; the face
// is written separately (the wavetable list darkens it).
struct ComboColour {
    int id;
    int entry;
};
constexpr ComboColour kComboColours[] = {
    {juce::ComboBox::textColourId, 10},          {juce::ComboBox::outlineColourId, 11},
    {juce::ComboBox::buttonColourId, 2},         {juce::ComboBox::arrowColourId, 10},
    {juce::ComboBox::focusedOutlineColourId, 0},
};

void skinComboBox(SV1ComboBox& box, juce::Colour face) {
    box.labelColour = skinTable(&box)[0];
    box.comboBox.setColour(juce::ComboBox::backgroundColourId, face);
    for (const ComboColour& c : kComboColours)
        box.comboBox.setColour(c.id, skinColour(&box, c.entry));
}

} // namespace

// --- Combo boxes -------------------------------------------------------------

SV1ComboBox::SV1ComboBox() { setLabelBelow(kComboLabelHeight, kComboLabelOffset, kComboFontSize); }

void SV1ComboBox::paint(juce::Graphics& g) {
    skinComboBox(*this, skinColour(this, 12));
    GenComponent::paint(g);
}

void WavetableComboBox::paint(juce::Graphics& g) {
    skinComboBox(*this, skinColour(this, 2).withLightness(kWavetableListLightness));
    GenComponent::paint(g);
}

// --- LED selector ------------------------------------------------------------

SV1LEDSelector::SV1LEDSelector(int recordIndex, bool single, int) {
    labelText = nameOf(recordIndex);
    setLabelBelow(kSelectorLabelHeight, kSelectorLabelOffset, kSelectorFontSize);

    ledCount = single ? 1 : (isRecord(recordIndex) ? std::max(0, DSPParams::Infos[recordIndex].numValues) : 0);
    const int defaultIndex = isRecord(recordIndex) ? indexOf(DSPParams::Infos[recordIndex].defaultValue) : -1;
    for (int i = 0; i < ledCount; ++i) {
        auto led = std::make_unique<SV1LED>(0);
        addAndMakeVisible(*led);
        if (!single) {
            led->labelText = EditorPane::textFromValue(recordIndex, i);
            led->button.setToggleState(i == defaultIndex, juce::dontSendNotification);
            led->labelMode = 4;
            led->labelOffset = kLedTextOffset;
            // A value text longer than the column ("Stepped") runs on into
            // the free space right of the selector.
            led->setPaintingIsUnclipped(true);
        }
        leds.push_back(std::move(led));
    }

    setPaintingIsUnclipped(true); // the LEDs' value texts (above)
    stepButton.onClick = [this] { step(); };
    addAndMakeVisible(stepButton);
    addMouseListener(&mouseListener, true);
}

SV1LEDSelector::~SV1LEDSelector() {
    removeMouseListener(&mouseListener);
    attachment.reset();
}

void SV1LEDSelector::paint(juce::Graphics& g) {
    labelColour = skinTable(this)[0];
    GenComponent::paint(g);
}

void SV1LEDSelector::attachParam(juce::AudioProcessorValueTreeState& tree, int recordIndex, juce::String idSuffix) {
    SV1ParamHandler::attachParam(tree, recordIndex, std::move(idSuffix), [this](float v) { showIndex(v); });
}

void SV1LEDSelector::showIndex(float plainValue) {
    currentIndex = indexOf(plainValue);
    if (ledCount == 1) {
        leds[0]->button.setToggleState(currentIndex != 0, juce::dontSendNotification);
        return;
    }
    for (int i = 0; i < ledCount; ++i)
        leds[static_cast<std::size_t>(i)]->button.setToggleState(i == currentIndex, juce::dontSendNotification);
}

void SV1LEDSelector::set(int index) {
    if (attachment != nullptr)
        attachment->setValueAsCompleteGesture(static_cast<float>(index));
}

void SV1LEDSelector::step() {
    if (ledCount < 2)
        set(currentIndex == 0 ? 1 : 0);
    else
        set(currentIndex < ledCount - 1 ? currentIndex + 1 : 0);
}

void SV1LEDSelector::rowPressed(float y) {
    const float rowHeight = static_cast<float>(ledSpacing) * layoutScale;
    if (!(rowHeight > 0.0f))
        return;
    const int row = static_cast<int>(std::clamp(y / rowHeight, -1.0f, 1.0e6f));
    if (ledCount < 2) {
        if (row <= 0)
            set(currentIndex == 0 ? 1 : 0);
    } else if (row >= 0 && row < ledCount) {
        set(ledCount - row - 1); // the top row is the highest value
    }
}

void SV1LEDSelector::MouseListener::mouseDown(const juce::MouseEvent& e) {
    if (e.mods.isLeftButtonDown())
        selector.rowPressed(e.getEventRelativeTo(&selector).position.y);
}

void SV1LEDSelector::setScaledBounds(int x, int y, int w, int h, float s) {
    layoutScale = s;
    const int band = static_cast<int>(labelHeight + labelOffset);
    const int n = ledCount;
    if (h == -1)
        h = naturalHeight(w);
    else if (n > 0) // with no LEDs the rows keep their height
        ledSpacing = (h - w) / n;
    const int column = h - w;
    GenComponent::setScaledBounds(x, y, w, h, s);
    stepButton.setScaledBounds(0, column + kStepButtonDrop - band, w, w, s);
    const int inset = n >= 2 ? kLedInset : 0;
    for (int i = 0; i < n; ++i)
        leds[static_cast<std::size_t>(n - 1 - i)]->setScaledBounds(inset, i * ledSpacing, w - inset, ledSpacing, s);
}

int SV1LEDSelector::naturalHeight(int w) const {
    return static_cast<int>(labelHeight - static_cast<float>(kStepBandOverlap) + labelOffset +
                            static_cast<float>(w + ledSpacing * ledCount));
}

void SV1LEDSelector::showContextMenu() { SV1ParamHandler::showContextMenu(); }

// --- Popup button ------------------------------------------------------------

SV1PopupButton::SV1PopupButton(int colour, int) : SV1HorizontalButton(colour) {
    insets = kPopupInsets;
    onClick = [this] { popup(); };
}

SV1PopupButton::~SV1PopupButton() { attachment.reset(); }

void SV1PopupButton::attachParam(juce::AudioProcessorValueTreeState& tree, int recordIndex, juce::String idSuffix) {
    SV1ParamHandler::attachParam(tree, recordIndex, std::move(idSuffix), [this](float v) {
        currentIndex = indexOf(v);
        valueString = EditorPane::textFromValue(paramIndex, v);
        repaint();
    });
}

void SV1PopupButton::showContextMenu() { SV1ParamHandler::showContextMenu(); }

void SV1PopupButton::mouseDown(const juce::MouseEvent& e) {
    // A press beside the image acts as one on it.
    if (e.mods.isLeftButtonDown() && onClick)
        onClick();
}

void SV1PopupButton::popup() {
    const int r = paramIndex;
    if (!isRecord(r)) {
        juce::PopupMenu().showMenuAsync(getOptionsForPopupMenu());
        return;
    }
    const int count = DSPParams::Infos[r].numValues;
    if (count == 2) {
        if (attachment != nullptr)
            attachment->setValueAsCompleteGesture(currentIndex > 0 ? 0.0f : 1.0f);
        return;
    }
    juce::PopupMenu menu;
    for (int i = 0; i < count; ++i)
        menu.addItem(i + 1, EditorPane::textFromValue(r, i), true, i == currentIndex);
    menu.showMenuAsync(getOptionsForPopupMenu(), [handler = juce::WeakReference<SV1ParamHandler>(this)](int result) {
        if (handler != nullptr && result > 0 && handler->attachment != nullptr)
            handler->attachment->setValueAsCompleteGesture(static_cast<float>(result - 1));
    });
}

// The label below, and the value text above the button's image.
void SV1PopupButton::paint(juce::Graphics& g) {
    labelColour = skinTable(this)[0];
    GenComponent::paint(g);
    if (valueString.isEmpty())
        return;
    const float s = layoutScale;
    tul::UXDrawContext ctx(g, *this);
    tul::UXColor colour = skinTable(this)[1];
    colour.a = kValueAlpha;
    font.size = static_cast<int>(valueFontSize * s);
    const tul::UXRect box{static_cast<float>(insets.left) * s, static_cast<float>(valueTop) * s,
                          static_cast<float>(getWidth()) - static_cast<float>(insets.left + insets.right) * s,
                          static_cast<float>(valueBottom - valueTop) * s};
    if (valueString.length() < kOneLineLength) {
        ctx.drawText(valueString, box, &font, colour, 1);
        return;
    }
    juce::StringArray tokens;
    tokens.addTokens(valueString, " \t\r\n", "\"");
    tokens.removeEmptyStrings();
    if (tokens.size() != 2) {
        ctx.drawText(valueString, box, &font, colour, 1);
        return;
    }
    tul::UXRect above = box;
    above.y -= (valueFontSize - 2.0f) * s;
    ctx.drawText(tokens[1], box, &font, colour, 1);
    ctx.drawText(tokens[0], above, &font, colour, 1);
}

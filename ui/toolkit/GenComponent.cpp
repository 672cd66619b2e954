/*
 * Implements the toolkit widgets' shared base and its concrete kinds. GenComponent holds a label
 * or value text and draws it in one of four label modes at its layout scale. A right press on the
 * widget or any of its children goes to showContextMenu. Each concrete widget wraps one framework
 * control. Its setScaledBounds sets the widget's own bounds through the base, then places the
 * control inside them, leaving room for the label band where the label mode calls for it.
 * GenComboBox also binds its control to a choice parameter.
 */
#include "ui/toolkit/GenComponent.h"

#include "engine/debug.h"
#include "synth/DSPParams.h"
#include "ui/toolkit/SV1LookAndFeel.h"

juce::String hostParameterId(int recordIndex, const juce::String& idSuffix) {
    const bool known = recordIndex >= 0 && recordIndex < DSPParams::kNumInfos;
    // An index outside the table gives "unknown" plus the suffix.
    return juce::String(known ? DSPParams::Infos[recordIndex].id : "unknown") + idSuffix;
}

void UXBase::setUpSkinFont(float size) {
    fontObject = juce::Font(SV1getFont());
    // font points at this object's own fontObject.
    font.font = &fontObject;
    font.size = static_cast<int>(size);
    font.valid = true;
}

GenComponent::GenComponent()
    : labelColour(GenLookAndFeel::ColorPalette[4]), valueColour(GenLookAndFeel::ColorPalette[4]) {
    // Registered with nested children included, so a right press on the wrapped control also
    // reaches showContextMenu.
    addMouseListener(&mouseListener, true);
}

GenComponent::~GenComponent() { removeMouseListener(&mouseListener); }

// GenComboBox overrides attachParam; here the binding hooks have no effect.
void GenComponent::attachParam(juce::AudioProcessorValueTreeState&, int, juce::String) {}
void GenComponent::setBipolar(bool) {}
void GenComponent::setValueFromTextFunction(std::function<double(const juce::String&)>) {}
void GenComponent::setTextFromValueFunction(std::function<juce::String(double)>) {}

void GenComponent::setLabel(juce::String text) {
    labelText = std::move(text);
    repaint();
}

void GenComponent::setLabelFontSize(float size) { labelFontSize = size; }

void GenComponent::setLabelColor(tul::UXColor colour) {
    labelColour = colour;
    repaint();
}

void GenComponent::setScaledBounds(int x, int y, int width, int height, float scale) {
    // The scale is kept for paint, which multiplies the text size and label band by it.
    layoutScale = scale;
    setBounds(scaled(static_cast<float>(x), scale), scaled(static_cast<float>(y), scale),
              scaled(static_cast<float>(width), scale), scaled(static_cast<float>(height), scale));
}

void GenComponent::showContextMenu() {}

void GenComponent::setLabelBelow(float height, float offset, float fontSize) {
    // Mode 2 puts the label in a band at the bottom; the skin font at fontSize replaces any
    // earlier font.
    labelMode = 2;
    labelHeight = height;
    labelOffset = offset;
    labelFontSize = fontSize;
    setUpSkinFont(fontSize);
}

juce::PopupMenu::Options GenComponent::getOptionsForPopupMenu() {
    // With a parent component the menu opens as a child of the editor's top-level component
    // instead of as a desktop window.
    return juce::PopupMenu::Options().withTargetComponent(this).withParentComponent(getTopLevelComponent());
}

void GenComponent::paint(juce::Graphics& g) {
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    tul::UXDrawContext ctx(g, w, h);

    // A non-empty value text is drawn in place of the label.
    const bool showValue = valueText.isNotEmpty();
    const juce::String& text = showValue ? valueText : labelText;
    if (text.isEmpty())
        return;
    const tul::UXColor colour = showValue ? valueColour : labelColour;

    const float s = layoutScale;
    textSize = static_cast<int>(s * labelFontSize);
    font.size = textSize;
    if (!font.valid)
        textName = "unknown";

    const float band = labelHeight;
    const float offset = labelOffset;
    // Mode 1 draws the band offset down from the top. Mode 2 draws the band ending offset above
    // the bottom, 10 units wider on each side. Mode 3 draws a vertically centred box left of the
    // control, ending 15 units before offset. Mode 4 draws text from offset rightwards. Other
    // modes draw nothing.
    switch (labelMode) {
    case 1: ctx.drawText(text, {0.0f, offset * s, w, band * s}, &font, colour, 1); break;
    case 2: ctx.drawText(text, {-10.0f * s, h - (offset + band) * s, w + 20.0f * s, band * s}, &font, colour, 1); break;
    case 3: ctx.drawText(text, {0.0f, (h - band * s) / 2.0f, (offset - 15.0f) * s, band}, &font, colour, 2); break;
    case 4: ctx.drawText(text, {offset * s, (h - band * s) / 2.0f, w, band}, &font, colour, 0); break;
    default: break;
    }
}

void GenComponent::MouseListener::mouseDown(const juce::MouseEvent& e) {
    // Other buttons do nothing here.
    if (e.mods.isRightButtonDown())
        widget.showContextMenu();
}

GenImageButton::GenImageButton() { addAndMakeVisible(button); }

GenImageButton::~GenImageButton() = default;

void GenImageButton::setImageData(const char* normalPng, int normalSize, const char* downPng, int downSize) {
    normalImage = juce::ImageCache::getFromMemory(normalPng, normalSize);
    // Without a down image the earlier one stays.
    if (downPng != nullptr)
        downImage = juce::ImageCache::getFromMemory(downPng, downSize);
    // The button resizes itself to the normal image, and the widget then takes that size at its
    // current position.
    button.setImages(true, true, true, normalImage, 1.0f, {}, overImage, 1.0f, {}, downImage, 1.0f, {}, 0.0f);
    setBounds(getX(), getY(), button.getWidth(), button.getHeight());
}

void GenImageButton::setOnRelease(std::function<void()> f) {
    // Runs f on every state change that leaves the button out of the down state, so a release
    // fires it.
    button.onStateChange = [this, f = std::move(f)] {
        if (button.getState() != juce::Button::buttonDown && f)
            f();
    };
}

void GenImageButton::setScaledBounds(int x, int y, int w, int h, float s) {
    layoutScale = s;
    const float band = labelHeight + labelOffset;
    const bool hasLabel = labelText.isNotEmpty();
    const bool bandAboveOrBelow = hasLabel && (labelMode == 1 || labelMode == 2);
    const int imageWidth = normalImage.getWidth();
    const int imageHeight = normalImage.getHeight();
    // A negative height asks for the image's proportions: a 40 x 20 image at width 80 gives 40,
    // plus the label band when the label sits above or below.
    if (h < 0 && imageWidth > 0)
        h = static_cast<int>(static_cast<float>(imageHeight) * static_cast<float>(w) / static_cast<float>(imageWidth) +
                             (bandAboveOrBelow ? band : 0.0f));
    else if (h < 0)
        h = 0; // no image to take a height from: nothing to show either

    setBounds(scaled(static_cast<float>(x), s), scaled(static_cast<float>(y), s), scaled(static_cast<float>(w), s),
              scaled(static_cast<float>(h), s));
    const float hs = static_cast<float>(h) * s;
    const float left = static_cast<float>(insets.left);
    const float inner = static_cast<float>(w - insets.left - insets.right);
    const float top = static_cast<float>(insets.top);
    const float vertical = static_cast<float>(h - insets.top - insets.bottom);
    // In mode 2 the band comes off the bottom of the inset area, and in other labelled modes off
    // its top. Mode 4 is the exception: the button sits at the origin, as wide as the image's
    // proportions give for the scaled height.
    if (!hasLabel)
        button.setBounds(scaled(left, s), scaled(top, s), scaled(inner, s), scaled(vertical, s));
    else if (labelMode == 2)
        button.setBounds(scaled(left, s), scaled(top, s), scaled(inner, s), scaled(vertical - band, s));
    else if (labelMode == 4)
        button.setBounds(0, 0,
                         imageHeight > 0
                             ? static_cast<int>(hs * static_cast<float>(imageWidth) / static_cast<float>(imageHeight))
                             : 0,
                         static_cast<int>(hs));
    else
        button.setBounds(scaled(left, s), scaled(top + band, s), scaled(inner, s), scaled(vertical - band, s));
}

void GenImageButton::ImageButton::clicked(const juce::ModifierKeys& modifiers) {
    // Only a click with the left button reaches onClick.
    if (modifiers.isLeftButtonDown() && owner.onClick)
        owner.onClick();
}

// --- Text editor, text button, empty button ---------------------------------

namespace {

constexpr float kTextEditorFontSize = 24.0f;
constexpr float kTextEditorLabelOffset = 150.0f;
// Where a combo box sits in a widget with a label above or below it (design
// units): 24 high, 5 in from either side; with the label below, 35 above the
// band, otherwise 18 below the band.
constexpr float kComboInset = 5.0f;
constexpr float kComboHeight = 24.0f;
constexpr float kComboBelowBand = 18.0f;
constexpr float kComboAboveBottom = 35.0f;

juce::Colour paletteColour(int entry) { return tul::UXDrawContext::toColour(GenLookAndFeel::ColorPalette[entry]); }

} // namespace

GenTextEditor::GenTextEditor() {
    // Label mode 3: the label sits left of the text box, which starts 150 design units in.
    labelMode = 3;
    labelOffset = kTextEditorLabelOffset;
    labelFontSize = kTextEditorFontSize;
    // A plain framework font of height 24 rather than the skin font.
    fontObject = juce::Font(kTextEditorFontSize, juce::Font::plain);
    font.font = &fontObject;
    font.size = static_cast<int>(kTextEditorFontSize);
    font.valid = true;
    addAndMakeVisible(editor);
}

void GenTextEditor::setScaledBounds(int x, int y, int w, int h, float s) {
    // With fontHeightFactor 0.8, h 30 and scale 1 the text is 24 high; with no factor it is the
    // label size times the scale.
    const float height = fontHeightFactor > 0.0f ? fontHeightFactor * static_cast<float>(h) * s : labelFontSize * s;
    const juce::Font base = font.font != nullptr ? *font.font : juce::Font();
    // Applied to text already present and set for text typed later.
    editor.applyFontToAllText(base.withHeight(height), true);
    GenComponent::setScaledBounds(x, y, w, h, s);
    if (labelText.isNotEmpty() && labelMode == 3)
        editor.setBounds(scaled(labelOffset, s), 0, scaled(static_cast<float>(w) - labelOffset, s),
                         scaled(static_cast<float>(h), s));
    else
        editor.setBounds(0, 0, scaled(static_cast<float>(w), s), scaled(static_cast<float>(h), s));
}

GenTextButton::GenTextButton() {
    // kOnColour fills the button while it is toggled on.
    button.setColour(juce::TextButton::buttonOnColourId, juce::Colour(kOnColour));
    addAndMakeVisible(button);
}

void GenTextButton::setScaledBounds(int x, int y, int w, int h, float s) {
    GenComponent::setScaledBounds(x, y, w, h, s);
    button.setBounds(0, 0, scaled(static_cast<float>(w), s), scaled(static_cast<float>(h), s));
}

GenEmptyButton::GenEmptyButton() { addAndMakeVisible(button); }

void GenEmptyButton::setScaledBounds(int x, int y, int w, int h, float s) {
    GenComponent::setScaledBounds(x, y, w, h, s);
    button.setBounds(0, 0, scaled(static_cast<float>(w), s), scaled(static_cast<float>(h), s));
}

// --- Combo box ---------------------------------------------------------------

GenComboBox::GenComboBox() {
    comboBox.setColour(juce::ComboBox::backgroundColourId, paletteColour(2));
    comboBox.setColour(juce::ComboBox::textColourId, paletteColour(4));
    comboBox.setColour(juce::ComboBox::outlineColourId, paletteColour(2));
    comboBox.setColour(juce::ComboBox::buttonColourId, paletteColour(3));
    comboBox.setColour(juce::ComboBox::arrowColourId, paletteColour(4));
    comboBox.setColour(juce::ComboBox::focusedOutlineColourId, paletteColour(4));
    addAndMakeVisible(comboBox);
    comboBox.addListener(this);
}

GenComboBox::~GenComboBox() {
    // The listener goes first. The attachment is reset here so it is gone before the combo box
    // member is destroyed, whatever the members' order.
    comboBox.removeListener(this);
    attachment.reset();
}

void GenComboBox::attachParam(juce::AudioProcessorValueTreeState& tree, int recordIndex, juce::String idSuffix) {
    const juce::String id = hostParameterId(recordIndex, idSuffix);
    auto* choice = dynamic_cast<juce::AudioParameterChoice*>(tree.getParameter(id));
    // A missing or non-choice parameter is logged, and the box stays empty and unbound.
    if (choice == nullptr) {
        tul::Debug::log(2, "GenComboBox::attachParam: %s is no choice parameter!\n", id.toRawUTF8());
        return;
    }
    // Item ids start at 1 because id 0 means no selection: choice index 2 is item 3.
    comboBox.addItemList(choice->choices, 1);
    attachment =
        std::make_unique<ComboBoxParamAttachment>(*choice, ParamAttachment::fanOutOf(tree.processor), comboBox);
}

void GenComboBox::setScaledBounds(int x, int y, int w, int h, float s) {
    GenComponent::setScaledBounds(x, y, w, h, s);
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    // With labelHeight 20, labelOffset 0 and height 100, mode 2 puts the 24-high box at y 45, and
    // other labelled modes at y 38, both 5 in from each side.
    if (labelText.isEmpty())
        comboBox.setBounds(0, 0, scaled(fw, s), scaled(fh, s));
    else if (labelMode == 3)
        comboBox.setBounds(scaled(labelOffset, s), 0, scaled(fw - labelOffset, s), scaled(fh, s));
    else if (labelMode == 2)
        comboBox.setBounds(scaled(kComboInset, s), scaled(fh - kComboAboveBottom - labelHeight - labelOffset, s),
                           scaled(fw - 2.0f * kComboInset, s), scaled(kComboHeight, s));
    else
        comboBox.setBounds(scaled(kComboInset, s), scaled(labelHeight + kComboBelowBand + labelOffset, s),
                           scaled(fw - 2.0f * kComboInset, s), scaled(kComboHeight, s));
}

void GenComboBox::comboBoxChanged(juce::ComboBox*) {
    if (onChange)
        onChange();
}

void GenComboBox::ComboBox::showPopup() {
    // Runs first so the caller can change the items before the popup is built from them.
    if (onBeforePopup)
        onBeforePopup();
    juce::ComboBox::showPopup();
}

void GenComboBox::ComboBox::colourChanged() {
    // Pushes the box's text colour to its child label and, while one is open, to the label's
    // editor, including text already typed.
    const juce::Colour text = findColour(textColourId);
    for (juce::Component* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child)) {
            label->setColour(juce::Label::textColourId, text);
            label->setColour(juce::TextEditor::textColourId, text);
            label->setColour(juce::TextEditor::highlightColourId, findColour(juce::TextEditor::highlightColourId));
            if (juce::TextEditor* typing = label->getCurrentTextEditor()) {
                typing->setColour(juce::TextEditor::textColourId, text);
                typing->applyColourToAllText(text);
            }
        }
    repaint();
}

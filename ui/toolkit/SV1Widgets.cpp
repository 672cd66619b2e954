/*
 * Builds the skin's concrete widgets on top of the generic image, text and table components: image
 * buttons with a text band, LEDs, round-button-plus-LED pairs, logos that open a web page, a text
 * view and a text field, a text button, and a table base. Images come from embedded PNG data
 * picked by a colour index. Colours are not fixed at construction. Each paint override reads the
 * current skin table for the component and writes it into the label colour or the child editor's,
 * button's or table's colours before the generic paint runs, so a skin switch shows on the next
 * repaint. Sizes are given in design units and converted through setScaledBounds with the layout
 * scale.
 */
#include "ui/toolkit/SV1Widgets.h"

#include "BinaryData.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>

namespace {

// Placeholders under a reserved domain until the maker names its addresses:
// a guessed address could belong to somebody else.
constexpr const char* kMakerHomePage = "https://www.velmora.example";
constexpr const char* kProductPage = "https://www.velmora.example/sorvane1";

// The skin buttons' text band (design units).
constexpr float kButtonLabelHeight = 20.0f;
constexpr float kButtonLabelOffset = 8.0f;
constexpr float kButtonFontSize = 20.0f;
constexpr float kMenuButtonFontSize = 17.0f;
// The same light grey as several classic skin entries, but fixed: buttons keep it whichever skin
// is shown.
constexpr tul::UXColor kButtonLabelColour{0.9f, 0.9f, 0.9f, 1.0f};
// Where the round image sits inside a round button.
constexpr GenImageButton::Insets kRoundInsets{18, 18, 22, 14};
// The LED's own label, above it.
constexpr float kLedLabelHeight = 12.0f;
constexpr float kLedLabelOffset = 20.0f;
constexpr float kLedFontSize = 14.0f;
// The round-button-plus-LED controls.
constexpr float kPairFontSize = 20.0f;
constexpr float kPairLabelHeight = 20.0f;
constexpr float kPairLabelOffset = 8.0f;
// How far the round button's square reaches up into the label band: with
// the standard band (20 + 8) it starts at the top of the widget.
constexpr int kPairBandOverlap = 28;
// Used in the pair layout: the round button's top is placed at ledHeight + 10 - 28, that is 18
// units above the LED's bottom edge with the standard band.
constexpr int kPairButtonDrop = 10;

// Text widgets.
constexpr float kTextViewFontSize = 22.0f;
constexpr float kTextFieldFontSize = 22.0f;
constexpr float kTextFieldHeightFactor = 0.75f;
// Lightness for withLightness: the field keeps the hue of skin entry 17 but is forced dark.
constexpr float kTextFieldFieldLightness = 0.2f;
constexpr float kTextButtonLightness = 0.2f;
// Tables.
constexpr float kTableHeaderHeight = 19.0f;
constexpr float kTableRowHeight = 20.0f;
constexpr float kTableHeaderLightness = 0.1f;
// 0x59 is 89 of 255, so the selected-row tint is drawn at about 35 % alpha.
constexpr juce::uint8 kSelectedRowAlpha = 0x59;
// Keeps cell text 10 px clear of the right edge of its cell.
constexpr int kCellTextRightMargin = 10;

// An image set: the out and in images, passed to setImageData in that order.
struct ImagePair {
    const char* out;
    int outSize;
    const char* in;
    int inSize;
};

// Indexed by the colour argument: 0 selects the gray images and 1 the red ones.
const ImagePair kHorizontalImages[] = {
    {BinaryData::gray_horizontal_out_png, BinaryData::gray_horizontal_out_pngSize, BinaryData::gray_horizontal_in_png,
     BinaryData::gray_horizontal_in_pngSize},
    {BinaryData::red_horizontal_out_png, BinaryData::red_horizontal_out_pngSize, BinaryData::red_horizontal_in_png,
     BinaryData::red_horizontal_in_pngSize},
};
const ImagePair kRoundImages[] = {
    {BinaryData::gray_round_out_png, BinaryData::gray_round_out_pngSize, BinaryData::gray_round_in_png,
     BinaryData::gray_round_in_pngSize},
    {BinaryData::red_round_out_png, BinaryData::red_round_out_pngSize, BinaryData::red_round_in_png,
     BinaryData::red_round_in_pngSize},
};
struct LedImage {
    const char* png;
    int size;
};
// Indexed by the LED colour: 0 red, 1 green, 2 amber. Every colour shares the one off image.
const LedImage kLedOnImages[] = {
    {BinaryData::led_red_on_png, BinaryData::led_red_on_pngSize},
    {BinaryData::led_green_on_png, BinaryData::led_green_on_pngSize},
    {BinaryData::led_amber_on_png, BinaryData::led_amber_on_pngSize},
};

void loadPair(GenImageButton& button, const ImagePair* pairs, int count, int colour) {
    // A colour outside the table loads nothing, for example colour 2 with the two-entry tables.
    if (colour >= 0 && colour < count)
        button.setImageData(pairs[colour].out, pairs[colour].outSize, pairs[colour].in, pairs[colour].inSize);
}

// A logo has no text band, only its normal image, and opens url on a click.
void setUpLogo(GenImageButton& logo, const char* png, int pngSize, const char* url) {
    // A zero label height and offset leave the whole widget to the image.
    logo.labelHeight = 0.0f;
    logo.labelOffset = 0.0f;
    logo.setImageData(png, pngSize, nullptr, 0);
    const juce::URL address(url);
    // The URL is captured by value in the click handler, so it stays valid as long as the logo
    // exists.
    logo.onClick = [address] { address.launchInDefaultBrowser(); };
}

// The construction the toggle and trigger buttons share: label below, the
// LED under the round button (which lies on top).
void setUpPair(GenComponent& pair, SV1RoundButton& roundButton, SV1LED& led, juce::String label) {
    pair.labelText = std::move(label);
    pair.setLabelBelow(kPairLabelHeight, kPairLabelOffset, kPairFontSize);
    // The LED is added first and the round button second. JUCE draws later children on top, so the
    // button covers the LED where they overlap.
    pair.addAndMakeVisible(led);
    pair.addAndMakeVisible(roundButton);
}

// Their layout: h = -1 is the natural height; the LED fills the top
// ledHeight units, the round button's square starts so that its image lies
// below the LED.
void layOutPair(GenComponent& pair, SV1RoundButton& roundButton, SV1LED& led, int& ledHeight, int x, int y, int w,
                int h, float s) {
    // Natural height with the standard band: for w = 60 and ledHeight = 30, h = 30 + 60 + 20 - 28
    // + 8 = 90. An explicit height instead rewrites the caller's ledHeight (h = 100, w = 60 gives
    // 40), and that new value is then used in later layouts.
    if (h == -1)
        h = ledHeight + w + static_cast<int>(pair.labelHeight) - kPairBandOverlap + static_cast<int>(pair.labelOffset);
    else
        ledHeight = h - w;
    pair.GenComponent::setScaledBounds(x, y, w, h, s);
    // The button is a w × w square, starting at ledHeight - 18 with the standard band, for example
    // y = 22 when ledHeight is 40.
    roundButton.setScaledBounds(0, ledHeight + kPairButtonDrop - static_cast<int>(pair.labelHeight + pair.labelOffset),
                                w, w, s);
    led.setScaledBounds(0, 0, w, ledHeight, s);
}

// Text already in an editor keeps the colour it was written with: a new
// text colour is applied to all of it (only on a change, as applying
// repaints).
void setTextColour(juce::TextEditor& editor, juce::Colour colour) {
    // applyColourToAllText with true also makes the colour the editor's text colour, so the next
    // paint finds them equal and skips the repaint this call would cause.
    if (editor.findColour(juce::TextEditor::textColourId) != colour)
        editor.applyColourToAllText(colour, true);
}

// dontSendNotification changes the lit state without triggering the LED button's own click or
// state callbacks.
void setLit(SV1LED& led, bool on) { led.button.setToggleState(on, juce::dontSendNotification); }

} // namespace

// --- Image buttons -------------------------------------------------------------

SV1Button::SV1Button() {
    setLabelBelow(kButtonLabelHeight, kButtonLabelOffset, kButtonFontSize);
    labelColour = kButtonLabelColour;
    // The button fires when the mouse goes down, not when it is released.
    button.setTriggeredOnMouseDown(true);
}

SV1Button::~SV1Button() = default;

SV1HorizontalButton::SV1HorizontalButton(int colour) {
    loadPair(*this, kHorizontalImages, static_cast<int>(std::size(kHorizontalImages)), colour);
}

SV1HorizontalButton::~SV1HorizontalButton() = default;

SV1RoundButton::SV1RoundButton(int colour) {
    insets = kRoundInsets;
    loadPair(*this, kRoundImages, static_cast<int>(std::size(kRoundImages)), colour);
}

SV1RoundButton::~SV1RoundButton() = default;

SV1MenuButton::SV1MenuButton(juce::String label, int colour, int labelColour)
    : SV1HorizontalButton(colour), labelColourIndex(labelColour) {
    setLabel(std::move(label));
    labelFontSize = kMenuButtonFontSize;
    // onBeforeShow runs before every opening, so the owner can update the menu before it shows.
    onClick = [this] {
        if (onBeforeShow)
            onBeforeShow();
        // The chosen item's own action does the work.
        menu.showMenuAsync(getOptionsForPopupMenu(), [](int) {});
    };
}

SV1MenuButton::~SV1MenuButton() = default;

void SV1MenuButton::addItem(juce::String text, std::function<void()> action) { menu.addItem(text, std::move(action)); }

void SV1MenuButton::paint(juce::Graphics& g) {
    // The clamp keeps a bad index inside the table: an index of 30 reads entry 18.
    labelColour = skinTable(this)[std::clamp(labelColourIndex, 0, kSkinColourCount - 1)];
    GenComponent::paint(g);
}

// The int argument is ignored, so these buttons always use the gray images.
CTButton::CTButton(int) : SV1HorizontalButton(0) { labelFontSize = kMenuButtonFontSize; }

CTButton::~CTButton() = default;

void CTButton::paint(juce::Graphics& g) {
    // Entry 0 is light grey in the classic skin and near-black in the green one.
    labelColour = skinTable(this)[0];
    GenComponent::paint(g);
}

// --- LEDs ----------------------------------------------------------------------

SV1LED::SV1LED(int colour) {
    // The LED takes no clicks. Clicks over it go to whatever lies underneath, which in a pair is
    // the round button.
    setInterceptsMouseClicks(false, false);
    labelHeight = kLedLabelHeight;
    labelOffset = kLedLabelOffset;
    labelFontSize = kLedFontSize;
    setUpSkinFont(kLedFontSize);
    // An unknown colour never lights: its "on" image is the off image.
    const bool known = colour >= 0 && colour < static_cast<int>(std::size(kLedOnImages));
    // A colour such as 3 or -1 gets the off image for both states, so setting its toggle state
    // changes nothing visible.
    const LedImage on = known ? kLedOnImages[colour] : LedImage{BinaryData::led_off_png, BinaryData::led_off_pngSize};
    setImageData(BinaryData::led_off_png, BinaryData::led_off_pngSize, on.png, on.size);
}

SV1LED::~SV1LED() = default;

void SV1LED::paint(juce::Graphics& g) {
    labelColour = skinTable(this)[0];
    GenComponent::paint(g);
}

// The int argument is ignored, so this LED is always red.
SV1DimmableLED::SV1DimmableLED(int)
    : offImage(juce::ImageCache::getFromMemory(BinaryData::led_off_png, BinaryData::led_off_pngSize)),
      onImage(juce::ImageCache::getFromMemory(BinaryData::led_red_on_png, BinaryData::led_red_on_pngSize)) {
    setInterceptsMouseClicks(false, false);
}

SV1DimmableLED::~SV1DimmableLED() = default;

void SV1DimmableLED::paint(juce::Graphics& g) {
    auto fill = [this](const juce::Image& image) {
        // Each image is stretched to the component's size. An image with zero width or height is
        // given a scale of 1, which avoids a division by zero.
        const float sx =
            image.getWidth() > 0 ? static_cast<float>(getWidth()) / static_cast<float>(image.getWidth()) : 1.0f;
        const float sy =
            image.getHeight() > 0 ? static_cast<float>(getHeight()) / static_cast<float>(image.getHeight()) : 1.0f;
        return juce::AffineTransform::scale(sx, sy);
    };
    if (g.isClipEmpty())
        return;
    // The off image is drawn fully opaque first, and the on image is drawn over it at the
    // brightness opacity. A brightness of 0 shows only the off image, 1 shows the on image fully,
    // and 0.5 blends the two.
    g.drawImageTransformed(offImage, fill(offImage));
    g.setOpacity(brightness);
    g.drawImageTransformed(onImage, fill(onImage));
}

// --- Round button with LED ---------------------------------------------------

SV1ToggleButton::SV1ToggleButton(juce::String label, int colour) : roundButton(colour) {
    setUpPair(*this, roundButton, led, std::move(label));
    roundButton.onClick = [this] {
        // A click flips the stored state, lights the LED to match, then reports the new state.
        // setState below makes the same change without calling onToggle, so a value set from code
        // is not reported back.
        state = !state;
        setLit(led, state);
        if (onToggle)
            onToggle(state);
    };
}

SV1ToggleButton::~SV1ToggleButton() = default;

void SV1ToggleButton::setState(bool on) {
    state = on;
    setLit(led, on);
}

void SV1ToggleButton::paint(juce::Graphics& g) {
    labelColour = skinTable(this)[0];
    GenComponent::paint(g);
}

void SV1ToggleButton::setScaledBounds(int x, int y, int w, int h, float s) {
    layOutPair(*this, roundButton, led, ledHeight, x, y, w, h, s);
}

SV1TriggerButton::SV1TriggerButton(juce::String label, int colour) : roundButton(colour) {
    setUpPair(*this, roundButton, led, std::move(label));
    roundButton.onClick = [this] {
        // The LED lights on the click and goes out in the release handler, so it stays lit only
        // while the button is held.
        setLit(led, true);
        if (onTrigger)
            onTrigger();
    };
    // Released, also outside the button: the LED goes out.
    roundButton.setOnRelease([this] { setLit(led, false); });
}

SV1TriggerButton::~SV1TriggerButton() = default;

void SV1TriggerButton::paint(juce::Graphics& g) {
    labelColour = skinTable(this)[0];
    GenComponent::paint(g);
}

void SV1TriggerButton::setScaledBounds(int x, int y, int w, int h, float s) {
    layOutPair(*this, roundButton, led, ledHeight, x, y, w, h, s);
}

// --- Logos ---------------------------------------------------------------------

VelmoraLogo::VelmoraLogo() {
    setUpLogo(*this, BinaryData::maker_logo_png, BinaryData::maker_logo_pngSize, kMakerHomePage);
}

SV1Logo::SV1Logo() { setUpLogo(*this, BinaryData::product_logo_png, BinaryData::product_logo_pngSize, kProductPage); }

VelmoraClassicLogo::VelmoraClassicLogo() {
    setUpLogo(*this, BinaryData::maker_logo_classic_png, BinaryData::maker_logo_classic_pngSize, kMakerHomePage);
}

JDLLogo::JDLLogo() { setUpLogo(*this, BinaryData::jadeline_logo_png, BinaryData::jadeline_logo_pngSize, kProductPage); }

// --- Text widgets --------------------------------------------------------------

SV1TextView::SV1TextView(bool centred, float) {
    // The text view's font size comes only from the fixed 22-unit size set here.
    fontHeightFactor = 0.0f;
    labelFontSize = kTextViewFontSize;
    setUpSkinFont(kTextViewFontSize);
    editor.setReadOnly(true);
    // Multi-line with word wrap, so long text wraps inside the view.
    editor.setMultiLine(true, true);
    editor.setJustification(centred ? juce::Justification::centredTop : juce::Justification::topLeft);
}

SV1TextView::~SV1TextView() = default;

void SV1TextView::paint(juce::Graphics& g) {
    // The background and both outlines use entry 17, so the outline is not visible against the
    // background. The text uses entry 16.
    const tul::UXColor* skin = skinTable(this);
    labelColour = skin[16];
    editor.setColour(juce::TextEditor::backgroundColourId, skinColour(this, 17));
    setTextColour(editor, skinColour(this, 16));
    editor.setColour(juce::TextEditor::outlineColourId, skinColour(this, 17));
    editor.setColour(juce::TextEditor::focusedOutlineColourId, skinColour(this, 17));
    GenComponent::paint(g);
}

SV1TextField::SV1TextField() {
    fontHeightFactor = kTextFieldHeightFactor;
    labelFontSize = kTextFieldFontSize;
    labelHeight = kTextFieldFontSize;
    setUpSkinFont(kTextFieldFontSize);
}

SV1TextField::~SV1TextField() = default;

void SV1TextField::paint(juce::Graphics& g) {
    labelColour = skinTable(this)[0];
    // The field takes entry 17 with its lightness forced to 0.2, so it stands out from a
    // background of entry 17. The focused outline switches to the text colour.
    editor.setColour(juce::TextEditor::backgroundColourId,
                     skinColour(this, 17).withLightness(kTextFieldFieldLightness));
    setTextColour(editor, skinColour(this, 16));
    editor.setColour(juce::TextEditor::outlineColourId, skinColour(this, 17));
    editor.setColour(juce::TextEditor::focusedOutlineColourId, skinColour(this, 16));
    GenComponent::paint(g);
}

SV1TextButton::~SV1TextButton() = default;

void SV1TextButton::paint(juce::Graphics& g) {
    // The button colour is skin entry 2 at lightness 0.2, read again at every paint.
    button.setColour(juce::TextButton::buttonColourId, skinColour(this, 2).withLightness(kTextButtonLightness));
    button.setColour(juce::TextButton::buttonOnColourId, juce::Colour(kOnColour));
    GenComponent::paint(g);
}

// --- Table base ----------------------------------------------------------------

SV1Table::SV1Table() : table(juce::String(), this) {
    // Multiple selection and click-to-toggle are both on. A subclass that wants one row at a time
    // calls keepSingleSelection from its selection callback.
    table.setMultipleSelectionEnabled(true);
    table.setClickingTogglesRowSelection(true);
}

SV1Table::~SV1Table() = default;

void SV1Table::applySkin() {
    // The list background is black, the same as unselected rows in paintRowFill.
    table.setColour(juce::ListBox::backgroundColourId, juce::Colours::black);
    table.getHeader().setColour(juce::TableHeaderComponent::backgroundColourId,
                                skinColour(this, 2).withLightness(kTableHeaderLightness));
    table.getHeader().setColour(juce::TableHeaderComponent::textColourId, skinColour(this, 8));
}

void SV1Table::paint(juce::Graphics& g) {
    applySkin();
    GenComponent::paint(g);
}

// The opaque list usually covers the whole table, and the framework then
// skips the table's own paint; this runs every time, and a changed colour
// repaints the list.
void SV1Table::paintOverChildren(juce::Graphics&) { applySkin(); }

void SV1Table::setScaledBounds(int x, int y, int w, int h, float s) {
    // The design rectangle is remembered so that placeAgain can repeat this layout.
    designRect[0] = x;
    designRect[1] = y;
    designRect[2] = w;
    designRect[3] = h;
    placed = true;
    GenComponent::setScaledBounds(x, y, w, h, s);
    table.setHeaderHeight(scaled(kTableHeaderHeight, s));
    table.resized();
    // The row height never falls below 1 px, even at very small scales. updateContent then fetches
    // the rows again at the new size.
    table.setRowHeight(std::max(1, scaled(kTableRowHeight, s)));
    table.updateContent();
}

int SV1Table::keepSingleSelection(int lastRowSelected) {
    // The row remembered last time is deselected and the new one recorded, and the earlier row is
    // returned. A negative earlier row deselects nothing, so for clicks on rows 2 and then 5, the
    // second call deselects 2 and returns 2.
    const int before = selectedRow;
    if (before >= 0)
        table.deselectRow(before);
    selectedRow = lastRowSelected;
    return before;
}

void SV1Table::placeAgain() {
    // This does nothing until the table has been placed once, and it then uses the current
    // layoutScale.
    if (placed)
        setScaledBounds(designRect[0], designRect[1], designRect[2], designRect[3], layoutScale);
}

// Returns -1 when no row is selected, otherwise the first row of the selection.
int SV1Table::firstSelectedRow() const { return table.getNumSelectedRows() > 0 ? table.getSelectedRow(0) : -1; }

void SV1Table::paintRowBackground(juce::Graphics& g, int, int width, int height, bool selected) {
    paintRowFill(g, width, height, selected);
}

void SV1Table::paintRowFill(juce::Graphics& g, int width, int height, bool selected) {
    // A selected row is filled with skin entry 9 at the fixed alpha, and any other row is filled
    // black.
    g.setColour(selected ? skinColour(this, 9).withAlpha(kSelectedRowAlpha) : juce::Colours::black);
    g.fillRect(0, 0, width, height);
}

void SV1Table::paintCellText(juce::Graphics& g, const juce::String& text, int width, int height,
                             juce::Justification justification) {
    g.setColour(skinColour(this, 9));
    // The text height is cellTextFactor times the current row height, so cell text scales with the
    // table. Text too long for its cell is cut short with an ellipsis.
    g.setFont(skinFont(cellTextFactor * static_cast<float>(table.getRowHeight())));
    g.drawText(text, 0, 0, width - kCellTextRightMargin, height, justification, true);
}

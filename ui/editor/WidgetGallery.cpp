/*
 * Builds a fixed sampler of skinned widgets for visual checks. Some knobs and buttons are held at
 * set states without notification, and others are bound to parameters of part 0 through
 * addComponent. Every widget is placed from one design-coordinate table. showIn creates the
 * gallery once, owned by the editor, detaches the upper and lower area pages and adds the gallery
 * in their place. parentSizeChanged then positions the gallery from the editor's pane sizes at its
 * layout scale, and resized scales each widget from the table. A small three-row table shows a
 * fixed CC and parameter list.
 */
#include "ui/editor/WidgetGallery.h"

#include "synth/DSPParams.h"
#include "ui/editor/VelmoraASICEditor.h"
#include "ui/toolkit/SV1LookAndFeel.h"

namespace {

// The gallery covers both page areas: the widest page, and the upper and
// lower areas with the gap between them.
constexpr int kDesignWidth = 1290;
// Together with kDesignWidth, this is multiplied by the editor's layout scale to give the
// gallery's bounds.
constexpr int kGalleryDesignHeight = 695;

// Height value given in the layout for widgets whose height this table does not fix; it reaches
// setScaledBounds unchanged.
constexpr int kAutoHeight = -1;
// The first and last titles span the full 1250 width. The middle row splits at x 670 between
// selectors and buttons, where the button widgets start in the layout.
constexpr ParameterPane::SectionHeader kGalleryHeaders[] = {
    {"Knobs, wavetable and wheels", 20, 10, 1250},
    {"Selectors", 20, 215, 630},
    {"Buttons and LEDs", 670, 215, 600},
    {"Logos, text and table", 20, 445, 1250},
};

// Fixes an unbound knob at a value. A 0 to 1 range with interval 0 keeps the value exact, and
// dontSendNotification keeps listeners from reacting to the set.
void holdAt(SV1Knob& knob, const char* label, double value) {
    knob.slider.setRange(0.0, 1.0, 0.0);
    knob.slider.setValue(value, juce::dontSendNotification);
    knob.setLabel(label);
}

// Shows a button as pressed by setting its toggle state without notifying, so no click action
// runs.
void pressed(GenImageButton& b) { b.button.setToggleState(true, juce::dontSendNotification); }

} // namespace

// Column ids 1 and 2 are what paintCell receives as column: id 1 shows the row number, and any
// other id shows a parameter name.
WidgetGallery::Table::Table() {
    table.getHeader().addColumn("CC", 1, 80);
    table.getHeader().addColumn("Parameter", 2, 300);
    addAndMakeVisible(table);
}

void WidgetGallery::Table::paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) {
    // Rows use skin colour 9. Unselected rows keep 30% of its alpha on even rows and 15% on odd
    // ones, so alpha 1.0 becomes 0.3 for row 0 and 0.15 for row 1. Selected rows keep the full
    // alpha.
    tul::UXColor c = skinTable(this)[9];
    if (!selected)
        c.a *= row % 2 == 0 ? 0.3f : 0.15f;
    g.setColour(tul::UXDrawContext::toColour(c));
    g.fillRect(0, 0, width, height);
}

void WidgetGallery::Table::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool) {
    // Names cycle with row % 3; with getNumRows returning 3, each row gets a different name.
    static const char* const kIds[] = {"FilterFreq", "Osc1Detune", "AmpEnvAttack"};
    g.setColour(tul::UXDrawContext::toColour(skinTable(this)[16]));
    // The font size follows the row height through cellTextFactor, so text scales with the table.
    g.setFont(skinFont(cellTextFactor * static_cast<float>(height)));
    // Column 1 shows row + 1, so rows read 1 to 3; text is inset 4 pixels on each side.
    g.drawText(column == 1 ? juce::String(row + 1) : juce::String(kIds[row % 3]), 4, 0, width - 8, height,
               juce::Justification::centredLeft);
}

// Part 0, passed to the base pane, is the part the bound controls below use.
WidgetGallery::WidgetGallery(PluginProcessor& processor) : ParameterPane(processor, 0) {
    designWidth = kDesignWidth;
    designHeight = kGalleryDesignHeight;

    // The three range knobs use their own value as their label.
    holdAt(knobAtStart, "0", 0.0);
    holdAt(knobAtMiddle, "0.5", 0.5);
    holdAt(knobAtEnd, "1", 1.0);
    holdAt(volumeKnob, "Osc Vol", 0.8);
    holdAt(tableKnob, "Table", 0.25);
    // The list shares the wavetable record with the knob above, so both show one value.
    addComponent(&cutoffKnob, DSPParams::kFilterFreq, 0);
    addComponent(&detuneKnob, DSPParams::kOsc1Detune, 0);
    addComponent(&wavetableKnob, DSPParams::kOsc1Wavetable, 0);
    addComponent(&wavetableList, DSPParams::kOsc1Wavetable, 0);
    wavetableList.setLabel("Wavetable list");
    // The mod wheel is set to 0.75 without notification; it is the only wheel given a value here.
    modWheel.slider.setValue(0.75, juce::dontSendNotification);

    addComponent(&shapeSelector, DSPParams::kLfo1Waveform, 0);
    addComponent(&limitSelector, DSPParams::kOsc1LimitWaves, 0);
    addComponent(&modeButton, DSPParams::kOsc1PitchMode, 0);
    addComponent(&glideButton, DSPParams::kGlideType, 0);
    addComponent(&tuningBox, DSPParams::kTemperament, 0);

    grayButton.setLabel("Gray");
    grayButtonPressed.setLabel("Pressed");
    pressed(grayButtonPressed);
    redRound.setLabel("Red");
    redRoundPressed.setLabel("Pressed");
    pressed(redRoundPressed);
    // Items do nothing when chosen; they only fill the menu.
    menuButton.addItem("First item", [] {});
    menuButton.addItem("Second item", [] {});
    ctButton.setLabel("CT");
    // Every LED gets the same label mode and a 24-pixel label offset, and each LED except ledOff
    // is pressed so it lights.
    for (auto [led, label] : {std::pair<SV1LED*, const char*>{&ledOff, "Off"},
                              {&redLed, "Red"},
                              {&greenLed, "Green"},
                              {&amberLed, "Amber"}}) {
        led->setLabel(label);
        led->labelMode = 4;
        led->labelOffset = 24.0f;
        if (led != &ledOff)
            pressed(*led);
    }
    // Half brightness and an on toggle show these widgets' in-between and active looks.
    dimmedLed.brightness = 0.5f;
    toggleButton.setState(true);

    // Fixed texts give the text view, field and button something to render.
    textView.editor.setText("A read-only text view: the dialogs show their messages in it, wrapped "
                            "across lines as needed.");
    textField.setLabel("Preset name");
    textField.editor.setText("First Light");
    textButton.button.setButtonText("OK");

    // Design coordinates of every widget.
    layout = {
        {&knobAtStart, 20, 40, 65, 85},
        {&knobAtMiddle, 105, 40, 65, 85},
        {&knobAtEnd, 190, 40, 65, 85},
        {&cutoffKnob, 275, 40, 65, 85},
        {&detuneKnob, 360, 40, 65, 85},
        {&volumeKnob, 445, 40, 65, 85},
        {&tableKnob, 530, 40, 65, 85},
        {&wavetableKnob, 630, 35, 140, 168},
        {&wavetableList, 790, 40, 170, 85},
        {&pitchWheel, 1000, 35, 50, 170},
        {&modWheel, 1080, 35, 50, 170},
        {&shapeSelector, 20, 245, 65, kAutoHeight},
        {&limitSelector, 105, 245, 65, kAutoHeight},
        {&modeButton, 190, 245, 130, 80},
        {&glideButton, 340, 245, 130, 80},
        {&tuningBox, 490, 245, 150, 85},
        {&grayButton, 670, 245, 130, 80},
        {&grayButtonPressed, 810, 245, 130, 80},
        {&redRound, 950, 240, 80, 100},
        {&redRoundPressed, 1040, 240, 80, 100},
        {&menuButton, 1130, 245, 130, 80},
        {&ctButton, 670, 340, 130, 80},
        {&ledOff, 820, 345, 110, 18},
        {&redLed, 820, 367, 110, 18},
        {&greenLed, 820, 389, 110, 18},
        {&amberLed, 820, 411, 110, 18},
        {&dimmedLed, 930, 345, 18, 18},
        {&toggleButton, 1040, 345, 60, kAutoHeight},
        {&triggerButton, 1130, 345, 60, kAutoHeight},
        {&makerLogo, 20, 485, 200, kAutoHeight},
        {&classicLogo, 240, 475, 200, kAutoHeight},
        {&productLogo, 460, 470, 150, kAutoHeight},
        {&jadelineLogo, 630, 470, 150, kAutoHeight},
        {&textView, 810, 470, 260, 110},
        {&textButton, 1090, 470, 110, 30},
        {&textField, 810, 600, 380, 30},
        {&table, 20, 560, 420, 110},
    };
    // A widget that is already a child of the gallery is skipped, so no widget is added a second
    // time.
    for (const Place& p : layout)
        if (p.widget->getParentComponent() != this)
            addAndMakeVisible(p.widget);
}

WidgetGallery::~WidgetGallery() = default;

// The gallery is made on the first call and kept in the editor's developerPage; later calls reuse
// it.
void WidgetGallery::showIn(VelmoraASICEditor& editor) {
    if (editor.developerPage == nullptr)
        editor.developerPage = std::make_unique<WidgetGallery>(editor.processor);
    // It takes the place of the pages of both areas (so a part switch,
    // which follows the pages on screen, leaves it alone).
    for (EditorPane* page : editor.upperAreaPanes)
        editor.removeChildComponent(page);
    // The pages are only detached, not deleted, so the gallery alone fills both areas.
    for (EditorPane* page : editor.lowerAreaPanes)
        editor.removeChildComponent(page);
    // parentSizeChanged is called directly so the gallery is placed at once rather than on the
    // next resize of the editor.
    editor.addAndMakeVisible(*editor.developerPage);
    editor.developerPage->parentSizeChanged();
    // An overlay on screen stays above it.
    if (editor.currentOverlay != nullptr)
        editor.currentOverlay->toFront(false);
}

void WidgetGallery::parentSizeChanged() {
    // Only a parent of the editor's type supplies the scale and pane sizes; under any other parent
    // the bounds stay unchanged.
    const auto* editor = dynamic_cast<VelmoraASICEditor*>(getParentComponent());
    if (editor == nullptr)
        return;
    // The origin is the upper-left pane's design width across and the top pane's design height
    // down, all times the scale. At scale 0.5 the 1290 by 695 area becomes 645 by 347 pixels after
    // truncation.
    const float s = editor->layoutScale;
    const float x = static_cast<float>(editor->upperLeftPane.designWidth);
    const float y = static_cast<float>(editor->topPane.designHeight);
    setBounds(static_cast<int>(x * s), static_cast<int>(y * s), static_cast<int>(kDesignWidth * s),
              static_cast<int>(kGalleryDesignHeight * s));
}

void WidgetGallery::resized() {
    // The scale is taken from the new width, and each table entry is multiplied by it.
    scale = scaleForWidth();
    for (const Place& p : layout)
        p.widget->setScaledBounds(p.x, p.y, p.w, p.h, scale);
}

// Paints only the section titles; the widgets draw themselves.
void WidgetGallery::paint(juce::Graphics& g) { paintPage(g, kGalleryHeaders); }

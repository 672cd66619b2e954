// The skin's widgets that are bound to no parameter; their owners (pages,
// panes, menus, dialogs) wire their callbacks and place them with
// setScaledBounds.
//
// Image buttons, LEDs and logos. Skin buttons act on the press of the left
// button (before release); the right button does nothing on them. Their
// labels sit in a band below the image (label mode 2):
// - SV1HorizontalButton, SV1RoundButton: gray (colour 0) or red (1) images;
//   set onClick.
// - SV1MenuButton: a horizontal button that opens its popup menu; owners
//   rebuild the menu in onBeforeShow and add items with actions.
// - CTButton: the gray horizontal button of the oscillator page.
// - SV1LED: red, green or amber; lit while its inner button's toggle state
//   is on (set it with led.button.setToggleState(on, dontSendNotification)).
//   Takes no clicks, so a press reaches whatever lies below it.
// - SV1DimmableLED: write brightness (0 to 1) and repaint.
// - SV1ToggleButton: a round button with an LED above it that latches;
//   onToggle gets the new state; setState shows a stored state silently.
// - SV1TriggerButton: the same, momentary: the LED is lit while the button
//   is held; onTrigger runs once per press.
// - The four logos open the maker's or the product's web page on a click
//   (on release, as plain image buttons); owners may replace onClick.
//
// Text widgets and the table base. Each writes its skin colours into the
// framework component it wraps at every paint, so a skin switch needs only
// a repaint:
// - SV1TextView: read-only multi-line text (the overlay dialogs).
// - SV1TextField: an editable line with a label (the save dialog's name).
// - SV1TextButton: the dialogs' text button; set button.onClick.
// - SV1Table: the base of the table editors; a subclass adds the header
//   columns, makes `table` a visible child, places it, and draws rows and
//   cells (skin entry 9, text at cellTextFactor x the row height).
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/GenComponent.h"

// The skin's image button: the text band below the image, the skin font,
// acting on the press of the left button.
class SV1Button : public GenImageButton {
public:
    SV1Button();
    ~SV1Button() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SV1Button)
};

// colour 0 gray, 1 red; any other colour shows no image (only the label).
class SV1HorizontalButton : public SV1Button {
public:
    explicit SV1HorizontalButton(int colour);
    ~SV1HorizontalButton() override;
};

// colour 0 gray, 1 red; the round image sits inside the insets.
class SV1RoundButton : public SV1Button {
public:
    explicit SV1RoundButton(int colour);
    ~SV1RoundButton() override;
};

// A horizontal button that opens a popup menu on press. The label takes
// skin entry labelColourIndex (0 or 6).
class SV1MenuButton : public SV1HorizontalButton {
public:
    SV1MenuButton(juce::String label, int colour, int labelColourIndex);
    ~SV1MenuButton() override;

    // Appends an item that runs action when chosen.
    void addItem(juce::String text, std::function<void()> action);
    void paint(juce::Graphics& g) override;

    juce::PopupMenu menu;
    int labelColourIndex;
    std::function<void()> onBeforeShow; // rebuilds the menu as it opens
};

class CTButton : public SV1HorizontalButton {
public:
    explicit CTButton(int unused = 0);
    ~CTButton() override;
    void paint(juce::Graphics& g) override;
};

// colour 0 red, 1 green, 2 amber (any other: never lit).
class SV1LED : public GenImageButton {
public:
    explicit SV1LED(int colour);
    ~SV1LED() override;
    void paint(juce::Graphics& g) override;
};

// A red LED lit by a brightness from 0 (off) to 1 (fully on).
class SV1DimmableLED : public GenComponent {
public:
    explicit SV1DimmableLED(int unused = 0);
    ~SV1DimmableLED() override;
    void paint(juce::Graphics& g) override;

    juce::Image offImage;
    juce::Image onImage;
    float brightness = 0.0f;
};

// A latching round button with an LED above it.
class SV1ToggleButton : public GenComponent {
public:
    SV1ToggleButton(juce::String label, int colour);
    ~SV1ToggleButton() override;

    // Shows a state without calling onToggle.
    void setState(bool on);
    void paint(juce::Graphics& g) override;
    // h = -1: the natural height (LED + w + band - 28).
    void setScaledBounds(int x, int y, int width, int height, float scale) override;

    SV1RoundButton roundButton;
    SV1LED led{0};
    int ledHeight = 18; // design units
    bool state = false;
    std::function<void(bool)> onToggle;
};

// A momentary round button with an LED above it, lit while held.
class SV1TriggerButton : public GenComponent {
public:
    SV1TriggerButton(juce::String label, int colour);
    ~SV1TriggerButton() override;

    void paint(juce::Graphics& g) override;
    void setScaledBounds(int x, int y, int width, int height, float scale) override;

    SV1RoundButton roundButton;
    SV1LED led{0};
    int ledHeight = 18;
    std::function<void()> onTrigger;
};

// The maker's logo.
class VelmoraLogo : public GenImageButton {
public:
    VelmoraLogo();
};

// The product logo.
class SV1Logo : public GenImageButton {
public:
    SV1Logo();
};

// The maker's logo of the classic look.
class VelmoraClassicLogo : public GenImageButton {
public:
    VelmoraClassicLogo();
};

// The Jadeline logo.
class JDLLogo : public GenImageButton {
public:
    JDLLogo();
};

// Read-only, word-wrapped text; its size follows the label size (22) times
// the layout scale. centred: lines centred from the top, else from the
// top-left corner.
class SV1TextView : public GenTextEditor {
public:
    explicit SV1TextView(bool centred, float unused = 0.0f);
    ~SV1TextView() override;
    void paint(juce::Graphics& g) override;
};

// An editable single line, its text 0.75 x the field's height.
class SV1TextField : public GenTextEditor {
public:
    SV1TextField();
    ~SV1TextField() override;
    void paint(juce::Graphics& g) override;
};

class SV1TextButton : public GenTextButton {
public:
    SV1TextButton() = default;
    ~SV1TextButton() override;
    void paint(juce::Graphics& g) override;
};

// Base of the table editors. Rows toggle their selection on a click and
// several may be selected.
class SV1Table : public GenComponent, public juce::TableListBoxModel {
public:
    SV1Table();
    ~SV1Table() override;

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    // Header 19 and rows 20 design units high (rows at least one pixel).
    void setScaledBounds(int x, int y, int width, int height, float scale) override;

    int getNumRows() override = 0;
    // paintRowFill, whatever the row.
    void paintRowBackground(juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height,
                   bool rowIsSelected) override = 0;

    juce::TableListBox table;
    int selectedRow = -1;        // the subclasses keep the last selected row here
    float cellTextFactor = 0.9f; // cell text height / row height

protected:
    // The table editors keep at most one row selected over the list's
    // click-toggling: a subclass's selectedRowsChanged calls this first. It
    // deselects the row remembered before (the list then calls
    // selectedRowsChanged again, which finds nothing more to deselect),
    // remembers lastRowSelected and returns the row remembered before (-1
    // for none).
    int keepSingleSelection(int lastRowSelected);
    // The list's first selected row, or -1.
    int firstSelectedRow() const;
    // Places the table again at its last design rectangle and scale (a
    // subclass's layout may depend on its selection); nothing before the
    // first placement.
    void placeAgain();
    // The table editors' rows: a selected row in skin entry 9 at alpha 0x59,
    // any other opaque black; cell text in skin entry 9 (its own alpha), the
    // skin font at cellTextFactor x the row height, inside (0, 0, width - 10,
    // height), shortened with an ellipsis when it does not fit.
    void paintRowFill(juce::Graphics& g, int width, int height, bool selected);
    void paintCellText(juce::Graphics& g, const juce::String& text, int width, int height,
                       juce::Justification justification);

private:
    void applySkin();

    int designRect[4] = {0, 0, 0, 0}; // x, y, width, height of the last placement
    bool placed = false;
};

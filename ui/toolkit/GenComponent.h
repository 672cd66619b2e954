// The widget base: every widget a pane binds to a parameter record or lays
// out from design coordinates is a GenComponent. It draws its text band
// (label, or a value text that replaces it) in one of four positions, keeps
// the layout scale of its last placement, offers the nine operations through
// which a pane binds and places any widget alike, and turns a right press
// anywhere on it or its children into showContextMenu().
//
// UXBase is the mix-in that holds the font record the drawing layer's
// drawText takes; widgets, panes and displays carry it.
//
// The generic wrappers put one framework control each into a GenComponent,
// so it gets the text band, the layout scale and the uniform binding and
// placement: GenImageButton (the base of the skin buttons, LEDs and logos),
// GenTextEditor, GenTextButton, GenEmptyButton (a click area over content
// its owner paints) and GenComboBox (bound to a choice parameter). Each
// places its control inside itself in setScaledBounds; only GenComboBox
// binds to a parameter itself.
//
// Threading: message thread only.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/toolkit/ParamAttachment.h"
#include "ui/toolkit/uxdraw.h"

#include <functional>
#include <memory>

// A design coordinate at a layout scale, in whole pixels (truncated).
inline int scaled(float designValue, float scale) { return static_cast<int>(designValue * scale); }

// A callback that may run after its component is gone (a popup menu's
// result, an asynchronous call, a dialog's answer) runs f only while the
// component still exists; otherwise it does nothing.
template <typename Function>
auto whileAlive(juce::Component& component, Function f) {
    return
        [target = juce::Component::SafePointer<juce::Component>(&component), f = std::move(f)](auto&&... args) mutable {
            if (target != nullptr)
                f(std::forward<decltype(args)>(args)...);
        };
}

// The host parameter id a widget binds to: the record's id followed by the
// pane's suffix; "unknown" in place of the id for an index outside the
// parameter table (no parameter has that id).
juce::String hostParameterId(int recordIndex, const juce::String& idSuffix);

class UXBase {
public:
    UXBase() = default;
    UXBase(const UXBase&) = delete;
    UXBase& operator=(const UXBase&) = delete;

    // Points the font record at a skin-typeface font object of the given
    // design size (truncated to an int) and marks it valid.
    void setUpSkinFont(float size);

    tul::UXFont font;
    juce::Font fontObject;
    int textSize = 0;               // the text size last asked for
    const char* textName = nullptr; // a name for the font in use; nothing draws with it
};

class GenComponent : public juce::Component, public UXBase {
public:
    GenComponent();
    ~GenComponent() override;

    // Binding and placement, the same for every widget (the pane's
    // addComponent and layout call these). The base binds nothing.
    virtual void attachParam(juce::AudioProcessorValueTreeState& tree, int recordIndex, juce::String idSuffix);
    virtual void setBipolar(bool bipolar);
    virtual void setValueFromTextFunction(std::function<double(const juce::String&)> function);
    virtual void setTextFromValueFunction(std::function<juce::String(double)> function);
    virtual void setLabel(juce::String text);
    virtual void setLabelFontSize(float size);
    virtual void setLabelColor(tul::UXColor colour);
    // Bounds = the design rectangle times scale, each product in float
    // truncated toward zero; the scale is kept as layoutScale.
    virtual void setScaledBounds(int x, int y, int width, int height, float scale);
    // Called for a right press on the widget or any of its children.
    virtual void showContextMenu();

    // The text band below the widget (label mode 2) as the skin's controls
    // have it: band height and distance from the bottom edge, the label size,
    // and the skin font at that size.
    void setLabelBelow(float height, float offset, float fontSize);

    // Options for a popup menu of this widget: it is the target, its
    // top-most ancestor the parent.
    juce::PopupMenu::Options getOptionsForPopupMenu();

    void paint(juce::Graphics& g) override;

    float layoutScale = 1.0f;
    float labelFontSize = 15.0f; // design units
    tul::UXColor labelColour;
    tul::UXColor valueColour;
    float labelHeight = 15.0f; // text band height, design units
    float labelOffset = 8.0f;  // band distance from the edge (modes 1, 2); control start (3); text start (4)
    juce::String labelText;
    juce::String valueText; // shown instead of the label while not empty
    // 1 top, 2 bottom, 3 left column, 4 right of an image; others: no text.
    int labelMode = 1;

    class MouseListener : public juce::MouseListener {
    public:
        explicit MouseListener(GenComponent& owner) : widget(owner) {}
        void mouseDown(const juce::MouseEvent& e) override;
        GenComponent& widget;
    };

private:
    MouseListener mouseListener{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GenComponent)
};

// An image button drawn from two PNG images held in memory (normal and
// pressed), with a click callback for the left button and four insets (design
// units) that place the image inside the widget.
class GenImageButton : public GenComponent {
public:
    GenImageButton();
    ~GenImageButton() override;

    // Loads the images (through the framework's image cache). downPng may be
    // null: the pressed image then stays as it was.
    void setImageData(const char* normalPng, int normalSize, const char* downPng, int downSize);
    // f runs on every state change of the inner button except into the
    // pressed state (release, and the pointer entering or leaving).
    void setOnRelease(std::function<void()> f);

    // A negative height follows the normal image's aspect (plus the text
    // band when a label sits above or below).
    void setScaledBounds(int x, int y, int width, int height, float scale) override;

    class ImageButton : public juce::ImageButton {
    public:
        explicit ImageButton(GenImageButton& owner) : owner(owner) {}
        void clicked(const juce::ModifierKeys& modifiers) override;
        using juce::ImageButton::clicked;
        GenImageButton& owner;
    };

    struct Insets {
        int left = 0;
        int right = 0;
        int top = 0;
        int bottom = 0;
    };

    ImageButton button{*this};
    juce::Image normalImage;
    juce::Image downImage;
    juce::Image overImage;
    Insets insets;
    std::function<void()> onClick; // left-button clicks only

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GenImageButton)
};

// A text editor whose font height follows the widget's height (or the label
// size); in label mode 3 the editor starts at labelOffset, right of its
// label. The base of the text view and text field.
class GenTextEditor : public GenComponent {
public:
    GenTextEditor();

    void setScaledBounds(int x, int y, int width, int height, float scale) override;

    juce::TextEditor editor;
    // Font height as a fraction of the widget height; 0 or less: the label
    // font size (times the scale) instead.
    float fontHeightFactor = 0.6f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GenTextEditor)
};

// A framework text button filling the widget (no text band is reserved).
class GenTextButton : public GenComponent {
public:
    // The button's colour while toggled on: opaque grey.
    static constexpr juce::uint32 kOnColour = 0xff808080;

    GenTextButton();

    void setScaledBounds(int x, int y, int width, int height, float scale) override;

    juce::TextButton button;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GenTextButton)
};

// An invisible button filling the widget: a click area laid over content
// its owner paints. The owner attaches the button's callbacks.
class GenEmptyButton : public GenComponent {
public:
    GenEmptyButton();

    void setScaledBounds(int x, int y, int width, int height, float scale) override;

    class Button : public juce::Button {
    public:
        Button() : juce::Button(juce::String()) {}
        void paintButton(juce::Graphics&, bool, bool) override {}
    };
    Button button;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GenEmptyButton)
};

// A combo box bound to a choice parameter: its items are the parameter's
// choices with item ids 1, 2, 3 ... (item id = value index + 1, 0 nothing
// selected); choosing an item sets the value as one complete gesture and a
// parameter change selects the matching item. onChange runs whenever the
// selection really changes, by the user or by the parameter; a selection
// made without notification runs nothing. Pages also use it unbound, as a
// plain list (the preset browser fills its lists in onBeforePopup).
class GenComboBox : public GenComponent, public juce::ComboBox::Listener {
public:
    GenComboBox();
    ~GenComboBox() override;

    // Binds to the record's id + idSuffix, once per widget. An id that names
    // no parameter, or one that is not a choice parameter, is refused: the
    // box stays as it was, unbound.
    void attachParam(juce::AudioProcessorValueTreeState& tree, int recordIndex, juce::String idSuffix) override;
    void setScaledBounds(int x, int y, int width, int height, float scale) override;
    void comboBoxChanged(juce::ComboBox* box) override;

    class ComboBox : public juce::ComboBox {
    public:
        ComboBox() : juce::ComboBox(juce::String()) {}
        // Runs onBeforePopup first, so items it adds or removes are in the
        // list that opens.
        void showPopup() override;
        // Passes a new colour to the text field in place: the base class
        // rebuilds the field, which ends a name being typed in it.
        void colourChanged() override;
        std::function<void()> onBeforePopup;
    };

    ComboBox comboBox;
    std::function<void()> onChange;
    std::unique_ptr<ComboBoxParamAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GenComboBox)
};

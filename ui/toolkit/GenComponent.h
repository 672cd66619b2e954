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
// GenImageButton is the generic image-button wrapper the skin buttons, LEDs
// and logos are built on.
//
// Threading: message thread only.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/toolkit/uxdraw.h"

#include <functional>
#include <memory>

// A callback that may run after its component is gone (a popup menu's
// result, an asynchronous call, a dialog's answer) runs f only while the
// component still exists; otherwise it does nothing.
template <typename Function>
auto whileAlive(juce::Component& component, Function f) {
    return [target = juce::Component::SafePointer<juce::Component>(&component), f = std::move(f)](auto&&... args) mutable {
        if (target != nullptr)
            f(std::forward<decltype(args)>(args)...);
    };
}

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

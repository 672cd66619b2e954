// The filmstrip controls of the pages:
// - SV1Knob: the rotary parameter knob (gray or red strip), with a ring
//   around it, end markers, a value arc in skin entry 4, and the value text
//   in place of its label while the pointer is over it. A vertical drag of
//   250 pixels covers the range; double-click returns to the default; a right
//   press opens the parameter menu. SV1OscVolKnob draws the arc's top part
//   in skin entry 3; SV1TableKnob is the plain knob beside the tables.
//   Pages pass (strip 0 or 1, label entry 0, value entry 1); the top bar's
//   volume knob (0, 6, 6).
// - SV1WavetableSelector: the big multi-turn wavetable knob (its strip
//   passes 3.75 times over the range, 2000 pixels of drag); a page shows a
//   WavetableComboBox bound to the same record beside it, and calls
//   setClassicLook from its setClassicMode.
// - SV1Wheel: the pitch wheel (springs back to 0.5 on release) or the
//   modulation wheel (stays); bound to no parameter, it reports through
//   onValueChange, and has no context menu.
// A page constructs knobs and selectors as members, binds them with
// EditorPane::addComponent and places them with setScaledBounds.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/GenSlider.h"
#include "ui/toolkit/SV1ParamHandler.h"

class SV1Knob : public SV1ParamHandler, public GenImageStripSlider {
public:
    // strip 0 gray, 1 red (any other: no image); the label and the value
    // text take the skin entries given.
    SV1Knob(int strip, int labelColourIndex, int valueColourIndex);
    ~SV1Knob() override;

    void attachParam(juce::AudioProcessorValueTreeState& tree, int recordIndex, juce::String idSuffix) override;
    // The strip is a square 7 units inside the widget (at its right end when
    // a label stands to its left, mode 3).
    void setScaledBounds(int x, int y, int width, int height, float scale) override;
    void showContextMenu() override;
    void paint(juce::Graphics& g) override;

    // The value arc on the ring of diameter d (pixels) whose top is at top.
    virtual void drawValueIndicator(juce::Graphics& g, float cx, float d, float top);

    int labelColourIndex;
    int valueColourIndex;
    int strip;
    float currentValue = 0.0f;

protected:
    // The slider's position in its range, 0 to 1.
    float proportion() const;

private:
    void valueChanged();
    void showValueText(bool show);

    struct MouseListener : juce::MouseListener {
        explicit MouseListener(SV1Knob& k) : knob(k) {}
        void mouseEnter(const juce::MouseEvent&) override { knob.showValueText(true); }
        void mouseExit(const juce::MouseEvent&) override { knob.showValueText(false); }
        SV1Knob& knob;
    };
    MouseListener mouseListener{*this};
};

// The oscillator volume knob: above 0.5875 of its range the arc turns red.
class SV1OscVolKnob : public SV1Knob {
public:
    using SV1Knob::SV1Knob;
    void drawValueIndicator(juce::Graphics& g, float cx, float d, float top) override;
};

// The knob beside the tuning, velocity and control tables.
class SV1TableKnob : public SV1Knob {
public:
    using SV1Knob::SV1Knob;
};

// The big knob's drawing: the filmstrip and its label below.
class SV1BigRedKnob : public GenImageStripSlider {
public:
    void paint(juce::Graphics& g) override;
};

class SV1WavetableSelector : public SV1ParamHandler, public SV1BigRedKnob {
public:
    // Full-range drag distance, pixels.
    static constexpr int kDragPixels = 2000;
    static constexpr float kTurns = 3.75f;

    SV1WavetableSelector();
    ~SV1WavetableSelector() override;

    void attachParam(juce::AudioProcessorValueTreeState& tree, int recordIndex, juce::String idSuffix) override;
    void setLabel(juce::String text) override;
    void showContextMenu() override;

    // The classic look's strip, or the default one; the value and the frame
    // stay. Decodes the classic strip the first time it is asked for.
    void setClassicLook(bool classic);
};

class SV1Wheel : public GenImageStripSlider {
public:
    // Full-range drag distance, pixels.
    static constexpr int kDragPixels = 150;

    SV1Wheel(juce::String label, bool springBack);
    ~SV1Wheel() override;

    void paint(juce::Graphics& g) override;
    // The strip keeps at least the width-to-height ratio 0.42 and sits a third
    // of the way down the space above the label.
    void setScaledBounds(int x, int y, int width, int height, float scale) override;

    const bool springBack;
    // Runs when a mouse button is released over the wheel; at first it
    // returns a spring-back wheel to 0.5.
    std::function<void()> onMouseUp;
    // Receives every new value, 0 to 1.
    std::function<void(float)> onValueChange;

private:
    struct MouseListener : juce::MouseListener {
        explicit MouseListener(SV1Wheel& w) : wheel(w) {}
        void mouseUp(const juce::MouseEvent&) override {
            if (wheel.onMouseUp)
                wheel.onMouseUp();
        }
        SV1Wheel& wheel;
    };
    MouseListener mouseListener{*this};
};

// The selector controls: they show and choose one value of a discrete
// parameter record.
// - SV1ComboBox: the skinned combo box, label below, bound through its
//   combo-box binding (item id = value index + 1); also a plain unbound list
//   (the browser, the save dialog, the wave editor). WavetableComboBox is
//   the wavetable list beside the big wavetable knob.
// - SV1LEDSelector: a column of LEDs, one per value (highest on top), with a
//   round step button below; or one LED for an on/off record. A press on an
//   LED row chooses that value; the step button steps and wraps.
// - SV1PopupButton: a horizontal button showing the current value's text; a
//   press toggles a two-value record or opens a menu of all values.
// The LED selector and the popup button are parameter controls: they offer
// the parameter menu (SV1ParamHandler) on a right press. Every value they
// set is one complete host gesture.
//
// A page constructs them as members, binds them with
// EditorPane::addComponent and places them with setScaledBounds.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/SV1ParamHandler.h"
#include "ui/toolkit/SV1Widgets.h"

#include <vector>

class SV1ComboBox : public GenComboBox {
public:
    SV1ComboBox();
    void paint(juce::Graphics& g) override;
};

// The wavetable list: a skinned combo box with a darker face.
class WavetableComboBox : public SV1ComboBox {
public:
    WavetableComboBox() = default;
    void paint(juce::Graphics& g) override;
};

class SV1LEDSelector : public SV1ParamHandler, public GenComponent {
public:
    // recordIndex: the record whose name, values and default are shown (the
    // binding decides which parameter is set). single: one LED for an on/off
    // record.
    SV1LEDSelector(int recordIndex, bool single, int unused = 0);
    ~SV1LEDSelector() override;

    void paint(juce::Graphics& g) override;
    void attachParam(juce::AudioProcessorValueTreeState& tree, int recordIndex, juce::String idSuffix) override;
    // h = -1: the natural height (one row per LED of ledSpacing units).
    void setScaledBounds(int x, int y, int width, int height, float scale) override;
    void showContextMenu() override;

    int ledSpacing = 18; // design units per LED row
    SV1RoundButton stepButton{0};
    std::vector<std::unique_ptr<SV1LED>> leds;
    int ledCount = 0;
    int currentIndex = -1; // the value index last received

private:
    void showIndex(float plainValue);
    void step();
    void rowPressed(float y);
    void set(int index);

    struct MouseListener : juce::MouseListener {
        explicit MouseListener(SV1LEDSelector& s) : selector(s) {}
        void mouseDown(const juce::MouseEvent& e) override;
        SV1LEDSelector& selector;
    };
    MouseListener mouseListener{*this};
};

class SV1PopupButton : public SV1ParamHandler, public SV1HorizontalButton {
public:
    // colour 0 gray, 1 red.
    explicit SV1PopupButton(int colour, int unused = 0);
    ~SV1PopupButton() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void attachParam(juce::AudioProcessorValueTreeState& tree, int recordIndex, juce::String idSuffix) override;
    void showContextMenu() override;

    int currentIndex = -1;
    juce::String valueString;
    // The value text (design units); pages change them (the multi page's
    // instrument columns use 16, 3 and 20).
    float valueFontSize = 14.0f;
    int valueTop = 10;
    int valueBottom = 30;

private:
    void popup();
};

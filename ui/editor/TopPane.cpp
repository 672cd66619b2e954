/*
 * Lays out, paints and feeds the editor's top bar. The constructor adds the children and binds the
 * instrument box and the master volume knob to their parameters. resized places every child from a
 * fixed table of design units scaled by scaleForWidth. The editor's timer calls timerUpdate, which
 * passes the processor's load and output peaks to the meters. parameterChanged attaches or
 * detaches the multi-mode controls and limits the instrument box to the instruments in play.
 */
#include "ui/editor/TopPane.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"
#include "ui/toolkit/SV1LookAndFeel.h"

namespace {

// The bar's height in design units, used by finalizeLayout and as the preset browser's height.
constexpr int kDesignHeight = 70;
// The image-button wrapper takes the height from the image.
constexpr int kAuto = -1;

// The bar's layout in design units. x counts from the bar's right edge (its
// design width) where fromRight is set. The browser's six widgets are its
// children: their places are relative to the browser.
struct Place {
    int x, y, w, h;
    bool fromRight = false;
};
constexpr Place kBankBox{30, 20, 170, 28};
constexpr Place kProgramBox{220, 20, 200, 28};
constexpr Place kPrevButton{440, 18, 54, kAuto};
constexpr Place kNextButton{504, 18, 54, kAuto};
constexpr Place kInitMenu{594, 18, 54, kAuto};
constexpr Place kSaveButton{658, 18, 54, kAuto};
constexpr Place kPresetSelector{0, 2, 712, kDesignHeight};
constexpr Place kFunctionsMenu{748, 20, 54, kAuto};
constexpr Place kMultiMenu{838, 20, 54, kAuto};
constexpr Place kInstrumentBox{905, 20, 115, 28};
constexpr Place kMasterVolumeKnob{1000, 11, 160, 50};
constexpr Place kLevelMeter{1172, 15, 15, 43};
// With fromRight, a design width of 1375 puts the CPU meter at x = 1375 - 560 = 815.
constexpr Place kCpuMeter{560, 10, 60, 10, true};
constexpr Place kProductLogo{150, 10, 140, kAuto, true};
constexpr Place kJadelineLogo{148, 12, 135, kAuto, true};

// The master volume knob's label column, left of the knob.
constexpr int kLabelColumnMode = 3;
constexpr float kMasterLabelOffset = 115.0f;
constexpr float kMasterLabelFontSize = 17.0f;
constexpr int kTextEntry = 6;
constexpr int kBarEntry = 5;

constexpr int kNumInstruments = 8;

// Right-anchored places need designWidth, which the editor sets after finalizeLayout has left it
// at 0.
int xOf(const Place& p, int designWidth) { return p.fromRight ? designWidth - p.x : p.x; }

void place(GenComponent& widget, const Place& p, int designWidth, float s) {
    widget.setScaledBounds(xOf(p, designWidth), p.y, p.w, p.h, s);
}

// Panes and displays that are no widgets: the same rule, each product
// truncated.
void place(juce::Component& c, const Place& p, int designWidth, float s) {
    // Each product is truncated, not rounded: 215 at scale 0.75 gives 161.25 and becomes 161.
    auto scaled = [s](int v) { return static_cast<int>(static_cast<float>(v) * s); };
    c.setBounds(scaled(xOf(p, designWidth)), scaled(p.y), scaled(p.w), scaled(p.h));
}

} // namespace

TopPane::TopPane(PluginProcessor& processor)
    : EditorPane(processor, {}),
      presetSelector(processor, 0, true),
      functionsMenu(processor, presetSelector),
      multiMenu(processor),
      masterVolumeKnob(0, kTextEntry, kTextEntry) {
    addAndMakeVisible(presetSelector);
    addAndMakeVisible(multiMenu);
    addComponent(&instrumentBox, DSPParams::kSelectedInstrument, -1);
    instrumentBox.setLabel({});
    addAndMakeVisible(functionsMenu);
    addComponent(&masterVolumeKnob, DSPParams::kMasterVolume, -1);
    masterVolumeKnob.setLabel("Master Vol");
    masterVolumeKnob.labelMode = kLabelColumnMode;
    masterVolumeKnob.labelOffset = kMasterLabelOffset;
    masterVolumeKnob.setLabelFontSize(kMasterLabelFontSize);
    addAndMakeVisible(levelMeter);
    // A click on the product logo in the top bar does nothing.
    productLogo.onClick = nullptr;
    addAndMakeVisible(productLogo);
    // The load is for developers: the instrument's own meters are enough for
    // playing.
    if (processor.developerMode)
        addAndMakeVisible(cpuMeter);
}

// --- Layout ---------------------------------------------------------------------

void TopPane::finalizeLayout() {
    // Zero width tells the editor to widen the bar to the window's natural width.
    designWidth = 0;
    designHeight = kDesignHeight;
    setBounds(getX(), getY(), designWidth, designHeight);
}

void TopPane::resized() {
    // The scale is kept in the member so that paint and later calls see the scale the layout used.
    scale = scaleForWidth();
    const float s = scale;
    const int w = designWidth;

    // The six browser widgets get bounds in the browser's own coordinates, so they follow wherever
    // the browser is placed.
    PresetSelector& browser = presetSelector;
    place(browser.bankBox, kBankBox, w, s);
    place(browser.programBox, kProgramBox, w, s);
    place(browser.prevButton, kPrevButton, w, s);
    place(browser.nextButton, kNextButton, w, s);
    place(browser.initMenu, kInitMenu, w, s);
    place(browser.saveButton, kSaveButton, w, s);
    place(browser, kPresetSelector, w, s);

    place(functionsMenu, kFunctionsMenu, w, s);
    place(multiMenu, kMultiMenu, w, s);
    place(instrumentBox, kInstrumentBox, w, s);
    place(masterVolumeKnob, kMasterVolumeKnob, w, s);
    place(levelMeter, kLevelMeter, w, s);
    // The CPU meter is laid out even when it is not a child, so it needs no extra layout if it is
    // added later.
    place(cpuMeter, kCpuMeter, w, s);
    place(productLogo, kProductLogo, w, s);
    // Both logos are placed because the skin switch can show either one without another layout
    // pass.
    place(jadelineLogo, kJadelineLogo, w, s);
}

void TopPane::paint(juce::Graphics& g) {
    tul::UXDrawContext ctx(g, *this);
    // The whole bar is filled with the skin table's bar entry, and children draw over it.
    ctx.fillRect({0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight())},
                 skinTable(this)[kBarEntry]);
}

// --- Hooks ------------------------------------------------------------------------

void TopPane::newStateLoaded() { presetSelector.newStateLoaded(); }

void TopPane::timerUpdate() {
    // The CPU meter is a child only in developer mode, so this check skips the load read
    // otherwise.
    if (cpuMeter.getParentComponent() != nullptr)
        showLoad(cpuMeter, processor.loadMeasurer.getLoadAsProportion());
    showLevels(levelMeter, processor.outputMeterLeft, processor.outputMeterRight);
}

void TopPane::parameterChanged(const juce::String& id, float value) {
    if (id == DSPParams::Infos[DSPParams::kMultiMode].id)
        showMultiControls(value != 0.0f);
    else if (id == DSPParams::Infos[DSPParams::kMultiInstCount].id)
        limitInstruments(static_cast<int>(static_cast<double>(value) + 0.0001));
    else
        return;
    repaint();
}

void TopPane::showMultiControls(bool on) {
    // removeChildComponent only detaches the widgets, and the pane still owns them and their
    // bindings.
    juce::Component* const multiControls[] = {&multiMenu, &instrumentBox};
    for (juce::Component* c : multiControls) {
        if (on)
            addAndMakeVisible(c);
        else
            removeChildComponent(c);
    }
}

void TopPane::limitInstruments(int n) {
    juce::ComboBox& box = instrumentBox.comboBox;
    // The binding moves "SelectedInstrument" to the last instrument in play.
    if (box.getSelectedId() - 1 > n) {
        box.setSelectedId(n + 1, juce::sendNotificationAsync);
        box.repaint();
    }
    // Id k is enabled when k - 1 <= n. With n = 3, ids 1 to 4 stay enabled and ids 5 to 8 are
    // greyed out.
    for (int k = 1; k <= kNumInstruments; ++k)
        box.setItemEnabled(k, n >= k - 1);
}

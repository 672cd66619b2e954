// The parameter controls' right-click menu: its entries, Set to Default and
// Set to Last Loaded as host gestures, MIDI learn through the audio callback
// with its dialog, Cancel, un-learn, and callbacks that outlive their control
// or editor.
// Cases that need no window; those that do are in tests/editor/param_handler_test.cpp.
#include "synth/DSPParams.h"
#include "widget_rig.h"

#include "plugin/Settings.h"
#include "ui/toolkit/SV1Knob.h"

using namespace sv1test;

namespace {

// A pane of one part holding one knob, inside the open editor.
struct KnobOnPane {
    KnobOnPane(VelmoraASICEditor& e, int part, int record)
        : pane(e.processor, part == 0 ? juce::String() : "_P" + juce::String(part)) {
        pane.addComponent(&knob, record, -1);
        pane.setBounds(100, 100, 200, 200);
        knob.setScaledBounds(10, 10, 65, 85, 1.0f);
        e.addAndMakeVisible(pane);
    }
    juce::Point<float> centre() const { return knob.getLocalBounds().getCentre().toFloat(); }
    void rightPress() {
        mouseDown(knob, centre(), true);
        mouseUp(knob, centre());
        runLoopUntil([] { return openMenu() != nullptr; });
    }
    EditorPane pane;
    SV1Knob knob{0, 0, 1};
};

void setMulti(PluginProcessor& p, bool on, int selectedInstrument) {
    param(p, "SelectedInstrument").setValueNotifyingHost(static_cast<float>(selectedInstrument - 1) / 7.0f);
    param(p, "MultiMode").setValueNotifyingHost(on ? 1.0f : 0.0f);
}

} // namespace

TEST_F(EditorTest, TheMenuPartIsTheSelectedInstrumentInMultiModeOnly) {
    const auto p = std::make_unique<PluginProcessor>();
    struct Case {
        bool multi;
        int selected;
        int part;
    };
    for (const Case c : {Case{false, 4, 0}, Case{true, 4, 4}, Case{true, 1, 1}, Case{true, 8, 8}}) {
        setMulti(*p, c.multi, c.selected);
        EXPECT_EQ(SV1ParamHandler::menuPart(*p), c.part) << c.multi << " " << c.selected;
    }
}

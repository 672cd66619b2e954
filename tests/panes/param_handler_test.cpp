// The parameter controls' right-click menu: its entries, Set to Default and
// Set to Last Loaded as host gestures, MIDI learn through the audio callback
// with its dialog, Cancel, un-learn, and callbacks that outlive their control
// or editor.
// Cases that need no window; those that do are in tests/editor/param_handler_test.cpp.
#include "param_handler_cases.h"
#include "synth/DSPParams.h"
#include "widget_rig.h"

#include "plugin/Settings.h"
#include "ui/toolkit/SV1Knob.h"

using namespace sv1test;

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

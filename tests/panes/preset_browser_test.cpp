// The preset browser: what its two lists offer for the single part and for
// an instrument, stepping with Prev and Next, the loads of every kind of
// entry into the single part and into instruments, the Init items, and the
// selection that follows what the preset manager recorded after each load.
// Cases that need no window; those that do are in tests/editor/preset_browser_test.cpp.
#include "browser_rig.h"
#include "preset_browser_cases.h"

#include "synth/DSPParams.h"
#include "synth/factorydata.h"
#include "synth/synthdata.h"

using namespace sv1test;

// A built-in preset holds no multi-mode setting: loaded while multi mode is
// on, the preset manager records a multi, and the browser still finds the
// built-in bank (it has one list).
TEST_F(EditorTest, ABuiltInPresetLoadedInMultiModeKeepsItsBankShown) {
    ShownBrowsers w;
    PluginProcessor& p = w.p();
    param(p, "MultiMode").setValueNotifyingHost(1.0f);
    w.settle();
    p.presetManager.loadFactoryProgram(6, 0, 0);
    w.settle();
    ASSERT_TRUE(p.presetManager.isMulti);
    EXPECT_EQ(shown(w.top()), recorded(p, 0));
    EXPECT_EQ(w.top().bankBox.comboBox.getText(), p.presetManager.getFactoryBankNames()[6]);
}

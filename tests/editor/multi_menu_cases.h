// What the multi menu cases with and without a window share.
#pragma once

#include "menu_rig.h"
#include "synth/DSPParams.h"
#include "ui/editor/MultiMenu.h"

namespace sv1test {
namespace {

struct MenuInEditor {
    ShownEditor w;
    MultiMenu menu{w.p()};
    MenuInEditor() {
        w.e().addAndMakeVisible(menu);
        menu.setScaledBounds(300, 20, 54, -1, 1.0f);
        setValue(w.p(), 209, 1.0f); // multi mode
    }
    PluginProcessor& p() { return w.p(); }
};

} // namespace
} // namespace sv1test

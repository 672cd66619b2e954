// What the selector cases with and without a window share.
#pragma once

#include "synth/DSPParams.h"
#include "ui/toolkit/SV1Controls.h"
#include "ui/toolkit/SV1LookAndFeel.h"
#include "widget_rig.h"

namespace sv1test {
namespace {

// A pane of part 0 inside the open editor.
struct Pane : EditorPane {
    explicit Pane(VelmoraASICEditor& e) : EditorPane(e.processor, {}) {
        setBounds(100, 100, 600, 400);
        e.addAndMakeVisible(*this);
    }
};

} // namespace
} // namespace sv1test

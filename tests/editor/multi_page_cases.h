// What the multi page cases with and without a window share.
#pragma once

#include "browser_rig.h"
#include "movementrig.h"
#include "synth/factorydata.h"
#include "ui/pages/MultiPane.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace sv1test {
namespace {

inline bool lit(const SV1LED& led) { return led.button.getToggleState(); }

// The page with multi mode on and this many instruments, on screen.
inline MultiPane& showMulti(PlayedEditor& w, int count) {
    w.rig.multi(count);
    w.tick();
    w.e().showInUpperArea(w.e().multiPane);
    return w.e().multiPane;
}

} // namespace
} // namespace sv1test

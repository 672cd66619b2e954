// What the widget cases with and without a window share.
#pragma once

#include "BinaryData.h"
#include "rig.h"
#include "ui/toolkit/SV1LookAndFeel.h"
#include "ui/toolkit/SV1Widgets.h"

namespace sv1test {
namespace {

// A widget that counts its context-menu requests.
struct ProbeWidget : GenComponent {
    void showContextMenu() override { ++menus; }
    int menus = 0;
};

} // namespace
} // namespace sv1test

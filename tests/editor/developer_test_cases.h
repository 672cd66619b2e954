// What the developer test cases with and without a window share.
#pragma once

#include "menu_rig.h"
#include "synth/DSPParams.h"
#include "synth/factorydata.h"
#include "ui/editor/TestManager.h"

#include <regex>

namespace sv1test {
namespace {

struct NoteEvent {
    int status, note, velocity;
    bool operator==(const NoteEvent& o) const { return status == o.status && note == o.note && velocity == o.velocity; }
};

constexpr int kChord[] = {60, 64, 67, 71, 72, 76, 79, 83};

} // namespace
} // namespace sv1test

// What the wavetable view cases with and without a window share.
#pragma once

#include "ui/editors/WavetableView.h"
#include "ui/toolkit/SV1LookAndFeel.h"
#include "viewrig.h"

#include <algorithm>
#include <cmath>

namespace sv1test {
namespace {

constexpr int kUserTable = 32; // user control table 0
constexpr int kWaveViewW = 262, kWaveViewH = 175;

struct ShownWaves {
    explicit ShownWaves(PluginProcessor& p, int mode) : processor(p), view(p) {
        view.waveMemory = &p.kernel.synthData.wavetable;
        view.mode = mode;
        view.attachWaveParam(p.parameters, 12, {});
        view.setScaledBounds(0, 0, kWaveViewW, kWaveViewH, 1.0f);
        show(view);
        paint();
    }
    juce::Image paint() { return view.createComponentSnapshot(view.getLocalBounds()); }
    // The drawing area's size and origin (as the paint sets the insets).
    float aw() const { return kWaveViewW - view.insetLeft - view.insetRight; }
    float ah() const { return kWaveViewH - view.insetTop - view.insetBottom; }
    // User table 0 with the given positions of wave ids, the rest empty,
    // rebuilt, and shown.
    void userTable(std::initializer_list<std::pair<int, int>> positions) {
        dsp::SV1Wavetable& memory = processor.kernel.synthData.wavetable;
        std::fill(std::begin(memory.userControlTables[0]), std::end(memory.userControlTables[0]), dsp::kEmptyWaveId);
        for (const auto& [position, id] : positions)
            memory.userControlTables[0][position] = static_cast<std::uint16_t>(id);
        memory.generateWavetableFromControltable(kUserTable);
        view.wavetable = kUserTable;
    }
    PluginProcessor& processor;
    WavetableView view;
};

} // namespace
} // namespace sv1test

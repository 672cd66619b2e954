// What the control table cases with and without a window share.
#pragma once

#include "pagerig.h"
#include "synth/DSPParams.h"
#include "ui/editors/WaveControlTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace sv1test {
namespace {

constexpr int kUserTable = 40;   // user table 9
constexpr int kFactoryTable = 5; // WAVE_IDS row 5
constexpr int kLateFactoryTable = 80;

constexpr int kEmpty = dsp::kEmptyWaveId;

using Rows = std::vector<std::pair<int, int>>; // position, wave

struct TablePage : PlayingEditor {
    explicit TablePage(int oscillator = 1)
        : page(oscillator == 1 ? static_cast<OscPane&>(e().osc1Panes[0]) : static_cast<OscPane&>(e().osc2Panes[0])) {
        showUpper(page);
        show(kUserTable);
    }
    OscPane& page;
    WaveControlTable& table() { return page.controlTable; }
    void show(int wavetable) { set(DSPParams::kOsc1Wavetable, 0, static_cast<float>(wavetable)); }

    Rows rows() {
        Rows r;
        for (const WaveControlTable::Element& e : table().elements)
            r.emplace_back(e.position, e.wave);
        return r;
    }
    void clickRow(int row) {
        juce::ListBox& list = table().table;
        const juce::Point<float> at = list.getRowPosition(row, true).getCentre().toFloat();
        mouseDown(list, at);
        mouseUp(list, at);
        deliverPostedMessages();
    }
    // Selects a row unless it is selected already (a click would deselect it).
    void select(int row) {
        if (table().selectedRow != row)
            clickRow(row);
    }
    // The user table as stored in wave memory.
    std::vector<int> stored(int t = kUserTable) {
        const std::uint16_t* ids = p().kernel.synthData.wavetable.userControlTables[t - dsp::kFirstUserTable];
        return std::vector<int>(ids, ids + dsp::kTablePositions);
    }
    bool shows(juce::Component& c) { return c.getParentComponent() == &table() && c.isVisible(); }
};

inline Rows rowsOf(const std::uint16_t* ids) {
    Rows r;
    for (int p = 0; p < dsp::kTablePositions; ++p)
        if (ids[p] != kEmpty)
            r.emplace_back(p, ids[p]);
    return r;
}

} // namespace
} // namespace sv1test

// The control-table editor on the oscillator page: the rows of factory,
// algorithmic and user tables, the controls the selection allows, Add,
// Remove and the Pos knob, the Create patterns, copy and paste of waves and
// tables, reverse, shuffle and undo; every edit rebuilds the wavetable that
// then sounds, and a menu answered after the table changed acts on nothing.
// Cases that need no window; those that do are in tests/editor/control_table_test.cpp.
#include "pagerig.h"

#include "synth/DSPParams.h"
#include "ui/editors/WaveControlTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

using namespace sv1test;

namespace {

constexpr int kUserTable = 40;     // user table 9
constexpr int kFactoryTable = 5;   // WAVE_IDS row 5
constexpr int kLateFactoryTable = 80;
constexpr int kEmpty = dsp::kEmptyWaveId;

using Rows = std::vector<std::pair<int, int>>; // position, wave

struct TablePage : PlayingEditor {
    explicit TablePage(int oscillator = 1) : page(oscillator == 1 ? static_cast<OscPane&>(e().osc1Panes[0])
                                                                  : static_cast<OscPane&>(e().osc2Panes[0])) {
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

Rows rowsOf(const std::uint16_t* ids) {
    Rows r;
    for (int p = 0; p < dsp::kTablePositions; ++p)
        if (ids[p] != kEmpty)
            r.emplace_back(p, ids[p]);
    return r;
}

} // namespace

TEST_F(EditorTest, ControlTableListsTheDefinedPositionsOfEachKindOfTable) {
    TablePage t;

    t.show(kFactoryTable);
    EXPECT_EQ(t.rows(), rowsOf(dsp::WAVE_IDS[kFactoryTable]));
    EXPECT_EQ(t.table().cellText(0, WaveControlTable::kPositionColumn), "0");
    EXPECT_EQ(t.table().cellText(0, WaveControlTable::kWaveColumn),
              "Factory " + juce::String(dsp::WAVE_IDS[kFactoryTable][0]));
    EXPECT_TRUE(t.shows(t.table().editButton));
    EXPECT_FALSE(t.shows(t.table().createButton));
    EXPECT_FALSE(t.shows(t.table().addButton));

    t.show(kLateFactoryTable);
    EXPECT_EQ(t.rows(), rowsOf(dsp::WAVE_IDS[kLateFactoryTable - 48]));

    for (const int algorithmic : {28, 31, 56, 75}) {
        t.show(algorithmic);
        EXPECT_EQ(t.table().getNumRows(), 1) << algorithmic;
        EXPECT_EQ(t.table().cellText(0, WaveControlTable::kWaveColumn), "Algorithmic");
        EXPECT_EQ(t.table().cellText(0, WaveControlTable::kPositionColumn), "");
        EXPECT_EQ(t.table().getNumChildComponents(), 1) << "only the list"; // no buttons, no knobs
    }

    // User tables: user waves by their number, high factory ids as they stand.
    t.show(kUserTable);
    t.table().initTable(2, 250, 368);
    EXPECT_EQ(t.table().cellText(0, WaveControlTable::kWaveColumn), "User 5");
    EXPECT_EQ(t.table().cellText(1, WaveControlTable::kWaveColumn), "Factory 368");
    EXPECT_EQ(t.table().cellText(1, WaveControlTable::kPositionColumn), "60");
    EXPECT_TRUE(t.shows(t.table().createButton));
    EXPECT_TRUE(t.shows(t.table().addButton));
}

// The audio thread plays the user table while the editor rewrites it: every
// edit goes through the wave memory's rebuild, whose stores the voices read
// whole, so the output stays finite and the wavetable ends as its control
// table makes it (under the thread sanitizer, this shows any plain shared
// access).
TEST_F(EditorTest, ControlTableEditsAWavetableWhileVoicesPlayIt) {
    TablePage t;
    WaveControlTable& c = t.table();
    t.rig.play(512, {on(0, 48), on(0, 60), on(0, 67)});
    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        while (!stop.load()) {
            t.rig.play(64);
            if (!(PlayRig::peakOf(t.rig.last) < 10.0f))
                finite = false;
        }
    });
    for (int round = 0; round < 50; ++round) {
        c.initTable(8, WaveControlTable::randomFactoryWave(), -1);
        c.shuffleTable();
        c.reverseTable();
        c.undo();
    }
    stop = true;
    audio.join();
    EXPECT_TRUE(finite.load());
    // The wavetable is the one its stored control table makes.
    const std::vector<int> ids = t.stored();
    for (int i = 0; i < dsp::kWaveBytes; ++i)
        ASSERT_EQ(t.p().kernel.synthData.wavetable.sample(kUserTable, 0, i),
                  t.p().kernel.synthData.wavetable.waveForId(static_cast<std::uint16_t>(ids[0]))[i]);
}

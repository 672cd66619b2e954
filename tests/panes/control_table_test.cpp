// The control-table editor on the oscillator page: the rows of factory,
// algorithmic and user tables, the controls the selection allows, Add,
// Remove and the Pos knob, the Create patterns, copy and paste of waves and
// tables, reverse, shuffle and undo; every edit rebuilds the wavetable that
// then sounds, and a menu answered after the table changed acts on nothing.
// Cases that need no window; those that do are in tests/editor/control_table_test.cpp.
#include "control_table_cases.h"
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

// The control-table editor on the oscillator page: the rows of factory,
// algorithmic and user tables, the controls the selection allows, Add,
// Remove and the Pos knob, the Create patterns, copy and paste of waves and
// tables, reverse, shuffle and undo; every edit rebuilds the wavetable that
// then sounds, and a menu answered after the table changed acts on nothing.
// Cases that need a window; the others are in tests/panes/control_table_test.cpp.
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

namespace {

// The 61 waves of a wavetable as the voices read them.
std::vector<std::uint8_t> wavesOf(PluginProcessor& p, int t) {
    std::vector<std::uint8_t> bytes;
    for (int pos = 0; pos < dsp::kTablePositions; ++pos)
        for (int i = 0; i < dsp::kWaveBytes; ++i)
            bytes.push_back(p.kernel.synthData.wavetable.sample(t, pos, i));
    return bytes;
}

// Half a second of note 57 on part 0 of a processor that never played, with
// the engine's process-wide generators (random start positions, jitter) at
// their start values, so that renders of two processors compare.
std::vector<float> renderNote(PlayRig& rig) {
    static const std::uint32_t randMem = tul::SynthTimbre::randMemGen.load();
    static const std::uint32_t jitter = tul::SynthTimbre::jitterRNG.load();
    static const std::uint32_t start = tul::SynthVoice::startPositionGen.load();
    tul::SynthTimbre::randMemGen = randMem;
    tul::SynthTimbre::jitterRNG = jitter;
    tul::SynthVoice::startPositionGen = start;
    rig.p.prepareToPlay(rig.rate, 512); // fills the parts' random tables
    std::vector<float> out;
    rig.play(512, {on(0, 57)});
    for (int b = 0; b < 40; ++b) {
        rig.play(512);
        out.insert(out.end(), rig.last.begin(), rig.last.end());
    }
    rig.play(512, {off(0, 57)});
    return out;
}

} // namespace

TEST_F(EditorTest, ControlTableShowsTheControlsTheSelectionAllows) {
    TablePage t;
    t.table().initTable(3, 101, 106); // 0, 30, 60
    WaveControlTable& c = t.table();
    const int fullHeight = c.table.getHeight();

    struct State {
        int clickedRow;
        bool remove, pos, wave;
    };
    const State states[] = {
        {0, false, false, true}, // position 0 never moves nor goes
        {2, true, true, true},
        {2, false, false, false}, // the selected row clicked again: no selection
        {1, true, true, true},
    };
    for (const State& s : states) {
        t.clickRow(s.clickedRow);
        EXPECT_EQ(t.shows(c.removeButton), s.remove) << s.clickedRow;
        EXPECT_EQ(t.shows(c.posKnob), s.pos) << s.clickedRow;
        EXPECT_EQ(t.shows(c.waveKnob), s.wave) << s.clickedRow;
        EXPECT_EQ(c.table.getNumSelectedRows(), s.wave ? 1 : 0) << "one row at most";
        // The knobs take room from the list.
        EXPECT_EQ(c.table.getHeight() < fullHeight, s.wave) << s.clickedRow;
    }
    EXPECT_EQ(static_cast<int>(c.posKnob.slider.getValue()), 30);
    EXPECT_EQ(static_cast<int>(c.waveKnob.slider.getValue()), 106);
}

TEST_F(EditorTest, ControlTableAddsInTheMiddleOfTheFreeRunAfterTheSelection) {
    TablePage t;
    ASSERT_TRUE(chooseFrom(t.table().createButton, "Single Cycle"));
    EXPECT_EQ(t.rows(), (Rows{{0, 101}}));

    pressAndRelease(t.table().addButton);
    EXPECT_EQ(t.rows(), (Rows{{0, 101}, {30, 101}}));
    EXPECT_EQ(t.table().selectedRow, 1) << "the new element is selected";
    t.clickRow(0);
    pressAndRelease(t.table().addButton);
    EXPECT_EQ(t.rows(), (Rows{{0, 101}, {15, 101}, {30, 101}}));

    // Nothing to insert after position 60 or before a defined neighbour; the
    // undo snapshot is still taken.
    t.table().initTable(2, 101, 106); // 0 and 60
    t.select(1);
    pressAndRelease(t.table().addButton);
    EXPECT_EQ(t.rows(), (Rows{{0, 101}, {60, 106}}));
    EXPECT_TRUE(t.table().undoValid);

    // The wavetable was rebuilt from the table: position 60 plays wave 106.
    for (int i = 0; i < dsp::kWaveBytes; ++i)
        ASSERT_EQ(t.p().kernel.synthData.wavetable.sample(kUserTable, 60, i), dsp::WAVE_SAMPLES[106][i]);
}

TEST_F(EditorTest, ControlTableRemovesAndMovesPositions) {
    TablePage t;
    WaveControlTable& c = t.table();
    c.initTable(4, 101, 106); // 0: 101, 20: 106, 40: 107, 60: 108

    t.clickRow(1);
    pressAndRelease(c.removeButton);
    EXPECT_EQ(t.rows(), (Rows{{0, 101}, {40, 107}, {60, 108}}));
    EXPECT_EQ(c.selectedRow, 1) << "the element that followed";
    t.clickRow(2);
    pressAndRelease(c.removeButton);
    EXPECT_EQ(t.rows(), (Rows{{0, 101}, {40, 107}}));
    EXPECT_EQ(c.selectedRow, -1) << "the last row went";
    EXPECT_EQ(c.table.getNumSelectedRows(), 0);

    // The Pos knob moves the selected element, never onto another one.
    t.clickRow(1);
    c.posKnob.slider.setValue(10.0, juce::sendNotificationSync);
    EXPECT_EQ(t.rows(), (Rows{{0, 101}, {10, 107}}));
    EXPECT_EQ(c.selectedRow, 1);
    c.posKnob.slider.setValue(0.0, juce::sendNotificationSync);
    EXPECT_EQ(t.rows(), (Rows{{0, 101}, {10, 107}}));
    // The Wave knob sets its wave.
    c.waveKnob.slider.setValue(300.0, juce::sendNotificationSync);
    EXPECT_EQ(t.rows(), (Rows{{0, 101}, {10, 300}}));

    // A drag of the Pos knob is undone as one edit.
    const Rows before = t.rows();
    const juce::Point<float> centre = c.posKnob.slider.getLocalBounds().getCentre().toFloat();
    mouseDown(c.posKnob.slider, centre);
    for (int dy = 10; dy <= 60; dy += 10)
        mouseDrag(c.posKnob.slider, centre.translated(0.0f, static_cast<float>(-dy)));
    mouseUp(c.posKnob.slider, centre.translated(0.0f, -60.0f));
    ASSERT_NE(t.rows(), before);
    EXPECT_EQ(t.rows()[1].second, 300) << "the element moved with its wave";
    ASSERT_TRUE(chooseFrom(c.editButton, "Undo Last Edit"));
    EXPECT_EQ(t.rows(), before);
}

TEST_F(EditorTest, ControlTableCreatesTablesFromPatterns) {
    TablePage t;
    Rows eightB{{0, 101}};
    Rows eightUser;
    for (int k = 1; k < 8; ++k)
        eightB.emplace_back(8 * k, 210 + k);
    for (int k = 0; k < 8; ++k)
        eightUser.emplace_back(8 * k, 246 + k);
    const std::pair<const char*, Rows> cases[] = {
        {"8 Waves B", eightB},
        {"Single Cycle", {{0, 101}}},
        {"4 Waves A", {{0, 101}, {20, 106}, {40, 107}, {60, 108}}},
        {"2 Waves A", {{0, 101}, {60, 106}}},
        {"8 User Waves", eightUser},
    };
    for (const auto& [item, expected] : cases) {
        ASSERT_TRUE(chooseFrom(t.table().createButton, item)) << item;
        EXPECT_EQ(t.rows(), expected) << item;
        EXPECT_EQ(rowsOf(t.p().kernel.synthData.wavetable.userControlTables[kUserTable - 32]), expected) << item;
    }

    // Lucky: factory waves only, at the pattern's positions.
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(chooseFrom(t.table().createButton, "Lucky 3"));
        const Rows r = t.rows();
        ASSERT_EQ(r.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(r[i].first, 30 * static_cast<int>(i));
            EXPECT_TRUE(r[i].second <= dsp::kLastWaveId && (r[i].second < 246 || r[i].second >= 368)) << r[i].second;
        }
    }
    // The menu offers nothing on a factory table (nor is it shown there).
    t.show(kFactoryTable);
    t.table().buildCreateMenu();
    EXPECT_EQ(t.table().createButton.menu.getNumItems(), 0);
}

TEST_F(EditorTest, ControlTableCopiesAFactoryTableIntoAUserTableThatThenSoundsTheSame) {
    TablePage t;
    PlayRig reference; // plays the factory table itself
    reference.set(DSPParams::kOsc1Wavetable, 0, static_cast<float>(kFactoryTable));

    t.show(kFactoryTable);
    pressAndRelease(t.table().editButton);
    deliverPostedMessages();
    EXPECT_EQ(openMenu(), nullptr) << "no menu on a factory table";
    ASSERT_EQ(t.e().currentOverlay, &t.e().alertDialog);
    const juce::String name = juce::String(dsp::SV1WavetableNames[kFactoryTable]);
    EXPECT_EQ(t.e().alertDialog.messageView.editor.getText(),
              "\nFactory table '" + name +
                  "' has been copied.\nPlease select a User table and perform 'Paste Table' from this menu.\n");
    click(t.e().alertDialog.button1.button);

    t.show(kUserTable);
    const std::vector<std::uint8_t> wavesBefore = wavesOf(t.p(), kUserTable);
    ASSERT_NE(wavesBefore, wavesOf(t.p(), kFactoryTable));

    ASSERT_TRUE(chooseFrom(t.table().editButton, "Paste Table"));
    EXPECT_EQ(t.rows(), rowsOf(dsp::WAVE_IDS[kFactoryTable]));
    EXPECT_EQ(wavesOf(t.p(), kUserTable), wavesOf(t.p(), kFactoryTable));

    // The user table now sounds exactly as the factory one does, and not as
    // it did.
    PlayRig unedited;
    unedited.set(DSPParams::kOsc1Wavetable, 0, static_cast<float>(kUserTable));
    const std::vector<float> pasted = renderNote(t.rig);
    EXPECT_GT(PlayRig::peakOf(pasted), 0.01f);
    EXPECT_EQ(pasted, renderNote(reference));
    EXPECT_NE(pasted, renderNote(unedited));

    // Undone, the wavetable is as before the paste.
    ASSERT_TRUE(chooseFrom(t.table().editButton, "Undo Last Edit"));
    EXPECT_EQ(wavesOf(t.p(), kUserTable), wavesBefore);
}

TEST_F(EditorTest, ControlTableCopiesAndPastesWavesAndTables) {
    TablePage t;
    WaveControlTable& c = t.table();
    c.initTable(3, 250, 368); // 0: user wave 5, 30: 368, 60: 369

    EXPECT_FALSE(itemsOf(c.editButton).contains("Copy Wave")) << "no row selected";
    t.clickRow(0);
    ASSERT_TRUE(chooseFrom(c.editButton, "Copy Wave"));
    EXPECT_TRUE(itemsOf(c.editButton).contains("Paste User Wave 5"));
    t.clickRow(1);
    ASSERT_TRUE(chooseFrom(c.editButton, "Copy Wave"));
    EXPECT_TRUE(itemsOf(c.editButton).contains("Paste Wave 368"));
    t.clickRow(2);
    ASSERT_TRUE(chooseFrom(c.editButton, "Paste Wave 368"));
    EXPECT_EQ(t.rows(), (Rows{{0, 250}, {30, 368}, {60, 368}}));

    // A table copied from one user table pastes into another.
    ASSERT_TRUE(chooseFrom(c.editButton, "Copy Table"));
    t.show(kUserTable + 1);
    ASSERT_TRUE(chooseFrom(c.editButton, "Paste Table"));
    EXPECT_EQ(t.stored(kUserTable + 1), t.stored(kUserTable));
    EXPECT_EQ(wavesOf(t.p(), kUserTable + 1), wavesOf(t.p(), kUserTable));
}

TEST_F(EditorTest, ControlTableReversesShufflesAndUndoes) {
    TablePage t;
    WaveControlTable& c = t.table();
    c.initTable(4, 101, 106);

    ASSERT_TRUE(chooseFrom(c.editButton, "Reverse Table"));
    EXPECT_EQ(t.rows(), (Rows{{0, 108}, {20, 107}, {40, 106}, {60, 101}}));
    ASSERT_TRUE(chooseFrom(c.editButton, "Undo Last Edit"));
    EXPECT_EQ(t.rows(), (Rows{{0, 101}, {20, 106}, {40, 107}, {60, 108}}));
    ASSERT_TRUE(chooseFrom(c.editButton, "Undo Last Edit")) << "a second undo redoes";
    EXPECT_EQ(t.rows(), (Rows{{0, 108}, {20, 107}, {40, 106}, {60, 101}}));

    // Shuffle keeps the positions and the waves, in another order.
    std::srand(1);
    c.initTable(8, 101, 211);
    const Rows ordered = t.rows();
    ASSERT_TRUE(chooseFrom(c.editButton, "Shuffle Table"));
    Rows shuffled = t.rows();
    ASSERT_EQ(shuffled.size(), ordered.size());
    EXPECT_NE(shuffled, ordered);
    for (std::size_t i = 0; i < ordered.size(); ++i)
        EXPECT_EQ(shuffled[i].first, ordered[i].first);
    std::sort(shuffled.begin(), shuffled.end(), [](auto a, auto b) { return a.second < b.second; });
    for (std::size_t i = 0; i < ordered.size(); ++i)
        EXPECT_EQ(shuffled[i].second, ordered[i].second);

    // One element (or none at all) has nothing to swap: the table stays.
    for (const int position0 : {101, kEmpty}) {
        ASSERT_TRUE(chooseFrom(c.createButton, "Single Cycle"));
        t.p().kernel.synthData.wavetable.userControlTables[kUserTable - 32][0] = static_cast<std::uint16_t>(position0);
        t.tick();
        const std::vector<int> stored = t.stored();
        ASSERT_TRUE(chooseFrom(c.editButton, "Shuffle Table"));
        EXPECT_EQ(t.stored(), stored) << position0;
        EXPECT_TRUE(c.undoValid);
    }

    // Another wavetable drops the undo snapshot.
    t.show(kUserTable + 1);
    EXPECT_FALSE(itemsOf(c.editButton).contains("Undo Last Edit"));
}

TEST_F(EditorTest, ControlTableMenuActsOnlyOnTheTableAndRowItWasOpenedFor) {
    TablePage t;
    WaveControlTable& c = t.table();
    const auto allUserTables = [&] {
        const auto& m = t.p().kernel.synthData.wavetable;
        return std::vector<std::uint16_t>(&m.userControlTables[0][0],
                                          &m.userControlTables[0][0] + dsp::kNumUserTables * dsp::kTablePositions);
    };

    struct Case {
        const char* item;
        int showWhileOpen; // the wavetable the oscillator turns to while the menu is open
    };
    const Case cases[] = {
        {"Reverse Table", kFactoryTable},   {"Shuffle Table", 28},
        {"Undo Last Edit", kUserTable + 1}, {"Select User Wave", kFactoryTable},
        {"Paste Wave 101", kUserTable + 1}, {"Paste Table", 88},
    };
    for (const Case& k : cases) {
        t.show(kUserTable);
        c.initTable(4, 101, 106); // leaves an undo snapshot
        t.select(3);
        c.waveClipboard = 101;
        c.waveClipboardValid = true;
        c.tableClipboard.fill(106);
        c.tableClipboardValid = true;
        const std::vector<std::uint16_t> before = allUserTables();
        pressAndRelease(c.editButton);
        ASSERT_TRUE(runLoopUntil([] { return openMenu() != nullptr; }));
        t.show(k.showWhileOpen); // the page's refresh shows another table meanwhile
        ASSERT_TRUE(chooseMenuItem(k.item)) << k.item;
        EXPECT_EQ(allUserTables(), before) << k.item;
    }

    // A row that is gone by the time the item is chosen: nothing is copied.
    t.show(kUserTable);
    c.initTable(4, 101, 106);
    t.select(3);
    c.waveClipboardValid = false;
    pressAndRelease(c.editButton);
    ASSERT_TRUE(runLoopUntil([] { return openMenu() != nullptr; }));
    auto& ids = t.p().kernel.synthData.wavetable.userControlTables[kUserTable - 32];
    ids[60] = kEmpty; // the table loses its last row (as a state restore would change it)
    t.tick();
    ASSERT_TRUE(chooseMenuItem("Copy Wave"));
    EXPECT_FALSE(c.waveClipboardValid);
}

TEST_F(EditorTest, OscillatorPagesShareTheSelectedRowWhenShown) {
    TablePage t;
    t.table().initTable(4, 101, 106);
    t.clickRow(2);
    Osc2Pane& osc2 = t.e().osc2Panes[0];
    t.showUpper(osc2);
    EXPECT_EQ(osc2.controlTable.table.getSelectedRow(0), 2);
    EXPECT_EQ(osc2.controlTable.selectedRow, 2);
    // and back: the row selected there now
    osc2.controlTable.table.selectRow(1, true, true);
    t.showUpper(t.e().osc1Panes[0]);
    EXPECT_EQ(t.table().selectedRow, 1);
}

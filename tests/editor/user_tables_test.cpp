// The tuning and velocity tables of the global page: rows and their texts,
// single selection with the knobs under the list, knob edits with their
// one-step undo, copy and paste between tables, Init, and the edited tables
// as the next note plays them.
#include "page_rig.h"

#include <cmath>
#include <vector>

using namespace sv1test;

namespace {

constexpr float kKnobPixelsPerStep = 250.0f / 127.0f; // a knob's drag covers 0 to 127 in 250 pixels

// A vertical drag on a knob by dy pixels (up is negative), in four steps.
void dragKnob(SV1TableKnob& knob, float dy) {
    const juce::Point<float> start = knob.slider.getLocalBounds().getCentre().toFloat();
    mouseDown(knob.slider, start);
    for (int i = 1; i <= 4; ++i)
        mouseDrag(knob.slider, start.translated(0.0f, dy * static_cast<float>(i) / 4.0f));
    mouseUp(knob.slider, start.translated(0.0f, dy));
}

std::vector<std::uint8_t> bytesOf(UserTableEditor& t, int n) {
    const std::uint8_t* live = t.liveTable();
    return std::vector<std::uint8_t>(live, live + n);
}

// What a note sounds like: its fundamental and its level.
struct Heard {
    double frequency = 0.0;
    double rms = 0.0;
};

// Plays note 60 at a velocity for 0.5 s on a prepared processor and judges
// the last 0.2 s: the fundamental from the first strong peak of the
// autocorrelation, the level as RMS. Then stops every voice.
Heard play(PluginProcessor& p, int velocity) {
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 480;
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(velocity)), 0);
    std::vector<float> tail;
    for (int b = 0; b < 50; ++b) {
        p.processBlock(buffer, midi);
        midi.clear();
        if (b >= 30)
            tail.insert(tail.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + kBlock);
    }
    midi.addEvent(juce::MidiMessage::allSoundOff(1), 0);
    for (int b = 0; b < 10; ++b) {
        p.processBlock(buffer, midi);
        midi.clear();
    }

    Heard h;
    double energy = 0.0;
    for (float s : tail)
        energy += static_cast<double>(s) * s;
    h.rms = std::sqrt(energy / static_cast<double>(tail.size()));
    const int n = static_cast<int>(tail.size());
    auto r = [&](int lag) {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (int i = 0; i + lag < n; ++i) {
            xy += static_cast<double>(tail[i]) * tail[i + lag];
            xx += static_cast<double>(tail[i]) * tail[i];
            yy += static_cast<double>(tail[i + lag]) * tail[i + lag];
        }
        return xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
    };
    std::vector<double> c(1201, 0.0); // lags up to 25 ms: 40 Hz
    double best = 0.0;
    for (int lag = 12; lag < static_cast<int>(c.size()); ++lag)
        best = std::max(best, c[static_cast<std::size_t>(lag)] = r(lag));
    for (int lag = 13; lag + 1 < static_cast<int>(c.size()); ++lag) {
        const double a = c[static_cast<std::size_t>(lag - 1)], m = c[static_cast<std::size_t>(lag)],
                     z = c[static_cast<std::size_t>(lag + 1)];
        if (m >= 0.9 * best && m >= a && m >= z) {
            const double shift = 0.5 * (a - z) / (a - 2.0 * m + z);
            h.frequency = kRate / (lag + (std::isfinite(shift) ? shift : 0.0));
            break;
        }
    }
    return h;
}

} // namespace

TEST_F(EditorTest, NewTableEditorsShowTableOneWithNothingSelected) {
    ShownGlobalPage w;
    struct Case {
        UserTableEditor* editor;
        std::vector<SV1TableKnob*> knobs;
        int rows;
        const char* copyItem;
        const char* firstRow[3];
    };
    GlobalPane& g = w.page();
    // clang-format off
    const Case cases[] = {
        {&g.tuningTable, {&g.tuningTable.pitchKnob, &g.tuningTable.detuneKnob}, 128, "Copy Tuning", {"C-2", nullptr, nullptr}},
        {&g.veloTable, {&g.veloTable.veloKnob}, 127, "Copy Velocity Table", {"1", nullptr, nullptr}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copyItem);
        UserTableEditor& t = *c.editor;
        EXPECT_EQ(t.tableNumber, 0);
        EXPECT_EQ(t.getNumRows(), c.rows);
        EXPECT_EQ(t.cellText(0, 1), c.firstRow[0]);
        EXPECT_EQ(t.table.getNumSelectedRows(), 0);
        for (SV1TableKnob* knob : c.knobs)
            EXPECT_EQ(knob->getParentComponent(), nullptr);
        EXPECT_EQ(t.table.getHeight(), t.getHeight()); // the list at full height
        EXPECT_EQ(pressForMenu(t.editButton), juce::StringArray({c.copyItem}));
        dismissMenus();
        EXPECT_EQ(pressForMenu(t.createButton), juce::StringArray({"Init"}));
        dismissMenus();
    }
}

TEST_F(EditorTest, ATuningRowIsEditedWithItsKnobsAndUndoneInOneStep) {
    ShownGlobalPage w;
    TuningTable& t = w.page().tuningTable;
    ASSERT_TRUE(pressAndChoose(t.createButton, "Init"));
    EXPECT_EQ(t.cellText(60, 1), "C3");
    EXPECT_EQ(t.cellText(60, 2), "C3");
    EXPECT_EQ(t.cellText(60, 3), "0");
    EXPECT_EQ(t.cellText(127, 1), "G8");
    EXPECT_EQ(t.cellText(23, 2), "B-1");

    const int fullHeight = t.table.getHeight();
    clickRow(t, 60);
    EXPECT_EQ(t.table.getSelectedRow(0), 60);
    EXPECT_EQ(t.pitchKnob.getParentComponent(), &t);
    EXPECT_EQ(t.detuneKnob.getParentComponent(), &t);
    EXPECT_EQ(t.pitchKnob.slider.getValue(), 60.0);
    EXPECT_EQ(t.detuneKnob.slider.getValue(), 64.0);
    EXPECT_EQ(t.table.getHeight(), fullHeight - 58); // at scale 1
    const juce::Rectangle<int> row = t.table.getRowPosition(60, true);
    EXPECT_GE(row.getY(), t.table.getHeaderHeight());
    EXPECT_LE(row.getBottom(), t.table.getHeight());

    dragKnob(t.detuneKnob, 300.0f); // all the way down
    EXPECT_EQ(t.cellText(60, 3), "-64");
    EXPECT_EQ(t.liveTable()[121], 0);
    ASSERT_TRUE(pressAndChoose(t.editButton, "Undo Last Edit"));
    EXPECT_EQ(t.cellText(60, 3), "0");
    EXPECT_EQ(t.detuneKnob.slider.getValue(), 64.0);
    ASSERT_TRUE(pressAndChoose(t.editButton, "Undo Last Edit")); // a second undo redoes
    EXPECT_EQ(t.cellText(60, 3), "-64");

    // A second click on the row clears the selection.
    clickRow(t, 60);
    EXPECT_EQ(t.table.getNumSelectedRows(), 0);
    EXPECT_EQ(t.pitchKnob.getParentComponent(), nullptr);
    EXPECT_EQ(t.table.getHeight(), fullHeight);
    // Another row moves the selection; never two rows.
    clickRow(t, 3);
    clickRow(t, 5);
    EXPECT_EQ(t.table.getNumSelectedRows(), 1);
    EXPECT_EQ(t.table.getSelectedRow(0), 5);

    // A click on a column header sorts nothing: the rows stay in key order.
    juce::TableHeaderComponent& header = t.table.getHeader();
    const juce::Point<float> detune = header.getColumnPosition(2).getCentre().toFloat();
    mouseDown(header, detune);
    mouseUp(header, detune);
    EXPECT_EQ(t.cellText(0, 1), "C-2");
    EXPECT_EQ(t.cellText(60, 3), "-64");
    EXPECT_EQ(t.liveTable()[121], 0);
}

// A knob writes the one entry it edits: a change made to the live table
// since the editor last read it (a preset load, a state restore) stays.
TEST_F(EditorTest, AKnobEditKeepsWhatChangedElsewhereInTheTable) {
    ShownGlobalPage w;
    struct Case {
        UserTableEditor* editor;
        SV1TableKnob* knob;
        int row;
        int editedByte;
        int otherByte;
    };
    GlobalPane& g = w.page();
    const Case cases[] = {
        {&g.tuningTable, &g.tuningTable.pitchKnob, 60, 120, 20},
        {&g.tuningTable, &g.tuningTable.detuneKnob, 60, 121, 21},
        {&g.veloTable, &g.veloTable.veloKnob, 99, 100, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editedByte);
        UserTableEditor& t = *c.editor;
        ASSERT_TRUE(pressAndChoose(t.createButton, "Init"));
        if (t.table.getNumSelectedRows() == 0 || t.table.getSelectedRow(0) != c.row)
            clickRow(t, c.row);
        const std::uint8_t before = t.liveTable()[c.editedByte];
        tul::storeTableByte(t.liveTable()[c.otherByte], 99); // written elsewhere, not reloaded
        dragKnob(*c.knob, -20.0f);
        EXPECT_GT(t.liveTable()[c.editedByte], before);
        EXPECT_EQ(t.liveTable()[c.otherByte], 99);
    }
}

// A press that selects a row makes the list shorter, and a shorter list has
// fewer row components: none of them goes while the press is still handled
// by it, whichever row is pressed.
TEST_F(EditorTest, ThePressedRowOutlivesThePressThatSelectsIt) {
    ShownGlobalPage w;
    GlobalPane& g = w.page();
    for (UserTableEditor* t :
         {static_cast<UserTableEditor*>(&g.tuningTable), static_cast<UserTableEditor*>(&g.veloTable)}) {
        SCOPED_TRACE(t->getNumRows());
        for (int row = 0; row < t->getNumRows(); ++row) {
            ASSERT_EQ(t->table.getNumSelectedRows(), 0);
            t->table.scrollToEnsureRowIsOnscreen(row);
            const juce::Component::SafePointer<juce::Component> pressed(t->table.getComponentForRowNumber(row));
            ASSERT_NE(pressed, nullptr) << row;
            const juce::Point<float> at = t->table.getRowPosition(row, true).getCentre().toFloat();
            mouseDown(t->table, at);
            EXPECT_NE(pressed, nullptr) << row;
            mouseUp(t->table, at);
            deliverPostedMessages();
            EXPECT_EQ(t->table.getSelectedRow(0), row);
            clickRow(*t, row); // the second click clears the selection
        }
    }
}

TEST_F(EditorTest, CopyPasteAndUndoFollowTheTableShownNotTheOneCopied) {
    ShownGlobalPage w;
    struct Case {
        UserTableEditor* editor;
        SV1ComboBox* chooser;
        int bytes;
        const char* copyItem;
        const char* pasteItem;
    };
    GlobalPane& g = w.page();
    const Case cases[] = {
        {&g.tuningTable, &g.tuningTableChooser, 256, "Copy Tuning", "Paste Tuning"},
        {&g.veloTable, &g.veloTableChooser, 128, "Copy Velocity Table", "Paste Velocity Table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copyItem);
        UserTableEditor& t = *c.editor;
        for (int i = 0; i < c.bytes; ++i)
            tul::storeTableByte(t.liveTable()[i], static_cast<std::uint8_t>((i * 7) & 127));
        const std::vector<std::uint8_t> copied = bytesOf(t, c.bytes);
        EXPECT_FALSE(pressForMenu(t.editButton).contains(c.pasteItem));
        dismissMenus();
        ASSERT_TRUE(pressAndChoose(t.editButton, c.copyItem));

        c.chooser->comboBox.setSelectedId(3, juce::sendNotificationSync);
        EXPECT_EQ(t.tableNumber, 2);
        const std::vector<std::uint8_t> third = bytesOf(t, c.bytes);
        EXPECT_EQ(pressForMenu(t.editButton), juce::StringArray({c.copyItem, c.pasteItem}));
        dismissMenus();
        ASSERT_TRUE(pressAndChoose(t.editButton, c.pasteItem));
        EXPECT_EQ(bytesOf(t, c.bytes), copied);
        ASSERT_TRUE(pressAndChoose(t.editButton, "Undo Last Edit"));
        EXPECT_EQ(bytesOf(t, c.bytes), third);

        c.chooser->comboBox.setSelectedId(1, juce::sendNotificationSync);
        EXPECT_EQ(bytesOf(t, c.bytes), copied); // table 1 untouched
    }
}

TEST_F(EditorTest, VelocityRowsStandForVelocitiesOneTo127) {
    ShownGlobalPage w;
    VeloTable& t = w.page().veloTable;
    ASSERT_TRUE(pressAndChoose(t.createButton, "Init"));
    for (int r : {0, 63, 126}) {
        EXPECT_EQ(t.cellText(r, 1), juce::String(r + 1));
        EXPECT_EQ(t.cellText(r, 2), juce::String(r + 1));
    }
    clickRow(t, 126);
    EXPECT_EQ(t.veloKnob.slider.getValue(), 127.0);
    dragKnob(t.veloKnob, 300.0f);
    EXPECT_EQ(t.liveTable()[127], 0);
    EXPECT_EQ(t.cellText(126, 2), "0");
    EXPECT_EQ(t.liveTable()[0], 0); // velocity 0 has no row

    // Undo on table 4 after a drag brings back its 128 bytes.
    w.page().veloTableChooser.comboBox.setSelectedId(4, juce::sendNotificationSync);
    const std::vector<std::uint8_t> before = bytesOf(t, 128);
    EXPECT_EQ(t.table.getSelectedRow(0), 126); // the selection stays with the row
    dragKnob(t.veloKnob, 40.0f);
    EXPECT_NE(bytesOf(t, 128), before);
    ASSERT_TRUE(pressAndChoose(t.editButton, "Undo Last Edit"));
    EXPECT_EQ(bytesOf(t, 128), before);
}

// The tables edited on the page are what the next note plays: a user
// temperament takes its pitch from the tuning table, an instrument with a
// user velocity curve its velocity from the velocity table.
TEST_F(EditorTest, ANotePlayedAfterAnEditHasTheNewPitchOrLevel) {
    ShownGlobalPage w;
    PluginProcessor& p = w.p();
    p.prepareToPlay(48000.0, 480);
    GlobalPane& g = w.page();

    param(p, "Temperament").setValueNotifyingHost(4.0f / 8.0f); // "User 1"
    ASSERT_TRUE(pressAndChoose(g.tuningTable.createButton, "Init"));
    const Heard plain = play(p, 100);
    ASSERT_GT(plain.frequency, 50.0);
    clickRow(g.tuningTable, 60);
    dragKnob(g.tuningTable.pitchKnob, -12.2f * kKnobPixelsPerStep);
    const int note = g.tuningTable.liveTable()[120];
    EXPECT_EQ(note, 72);
    const Heard tuned = play(p, 100);
    EXPECT_NEAR(tuned.frequency / plain.frequency, std::pow(2.0, (note - 60) / 12.0), 0.02);

    // Multi mode, one instrument whose level follows velocity squared alone.
    param(p, "MultiMode").setValueNotifyingHost(1.0f);
    param(p, "InstVeloCurve_P1").setValueNotifyingHost(6.0f / 9.0f); // "User 1"
    param(p, "AmpEnvAmnt_P1").setValueNotifyingHost(0.5f);
    param(p, "AmpEnvVelAmnt_P1").setValueNotifyingHost(1.0f);
    ASSERT_TRUE(pressAndChoose(g.veloTable.createButton, "Init"));
    const Heard loud = play(p, 100);
    ASSERT_GT(loud.rms, 1e-4);
    clickRow(g.veloTable, 99); // velocity 100
    dragKnob(g.veloTable.veloKnob, 50.2f * kKnobPixelsPerStep);
    const int velocity = g.veloTable.liveTable()[100];
    EXPECT_EQ(velocity, 50);
    const Heard soft = play(p, 100);
    const double expected = (velocity / 100.0) * (velocity / 100.0);
    EXPECT_NEAR(soft.rms / loud.rms, expected, 0.05 * expected);
}

// The global page: its controls and their parameters, the controller
// section following single or multi mode, the table choosers, new states,
// and its layout.
// Cases that need a window; the others are in tests/panes/global_page_test.cpp.
#include "page_rig.h"

#include "ui/toolkit/SV1LookAndFeel.h"

using namespace sv1test;

namespace {} // namespace

TEST_F(EditorTest, TheChoosersPickTheLiveTablesAndNewStatesReloadThem) {
    ShownGlobalPage w;
    GlobalPane& g = w.page();
    tul::SynthData& data = w.p().kernel.synthData;
    tul::storeTableByte(data.userTunings[2][5].note, 77);
    tul::storeTableByte(data.userVelocities[3][9], 33);

    g.tuningTableChooser.comboBox.setSelectedId(3, juce::sendNotificationSync);
    g.veloTableChooser.comboBox.setSelectedId(4, juce::sendNotificationSync);
    EXPECT_EQ(g.tuningTable.cellText(5, 2), "F4");
    EXPECT_EQ(g.veloTable.cellText(8, 2), "33");

    // A chooser change keeps the selected row; the knobs show that row of
    // the table now chosen.
    clickRow(g.tuningTable, 5);
    g.tuningTableChooser.comboBox.setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(g.tuningTable.table.getSelectedRow(0), 5);
    EXPECT_EQ(g.tuningTable.pitchKnob.slider.getValue(), static_cast<double>(data.userTunings[0][5].note));
    g.tuningTableChooser.comboBox.setSelectedId(3, juce::sendNotificationSync);
    EXPECT_EQ(g.tuningTable.pitchKnob.slider.getValue(), 77.0);

    // A new state: both editors read their live tables again; the choosers
    // stay.
    tul::storeTableByte(data.userTunings[2][5].note, 40);
    tul::storeTableByte(data.userVelocities[3][9], 44);
    EXPECT_EQ(g.tuningTable.cellText(5, 2), "F4");
    w.p().guiRefreshRequested = true;
    w.e().timerCallback();
    EXPECT_EQ(g.tuningTable.cellText(5, 2), "E1");
    EXPECT_EQ(g.veloTable.cellText(8, 2), "44");
    EXPECT_EQ(g.tuningTableChooser.comboBox.getSelectedId(), 3);
    EXPECT_EQ(g.tuningTable.pitchKnob.slider.getValue(), 40.0);
}

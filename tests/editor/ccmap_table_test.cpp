// The controller-map table: the rows it lists, single selection, deleting
// one mapping or all with the one-step undo, and controller-map files:
// saving exactly the map, loading and adding, and files that must leave the
// map as it was.
// Cases that need a window; the others are in tests/panes/ccmap_table_test.cpp.
#include "ccmap_table_cases.h"
#include "page_rig.h"

#include "plugin/FileWrite.h"
#include "plugin/Settings.h"
#include "ui/toolkit/Overlay.h"

#include <string>
#include <utility>
#include <vector>

using namespace sv1test;

TEST_F(EditorTest, TheMapTableListsEveryMappingInControllerAndSlotOrder) {
    ShownMapTable w;
    MIDICCTable& t = w.table();
    EXPECT_EQ(rowsOf(t), (Pairs{{1, "FilterFreq"}, {7, "MasterVolume"}, {74, "FilterFreq"}, {74, "FilterReso"}}));
    const juce::StringArray items = pressForMenu(t.editButton);
    EXPECT_EQ(items.joinIntoString("|"),
              "Save Mappings to File|Load Mappings from File|Add Mappings from File||Delete All Mappings");
    dismissMenus();

    clickRow(t, 2);
    EXPECT_EQ(t.table.getSelectedRow(0), 2);
    EXPECT_TRUE(pressForMenu(t.editButton).contains("Delete Mapping 74 -> FilterFreq"));
    dismissMenus();
    clickRow(t, 3);
    EXPECT_EQ(t.table.getNumSelectedRows(), 1);
    clickRow(t, 3); // the selected row again: none
    EXPECT_EQ(t.table.getNumSelectedRows(), 0);
    EXPECT_FALSE(pressForMenu(t.editButton).joinIntoString("|").contains("Delete Mapping "));
    dismissMenus();

    // A mapping learned elsewhere appears when the page refreshes the table;
    // a selected mapping that moves keeps its selection.
    clickRow(t, 2); // 74 -> FilterFreq
    w.p().mapParam(3, "FilterFreq");
    w.page().updateControllerMapTable();
    EXPECT_EQ(rowsOf(t).size(), 5u);
    EXPECT_EQ(t.rows[static_cast<std::size_t>(t.table.getSelectedRow(0))].cc, 74);
    EXPECT_EQ(t.table.getNumSelectedRows(), 1);
}

// Delete Mapping frees the slots through the processor, with their settings
// keys; undo and redo alternate.
TEST_F(EditorTest, DeletingMappingsIsUndoneAndRedone) {
    ShownMapTable w;
    MIDICCTable& t = w.table();
    w.p().mapParam(74, "FilterFreq"); // a second slot with the same mapping
    t.update();
    const Pairs all = mapOf(w.p());

    clickRow(t, 2);
    ASSERT_TRUE(pressAndChoose(t.editButton, "Delete Mapping 74 -> FilterFreq"));
    EXPECT_EQ(mapOf(w.p()), (Pairs{{1, "FilterFreq"}, {7, "MasterVolume"}, {74, "FilterReso"}}));
    EXPECT_EQ(rowsOf(t), mapOf(w.p()));
    EXPECT_FALSE(userSettings(w.p()).containsKey("CCMap74_0"));
    EXPECT_FALSE(userSettings(w.p()).containsKey("CCMap74_2"));
    EXPECT_EQ(w.p().ccMap.get(74, 0), nullptr);

    ASSERT_TRUE(pressAndChoose(t.editButton, "Undo Last Action"));
    EXPECT_EQ(rowsOf(t).size(), all.size());
    ASSERT_TRUE(pressAndChoose(t.editButton, "Undo Last Action"));
    EXPECT_EQ(mapOf(w.p()).size(), 3u);

    ASSERT_TRUE(pressAndChoose(t.editButton, "Delete All Mappings"));
    EXPECT_TRUE(mapOf(w.p()).empty());
    EXPECT_TRUE(keysOf(w.p()).isEmpty());
    EXPECT_TRUE(t.rows.empty());
    ASSERT_TRUE(pressAndChoose(t.editButton, "Undo Last Action"));
    EXPECT_EQ(mapOf(w.p()), (Pairs{{1, "FilterFreq"}, {7, "MasterVolume"}, {74, "FilterReso"}}));
    ASSERT_TRUE(pressAndChoose(t.editButton, "Undo Last Action"));
    EXPECT_TRUE(mapOf(w.p()).empty());
}

TEST_F(EditorTest, LoadingReplacesAndAddingAppendsTheFilesMappings) {
    ShownMapTable w;
    MIDICCTable& t = w.table();
    const Pairs before = mapOf(w.p());

    // A key of slot 5 lands in the controller's first free slot.
    const juce::File one =
        fileWith("one.ccmap", propertiesWith({{"CCMap1_5", "FilterReso"}, {"ccmap2_0", "FilterFreq"}}));
    ASSERT_TRUE(t.loadMappings(one, false));
    EXPECT_EQ(mapOf(w.p()), (Pairs{{1, "FilterReso"}}));
    EXPECT_EQ(keysOf(w.p()), juce::StringArray({"CCMap1_0=FilterReso"}));
    EXPECT_EQ(rowsOf(t), mapOf(w.p()));
    ASSERT_TRUE(pressAndChoose(t.editButton, "Undo Last Action"));
    EXPECT_EQ(mapOf(w.p()), before);

    // Add appends, duplicates included.
    const juce::File same = home().getChildFile("same.ccmap");
    ASSERT_TRUE(t.saveMappings(same));
    ASSERT_TRUE(t.loadMappings(same, true));
    EXPECT_EQ(mapOf(w.p()), (Pairs{{1, "FilterFreq"},
                                   {1, "FilterFreq"},
                                   {7, "MasterVolume"},
                                   {7, "MasterVolume"},
                                   {74, "FilterFreq"},
                                   {74, "FilterReso"},
                                   {74, "FilterFreq"},
                                   {74, "FilterReso"}}));
    EXPECT_EQ(rowsOf(t).size(), 8u);

    // A file whose ids are partly unknown maps the known ones.
    const juce::File mixed =
        fileWith("mixed.ccmap",
                 propertiesWith({{"CCMap9_0", "NoSuchParameter"}, {"CCMap9_1", "MasterVolume"}, {"CCMap10_0", ""}}));
    ASSERT_TRUE(t.loadMappings(mixed, false));
    EXPECT_EQ(mapOf(w.p()), (Pairs{{9, "MasterVolume"}}));
}

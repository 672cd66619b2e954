// The controller-map table of the global page: every mapping of the
// processor's MIDI controller map as one row (controller, host parameter
// id), in controller and slot order, and a red Edit button whose menu saves
// the map to a controller-map file (.ccmap), replaces it with a file's
// mappings, adds a file's mappings, deletes the selected mapping or all of
// them, and undoes the last of these (a second undo redoes). Mappings are
// made elsewhere, by MIDI learn; the table refreshes through update().
//
// Files are read whole and checked before the map changes: a file that
// cannot be read, is too large, is no controller map or maps nothing this
// instrument has leaves the map as it was, and the user is told. A save
// writes exactly the current map and replaces the file only when the write
// succeeded; a failed save is reported.
//
// Threading: message thread only, the file choosers' answers included. The
// audio thread reads the processor's slots while the table changes them
// through the processor's mapParam, clearCCSlot and deleteAllCCMappings
// (atomic slots, see ControllerMap.h). A chooser answer or a menu choice
// arriving after the table is gone does nothing.
#pragma once

#include "plugin/ControllerMapFile.h"
#include "ui/toolkit/SV1Widgets.h"

#include <memory>
#include <vector>

class PluginProcessor;

class MIDICCTable : public SV1Table {
public:
    struct MapItem {
        int cc = 0;
        juce::String parameterId;
    };

    explicit MIDICCTable(PluginProcessor& processor);
    ~MIDICCTable() override;

    int getNumRows() override;
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void setScaledBounds(int x, int y, int width, int height, float scale) override;

    // Reads the rows again from the processor's map, keeping the selected
    // mapping selected where it is still mapped.
    void update();
    // The Edit menu, rebuilt before every opening.
    void buildMenu();

    // The menu's actions; the file ones are what a chooser's answer runs.
    // Each returns whether it did what it was asked; a failure is reported
    // to the user and changes nothing.
    bool saveMappings(const juce::File& file);
    bool loadMappings(const juce::File& file, bool add);
    void deleteMapping(int cc, const juce::String& parameterId);
    void deleteAllMappings();
    void undoLastAction();

    PluginProcessor& processor;
    SV1MenuButton editButton{"Edit", 1, 0};
    std::vector<MapItem> rows;
    bool undoAvailable = false;
    std::vector<MapItem> undoRows;
    std::unique_ptr<juce::FileChooser> chooser; // the last one opened
    juce::String lastFolder;                    // of the last file chosen

private:
    // The processor's map, in controller and slot order.
    std::vector<ccmapfile::Mapping> currentMappings() const;
    void takeUndoSnapshot();
    void openChooser(bool save, bool add);
    // The file "Save Mappings to File" proposes: in the folder of the last
    // file chosen, else the user's documents folder, else home, whichever
    // exists first.
    juce::File proposedSaveFile() const;
    void report(const juce::String& message);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MIDICCTable)
};

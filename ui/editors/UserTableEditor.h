// What the tuning-table and velocity-table editors of the global page share:
// one of the four user tables of the processor's live sound data shown as a
// scrolling list, the selected row edited with knobs that appear under the
// list, an Edit menu (copy, paste, one-step undo) and a Create menu (Init).
// TuningTable and VeloTable supply the table's bytes, the cell texts, the
// knobs and which byte each knob edits.
//
// The clipboard and the undo buffer belong to the editor, not to a table
// number: they survive table switches and new states and are never saved.
//
// Threading: message thread only. The audio thread reads the live table
// while the editor writes it: every write is a relaxed atomic byte store
// (tul::storeTableByte), so a voice reads whole bytes, old or new. A knob
// writes only the entry it changed, never the editor's copy of the whole
// table, so changes made to the live table elsewhere (a preset load, a
// state restore) are not undone by a later knob edit.
#pragma once

#include "ui/toolkit/SV1Knob.h"
#include "ui/toolkit/SV1Widgets.h"

#include <cstdint>
#include <vector>

class PluginProcessor;

class UserTableEditor : public SV1Table {
public:
    static constexpr int kNumTables = 4;
    static constexpr int kMaxTableBytes = 256;

    ~UserTableEditor() override;

    // The global page's hooks: the live table tableNumber into the editor's
    // copy (and the list), and the knobs shown and loaded for the selection.
    void reloadTable();
    void updateControls();

    // Bounds, list (58 units shorter while a row is selected), buttons,
    // columns and knobs, all from design units times scale.
    void setScaledBounds(int x, int y, int width, int height, float scale) override;

    int getNumRows() override { return kind.rows; }
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    void selectedRowsChanged(int lastRowSelected) override;

    // The menus, rebuilt before every opening.
    void buildEditMenu();
    void buildInitMenu();

    // The live table tableNumber (taken modulo 4), in table order.
    std::uint8_t* liveTable();
    // One byte of the editor's copy (the list and the knobs show it).
    std::uint8_t localByte(int index) const { return localTable[index]; }
    // The text of a cell (column ids from 1).
    virtual juce::String cellText(int row, int column) const = 0;

    PluginProcessor& processor;
    int tableNumber = 0; // every use takes it modulo 4
    SV1MenuButton editButton{"Edit", 1, 0};
    SV1MenuButton createButton{"Create", 0, 0};
    bool clipboardValid = false;
    bool undoValid = false;

protected:
    // What a subclass is: its menu texts, its table's size and its rows.
    struct Kind {
        const char* copyItem;
        const char* pasteItem;
        int tableBytes; // 256 or 128
        int rows;       // 128 or 127
    };
    // A knob under the list: its design rectangle inside the editor, its
    // top given as the distance from the editor's bottom edge.
    struct KnobPlace {
        SV1TableKnob* knob;
        int x, fromBottom, width, height;
    };

    UserTableEditor(PluginProcessor& processor, Kind kind);

    // The live bytes of table t (0 to 3).
    virtual std::uint8_t* liveTableBytes(int t) = 0;
    // Byte k of the Init table.
    virtual std::uint8_t initialByte(int k) const = 0;
    // The byte of the table that knob k edits for a row, -1 when the row
    // has none.
    virtual int byteOfKnob(int knob, int row) const = 0;

    // Adds the header columns (ids 1, 2, ..., each 60 units wide) and the
    // knobs, and shows the list; the subclass constructor calls it once,
    // when the list's model is complete.
    void addColumnsAndKnobs(std::initializer_list<const char*> columns, std::vector<KnobPlace> knobs);

private:
    void saveUndo();
    // After a change of the live table: copy, list content, controls.
    void tableChanged();
    void knobDragStarted();
    void knobValueChanged(int knob);
    void paste();
    void undo();
    void initialise();

    const Kind kind;
    std::vector<KnobPlace> knobPlaces;
    std::uint8_t localTable[kMaxTableBytes] = {};
    std::uint8_t clipboard[kMaxTableBytes] = {};
    std::uint8_t undoTable[kMaxTableBytes] = {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(UserTableEditor)
};

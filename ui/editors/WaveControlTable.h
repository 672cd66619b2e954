// The control-table editor beside the two wave views of an oscillator page.
// It lists the defined positions of the control table of the wavetable the
// oscillator plays, one row per position, and edits the 24 user control
// tables (wavetables 32 to 55) in place: the Create menu fills a user table
// from a pattern; the Edit menu copies and pastes waves and tables,
// reverses, shuffles and undoes; Add and Remove insert and delete positions;
// the Pos and Wave knobs move the selected position and change its wave.
// Factory tables are shown read-only (the Edit button copies them into the
// table clipboard), algorithmic tables as one "Algorithmic" row.
//
// Every edit writes the whole user control table at once (invalid ids
// repaired), marks it dirty and rebuilds its wavetable, so the sound and the
// views show the change at their next block or repaint. Each instance has
// its own wave clipboard, table clipboard and one-step undo; none is shared
// or saved.
//
// The menus open asynchronously while the page refreshes the table every
// 5 ms: an item acts only while the table it was built for is still the one
// shown, on the row that was selected when it was built, and only while that
// row still exists.
//
// Threading contract: message thread only. The user control tables belong
// to the message thread; the rebuild writes the wave bytes and presence
// flags through the wave memory's relaxed atomic stores, so voices playing
// the table on the audio thread read whole bytes (a mix of old and new
// waves for at most one block).
#pragma once

#include "synth/synthdata.h"
#include "ui/toolkit/SV1Knob.h"
#include "ui/toolkit/SV1Widgets.h"

#include <array>
#include <cstdint>
#include <vector>

class PluginProcessor;
class WavetableView;

class WaveControlTable : public SV1Table, private juce::Slider::Listener {
public:
    using Table = std::array<std::uint16_t, dsp::kTablePositions>;

    // One defined position of the shown control table.
    struct Element {
        int position; // 0 to 60
        int wave;     // wave id 0 to 421
    };

    enum class TableClass { User, Algorithmic, FixedWaves, Factory };
    static TableClass classOf(int table);

    // Column ids of the list.
    enum Column { kPositionColumn = 1, kWaveColumn = 2 };

    explicit WaveControlTable(PluginProcessor& processor);
    ~WaveControlTable() override;

    // Shows control table t (0 to 88). Another table than the one shown
    // drops the selection and the undo snapshot.
    void update(int t);
    // Shows the buttons and knobs the table class and the selection allow,
    // loads the knobs, lays the table out and hands the selection to the
    // views.
    void updateControls();
    // The page's two views: the stack view and the single-wave view. A
    // position cursor moved on either selects the nearest element.
    void setWaveViews(WavetableView* stack, WavetableView* single);

    // Places the table, its list, buttons and knobs (design units).
    void setScaledBounds(int x, int y, int width, int height, float scale) override;

    // --- The list's model --------------------------------------------------
    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    void selectedRowsChanged(int lastRowSelected) override;
    // The text of a cell: the position, and "User n", "Factory n" or
    // "Algorithmic" for the wave; empty outside the rows.
    juce::String cellText(int row, int column) const;

    // --- Edits of the shown user table (each takes the undo snapshot) -------
    // Fills the table from a pattern: count waves, the first at position 0,
    // the others evenly spaced; a wave of -1 is a random factory wave.
    void initTable(int count, int firstWave, int nextWave);
    void addPosition();
    void removePosition();
    void reverseTable();
    void shuffleTable();
    void pasteTable();
    // Exchanges the table with the undo snapshot (a second undo redoes).
    void undo();

    // The Create and Edit menus, rebuilt as they open.
    void buildCreateMenu();
    void buildEditMenu();

    // Selects the element nearest to position (a tie: the lower one),
    // without scrolling.
    void selectNearest(int position);

    // The 61 wave ids of table t's control table (user or factory); false
    // for a table without one.
    bool readTable(int t, Table& out) const;

    // A random factory wave id (every one of the 300 equally likely).
    static int randomFactoryWave();

    PluginProcessor& processor;
    dsp::SV1Wavetable* waveMemory = nullptr; // set by the page; null: no rows
    int tableNumber = -1;
    std::vector<Element> elements; // the shown table's defined positions, in order
    WavetableView* stackView = nullptr;
    WavetableView* singleView = nullptr;

    CTButton addButton;
    CTButton removeButton;
    SV1MenuButton editButton{"Edit", 1, 0};
    SV1MenuButton createButton{"Create", 0, 0};
    SV1TableKnob posKnob{0, 0, 1};
    SV1TableKnob waveKnob{0, 0, 1};

    bool waveClipboardValid = false;
    int waveClipboard = dsp::kSineWave;
    bool tableClipboardValid = false;
    Table tableClipboard{};
    bool undoValid = false;
    Table undoTable{};

private:
    bool isUserTable() const { return classOf(tableNumber) == TableClass::User; }
    // The row's element, or null when the row is no element of the table.
    const Element* elementAt(int row) const;
    // The row of the element at position, or -1.
    int rowOfPosition(int position) const;
    // The selected element, or null.
    const Element* selectedElement() const { return elementAt(selectedRow); }
    void saveUndo();
    // Repairs values, writes them as the shown user table, marks it dirty,
    // rebuilds its wavetable and shows the result.
    void storeTable(const Table& values);
    // The shown user table's current values.
    Table currentTable() const;
    // Rereads the rows of the shown table; true when they changed.
    bool readElements();
    void selectRowQuietly(int row);
    void setWaveOfSelected(int wave);
    void copyFactoryTable();
    // A menu item's action: runs only while this table still shows the
    // table the menu was built for (and, for a row, that row still exists).
    std::function<void()> menuAction(int row, std::function<void(int row)> action);
    // The selection handed to the views, and the views repainted.
    void showSelectionInViews();
    void repaintViews();
    void installPositionCallbacks();

    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;

    bool listTall = true; // the list uses the full height (no knobs below)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WaveControlTable)
};

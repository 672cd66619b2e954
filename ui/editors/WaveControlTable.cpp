/*
 * Edits the wave control table of the shown wavetable: for each position either a wave id or
 * kEmptyWaveId, listed as its filled positions, with buttons and the Pos and Wave knobs. update(t)
 * reads the table through readTable into elements, the filled positions in order, and refreshes
 * the list and controls only on a change. Every edit takes a whole Table from currentTable,
 * changes it and hands it to storeTable. storeTable writes only user tables, repairs each entry,
 * regenerates the wavetable and calls update again. Factory tables can only be copied; algorithmic
 * and fixed-wave tables get no menu items.
 */
#include "ui/editors/WaveControlTable.h"

#include "plugin/PluginProcessor.h"
#include "ui/editor/VelmoraASICEditor.h"
#include "ui/editors/TableEditorLayout.h"
#include "ui/editors/WavetableView.h"
#include "ui/pages/PagePlacement.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Layout in design units, inside the table.
constexpr int kButtonStep = 44; // Edit, Create, Add, Remove from the top
constexpr int kKnobRoom = 55;   // taken from the list's height while the knobs show
constexpr int kKnobHeight = 50;
constexpr int kKnobWidth = 90;
constexpr int kPosKnobX = 20;
constexpr int kWaveKnobX = 105;
constexpr float kWaveKnobLabelOffset = 50.0f;
constexpr int kPositionColumnWidth = 70;
constexpr int kWaveColumnWidth = 100;
// The columns as they are created, before the first placement.
constexpr int kPositionColumnInitialWidth = 80;
constexpr int kWaveColumnInitialWidth = 170;
constexpr int kAutoHeight = -1;

// Passed to setMouseDragSensitivity: a drag of this many pixels spans the wave knob's whole range.
constexpr int kWaveKnobDragPixels = 2000;
// Only in the single-wave pattern, whose count of 1 keeps initTable from reading next.
constexpr int kNoWave = -2; // a pattern without further waves

// Table numbers of the classes without a control table of their own.
constexpr int kFirstAlgorithmic = 28, kLastEarlyAlgorithmic = 31;
constexpr int kFirstLateAlgorithmic = 56, kLastAlgorithmic = 75;

// The Create menu: text, wave count, first and next wave (-1 random, none
// for a single wave); a null text is a separator.
struct Pattern {
    const char* text;
    int count, first, next;
};
constexpr int kRandom = -1;
// initTable puts first at position 0 and next, next + 1, ... at the later positions; kRandom draws
// a fresh random factory wave for each position.
constexpr Pattern kPatterns[] = {
    {"Single Cycle", 1, dsp::kSineWave, kNoWave},
    {nullptr, 0, 0, 0},
    {"2 Waves A", 2, dsp::kSineWave, 106},
    {"3 Waves A", 3, dsp::kSineWave, 106},
    {"4 Waves A", 4, dsp::kSineWave, 106},
    {"6 Waves A", 6, dsp::kSineWave, 106},
    {"8 Waves A", 8, dsp::kSineWave, 106},
    {"8 Waves B", 8, dsp::kSineWave, 211},
    {nullptr, 0, 0, 0},
    {"Lucky 2", 2, kRandom, kRandom},
    {"Lucky 3", 3, kRandom, kRandom},
    {"Lucky 4", 4, kRandom, kRandom},
    {"Lucky 8", 8, kRandom, kRandom},
    {nullptr, 0, 0, 0},
    {"2 User Waves", 2, dsp::kFirstUserWaveId, dsp::kFirstUserWaveId + 1},
    {"3 User Waves", 3, dsp::kFirstUserWaveId, dsp::kFirstUserWaveId + 1},
    {"4 User Waves", 4, dsp::kFirstUserWaveId, dsp::kFirstUserWaveId + 1},
    {"6 User Waves", 6, dsp::kFirstUserWaveId, dsp::kFirstUserWaveId + 1},
    {"8 User Waves", 8, dsp::kFirstUserWaveId, dsp::kFirstUserWaveId + 1},
};

// User ids run from kFirstUserWaveId up to but not including kFirstHighFactoryId; factory ids lie
// on both sides of that block.
bool isUserWave(int id) { return id >= dsp::kFirstUserWaveId && id < dsp::kFirstHighFactoryId; }

// The name of a wave in the list and the menu: user waves 1 to 122 by their
// number, every other id as it stands.
juce::String waveName(int id) {
    return isUserWave(id) ? "User " + juce::String(id - dsp::kFirstUserWaveId + 1) : "Factory " + juce::String(id);
}

} // namespace

WaveControlTable::TableClass WaveControlTable::classOf(int t) {
    if (t >= dsp::kFirstUserTable && t <= dsp::kLastUserTable)
        return TableClass::User;
    // Checked before the factory range, so these numbers never count as Factory even where they
    // lie below kFixedWavesTable.
    if ((t >= kFirstAlgorithmic && t <= kLastEarlyAlgorithmic) || (t >= kFirstLateAlgorithmic && t <= kLastAlgorithmic))
        return TableClass::Algorithmic;
    if (t >= 0 && t < dsp::kFixedWavesTable)
        return TableClass::Factory;
    return TableClass::FixedWaves; // table 88, and numbers that name no table
}

WaveControlTable::WaveControlTable(PluginProcessor& owner) : processor(owner) {
    // There is at most one element per position, so with this reserve readElements never
    // reallocates.
    elements.reserve(dsp::kTablePositions);
    constexpr int kColumnFlags = juce::TableHeaderComponent::visible;
    // Visible only, so the columns can't be resized, dragged or sorted; a maximum of -1 sets no
    // limit.
    table.getHeader().addColumn("Position", kPositionColumn, kPositionColumnInitialWidth, 30, -1, kColumnFlags);
    table.getHeader().addColumn("Wave", kWaveColumn, kWaveColumnInitialWidth, 30, -1, kColumnFlags);
    table.getHeader().setPopupMenuActive(false);
    addAndMakeVisible(table);

    addButton.setLabel("Add");
    removeButton.setLabel("Remove");
    addButton.onClick = [this] { addPosition(); };
    removeButton.onClick = [this] { removePosition(); };
    // Menus are filled just before they open, so they match the table, selection and clipboards of
    // that moment.
    editButton.onBeforeShow = [this] { buildEditMenu(); };
    createButton.onBeforeShow = [this] { buildCreateMenu(); };

    posKnob.setLabel("Pos");
    waveKnob.setLabel("Wave");
    for (SV1TableKnob* knob : {&posKnob, &waveKnob}) {
        knob->labelMode = 4;
        knob->labelOffset = kWaveKnobLabelOffset;
        // Both sliders report to this table, which tells them apart by pointer.
        knob->slider.addListener(this);
    }
    posKnob.slider.setRange(0.0, dsp::kTablePositions - 1, 1.0);
    waveKnob.slider.setRange(0.0, dsp::kLastWaveId, 1.0);
    waveKnob.slider.setMouseDragSensitivity(kWaveKnobDragPixels);
}

WaveControlTable::~WaveControlTable() {
    // The sliders are members, destroyed after this body; they are unhooked here so they hold no
    // listener to a table being torn down.
    posKnob.slider.removeListener(this);
    waveKnob.slider.removeListener(this);
}

// --- Reading the shown table ---------------------------------------------------

bool WaveControlTable::readTable(int t, Table& out) const {
    // Algorithmic and fixed-wave tables, and user tables while waveMemory is null, return false
    // and leave out untouched.
    const std::uint16_t* source = nullptr;
    switch (classOf(t)) {
    case TableClass::User:
        if (waveMemory != nullptr)
            source = waveMemory->userControlTables[t - dsp::kFirstUserTable];
        break;
    case TableClass::Factory:
        // Tables from kFirstLateFactoryTable on have their row kLateFactoryRowOffset lower in
        // WAVE_IDS.
        source = dsp::WAVE_IDS[t < dsp::kFirstLateFactoryTable ? t : t - dsp::kLateFactoryRowOffset];
        break;
    default: break;
    }
    if (source == nullptr)
        return false;
    std::copy(source, source + dsp::kTablePositions, out.begin());
    return true;
}

WaveControlTable::Table WaveControlTable::currentTable() const {
    Table t;
    // Filled empty first, so a table that readTable can't read comes back with no waves.
    t.fill(dsp::kEmptyWaveId);
    readTable(tableNumber, t);
    return t;
}

// Overwrites elements in place with the filled positions in order and reports any changed entry or
// count. Waves at 0, 30 and 60 after four old elements: three entries are overwritten, the size
// goes to 3, and the result is true. Without a readable table, the list empties.
bool WaveControlTable::readElements() {
    Table t;
    std::size_t count = 0;
    bool changed = false;
    if (waveMemory != nullptr && readTable(tableNumber, t)) {
        for (int p = 0; p < dsp::kTablePositions; ++p) {
            if (t[static_cast<std::size_t>(p)] == dsp::kEmptyWaveId)
                continue;
            const Element e{p, t[static_cast<std::size_t>(p)]};
            if (count < elements.size()) {
                Element& old = elements[count];
                changed = changed || old.position != e.position || old.wave != e.wave;
                old = e;
            } else {
                elements.push_back(e); // within the reserved 61: no allocation
                changed = true;
            }
            ++count;
        }
    }
    if (count != elements.size()) {
        elements.resize(count);
        changed = true;
    }
    return changed;
}

const WaveControlTable::Element* WaveControlTable::elementAt(int row) const {
    return row >= 0 && row < static_cast<int>(elements.size()) ? &elements[static_cast<std::size_t>(row)] : nullptr;
}

// Elements are in position order, so the index found is the list row; an empty position gives -1.
int WaveControlTable::rowOfPosition(int position) const {
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i].position == position)
            return static_cast<int>(i);
    return -1;
}

void WaveControlTable::update(int t) {
    // The undo snapshot holds the old table's contents, and storeTable would write them into the
    // new table, so it is dropped together with the selection.
    const bool otherTable = t != tableNumber;
    if (otherTable) {
        table.deselectAllRows();
        undoValid = false;
    }
    tableNumber = t;
    // The page refreshes every 5 ms: an unchanged table costs one read.
    if (!readElements() && !otherTable)
        return;
    // A new table always refreshes, even with the same elements, since its class and so its
    // controls may differ.
    table.updateContent();
    updateControls();
}

// --- Controls and layout ---------------------------------------------------------

void WaveControlTable::updateControls() {
    const TableClass c = classOf(tableNumber);
    const bool user = c == TableClass::User && waveMemory != nullptr;
    const Element* selected = selectedElement();
    // The first row never moves or goes, so Remove and the Pos knob need row 1 or later.
    const bool moveable = user && selected != nullptr && selectedRow >= 1;

    using pageplacement::showChild;
    // Edit shows for every class but algorithmic; on a factory table, opening it copies the table.
    showChild(*this, editButton, user || c == TableClass::Factory || c == TableClass::FixedWaves);
    showChild(*this, createButton, user);
    showChild(*this, addButton, user);
    showChild(*this, removeButton, moveable);
    showChild(*this, posKnob, moveable);
    showChild(*this, waveKnob, user && selected != nullptr);

    if (user && selected != nullptr) {
        posKnob.slider.setValue(selected->position, juce::dontSendNotification);
        waveKnob.slider.setValue(selected->wave, juce::dontSendNotification);
    }

    // listTall is the height setScaledBounds last gave; a new layout is asked for only when the
    // knob row appears or disappears.
    if (listTall != !(user && selected != nullptr))
        placeAgain();
    table.repaint();
    repaint();
    showSelectionInViews();
}

void WaveControlTable::setScaledBounds(int x, int y, int w, int h, float s) {
    SV1Table::setScaledBounds(x, y, w, h, s);

    // Same test as in updateControls. At h = 300 and s = 1.5, a list with the knob row is
    // scaled(245, 1.5) = 367 pixels high.
    listTall = !(isUserTable() && waveMemory != nullptr && selectedElement() != nullptr);
    const int listHeight = listTall ? h : h - kKnobRoom;
    table.setBounds(0, 0, tableeditor::scaled(w - tableeditor::kListRightMargin, s),
                    tableeditor::scaled(listHeight, s));
    table.getHeader().setColumnWidth(kPositionColumn, tableeditor::scaled(kPositionColumnWidth, s));
    table.getHeader().setColumnWidth(kWaveColumn, tableeditor::scaled(kWaveColumnWidth, s));

    // Buttons stacked from the top at 0, 44, 88 and 132 units; both knobs sit on the bottom edge.
    const int buttonX = w - tableeditor::kButtonsFromRight;
    editButton.setScaledBounds(buttonX, 0, tableeditor::kButtonWidth, kAutoHeight, s);
    createButton.setScaledBounds(buttonX, kButtonStep, tableeditor::kButtonWidth, kAutoHeight, s);
    addButton.setScaledBounds(buttonX, 2 * kButtonStep, tableeditor::kButtonWidth, kAutoHeight, s);
    removeButton.setScaledBounds(buttonX, 3 * kButtonStep, tableeditor::kButtonWidth, kAutoHeight, s);
    posKnob.setScaledBounds(kPosKnobX, h - kKnobHeight, kKnobWidth, kKnobHeight, s);
    waveKnob.setScaledBounds(kWaveKnobX, h - kKnobHeight, kKnobWidth, kKnobHeight, s);
}

// --- The list's model ------------------------------------------------------------

int WaveControlTable::getNumRows() {
    // Without waveMemory the list is empty; an algorithmic table gets one row, which cellText
    // labels Algorithmic.
    if (waveMemory == nullptr)
        return 0;
    if (classOf(tableNumber) == TableClass::Algorithmic)
        return 1;
    return static_cast<int>(elements.size());
}

void WaveControlTable::paintRowBackground(juce::Graphics& g, int, int width, int height, bool selected) {
    paintRowFill(g, width, height, selected);
}

juce::String WaveControlTable::cellText(int row, int column) const {
    if (classOf(tableNumber) == TableClass::Algorithmic)
        return row == 0 && column == kWaveColumn ? juce::String("Algorithmic") : juce::String();
    const Element* e = elementAt(row);
    if (e == nullptr)
        return {};
    if (column == kPositionColumn)
        return juce::String(e->position);
    return column == kWaveColumn ? waveName(e->wave) : juce::String();
}

void WaveControlTable::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool) {
    paintCellText(g, cellText(row, column), width, height,
                  column == kPositionColumn ? juce::Justification::centredRight : juce::Justification::centred);
}

void WaveControlTable::selectedRowsChanged(int row) {
    const int previous = keepSingleSelection(row);
    updateControls();
    // Scrolls only for a first selection, not on a move from one row to another.
    if (elementAt(selectedRow) != nullptr && previous < 0)
        table.scrollToEnsureRowIsOnscreen(firstSelectedRow());
}

void WaveControlTable::selectRowQuietly(int row) {
    // Selects without scrolling and replaces any other selection; -1, a position rowOfPosition
    // didn't find, selects nothing.
    if (row >= 0)
        table.selectRow(row, true, true);
}

// Picks the element nearest a view's position. Between neighbours at 20 and 60, position 45 picks
// 60 (25 > 15) and 40 picks 20, since a tie goes to the lower one. Outside every pair, the last
// row is picked; with no elements, nothing.
void WaveControlTable::selectNearest(int position) {
    const int n = static_cast<int>(elements.size());
    for (int i = 0; i + 1 < n; ++i) {
        const int below = elements[static_cast<std::size_t>(i)].position;
        const int above = elements[static_cast<std::size_t>(i) + 1].position;
        if (below <= position && position <= above) {
            selectRowQuietly(position - below > above - position ? i + 1 : i);
            return;
        }
    }
    selectRowQuietly(n - 1);
}

// --- Edits -------------------------------------------------------------------------

void WaveControlTable::saveUndo() {
    // A snapshot of the table's contents, not of elements.
    undoTable = currentTable();
    undoValid = true;
}

void WaveControlTable::storeTable(const Table& values) {
    // Only user tables with waveMemory are written; any other call changes nothing.
    if (!isUserTable() || waveMemory == nullptr)
        return;
    const int u = tableNumber - dsp::kFirstUserTable;
    for (int p = 0; p < dsp::kTablePositions; ++p)
        waveMemory->userControlTables[u][p] = dsp::repairedWaveId(values[static_cast<std::size_t>(p)], p);
    // Marked dirty, and the wavetable is rebuilt from the new control table; update then rereads
    // elements and the controls.
    waveMemory->dirty[u] = 1;
    waveMemory->generateWavetableFromControltable(static_cast<std::uint8_t>(tableNumber));
    table.updateContent();
    repaintViews();
    update(tableNumber);
}

void WaveControlTable::initTable(int count, int firstWave, int nextWave) {
    if (!isUserTable())
        return;
    saveUndo();
    Table t;
    t.fill(dsp::kEmptyWaveId);
    t[0] = static_cast<std::uint16_t>(firstWave < 0 ? randomFactoryWave() : firstWave);
    if (count >= 2) {
        // Spreads the waves evenly from 0. With 61 positions and count 4, step = 60 / 3 = 20,
        // giving waves at 0, 20, 40 and 60; count 8 gives step 8, from 8 to 56.
        const int step = (dsp::kTablePositions - 1) / (count - 1);
        for (int k = 1; k < count; ++k)
            t[static_cast<std::size_t>(k * step)] =
                static_cast<std::uint16_t>(nextWave < 0 ? randomFactoryWave() : nextWave + k - 1);
    }
    storeTable(t);
}

void WaveControlTable::addPosition() {
    if (!isUserTable())
        return;
    saveUndo();
    Table t = currentTable();
    const Element* selected = selectedElement();
    // The gap after the selected position, or after 0 with no selection, gets a sine wave in its
    // middle.
    const int l = selected != nullptr ? selected->position : 0;
    int inserted = -1;
    // Only when the next position is empty. m is the last empty position before the next filled
    // one, or the last position. With 10 and 30 filled and 10 selected, m = 29 and the wave goes
    // to (10 + 29 + 1) / 2 = 20.
    if (l <= dsp::kTablePositions - 2 && t[static_cast<std::size_t>(l) + 1] == dsp::kEmptyWaveId) {
        int m = dsp::kTablePositions - 1;
        for (int p = l + 2; p < dsp::kTablePositions; ++p)
            if (t[static_cast<std::size_t>(p)] != dsp::kEmptyWaveId) {
                m = p - 1;
                break;
            }
        inserted = (l + m + 1) / 2;
        t[static_cast<std::size_t>(inserted)] = dsp::kSineWave;
    }
    storeTable(t);
    // storeTable has reread elements, so the new position's row is found there.
    if (inserted >= 0)
        selectRowQuietly(rowOfPosition(inserted));
}

void WaveControlTable::removePosition() {
    const Element* selected = selectedElement();
    if (!isUserTable() || selected == nullptr)
        return;
    const int position = selected->position;
    saveUndo();
    Table t = currentTable();
    // Position 0 is set back to a sine wave rather than emptied, so the table keeps a wave there.
    t[static_cast<std::size_t>(position)] = position == 0 ? dsp::kSineWave : dsp::kEmptyWaveId;
    storeTable(t);
}

void WaveControlTable::setWaveOfSelected(int wave) {
    const Element* selected = selectedElement();
    // Takes no undo snapshot, because a knob drag takes one at its start; ids outside 0 to
    // kLastWaveId change nothing.
    if (selected == nullptr || wave < 0 || wave > dsp::kLastWaveId)
        return;
    Table t = currentTable();
    t[static_cast<std::size_t>(selected->position)] = static_cast<std::uint16_t>(wave);
    storeTable(t);
}

void WaveControlTable::reverseTable() {
    if (!isUserTable())
        return;
    saveUndo();
    Table t = currentTable();
    const std::size_t n = elements.size();
    // Positions stay and the waves run backwards over them: 0:A, 30:B, 60:C becomes 0:C, 30:B,
    // 60:A.
    for (std::size_t i = 0; i < n; ++i)
        t[static_cast<std::size_t>(elements[i].position)] = static_cast<std::uint16_t>(elements[n - 1 - i].wave);
    storeTable(t);
}

void WaveControlTable::shuffleTable() {
    if (!isUserTable())
        return;
    saveUndo();
    Table t = currentTable();
    const int n = static_cast<int>(elements.size());
    // Swaps need two different elements: one element (or none) stays as it is.
    if (n >= 2) {
        std::vector<int> waves;
        waves.reserve(static_cast<std::size_t>(n));
        for (const Element& e : elements)
            waves.push_back(e.wave);
        // 4n swaps, each of two different randomly picked elements; only the waves move, not the
        // positions.
        for (int k = 0; k < 4 * n; ++k) {
            const int a = std::rand() % n;
            int b = std::rand() % n;
            while (b == a)
                b = std::rand() % n;
            std::swap(waves[static_cast<std::size_t>(a)], waves[static_cast<std::size_t>(b)]);
        }
        for (int i = 0; i < n; ++i)
            t[static_cast<std::size_t>(elements[static_cast<std::size_t>(i)].position)] =
                static_cast<std::uint16_t>(waves[static_cast<std::size_t>(i)]);
    }
    storeTable(t);
}

void WaveControlTable::pasteTable() {
    if (!isUserTable() || !tableClipboardValid)
        return;
    saveUndo();
    storeTable(tableClipboard);
}

void WaveControlTable::undo() {
    if (!isUserTable() || !undoValid)
        return;
    // Kept before undoTable takes the present contents, so a second undo redoes.
    const Table earlier = undoTable;
    undoTable = currentTable();
    storeTable(earlier);
}

int WaveControlTable::randomFactoryWave() {
    const int r = static_cast<int>(::random() % dsp::kNumFactoryWaves);
    // Values at or above kFirstUserWaveId move up past the user block, so r = kFirstUserWaveId
    // gives kFirstHighFactoryId and no user wave is drawn.
    return r < dsp::kFirstUserWaveId ? r : r + (dsp::kFirstHighFactoryId - dsp::kFirstUserWaveId);
}

// --- Menus -------------------------------------------------------------------------

std::function<void()> WaveControlTable::menuAction(int row, std::function<void(int)> action) {
    const int builtFor = tableNumber;
    return whileAlive(*this, [this, builtFor, row, action = std::move(action)] {
        // The item does nothing once another table is shown, the table is no longer a user one or
        // the editor is gone. A row item also does nothing when its row no longer exists; row -1
        // marks a whole-table item.
        if (tableNumber != builtFor || !isUserTable())
            return;
        if (row >= 0 && elementAt(row) == nullptr)
            return;
        action(row);
    });
}

void WaveControlTable::buildCreateMenu() {
    createButton.menu.clear();
    if (!isUserTable())
        return;
    for (const Pattern& p : kPatterns) {
        if (p.text == nullptr) {
            createButton.menu.addSeparator();
            continue;
        }
        createButton.addItem(p.text, menuAction(-1, [this, p](int) { initTable(p.count, p.first, p.next); }));
    }
}

void WaveControlTable::copyFactoryTable() {
    // Runs when Edit opens over a factory table: the copy is made then, with no menu items, and
    // the note shows only if an active editor exists.
    if (!readTable(tableNumber, tableClipboard))
        return;
    tableClipboardValid = true;
    VelmoraASICEditor* editor = VelmoraASICEditor::activeEditorOf(processor);
    if (editor == nullptr)
        return;
    const juce::String name = PluginProcessor::textFromLatin1(dsp::SV1WavetableNames[tableNumber]);
    editor->alertDialog.show("\nFactory table '" + name +
                                 "' has been copied.\nPlease select a User table and perform 'Paste Table' from "
                                 "this menu.\n",
                             "Ok", {}, nullptr);
}

void WaveControlTable::buildEditMenu() {
    juce::PopupMenu& menu = editButton.menu;
    menu.clear();
    switch (classOf(tableNumber)) {
    case TableClass::Factory: copyFactoryTable(); return;
    case TableClass::User:
        if (waveMemory != nullptr)
            break;
        // User tables without waveMemory, like algorithmic and fixed-wave tables, get an empty
        // menu.
        return;
    default: return;
    }

    const int row = firstSelectedRow();
    // The wave items need a selected element; the table items follow in every case.
    if (elementAt(row) != nullptr) {
        editButton.addItem("Select User Wave", menuAction(row, [this](int r) {
                               saveUndo();
                               Table t = currentTable();
                               // Sets the entry to the first user wave, then opens the wave edit
                               // pane.
                               t[static_cast<std::size_t>(elementAt(r)->position)] = dsp::kFirstUserWaveId;
                               storeTable(t);
                               waveKnob.repaint();
                               if (VelmoraASICEditor* editor = VelmoraASICEditor::activeEditorOf(processor))
                                   editor->showWaveEditPane(-1);
                           }));
        editButton.addItem("Copy Wave", menuAction(row, [this](int r) {
                               waveClipboard = elementAt(r)->wave;
                               waveClipboardValid = true;
                           }));
        if (waveClipboardValid) {
            const juce::String text = isUserWave(waveClipboard)
                                          ? "Paste User Wave " + juce::String(waveClipboard - dsp::kFirstUserWaveId + 1)
                                          : "Paste Wave " + juce::String(waveClipboard);
            editButton.addItem(text, menuAction(row, [this](int r) {
                                   saveUndo();
                                   Table t = currentTable();
                                   // An out-of-range clipboard id leaves the entry as it is,
                                   // though the table is still stored.
                                   if (waveClipboard >= 0 && waveClipboard <= dsp::kLastWaveId)
                                       t[static_cast<std::size_t>(elementAt(r)->position)] =
                                           static_cast<std::uint16_t>(waveClipboard);
                                   storeTable(t);
                                   waveKnob.repaint();
                               }));
        }
        menu.addSeparator();
    }
    editButton.addItem("Copy Table", menuAction(-1, [this](int) {
                           tableClipboard = currentTable();
                           tableClipboardValid = true;
                       }));
    if (tableClipboardValid)
        editButton.addItem("Paste Table", menuAction(-1, [this](int) { pasteTable(); }));
    menu.addSeparator();
    editButton.addItem("Reverse Table", menuAction(-1, [this](int) { reverseTable(); }));
    editButton.addItem("Shuffle Table", menuAction(-1, [this](int) { shuffleTable(); }));
    if (undoValid) {
        menu.addSeparator();
        editButton.addItem("Undo Last Edit", menuAction(-1, [this](int) { undo(); }));
    }
}

// --- Knobs -------------------------------------------------------------------------

void WaveControlTable::sliderDragStarted(juce::Slider* slider) {
    // One snapshot per drag, taken at its start, so undo reverses the whole drag; the value
    // changes themselves save nothing.
    if ((slider == &posKnob.slider || slider == &waveKnob.slider) && isUserTable())
        saveUndo();
}

void WaveControlTable::sliderValueChanged(juce::Slider* slider) {
    const Element* selected = selectedElement();
    if (!isUserTable() || selected == nullptr)
        return;
    // The small addition keeps a value just under a whole number from truncating one step down.
    const int value = static_cast<int>(slider->getValue() + 0.0001);
    if (slider == &waveKnob.slider) {
        setWaveOfSelected(value);
        waveKnob.repaint();
        return;
    }
    if (slider != &posKnob.slider || selectedRow < 1)
        return; // position 0 never moves
    // Past the last position or onto a filled one, nothing moves, so a drag skips occupied
    // positions.
    if (value > dsp::kTablePositions - 1 || rowOfPosition(value) >= 0)
        return;
    Table t = currentTable();
    t[static_cast<std::size_t>(value)] = t[static_cast<std::size_t>(selected->position)];
    t[static_cast<std::size_t>(selected->position)] = dsp::kEmptyWaveId;
    storeTable(t);
    // The moved wave's row can change: with waves at 0, 20 and 40, moving 20 to 45 leaves 0, 40,
    // 45 and selects row 2.
    selectRowQuietly(rowOfPosition(value));
}

// --- Views ---------------------------------------------------------------------------

void WaveControlTable::setWaveViews(WavetableView* stack, WavetableView* single) {
    stackView = stack;
    singleView = single;
    // A position dragged in either view then selects the nearest element.
    installPositionCallbacks();
}

void WaveControlTable::installPositionCallbacks() {
    for (WavetableView* view : {stackView, singleView})
        if (view != nullptr)
            view->onPositionChanged = [this](int position, float) { selectNearest(position); };
}

void WaveControlTable::showSelectionInViews() {
    if (stackView == nullptr || singleView == nullptr)
        return;
    const Element* selected = selectedElement();
    for (WavetableView* view : {stackView, singleView}) {
        view->elementSelected = selected != nullptr;
        view->selectedWave = selected != nullptr ? selected->wave : -1;
        view->selectedPos = selected != nullptr ? selected->position : -1;
        // The drag position jumps back to the selected position, or to -1 with no selection.
        view->dragPos = static_cast<float>(view->selectedPos);
        view->repaint();
    }
}

void WaveControlTable::repaintViews() {
    for (WavetableView* view : {stackView, singleView})
        if (view != nullptr)
            view->repaint();
}

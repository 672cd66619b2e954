#include "ui/editors/UserTableEditor.h"

#include "plugin/PluginProcessor.h"
#include "ui/editors/TableEditorLayout.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace tableeditor;

// Design units.
constexpr int kColumnWidth = 60;
constexpr int kColumnMinimumWidth = 30;
constexpr int kCreateButtonY = 70;
constexpr int kKnobRowHeight = 58; // the list is this much shorter while a row is selected
// The knobs' range and label.
constexpr double kKnobMaximum = 127.0;
constexpr float kKnobLabelOffset = 50.0f;
constexpr int kKnobLabelMode = 4; // right of the knob

} // namespace

UserTableEditor::UserTableEditor(PluginProcessor& p, Kind k) : processor(p), kind(k) {
    addAndMakeVisible(editButton);
    addAndMakeVisible(createButton);
    editButton.onBeforeShow = [this] { buildEditMenu(); };
    createButton.onBeforeShow = [this] { buildInitMenu(); };
}

UserTableEditor::~UserTableEditor() = default;

void UserTableEditor::addColumnsAndKnobs(std::initializer_list<const char*> columns, std::vector<KnobPlace> knobs) {
    int id = 1;
    for (const char* name : columns)
        table.getHeader().addColumn(name, id++, kColumnWidth, kColumnMinimumWidth);
    // The list asks its model for rows once it is shown: only now is the
    // model complete.
    addAndMakeVisible(table);
    knobPlaces = std::move(knobs);
    for (std::size_t k = 0; k < knobPlaces.size(); ++k) {
        SV1TableKnob& knob = *knobPlaces[k].knob;
        knob.slider.setRange(0.0, kKnobMaximum, 1.0);
        knob.labelMode = kKnobLabelMode;
        knob.labelOffset = kKnobLabelOffset;
        knob.slider.onDragStart = [this] { knobDragStarted(); };
        // The knob's own value callback first (its value text), then the edit.
        knob.slider.onValueChange = [this, own = knob.slider.onValueChange, index = static_cast<int>(k)] {
            if (own)
                own();
            knobValueChanged(index);
        };
        addAndMakeVisible(knob);
    }
}

std::uint8_t* UserTableEditor::liveTable() {
    return liveTableBytes(((tableNumber % kNumTables) + kNumTables) % kNumTables);
}

// --- Hooks -------------------------------------------------------------------

void UserTableEditor::reloadTable() {
    const std::uint8_t* live = liveTable();
    for (int i = 0; i < kind.tableBytes; ++i)
        localTable[i] = tul::loadTableByte(live[i]);
    table.updateContent();
}

void UserTableEditor::updateControls() {
    placeAgain(); // the list's height follows the selection
    const int row = firstSelectedRow();
    for (const KnobPlace& place : knobPlaces) {
        if (row >= 0)
            addAndMakeVisible(place.knob);
        else
            removeChildComponent(place.knob);
    }
    table.repaint();
    if (row >= 0)
        for (std::size_t k = 0; k < knobPlaces.size(); ++k) {
            const int byte = byteOfKnob(static_cast<int>(k), row);
            if (byte < 0)
                continue;
            // Shown without notification: the value is the table's own, and
            // a late notification would write it back over a newer one.
            knobPlaces[k].knob->slider.setValue(localTable[byte], juce::dontSendNotification);
            knobPlaces[k].knob->repaint();
        }
    repaint();
}

void UserTableEditor::setScaledBounds(int x, int y, int w, int h, float s) {
    SV1Table::setScaledBounds(x, y, w, h, s);
    editButton.setScaledBounds(w - kButtonsFromRight, kEditButtonY, kButtonWidth, -1, s);
    createButton.setScaledBounds(w - kButtonsFromRight, kCreateButtonY, kButtonWidth, -1, s);
    const bool selected = table.getNumSelectedRows() > 0;
    table.setBounds(0, 0, scaled(w - kListRightMargin, s), scaled(selected ? h - kKnobRowHeight : h, s));
    for (int c = 1; c <= table.getHeader().getNumColumns(true); ++c)
        table.getHeader().setColumnWidth(c, scaled(kColumnWidth, s));
    for (const KnobPlace& place : knobPlaces)
        place.knob->setScaledBounds(place.x, h - place.fromBottom, place.width, place.height, s);
}

// --- List --------------------------------------------------------------------

void UserTableEditor::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool) {
    if (row < 0 || row >= kind.rows)
        return;
    paintCellText(g, cellText(row, column), width, height, juce::Justification::centredRight);
}

void UserTableEditor::selectedRowsChanged(int lastRowSelected) {
    const int before = keepSingleSelection(lastRowSelected);
    // The list's height follows the selection, and a shorter list deletes
    // row components: placed again once the press that selected is handled,
    // never under the row component still handling it.
    juce::MessageManager::callAsync(whileAlive(*this, [this, first = before == -1] {
        updateControls();
        // A first selection makes the list shorter: keep the row on screen.
        if (first && table.getNumSelectedRows() > 0 && table.getSelectedRow(0) < kind.rows)
            table.scrollToEnsureRowIsOnscreen(table.getSelectedRow(0));
    }));
}

// --- Menus -------------------------------------------------------------------

// A menu's choice that arrives after the editor is gone does nothing.
void UserTableEditor::buildEditMenu() {
    editButton.menu.clear();
    editButton.addItem(kind.copyItem, whileAlive(*this, [this] {
                           const std::uint8_t* live = liveTable();
                           for (int i = 0; i < kind.tableBytes; ++i)
                               clipboard[i] = tul::loadTableByte(live[i]);
                           clipboardValid = true;
                       }));
    if (clipboardValid)
        editButton.addItem(kind.pasteItem, whileAlive(*this, [this] { paste(); }));
    if (undoValid) {
        editButton.menu.addSeparator();
        editButton.addItem("Undo Last Edit", whileAlive(*this, [this] { undo(); }));
    }
}

void UserTableEditor::buildInitMenu() {
    createButton.menu.clear();
    createButton.addItem("Init", whileAlive(*this, [this] { initialise(); }));
}

// --- Editing -----------------------------------------------------------------

void UserTableEditor::saveUndo() {
    const std::uint8_t* live = liveTable();
    for (int i = 0; i < kind.tableBytes; ++i)
        undoTable[i] = tul::loadTableByte(live[i]);
    undoValid = true;
}

void UserTableEditor::tableChanged() {
    reloadTable(); // the list's content too
    updateControls();
}

void UserTableEditor::paste() {
    if (!clipboardValid)
        return;
    saveUndo();
    std::uint8_t* live = liveTable();
    for (int i = 0; i < kind.tableBytes; ++i)
        tul::storeTableByte(live[i], clipboard[i]);
    tableChanged();
}

// The snapshot and the live table change places: a second undo redoes.
void UserTableEditor::undo() {
    if (!undoValid)
        return;
    std::uint8_t* live = liveTable();
    for (int i = 0; i < kind.tableBytes; ++i) {
        const std::uint8_t current = tul::loadTableByte(live[i]);
        tul::storeTableByte(live[i], undoTable[i]);
        undoTable[i] = current;
    }
    tableChanged();
}

void UserTableEditor::initialise() {
    saveUndo();
    std::uint8_t* live = liveTable();
    for (int i = 0; i < kind.tableBytes; ++i)
        tul::storeTableByte(live[i], initialByte(i));
    tableChanged();
}

void UserTableEditor::knobDragStarted() { saveUndo(); }

void UserTableEditor::knobValueChanged(int k) {
    SV1TableKnob& knob = *knobPlaces[static_cast<std::size_t>(k)].knob;
    const int byte = byteOfKnob(k, firstSelectedRow());
    if (byte >= 0) {
        const auto value = static_cast<std::uint8_t>(
            std::clamp(static_cast<int>(static_cast<float>(knob.slider.getValue()) + 0.0001f), 0, 255));
        // Only the entry the knob edits: the rest of the live table stays as
        // it is now, whatever the editor's copy holds.
        tul::storeTableByte(liveTable()[byte], value);
        tableChanged();
    }
    knob.repaint();
}

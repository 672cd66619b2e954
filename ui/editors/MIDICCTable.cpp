/*
 * Lists the processor's MIDI controller mappings, one row per mapped slot, with an edit menu to
 * save them to a .ccmap file, load or add from one, delete one or all, and undo the last change.
 * rows is a flat copy that update() rebuilds from the processor's controller map. Every action
 * first snapshots rows for undo, then changes the processor, then calls update(). The menu actions
 * and the asynchronous file chooser's callback are wrapped by whileAlive, so they are dropped if
 * the table is gone.
 */
#include "ui/editors/MIDICCTable.h"

#include "plugin/PluginProcessor.h"
#include "ui/editor/VelmoraASICEditor.h"
#include "ui/editors/TableEditorLayout.h"
#include "ui/toolkit/FileChooserWindow.h"

namespace {

using namespace tableeditor;

// Design units.
constexpr int kControllerColumnWidth = 40;
constexpr int kParameterColumnWidth = 200;
// Column ids start at 1, since juce's table header does not accept 0 as an id.
enum Column { kControllerColumn = 1, kParameterColumn };

constexpr const char* kSaveTitle = "Please specify the .ccmap file to save ...";
constexpr const char* kLoadTitle = "Please select the .ccmap file to load from ...";
constexpr const char* kFilePattern = "*.ccmap";

} // namespace

MIDICCTable::MIDICCTable(PluginProcessor& p) : processor(p) {
    table.getHeader().addColumn("CC", kControllerColumn, kControllerColumnWidth);
    table.getHeader().addColumn("Parameter", kParameterColumn, kParameterColumnWidth);
    addAndMakeVisible(table);
    addAndMakeVisible(editButton);
    // The menu is rebuilt just before it opens, so it reflects the current selection and whether
    // an undo snapshot exists.
    editButton.onBeforeShow = [this] { buildMenu(); };
}

// The list outlives this part of the object: it must not ask a model that
// is half gone for its rows.
MIDICCTable::~MIDICCTable() { table.setModel(nullptr); }

// --- List --------------------------------------------------------------------

int MIDICCTable::getNumRows() { return static_cast<int>(rows.size()); }

void MIDICCTable::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool) {
    if (row < 0 || row >= getNumRows())
        return;
    const MapItem& item = rows[static_cast<std::size_t>(row)];
    if (column == kControllerColumn)
        paintCellText(g, juce::String(item.cc), width, height, juce::Justification::centredRight);
    else if (column == kParameterColumn)
        paintCellText(g, item.parameterId, width, height, juce::Justification::centred);
}

void MIDICCTable::selectedRowsChanged(int lastRowSelected) {
    const int before = keepSingleSelection(lastRowSelected);
    placeAgain();
    table.repaint();
    repaint();
    if (before == -1 && lastRowSelected >= 0 && lastRowSelected < getNumRows() && table.getNumSelectedRows() > 0)
        table.scrollToEnsureRowIsOnscreen(table.getSelectedRow(0));
}

void MIDICCTable::setScaledBounds(int x, int y, int w, int h, float s) {
    SV1Table::setScaledBounds(x, y, w, h, s);
    // The edit button is placed in design units from the view's right edge. The list leaves
    // kListRightMargin free on its right, and both list columns are rescaled.
    editButton.setScaledBounds(w - kButtonsFromRight, kEditButtonY, kButtonWidth, -1, s);
    table.setBounds(0, 0, scaled(w - kListRightMargin, s), scaled(h, s));
    table.getHeader().setColumnWidth(kControllerColumn, scaled(kControllerColumnWidth, s));
    table.getHeader().setColumnWidth(kParameterColumn, scaled(kParameterColumnWidth, s));
}

// --- Rows from the processor ---------------------------------------------------

std::vector<ccmapfile::Mapping> MIDICCTable::currentMappings() const {
    std::vector<ccmapfile::Mapping> mappings;
    // Walks every controller and then every slot in order, so mappings come out by controller,
    // then slot; empty slots and parameters with an empty ID are left out.
    for (int c = 0; c < ControllerMap::kNumControllers; ++c)
        for (int s = 0; s < ControllerMap::kNumSlots; ++s)
            if (const juce::RangedAudioParameter* parameter = processor.ccMap.get(c, s))
                if (parameter->paramID.isNotEmpty())
                    mappings.push_back({c, s, parameter->paramID});
    return mappings;
}

void MIDICCTable::update() {
    const int selected = firstSelectedRow();
    const bool remember = selected >= 0 && selected < getNumRows();
    // The selection is remembered by its controller and parameter ID, not by its index, since a
    // delete or load shifts the rows.
    const MapItem kept = remember ? rows[static_cast<std::size_t>(selected)] : MapItem{};

    rows.clear();
    for (const ccmapfile::Mapping& m : currentMappings())
        rows.push_back({m.controller, m.parameterId});
    table.updateContent();
    placeAgain();
    table.repaint();
    repaint();

    if (!remember)
        return;
    // The first row matching both is selected again without scrolling; if none matches, as after
    // that mapping was deleted, no row is selected here.
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].cc == kept.cc && rows[r].parameterId == kept.parameterId) {
            table.selectRow(static_cast<int>(r), true, false);
            break;
        }
}

// --- Menu ----------------------------------------------------------------------

void MIDICCTable::buildMenu() {
    editButton.menu.clear();
    // Every action is dropped when the table is gone by the time it is chosen.
    auto add = [this](const juce::String& text, std::function<void()> action) {
        editButton.addItem(text, whileAlive(*this, std::move(action)));
    };
    add("Save Mappings to File", [this] { openChooser(true, false); });
    add("Load Mappings from File", [this] { openChooser(false, false); });
    add("Add Mappings from File", [this] { openChooser(false, true); });
    editButton.menu.addSeparator();
    const int selected = firstSelectedRow();
    if (selected >= 0 && selected < getNumRows()) {
        // The row is copied into the action, so the action deletes the mapping selected when the
        // menu opened, even if rows change before it is chosen.
        const MapItem item = rows[static_cast<std::size_t>(selected)];
        add("Delete Mapping " + juce::String(item.cc) + " -> " + item.parameterId,
            [this, item] { deleteMapping(item.cc, item.parameterId); });
    }
    add("Delete All Mappings", [this] { deleteAllMappings(); });
    // Undo is offered only once an action has taken a snapshot, and there is only one level of it.
    if (undoAvailable) {
        editButton.menu.addSeparator();
        add("Undo Last Action", [this] { undoLastAction(); });
    }
}

juce::File MIDICCTable::proposedSaveFile() const {
    // A folder that exists, so that saving at once works; none is made.
    const juce::File documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    juce::File folder = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    // The folder is chosen in this order: the last folder if it still exists, then the documents
    // folder, then the home folder.
    if (lastFolder.isNotEmpty() && juce::File(lastFolder).isDirectory())
        folder = juce::File(lastFolder);
    else if (documents.isDirectory())
        folder = documents;
    return folder.getChildFile(ccmapfile::kDefaultFileName);
}

void MIDICCTable::openChooser(bool save, bool add) {
    // Loading starts in the last folder without checking that it still exists, or in the home
    // folder if there is none.
    const juce::File start = save                      ? proposedSaveFile()
                             : lastFolder.isNotEmpty() ? juce::File(lastFolder)
                                                       : juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    // The chooser is held in a member so that it outlives this call while the asynchronous dialog
    // is open.
    chooser = makeFileChooser(save ? kSaveTitle : kLoadTitle, start, kFilePattern);
    const int flags = save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                 juce::FileBrowserComponent::warnAboutOverwriting
                           : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    chooser->launchAsync(flags, whileAlive(*this, [this, save, add](const juce::FileChooser& done) {
                             const juce::File file = done.getResult();
                             if (file == juce::File())
                                 return; // cancelled
                             // The folder is remembered for both saving and loading, before the
                             // action runs and whatever its outcome.
                             lastFolder = file.getParentDirectory().getFullPathName();
                             if (save)
                                 saveMappings(file);
                             else
                                 loadMappings(file, add);
                         }));
}

// --- Actions -------------------------------------------------------------------

void MIDICCTable::takeUndoSnapshot() {
    // The snapshot holds controllers and parameter IDs but not slots, and each new action
    // overwrites the one before.
    undoRows = rows;
    undoAvailable = true;
}

void MIDICCTable::report(const juce::String& message) {
    // With no active editor for the processor, the message is dropped.
    if (VelmoraASICEditor* editor = VelmoraASICEditor::activeEditorOf(processor))
        editor->alertDialog.show(message, "OK", {}, nullptr);
}

bool MIDICCTable::saveMappings(const juce::File& file) {
    // The file is written from the processor's map, slots included, not from rows.
    if (ccmapfile::write(file, currentMappings()))
        return true;
    report("The controller mappings could not be saved to " + file.getFullPathName() + ".");
    return false;
}

bool MIDICCTable::loadMappings(const juce::File& file, bool add) {
    std::vector<ccmapfile::Mapping> mappings;
    const ccmapfile::ReadResult result = ccmapfile::read(
        file, [this](const juce::String& id) { return processor.parameters.getParameter(id) != nullptr; }, mappings);
    if (result != ccmapfile::ReadResult::ok) {
        // On any result but ok, nothing changes and no undo snapshot is taken.
        report(file.getFileName() + ": " + ccmapfile::describe(result) + " The controller mappings are unchanged.");
        return false;
    }
    takeUndoSnapshot();
    // Loading replaces every mapping; adding keeps the current mappings and appends the file's.
    if (!add)
        processor.deleteAllCCMappings();
    // Each goes into its controller's first free slot: the slots pack again
    // in file order.
    for (const ccmapfile::Mapping& m : mappings)
        processor.mapParam(m.controller, m.parameterId);
    update();
    return true;
}

void MIDICCTable::deleteMapping(int cc, const juce::String& parameterId) {
    takeUndoSnapshot();
    // Every slot of this controller that holds the parameter is cleared. An ID with no parameter
    // clears nothing, yet the snapshot is still taken, so undo becomes available.
    if (const juce::RangedAudioParameter* parameter = processor.parameters.getParameter(parameterId))
        for (int s = 0; s < ControllerMap::kNumSlots; ++s)
            if (processor.ccMap.get(cc, s) == parameter)
                processor.clearCCSlot(cc, s);
    update();
}

void MIDICCTable::deleteAllMappings() {
    takeUndoSnapshot();
    processor.deleteAllCCMappings();
    update();
}

void MIDICCTable::undoLastAction() {
    // undoRows is copied first because takeUndoSnapshot overwrites it. The state being undone
    // becomes the new snapshot, so a second undo brings it back.
    const std::vector<MapItem> restore = undoRows;
    takeUndoSnapshot();
    processor.deleteAllCCMappings();
    // The rows are in controller-then-slot order, so each controller's slots are refilled from the
    // first free one in that order.
    for (const MapItem& item : restore)
        processor.mapParam(item.cc, item.parameterId);
    update();
}

/*
 * Builds the top bar menu's popup anew each time it opens and carries out its entries against the
 * processor's open editor. The constructor hooks buildMenu to onBeforeShow; buildMenu reads the
 * browser's selection, the skin and the developer flag, and registers each entry through addEntry.
 * The delete entries ask first through the editor's alert dialog and, on confirmation, remove the
 * file or folder and clear the browser's selection. The imports go through an asynchronous file
 * chooser to importFileChosen, which hands the file to the preset manager, points the browser at
 * the new bank and shows the import's alert.
 */
#include "ui/editor/FunctionsMenu.h"

#include "plugin/PluginProcessor.h"
#include "synth/synthdata.h"
#include "ui/editor/PresetSelector.h"
#include "ui/editor/VelmoraASICEditor.h"
#include "ui/toolkit/FileChooserWindow.h"
#include "ui/toolkit/Overlay.h"

namespace {

constexpr int kGrayImages = 0;
constexpr int kLabelColourEntry = 6;

// The three window sizes, as fractions of the natural size.
constexpr float kSizes[] = {0.5f, 0.75f, 1.0f};
// Paired with kSizes by index: buildMenu loops over std::size(kSizes) and reads kSizeTexts[i], so
// both arrays must keep the same length.
const char* const kSizeTexts[] = {"Set Size to 50%", "Set Size to 75%", "Set Size to 100%"};

// The chooser's prompt and wildcard for one import kind; chooseImportFile picks kSysexImport or
// kMidiImport by ImportKind.
struct ImportEntry {
    const char* prompt;
    const char* pattern;
};
const ImportEntry kSysexImport{"Please select the .syx file to import ...", "*.syx"};
const ImportEntry kMidiImport{"Please select the .mid file to import ...", "*.mid"};

// Used for both the menu entry and its confirmation, so they show a name alike, e.g. Pads becomes
// "Pads".
juce::String quoted(const juce::String& text) { return "\"" + text + "\""; }

// Appended to the question: the leading "?" ends the question's sentence, then a blank line
// precedes the warning.
constexpr const char* kCannotBeUndone = "?\n\nAction cannot be undone!";

} // namespace

// The default openWebPage and openFolder hand the URL to the system browser and start the folder
// as a process.
FunctionsMenu::FunctionsMenu(PluginProcessor& p, PresetSelector& browser)
    : SV1MenuButton("Menu", kGrayImages, kLabelColourEntry),
      processor(p),
      presetSelector(browser),
      aboutDialog(p),
      testLogDialog(p),
      testManager(p),
      openWebPage([](const juce::URL& url) { url.launchInDefaultBrowser(); }),
      openFolder([](const juce::File& folder) { folder.startAsProcess(); }) {
    // Rebuilding just before each showing makes the entries match the selection, skin and editor
    // of that moment.
    onBeforeShow = [this] { buildMenu(); };
}

FunctionsMenu::~FunctionsMenu() = default;

void FunctionsMenu::addEntry(const juce::String& text, std::function<void()> action) {
    addItem(text, whileAlive(*this, std::move(action)));
}

// --- The popup -------------------------------------------------------------------

FunctionsMenu::BrowserSelection FunctionsMenu::browserSelection() const {
    BrowserSelection s;
    const PresetSelector::BankItem* item = presetSelector.selectedBankItem();
    // Returns the empty default (userBank false, no names) for no selection, a negative index or a
    // factory bank; with 3 factory banks, indices 0 to 2 return here and 3 and up are user banks.
    if (item == nullptr || item->index < 0 || item->index < processor.presetManager.numFactoryBanks)
        return s;
    s.userBank = true;
    s.bank = presetSelector.bankBox.comboBox.getText();
    s.program = presetSelector.selectedProgramName();
    return s;
}

void FunctionsMenu::buildMenu() {
    menu.clear();
    // Takes a function that picks the pane, so the pane is looked up at click time in whichever
    // editor is active then.
    auto tool = [this](const char* text, EditorPane& (*page)(VelmoraASICEditor&)) {
        addEntry(text, [this, page] { showToolPage(page); });
    };
    tool("Show Analyzer", [](VelmoraASICEditor& e) -> EditorPane& { return e.analyzerPane; });
    addEntry("Show Calibration Editor", [this] {
        // Calibration and the wave editor go through the editor's own show methods, not
        // showToolPage.
        if (VelmoraASICEditor* e = VelmoraASICEditor::activeEditorOf(processor))
            e->showCalibrationPane();
    });
    addEntry("Show User Wave Editor", [this] {
        if (VelmoraASICEditor* e = VelmoraASICEditor::activeEditorOf(processor))
            e->showWaveEditPane(-1);
    });
    tool("Show Hardware Control", [](VelmoraASICEditor& e) -> EditorPane& { return e.hardwarePane; });
    tool("Show Mutator", [](VelmoraASICEditor& e) -> EditorPane& { return e.randomizerPane; });
    if (processor.developerMode)
        tool("Show Develop", [](VelmoraASICEditor& e) -> EditorPane& { return e.devPane; });
    menu.addSeparator();

    // The names the delete entries act on are taken now: the confirmation
    // names them, and exactly they are deleted.
    const BrowserSelection s = browserSelection();
    const bool deletePresetEntry = s.userBank && s.program.isNotEmpty();
    // The default user bank is never offered for deletion; the preset entry also needs a selected
    // program.
    const bool deleteBankEntry = s.userBank && s.bank != processor.presetManager.defaultUserBank;
    if (deletePresetEntry)
        addEntry("Delete Preset " + quoted(s.program) + " from " + quoted(s.bank),
                 [this, s] { deletePreset(s.bank, s.program); });
    if (deleteBankEntry)
        addEntry("Delete Bank " + quoted(s.bank), [this, s] { deleteBank(s.bank); });
    // A separator only when a delete entry was added, so no two separators follow each other.
    if (deletePresetEntry || deleteBankEntry)
        menu.addSeparator();

    addEntry("Import from .syx file ...", [this] { importSysexFile(); });
    addEntry("Import from .mid file ...", [this] { importMidiFile(); });
    menu.addSeparator();
    addEntry("Show User Presets Folder", [this] { showPresetsFolder(); });
    menu.addSeparator();
    addEntry("Cancel all Voices", [this] { cancelAllVoices(); });
    menu.addSeparator();
    for (std::size_t i = 0; i < std::size(kSizes); ++i)
        addEntry(kSizeTexts[i], [this, f = kSizes[i]] { setSize(f); });
    menu.addSeparator();
    addEntry("Website", [this] { openWebPage(juce::URL(kWebsite)); });
    addEntry("Manual", [this] { openWebPage(juce::URL(kManualPage)); });
    menu.addSeparator();
    addEntry("About", [this] { showAbout(); });

    // Only with an open editor; green is captured now, so the entry switches to the opposite of
    // the skin shown when the popup was built, looking the editor up again at click time.
    if (const VelmoraASICEditor* e = VelmoraASICEditor::activeEditorOf(processor)) {
        menu.addSeparator();
        const bool green = e->greenSkin;
        addEntry(green ? "Switch to Classic Blue" : "Switch to Jadeline", [this, green] {
            if (VelmoraASICEditor* editor = VelmoraASICEditor::activeEditorOf(processor))
                editor->setJadeline(!green);
        });
    }

    if (processor.developerMode) {
        menu.addSeparator();
        addEntry("Run Tests", [this] { runTests(); });
        addEntry("Show Test Log", [this] { showTestLog(); });
        addEntry("Crash Me!", [this] { crashMe(); });
        addEntry("Clear Tuning Tables", [this] { clearTuningTables(); });
        addEntry("Clear Velocity Tables", [this] { clearVelocityTables(); });
    }
}

// --- Pages and the window ----------------------------------------------------------

void FunctionsMenu::showToolPage(EditorPane& (*page)(VelmoraASICEditor&)) {
    if (VelmoraASICEditor* e = VelmoraASICEditor::activeEditorOf(processor)) {
        // The page is shown first, then the lower column's LEDs are switched off.
        e->showInLowerArea(page(*e));
        e->lowerLeftPane.switchLedsOff();
    }
}

// Keeps the top-left corner and scales the natural size, truncating: a natural width of 1001 at
// 0.75 gives 750.
void FunctionsMenu::setSize(float factor) {
    if (VelmoraASICEditor* e = VelmoraASICEditor::activeEditorOf(processor))
        e->setBounds(e->getX(), e->getY(), static_cast<int>(static_cast<float>(e->naturalWidth) * factor),
                     static_cast<int>(static_cast<float>(e->naturalHeight) * factor));
}

void FunctionsMenu::showAbout() {
    VelmoraASICEditor* e = VelmoraASICEditor::activeEditorOf(processor);
    if (e == nullptr)
        return;
    // The about text is set afresh before every showing.
    aboutDialog.textView.editor.setText(AboutDialog::aboutText(), true);
    putOverlayOnScreen(*e, aboutDialog);
}

void FunctionsMenu::showAlert(const juce::String& text) {
    if (VelmoraASICEditor* e = VelmoraASICEditor::activeEditorOf(processor))
        e->alertDialog.show(text, "Close", {}, nullptr);
}

// --- Deleting ----------------------------------------------------------------------

void FunctionsMenu::deletePreset(const juce::String& bank, const juce::String& program) {
    VelmoraASICEditor* e = VelmoraASICEditor::activeEditorOf(processor);
    if (e == nullptr)
        return;
    // The names are captured by value, so the confirmed action deletes the very names the question
    // shows.
    e->alertDialog.show(
        "Delete Preset " + quoted(program) + " from " + quoted(bank) + kCannotBeUndone, "Delete", "Cancel",
        whileAlive(*this, [this, bank, program](bool confirmed) { deletePresetConfirmed(confirmed, bank, program); }));
}

void FunctionsMenu::deleteBank(const juce::String& bank) {
    VelmoraASICEditor* e = VelmoraASICEditor::activeEditorOf(processor);
    if (e == nullptr)
        return;
    e->alertDialog.show("Delete Bank " + quoted(bank) + kCannotBeUndone, "Delete", "Cancel",
                        whileAlive(*this, [this, bank](bool confirmed) { deleteBankConfirmed(confirmed, bank); }));
}

void FunctionsMenu::deletePresetConfirmed(bool confirmed, const juce::String& bank, const juce::String& program) {
    if (!confirmed)
        return;
    // Empty names skip the deletion but still clear the program selection below.
    if (bank.isNotEmpty() && program.isNotEmpty()) {
        // Empty for names that could leave the presets folder.
        const juce::String path = processor.presetManager.getUserProgramPath(bank, program);
        // An empty path becomes juce::File(), whose existsAsFile is false, so nothing is deleted.
        const juce::File file = path.isNotEmpty() ? juce::File(path) : juce::File();
        if (file.existsAsFile())
            file.deleteFile();
    }
    // Id 0 clears the selection; the notification is asynchronous, so the browser reacts after
    // this method returns.
    presetSelector.programBox.comboBox.setSelectedId(0, juce::sendNotificationAsync);
}

void FunctionsMenu::deleteBankConfirmed(bool confirmed, const juce::String& bank) {
    if (!confirmed)
        return;
    // The default bank is the presets folder itself: never deleted.
    if (bank.isNotEmpty() && bank != processor.presetManager.defaultUserBank) {
        const juce::String path = processor.presetManager.getUserBankPath(bank);
        const juce::File folder = path.isNotEmpty() ? juce::File(path) : juce::File();
        if (folder.isDirectory())
            folder.deleteRecursively();
    }
    // Both boxes are cleared, the bank first, since the deleted bank's programs are gone with it.
    presetSelector.bankBox.comboBox.setSelectedId(0, juce::sendNotificationAsync);
    presetSelector.programBox.comboBox.setSelectedId(0, juce::sendNotificationAsync);
}

// --- Imports -----------------------------------------------------------------------

void FunctionsMenu::importSysexFile() { chooseImportFile(ImportKind::kSysex); }
void FunctionsMenu::importMidiFile() { chooseImportFile(ImportKind::kMidi); }

void FunctionsMenu::chooseImportFile(ImportKind kind) {
    const ImportEntry& entry = kind == ImportKind::kSysex ? kSysexImport : kMidiImport;
    // The import starts in the folder of the previous import, or in the user's home folder the
    // first time.
    const juce::File start = lastImportFolder.isNotEmpty()
                                 ? juce::File(lastImportFolder)
                                 : juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    // Kept as a member so the asynchronous chooser lives until it answers; a new import replaces
    // the previous chooser.
    fileChooser = makeFileChooser(entry.prompt, start, entry.pattern);
    fileChooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                             whileAlive(*this, [this, kind](const juce::FileChooser& chooser) {
                                 importFileChosen(chooser.getResult(), kind);
                             }));
}

void FunctionsMenu::importSysexFileChosen(const juce::File& file) { importFileChosen(file, ImportKind::kSysex); }
void FunctionsMenu::importMidiFileChosen(const juce::File& file) { importFileChosen(file, ImportKind::kMidi); }

void FunctionsMenu::importFileChosen(const juce::File& file, ImportKind kind) {
    // The chooser's result is an empty File when cancelled, and nothing is remembered or imported.
    if (file == juce::File())
        return; // cancelled
    // Remembered before the import, so a failed import still sets the next chooser's starting
    // folder.
    lastImportFolder = file.getParentDirectory().getFullPathName();
    PresetManager& presets = processor.presetManager;
    const PresetManager::ImportResult result =
        kind == ImportKind::kSysex ? presets.importSysexFile(file) : presets.importMidiFile(file);
    // The bank is selected before the alert, so an alert about unwritten presets appears with the
    // new bank already shown.
    if (result.bankName.isNotEmpty())
        selectImportedBank(result.bankName);
    // The import's own account: why nothing was imported, or which presets
    // could not be written.
    if (result.alert.isNotEmpty())
        showAlert(result.alert);
}

void FunctionsMenu::selectImportedBank(const juce::String& bank) {
    // The bank list is refreshed first so the new bank is in it when selected, then its programs
    // are listed.
    presetSelector.refreshBanks();
    // A user bank, even where a factory bank has the same name.
    presetSelector.selectUserBank(bank);
    presetSelector.refreshPrograms();
    // Id 1 is the list's first program, selected without notification so the browser loads
    // nothing.
    presetSelector.programBox.comboBox.setSelectedId(1, juce::dontSendNotification);
    presetSelector.programBox.repaint();
}

// --- Folder and voices -------------------------------------------------------------

void FunctionsMenu::showPresetsFolder() {
    const juce::String path = processor.presetManager.userPresetsFolder;
    // With no folder set, or one that is not a directory, nothing opens.
    if (path.isNotEmpty() && juce::File(path).isDirectory())
        openFolder(juce::File(path));
}

// Only raises the processor's flag; this method cancels no voice itself.
void FunctionsMenu::cancelAllVoices() { processor.cancelVoicesRequested = true; }

// --- Developer entries -------------------------------------------------------------

void FunctionsMenu::runTests() {
    if (testManager.isRunning()) {
        showTestLog(); // one run at a time: the log of the run going on
        return;
    }
    // The log is cleared before the run starts; each line the run reports is appended through the
    // callback.
    testLogDialog.show({});
    testManager.start([this](const juce::String& text) { testLogDialog.append(text); });
}

// Reopens the log with its current text, so the last run's output stays visible.
void FunctionsMenu::showTestLog() { testLogDialog.show(testLogDialog.helpView.editor.getText()); }

void FunctionsMenu::crashMe() {
    // Crashes nothing (a plug-in must never take its host down): it shows
    // how many injected events still wait for the audio callback, which
    // tells a developer whether the audio thread is running.
    testLogDialog.show(juce::String(MidiInputQueue::kCapacity - processor.injectedMidi.freeSlots()));
}

void FunctionsMenu::clearTuningTables() {
    tul::SynthData& data = processor.kernel.synthData;
    // The loop fills 2 x 128 = 256 bytes: note i maps to itself with offset 64, e.g. note 60 gives
    // the pair 60, 64.
    std::uint8_t pairs[tul::kUserTuningBytes];
    for (int i = 0; i < 128; ++i) {
        pairs[2 * i] = static_cast<std::uint8_t>(i);
        pairs[2 * i + 1] = 64; // no offset
    }
    // The same reset buffer is stored into every user tuning table.
    for (int t = 0; t < tul::kNumUserTuningTables; ++t)
        data.storeUserTuning(t, pairs);
}

void FunctionsMenu::clearVelocityTables() {
    tul::SynthData& data = processor.kernel.synthData;
    // Each byte holds its own index, so velocity i maps to i.
    std::uint8_t identity[tul::kUserVelocityBytes];
    for (int i = 0; i < tul::kUserVelocityBytes; ++i)
        identity[i] = static_cast<std::uint8_t>(i);
    // The same identity table is stored into every user velocity table.
    for (int t = 0; t < tul::kNumUserVelocityTables; ++t)
        data.storeUserVelocities(t, identity);
}

/*
 * Stores the processor's whole state as a user preset file from an overlay dialog. fill() stocks
 * the bank box and name field, and show() puts the overlay on screen and selects the name. Save,
 * by button or Return, runs saveConfirmed(). It commits a bank name still being typed, checks both
 * names and where the file will go, then writes the file through writePresetFile(). After that it
 * records the names on the preset manager and may send the sound to the hardware. Every refusal
 * goes through refuse(), whose alert reopens the dialog with the typed text still in place, while
 * Cancel or Escape only closes the overlay.
 */
#include "ui/editor/SaveDialog.h"

#include "plugin/FileWrite.h"
#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"
#include "synth/programimage.h"
#include "ui/editor/VelmoraASICEditor.h"
#include "ui/toolkit/Overlay.h"
#include "ui/toolkit/SV1LookAndFeel.h"

namespace {

// Design units: the panel in the middle of the window, and the widgets
// around its centre (cx, cy).
constexpr int kPanelWidth = 540;
constexpr int kPanelHeight = 240;
struct Place {
    int dx, dy, w, h;
};
// Offsets are from the design centre, so the bank box spans cx - 250 to cx + 200 across and sits
// 70 units above the centre.
constexpr Place kBankBox{-250, -70, 450, 30};
constexpr Place kNameField{-250, -20, 450, 28};
constexpr Place kCancelButton{-150, 60, 110, 30};
constexpr Place kSaveButton{40, 60, 110, 30};
// The two boxes' label column.
constexpr float kLabelColumn = 150.0f;
// Index into the skin table for the panel's painting.
constexpr int kPanelEntry = 2;

// True only when the parameter named for this record with index 0 exists and sits exactly at
// normalised 1.0; a missing parameter reads as off.
bool isOn(PluginProcessor& processor, int record) {
    const juce::RangedAudioParameter* p =
        processor.parameters.getParameter(PluginProcessor::getFullParamName(record, 0));
    return p != nullptr && p->getValue() == 1.0f;
}

// The rules both kinds of names share: a file or folder name of its own,
// visible to the scans.
juce::String refusalOfName(const juce::String& text, const juce::String& kind) {
    // A name of only whitespace counts as blank, and this check comes first so an empty name gets
    // the blank message.
    if (text.trim().isEmpty())
        return "A " + kind + " name cannot be blank.";
    // This also rules out "." and "..", which would name the folder itself or its parent.
    if (text.startsWithChar('.'))
        return "A " + kind + " name cannot begin with a dot.";
    for (auto p = text.getCharPointer(); !p.isEmpty();) {
        const juce::juce_wchar c = p.getAndAdvance();
        if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':')
            return "A " + kind + " name cannot hold the characters / \\ : or control characters.";
    }
    // An empty result means the name may be used.
    return {};
}

} // namespace

SaveDialogOverlay::SaveDialogOverlay(PluginProcessor& processor) : EditorPane(processor, {}) {
    nameField.setLabel("Preset Name:");
    nameField.labelMode = 3;
    // The field and the bank box share one label column width, so the two labels line up.
    nameField.labelOffset = kLabelColumn;
    saveButton.button.setButtonText("Save");
    saveButton.button.onClick = [this] { saveConfirmed(); };
    cancelButton.button.setButtonText("Cancel");
    cancelButton.button.onClick = [this] { cancelClicked(); };
    // The field passes Return and Escape on to the dialog.
    nameField.editor.setEscapeAndReturnKeysConsumed(false);
    bankBox.setLabel("Bank:");
    bankBox.labelMode = 3;
    bankBox.labelOffset = kLabelColumn;
    // This runs on every change of the box, including the asynchronous ones fill() sends;
    // dialogBankChosen() only acts when the text is "[ New ]".
    bankBox.onChange = [this] { dialogBankChosen(); };

    addAndMakeVisible(saveButton);
    addAndMakeVisible(cancelButton);
    addAndMakeVisible(nameField);
    addAndMakeVisible(bankBox);
}

// --- Layout and painting ---------------------------------------------------------

void SaveDialogOverlay::resized() {
    // Widgets are placed around the design centre, so the group stays centred whatever the design
    // size.
    scale = scaleForWidth();
    const int cx = designWidth / 2;
    const int cy = designHeight / 2;
    auto place = [&](GenComponent& widget, const Place& p) {
        widget.setScaledBounds(cx + p.dx, cy + p.dy, p.w, p.h, scale);
    };
    place(bankBox, kBankBox);
    place(nameField, kNameField);
    place(cancelButton, kCancelButton);
    place(saveButton, kSaveButton);
}

void SaveDialogOverlay::paint(juce::Graphics& g) {
    // The panel is inset equally on each side; for example, a design width of 1140 gives (1140 -
    // 540) / 2 = 300 design units each side, times scale.
    const float insetX = static_cast<float>(designWidth - kPanelWidth) / 2.0f * scale;
    const float insetY = static_cast<float>(designHeight - kPanelHeight) / 2.0f * scale;
    const juce::Rectangle<float> panel(insetX, insetY, static_cast<float>(getWidth()) - 2.0f * insetX,
                                       static_cast<float>(getHeight()) - 2.0f * insetY);
    paintOverlayPanel(g, *this, panel, skinTable(this)[kPanelEntry]);
}

bool SaveDialogOverlay::keyPressed(const juce::KeyPress& key) {
    // Return and Escape reach this handler because the name field lets them through (set in the
    // constructor).
    return takeOverlayKey(
        key, [this] { saveConfirmed(); }, [this] { cancelClicked(); });
}

// --- Opening ---------------------------------------------------------------------

void SaveDialogOverlay::fill(const juce::String& bank, const juce::String& name) {
    juce::ComboBox& box = bankBox.comboBox;
    // Not editable first: an editable box keeps a typed text through clear.
    box.setEditableText(false);
    // The box is rebuilt from scratch at every opening, so banks added since the last save appear.
    box.clear(juce::sendNotificationAsync);
    const juce::StringArray& banks = processor.presetManager.userBankNames;
    for (int k = 0; k < banks.size(); ++k)
        box.addItem(banks[k], k + 1);
    box.addSeparator();
    box.addItem(kNewBankEntry, banks.size() + 1);
    // When bank is not a listed user bank, nothing is selected and the box text is empty, so Save
    // does nothing until a bank is chosen or typed.
    for (int k = 0; k < banks.size(); ++k)
        if (banks[k] == bank) {
            box.setSelectedId(k + 1, juce::sendNotificationAsync);
            break;
        }
    nameField.editor.setText(name, true);
}

bool SaveDialogOverlay::show() {
    // Focus and selection are only set once the overlay is actually on screen.
    if (!putOverlayOnScreen(*this))
        return false;
    // Typing replaces the name.
    nameField.editor.grabKeyboardFocus();
    nameField.editor.selectAll();
    return true;
}

// --- Actions ----------------------------------------------------------------------

void SaveDialogOverlay::dialogBankChosen() {
    juce::ComboBox& box = bankBox.comboBox;
    // Choosing a listed bank changes nothing here; only "[ New ]" turns the box into a text entry.
    if (box.getText() != kNewBankEntry)
        return;
    if (!box.isTextEditable())
        box.setEditableText(true);
    // The placeholder name is put in and the editor opened, so the user can type over it at once.
    box.setText(kNewBankName, juce::sendNotificationAsync);
    box.showEditor();
}

void SaveDialogOverlay::cancelClicked() { closeCurrentOverlay(processor); }

void SaveDialogOverlay::commitTypedBank() {
    // A ComboBox edits its text through a child Label; hiding that editor with false keeps the
    // typed text, so getText() afterwards returns it.
    for (juce::Component* child : bankBox.comboBox.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child); label != nullptr && label->isBeingEdited())
            label->hideEditor(false);
}

juce::String SaveDialogOverlay::refusalOfPresetName(const juce::String& name) { return refusalOfName(name, "preset"); }

juce::String SaveDialogOverlay::refusalOfBankName(const juce::String& bank) const {
    // The shared rules run first, so a blank or dotted bank name gets that message rather than the
    // factory one.
    const juce::String why = refusalOfName(bank, "bank");
    if (why.isNotEmpty())
        return why;
    // A user bank of that name would be taken for the factory bank when the
    // browser shows what was loaded.
    if (processor.presetManager.getFactoryBankNames().contains(bank))
        return "\"" + bank + "\" is the name of a factory bank.";
    return {};
}

void SaveDialogOverlay::refuse(const juce::String& message) {
    // Nothing is shown without an active editor; when the alert closes, show() runs again and the
    // fields keep what was typed.
    if (VelmoraASICEditor* editor = VelmoraASICEditor::activeEditorOf(processor))
        editor->alertDialog.show(message, "OK", {}, whileAlive(*this, [this](bool) { show(); }));
}

bool SaveDialogOverlay::writePresetFile(const juce::File& file, const juce::MemoryBlock& state, juce::String& error) {
    // A folder standing at the file's path is reported and left untouched.
    if (file.isDirectory()) {
        error = "A folder of that name is in the way.";
        return false;
    }
    const juce::File folder = file.getParentDirectory();
    // This is read before createDirectory, so undo can tell a folder this attempt made from one
    // that was already there.
    const bool folderExisted = folder.exists();
    // Only what this attempt made is removed: an empty folder.
    auto undo = [&] {
        // Only a folder that was absent at the start is deleted; deleting a folder that holds
        // anything fails, so existing content stays.
        if (!folderExisted && folder.isDirectory())
            folder.deleteFile();
    };
    // The bank folder, then the content (written beside the file and moved
    // over it only when complete, so an existing preset survives a failed
    // write and a new one leaves no file behind).
    const juce::Result created = folder.createDirectory();
    if (created.failed()) {
        undo();
        error = created.getErrorMessage();
        return false;
    }
    // An empty state blob counts as a failure, so no empty preset file is ever written.
    const juce::Result written = state.isEmpty() ? juce::Result::fail("There is nothing to write.")
                                                 : sv1file::replaceFile(file, state.getData(), state.getSize());
    if (written.failed()) {
        undo();
        error = written.getErrorMessage();
        return false;
    }
    return true;
}

void SaveDialogOverlay::saveConfirmed() {
    // 1, 2. Nothing without both names.
    commitTypedBank();
    const juce::String name = nameField.editor.getText();
    const juce::String bank = bankBox.comboBox.getText();
    // A missing name makes Save do nothing, without an alert.
    if (name.isEmpty() || bank.isEmpty())
        return;
    const juce::String notSaved = "The preset \"" + name + "\" was not saved in the bank \"" + bank + "\".\n\n";
    // The bank is checked before the preset name, so a bad bank's reason is the one shown.
    if (const juce::String why = refusalOfBankName(bank); why.isNotEmpty()) {
        refuse(notSaved + why);
        return;
    }
    if (const juce::String why = refusalOfPresetName(name); why.isNotEmpty()) {
        refuse(notSaved + why);
        return;
    }

    // The file lies in the presets folder or in a folder directly in it.
    PresetManager& presets = processor.presetManager;
    // An empty path or an unset user presets folder is refused just below.
    const juce::String path = presets.getUserProgramPath(bank, name);
    const juce::File root =
        presets.userPresetsFolder.isNotEmpty() ? juce::File(presets.userPresetsFolder) : juce::File();
    const juce::File file = path.isNotEmpty() ? juce::File(path) : juce::File();
    const juce::File folder = file.getParentDirectory();
    // The file is accepted only in the root or one folder down: for root/Bank/Name the folder is
    // root/Bank, whose parent is root, while a file two folders deep is refused.
    if (path.isEmpty() || root == juce::File() || !(folder == root || folder.getParentDirectory() == root)) {
        refuse(notSaved + "There is no place for it in the user presets folder.");
        return;
    }

    // 3, 4.
    juce::MemoryBlock state;
    // The preset is the whole plug-in state, the same blob the host stores.
    processor.getStateInformation(state);
    juce::String error;
    if (!writePresetFile(file, state, error)) {
        refuse(notSaved + "The file\n" + file.getFullPathName() + "\ncould not be written: " + error);
        return;
    }

    // 5. What the single part now holds.
    presets.bankNames[0] = bank;
    presets.programNames[0] = name;
    // This is read from the live parameter at save time, so it matches the state just written.
    presets.isMulti = isOn(processor, DSPParams::kMultiMode);
    presets.isFactory = false;

    // 6. The hardware gets the saved sound under its new name.
    if (!presets.isMulti && isOn(processor, DSPParams::kSendLiveParamsToHW)) {
        // The buffer is sized to one program image, and fillBPRD is told that size.
        juce::uint8 image[tul::kProgramBytes];
        processor.fillBPRD(image, static_cast<int>(sizeof image));
        processor.hardwareManager.sendBPRD(image);
    }

    // 7, 8.
    closeCurrentOverlay(processor);
    // onSaved is optional and runs only after the overlay has been closed.
    if (onSaved)
        onSaved();
}

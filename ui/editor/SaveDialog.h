// The save dialog: stores the plug-in's whole present state (the processor's
// state blob) as a user preset file. The preset browser's Save button fills
// it with the selected program's name and the user bank to save into and
// puts it over the editor window; the user edits the name, picks a user
// bank or types a new one ("[ New ]"), and confirms with Save or leaves with
// Cancel.
//
// Names are typed by the user and become a file and a folder name below the
// user presets folder, so Save refuses, with an alert, names that could
// leave that folder, that the bank scans would hide, or that the browser
// would take for a factory bank; and a file that cannot be created or
// written changes nothing: no names are recorded, a file or bank folder the
// attempt made is removed again, and the alert says why. Closing the alert
// brings the dialog back with what the user typed.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/EditorPane.h"
#include "ui/toolkit/SV1Controls.h"

#include <functional>

class SaveDialogOverlay : public EditorPane {
public:
    explicit SaveDialogOverlay(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Return saves and Escape cancels, the name field's focus
    // notwithstanding.
    bool keyPressed(const juce::KeyPress& key) override;

    // Fills the dialog for an opening: the bank list (the user banks, then
    // "[ New ]") with bank selected when it is listed, and the name.
    void fill(const juce::String& bank, const juce::String& name);
    // Puts the dialog over the processor's open editor with the whole name
    // selected for typing; false (nothing shown) without an open editor.
    bool show();

    // The widgets' actions.
    void saveConfirmed();
    void cancelClicked();
    void dialogBankChosen();

    // Why a typed name cannot be used, empty when it can: a preset name, and
    // a bank name (which in addition may not be a factory bank's).
    static juce::String refusalOfPresetName(const juce::String& name);
    juce::String refusalOfBankName(const juce::String& bank) const;

    static constexpr const char* kNewBankEntry = "[ New ]";
    static constexpr const char* kNewBankName = "Untitled";

    // --- Members, in construction order ----------------------------------
    SV1TextField nameField;
    SV1TextButton saveButton;
    SV1TextButton cancelButton;
    SV1ComboBox bankBox;
    std::function<void()> onSaved; // run after a save; the browser sets it at every opening

private:
    // Shows why nothing was saved; the dialog comes back when the alert is
    // closed.
    void refuse(const juce::String& message);
    // Creates and writes the file; on failure removes what it made and
    // says why.
    static bool writePresetFile(const juce::File& file, const juce::MemoryBlock& state, juce::String& error);
    // Takes a bank name still being typed into the bank box.
    void commitTypedBank();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SaveDialogOverlay)
};

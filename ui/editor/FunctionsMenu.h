// The top bar's "Menu" button: a popup of commands rebuilt every time it
// opens, holding only the entries that apply at that moment (the browser's
// selection, the skin, whether an editor is open, the developer flag): the
// tool pages, deleting the selected user preset or user bank after a
// confirmation, the imports of sysex and MIDI files, the presets folder,
// cancelling all voices, three window sizes, two web pages, About, the skin
// switch and, for developers, the performance test and table resets.
//
// Every action runs while the menu exists (a late answer of the popup, the
// confirmation or the file chooser does nothing once it is gone) and acts
// on the processor's open editor, doing nothing without one.
//
// Threading: message thread only.
#pragma once

#include "plugin/PresetManager.h"
#include "ui/editor/TestManager.h"
#include "ui/toolkit/AboutDialog.h"
#include "ui/toolkit/SV1Widgets.h"

#include <functional>
#include <memory>

class EditorPane;
class PluginProcessor;
class PresetSelector;
class VelmoraASICEditor;

class FunctionsMenu : public SV1MenuButton {
public:
    FunctionsMenu(PluginProcessor& processor, PresetSelector& presetSelector);
    ~FunctionsMenu() override;

    // Clears the popup and adds the entries that apply now.
    void buildMenu();

    // What the browser shows when the popup is built: the selected bank,
    // whether it is a user bank, and the selected program (empty for none).
    struct BrowserSelection {
        juce::String bank;
        bool userBank = false;
        juce::String program;
    };
    BrowserSelection browserSelection() const;

    // --- Entries ----------------------------------------------------------
    // Puts a page into the lower area of the open editor and switches the
    // lower column's LEDs off (no page button stands for a tool page).
    void showToolPage(EditorPane& (*page)(VelmoraASICEditor&));
    // Ask first, then delete exactly the preset file or bank folder the
    // question named (names taken when the popup was built).
    void deletePreset(const juce::String& bank, const juce::String& program);
    void deleteBank(const juce::String& bank);
    void deletePresetConfirmed(bool confirmed, const juce::String& bank, const juce::String& program);
    void deleteBankConfirmed(bool confirmed, const juce::String& bank);
    // Open a chooser for a .syx or .mid file; its answer goes to the
    // completions below.
    void importSysexFile();
    void importMidiFile();
    // The file chosen for an import (an empty File: the chooser was
    // cancelled). Tests call them directly.
    void importSysexFileChosen(const juce::File& file);
    void importMidiFileChosen(const juce::File& file);
    void showPresetsFolder();
    void cancelAllVoices();
    void setSize(float factor);
    void showAbout();
    void runTests();
    void showTestLog();
    void crashMe();
    void clearTuningTables();
    void clearVelocityTables();

    // --- Members ----------------------------------------------------------
    PluginProcessor& processor;
    PresetSelector& presetSelector;
    AboutDialog aboutDialog;
    juce::String lastImportFolder; // folder of the last file chosen for an import
    TestLogDialog testLogDialog;
    TestManager testManager;
    std::unique_ptr<juce::FileChooser> fileChooser;
    // How pages and folders are opened outside the plug-in; tests replace them.
    std::function<void(const juce::URL&)> openWebPage;
    std::function<void(const juce::File&)> openFolder;

    static constexpr const char* kWebsite = "https://www.velmora.example";
    static constexpr const char* kManualPage = "https://www.velmora.example/sorvane1/manual";

private:
    enum class ImportKind { kSysex, kMidi };
    void chooseImportFile(ImportKind kind);
    void importFileChosen(const juce::File& file, ImportKind kind);
    // Shows text in the open editor's message overlay with a Close button.
    void showAlert(const juce::String& text);
    // Points the browser at a new user bank and its first program, loading
    // nothing (the import has loaded its first single).
    void selectImportedBank(const juce::String& bank);
    // Adds an entry whose action runs only while the menu exists.
    void addEntry(const juce::String& text, std::function<void()> action);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FunctionsMenu)
};

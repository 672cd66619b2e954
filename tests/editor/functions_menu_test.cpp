// The top bar's Functions menu: the entries it offers for the browser's
// selection, the skin, the open editor and the developer flag; the tool
// pages, deleting presets and banks after the confirmation, the presets
// folder, the voices, the window sizes, the web pages, About, the skin and
// the developer entries; the imports from the menu side, with the browser
// pointed at the new bank and the alerts of imports that change nothing.
// Cases that need a window; the others are in tests/panes/functions_menu_test.cpp.
#include "browser_rig.h"
#include "functions_menu_cases.h"
#include "menu_rig.h"

#include "synth/factorydata.h"
#include "synth/synthdata.h"
#include "synth/sysexloader.h"
#include "tests/support/sysexfiles.h"
#include "ui/editor/FunctionsMenu.h"

using namespace sv1test;

namespace {

// Everything below the presets folder, as relative paths.
juce::StringArray filesBelow(const juce::File& root) {
    juce::StringArray paths;
    for (const juce::File& f : root.findChildFiles(juce::File::findFilesAndDirectories, true))
        paths.add(f.getRelativePathFrom(root));
    paths.sort(false);
    return paths;
}

} // namespace

TEST_F(EditorTest, FunctionsMenuEntriesShowToolPagesAndActOnTheWindow) {
    ShownBrowsers w;
    VelmoraASICEditor& e = w.e();
    FunctionsMenu& menu = e.topPane.functionsMenu;
    w.p().developerMode = true;

    struct Page {
        const char* entry;
        EditorPane& page;
    };
    for (const Page& c : {Page{"Show Analyzer", e.analyzerPane},
                          {"Show Calibration Editor", e.calibrationPane},
                          {"Show User Wave Editor", e.waveEditPane},
                          {"Show Hardware Control", e.hardwarePane},
                          {"Show Mutator", e.randomizerPane},
                          {"Show Develop", e.devPane}}) {
        SCOPED_TRACE(c.entry);
        // From the page of the filter envelope, whose button is lit.
        press(e.lowerLeftPane.pageButtons[LowerLeftPane::kFilterEnv]);
        ASSERT_TRUE(e.lowerLeftPane.pageLeds[LowerLeftPane::kFilterEnv].button.getToggleState());
        ASSERT_TRUE(choose(menu, c.entry));
        EXPECT_EQ(c.page.getParentComponent(), &e);
        for (EditorPane* pane : e.lowerAreaPanes)
            EXPECT_EQ(pane->getParentComponent(), pane == &c.page ? static_cast<juce::Component*>(&e) : nullptr);
        for (auto& led : e.lowerLeftPane.pageLeds)
            EXPECT_FALSE(led.button.getToggleState());
    }

    // The entry chosen from the popup on screen.
    ASSERT_TRUE(openByPress(menu));
    ASSERT_TRUE(chooseMenuItem("Show Mutator"));
    EXPECT_EQ(e.randomizerPane.getParentComponent(), &e);

    // Window sizes: the integer parts of the natural size times the factor.
    struct Size {
        const char* entry;
        int width, height;
    };
    for (const Size& s :
         {Size{"Set Size to 75%", 1031, 603}, {"Set Size to 50%", 687, 402}, {"Set Size to 100%", 1375, 805}}) {
        ASSERT_TRUE(choose(menu, s.entry));
        EXPECT_EQ(e.getWidth(), s.width) << s.entry;
        EXPECT_EQ(e.getHeight(), s.height) << s.entry;
    }
    EXPECT_EQ(e.layoutScale, 1.0f);

    // Voices, web pages, folder, skin, About.
    w.p().cancelVoicesRequested = false;
    ASSERT_TRUE(choose(menu, "Cancel all Voices"));
    EXPECT_TRUE(w.p().cancelVoicesRequested);
    juce::StringArray opened;
    menu.openWebPage = [&](const juce::URL& url) { opened.add(url.toString(false)); };
    menu.openFolder = [&](const juce::File& f) { opened.add(f.getFullPathName()); };
    ASSERT_TRUE(choose(menu, "Website"));
    ASSERT_TRUE(choose(menu, "Manual"));
    ASSERT_TRUE(choose(menu, "Show User Presets Folder"));
    juce::StringArray expectedOpened{FunctionsMenu::kWebsite, FunctionsMenu::kManualPage};
    expectedOpened.add(presetsRoot(w.p()).getFullPathName());
    EXPECT_EQ(opened, expectedOpened);
    presetsRoot(w.p()).deleteRecursively();
    ASSERT_TRUE(choose(menu, "Show User Presets Folder"));
    EXPECT_EQ(opened.size(), 3); // no folder, nothing opened

    ASSERT_TRUE(choose(menu, "Switch to Jadeline"));
    EXPECT_TRUE(e.greenSkin);
    ASSERT_TRUE(choose(menu, "Switch to Classic Blue"));
    EXPECT_FALSE(e.greenSkin);
    ASSERT_TRUE(choose(menu, "About"));
    EXPECT_EQ(e.currentOverlay, &menu.aboutDialog);
    EXPECT_EQ(menu.aboutDialog.textView.editor.getText(), AboutDialog::aboutText());
}

TEST_F(EditorTest, DeletePresetDeletesExactlyTheFileTheQuestionNamed) {
    ShownBrowsers w;
    FunctionsMenu& menu = w.e().topPane.functionsMenu;
    AlertDialog& alert = w.e().alertDialog;
    writeUserPreset(w.p(), "User", "Bass", false);
    writeUserPreset(w.p(), "Other", "Bass", false);
    const juce::File userBass(w.p().presetManager.getUserProgramPath("User", "Bass"));
    const juce::File otherBass(w.p().presetManager.getUserProgramPath("Other", "Bass"));

    showInBrowser(w, "User", "Bass");
    ASSERT_TRUE(choose(menu, "Delete Preset \"Bass\" from \"User\""));
    ASSERT_EQ(w.e().currentOverlay, &alert);
    EXPECT_EQ(alert.messageView.editor.getText(), "Delete Preset \"Bass\" from \"User\"?\n\nAction cannot be undone!");
    EXPECT_EQ(alert.button1.button.getButtonText(), "Delete");
    EXPECT_EQ(alert.button2.button.getButtonText(), "Cancel");

    // Meanwhile the browser moves to the other bank's preset of that name.
    showInBrowser(w, "Other", "Bass");
    clickButtonDirectly(alert.button1.button);
    EXPECT_FALSE(userBass.exists());
    EXPECT_TRUE(otherBass.existsAsFile());
    ASSERT_TRUE(runLoopUntil([&] { return w.top().programBox.comboBox.getSelectedId() == 0; }));

    // Cancel deletes nothing.
    showInBrowser(w, "Other", "Bass");
    ASSERT_TRUE(choose(menu, "Delete Preset \"Bass\" from \"Other\""));
    clickButtonDirectly(alert.button2.button);
    EXPECT_TRUE(otherBass.existsAsFile());
}

TEST_F(EditorTest, DeleteBankRemovesTheFolderAndClearsTheBrowser) {
    ShownBrowsers w;
    FunctionsMenu& menu = w.e().topPane.functionsMenu;
    AlertDialog& alert = w.e().alertDialog;
    writeUserPreset(w.p(), "User", "Keep", false);
    const juce::File pads = presetsRoot(w.p()).getChildFile("Pads");

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round); // the second time the folder is already gone
        writeUserPreset(w.p(), "Pads", "Warm", false);
        writeUserPreset(w.p(), "Pads", "Cold", false);
        showInBrowser(w, "Pads", "Warm");
        if (round == 1)
            pads.deleteRecursively();
        ASSERT_TRUE(choose(menu, "Delete Bank \"Pads\""));
        EXPECT_EQ(alert.messageView.editor.getText(), "Delete Bank \"Pads\"?\n\nAction cannot be undone!");
        clickButtonDirectly(alert.button1.button);
        EXPECT_FALSE(pads.exists());
        EXPECT_TRUE(presetsRoot(w.p()).getChildFile("Keep.sv1").existsAsFile());
        ASSERT_TRUE(runLoopUntil([&] {
            return w.top().bankBox.comboBox.getSelectedId() == 0 && w.top().programBox.comboBox.getSelectedId() == 0;
        }));
    }
}

TEST_F(EditorTest, ImportsThatFailShowTheirAlertAndChangeNothingOfTheUsers) {
    ShownBrowsers w;
    FunctionsMenu& menu = w.e().topPane.functionsMenu;
    AlertDialog& alert = w.e().alertDialog;
    writeUserPreset(w.p(), "Mine", "Lead", false);
    w.p().presetManager.scanPresetsFolder();

    auto stateOf = [&] {
        juce::MemoryBlock state;
        w.p().getStateInformation(state);
        return state;
    };
    struct Case {
        const char* what;
        juce::File file;
        bool midi;
        const char* alertStart;
    };
    // A file past the bound that starts with a whole set (sparse: the rest
    // takes no disk).
    const juce::File huge = importFile("Huge.syx", {0x00});
    ASSERT_TRUE(
        writeSparseFile(huge.getFullPathName().toStdString(), PresetManager::kMaxImportBytes + 1, factorySet(0)));
    // clang-format off
    const Case cases[] = {
        {"no programs", importFile("Empty.syx", {}), false, PresetManager::kSysexImportError},
        {"waves only", importFile("Waves.mid", midiFileCarrying(message(tul::sysex::kUserWave, Bytes(tul::sysex::kUserWavePayload, 0)))), true,
         PresetManager::kMidiImportError},
        {"huge", huge, false, PresetManager::kSysexImportError},
        {"trailing bytes", importFile("Tail.syx", [] { Bytes b = factorySet(0); b.push_back(0x01); return b; }()),
         false, PresetManager::kSysexImportError},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const juce::StringArray files = filesBelow(presetsRoot(w.p()));
        const juce::StringArray banks = w.p().presetManager.userBankNames;
        const juce::MemoryBlock state = stateOf();
        c.midi ? menu.importMidiFileChosen(c.file) : menu.importSysexFileChosen(c.file);
        ASSERT_EQ(w.e().currentOverlay, &alert);
        EXPECT_TRUE(alert.messageView.editor.getText().startsWith(c.alertStart)) << alert.messageView.editor.getText();
        EXPECT_EQ(alert.button1.button.getButtonText(), "Close");
        EXPECT_EQ(alert.button2.getParentComponent(), nullptr);
        clickButtonDirectly(alert.button1.button);
        EXPECT_EQ(filesBelow(presetsRoot(w.p())), files);
        EXPECT_EQ(w.p().presetManager.userBankNames, banks);
        EXPECT_TRUE(stateOf() == state);
        EXPECT_EQ(menu.lastImportFolder, c.file.getParentDirectory().getFullPathName());
    }

    // A presets folder where no bank can be created.
    const juce::File blocked = home().getChildFile("blocked");
    ASSERT_TRUE(blocked.replaceWithText("a file, not a folder"));
    const juce::String root = w.p().presetManager.userPresetsFolder;
    w.p().presetManager.userPresetsFolder = blocked.getChildFile("Presets").getFullPathName();
    const juce::MemoryBlock state = stateOf();
    menu.importSysexFileChosen(importFile("Set.syx", factorySet(2)));
    ASSERT_EQ(w.e().currentOverlay, &alert);
    EXPECT_TRUE(alert.messageView.editor.getText().startsWith(PresetManager::kSysexImportError));
    EXPECT_TRUE(alert.messageView.editor.getText().contains("could not be created"));
    EXPECT_TRUE(stateOf() == state);
    w.p().presetManager.userPresetsFolder = root;
}

TEST_F(EditorTest, DeveloperEntriesResetTheTablesAndRunTheTestUntilTheEditorCloses) {
    auto p = std::make_unique<PluginProcessor>();
    p->developerMode = true;
    EditorPtr editor = openEditor(*p);
    showInWindow(*editor);
    FunctionsMenu& menu = editor->topPane.functionsMenu;
    tul::SynthData& data = p->kernel.synthData;

    data.userTunings[2][5] = {7, 9};
    data.userVelocities[3][100] = 3;
    ASSERT_TRUE(choose(menu, "Clear Tuning Tables"));
    ASSERT_TRUE(choose(menu, "Clear Velocity Tables"));
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 128; ++i) {
            EXPECT_EQ(data.userTunings[t][i].note, i);
            EXPECT_EQ(data.userTunings[t][i].fine, 64);
            EXPECT_EQ(data.userVelocities[t][i], i);
        }

    // The log: empty before any run; a run clears and shows it.
    ASSERT_TRUE(choose(menu, "Show Test Log"));
    EXPECT_EQ(editor->currentOverlay, &menu.testLogDialog);
    EXPECT_EQ(menu.testLogDialog.helpView.editor.getText(), "");
    menu.testLogDialog.append("old text");
    ASSERT_TRUE(choose(menu, "Run Tests"));
    EXPECT_EQ(menu.testLogDialog.helpView.editor.getText(), "Running Tests...\n\nMeasure CPU DSP Usage:\n");
    ASSERT_TRUE(menu.testManager.isRunning());
    for (int i = 0; i < 3; ++i)
        menu.testManager.step(); // three notes held

    ASSERT_TRUE(choose(menu, "Crash Me!"));
    EXPECT_EQ(menu.testLogDialog.helpView.editor.getText(), "3"); // the notes still queued

    // The editor closes in the middle of the run: every note it started
    // gets its note-off, and nothing more happens.
    editor.reset();
    int ons = 0, offs = 0;
    MidiInputQueue::Event ev;
    while (p->injectedMidi.front(ev)) {
        (ev.bytes[0] == 0x90 ? ons : offs) += 1;
        p->injectedMidi.pop();
    }
    EXPECT_EQ(ons, 3);
    EXPECT_EQ(offs, 3);
    letTimersRun(TestManager::kWaitMs);
    EXPECT_TRUE(p->injectedMidi.isEmpty());
}

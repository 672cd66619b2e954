// The top bar's Functions menu: the entries it offers for the browser's
// selection, the skin, the open editor and the developer flag; the tool
// pages, deleting presets and banks after the confirmation, the presets
// folder, the voices, the window sizes, the web pages, About, the skin and
// the developer entries; the imports from the menu side, with the browser
// pointed at the new bank and the alerts of imports that change nothing.
#include "browser_rig.h"
#include "menu_rig.h"

#include "synth/factorydata.h"
#include "synth/synthdata.h"
#include "synth/sysexloader.h"
#include "tests/support/sysexfiles.h"
#include "ui/editor/FunctionsMenu.h"

using namespace sv1test;

namespace {

juce::File presetsRoot(PluginProcessor& p) { return juce::File(p.presetManager.userPresetsFolder); }

juce::File importFile(const juce::String& name, const Bytes& bytes) {
    const juce::File folder = home().getChildFile("imports");
    folder.createDirectory();
    const juce::File f = folder.getChildFile(name);
    // (An empty write deletes the file: an empty file is created instead.)
    EXPECT_TRUE(bytes.empty() ? f.deleteFile() && f.create().wasOk() : f.replaceWithData(bytes.data(), bytes.size()));
    return f;
}

// Everything below the presets folder, as relative paths.
juce::StringArray filesBelow(const juce::File& root) {
    juce::StringArray paths;
    for (const juce::File& f : root.findChildFiles(juce::File::findFilesAndDirectories, true))
        paths.add(f.getRelativePathFrom(root));
    paths.sort(false);
    return paths;
}

// The browser of the top bar with a user bank and a program chosen by name,
// as a user's choice leaves it.
void showInBrowser(BrowserWindow& w, const juce::String& bank, const juce::String& program) {
    PresetSelector& b = w.top();
    w.p().presetManager.scanPresetsFolder();
    b.refreshBanks();
    b.selectUserBank(bank);
    b.refreshPrograms();
    b.programBox.comboBox.setSelectedId(0, juce::dontSendNotification);
    for (std::size_t i = 0; i < b.programItems.size(); ++i)
        if (b.programItems[i].name == program)
            b.programBox.comboBox.setSelectedId(static_cast<int>(i) + 1, juce::dontSendNotification);
}

// clang-format off
const juce::StringArray kCommonEntries{"Import from .syx file ...", "Import from .mid file ...", "-",
                                       "Show User Presets Folder", "-", "Cancel all Voices", "-",
                                       "Set Size to 50%", "Set Size to 75%", "Set Size to 100%", "-",
                                       "Website", "Manual", "-", "About"};
// clang-format on

} // namespace

TEST_F(EditorTest, TheFunctionsMenuOffersOnlyTheEntriesThatApply) {
    BrowserWindow w;
    FunctionsMenu& menu = w.e().topPane.functionsMenu;
    const auto tools = {"Show Analyzer", "Show Calibration Editor", "Show User Wave Editor", "Show Hardware Control",
                        "Show Mutator"};
    writeUserPreset(w.p(), "User", "Lead", false);
    writeUserPreset(w.p(), "Pads", "Warm", false);

    struct Case {
        const char* bank;
        const char* program;
        std::initializer_list<const char*> section;
    };
    const Case cases[] = {
        {"User", "Lead", {"Delete Preset \"Lead\" from \"User\"", "-"}},
        {"User", "", {}},
        {"Pads", "", {"Delete Bank \"Pads\"", "-"}},
        {"Pads", "Warm", {"Delete Preset \"Warm\" from \"Pads\"", "Delete Bank \"Pads\"", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(juce::String(c.bank) + "/" + c.program);
        showInBrowser(w, c.bank, c.program);
        juce::StringArray head;
        for (const char* t : tools)
            head.add(t);
        head.add("-");
        for (const char* s : c.section)
            head.add(s);
        juce::StringArray all = head;
        all.addArray(kCommonEntries);
        all.addArray({"-", "Switch to Jadeline"});
        EXPECT_EQ(entriesOf(menu), all) << entriesOf(menu).joinIntoString("|");
    }

    // A factory bank (the start-up sound's): no delete section; the green
    // skin offers the classic one.
    w.top().newStateLoaded();
    w.e().setJadeline(true);
    const juce::StringArray factory = entriesOf(menu);
    EXPECT_EQ(factory[5], "-");
    EXPECT_EQ(factory[6], "Import from .syx file ...");
    EXPECT_EQ(factory[factory.size() - 1], "Switch to Classic Blue");
    EXPECT_EQ(factory.size() - factory.indexOf("-") - 1, kCommonEntries.size() + 2);
    int entries = 0;
    for (const juce::String& text : factory)
        entries += text != "-" ? 1 : 0;
    EXPECT_LE(entries, 18);

    // The developer entries.
    w.p().developerMode = true;
    const juce::StringArray developer = entriesOf(menu);
    EXPECT_EQ(developer[5], "Show Develop");
    EXPECT_EQ(developer.joinIntoString("|").fromFirstOccurrenceOf("Switch to Classic Blue|", false, false),
              "-|Run Tests|Show Test Log|Crash Me!|Clear Tuning Tables|Clear Velocity Tables");

    // Without an open editor: no skin entry.
    auto other = std::make_unique<PluginProcessor>();
    PresetSelector browser(*other, 0, true);
    FunctionsMenu lone(*other, browser);
    const juce::StringArray alone = entriesOf(lone);
    EXPECT_EQ(alone[alone.size() - 1], "About");
    EXPECT_TRUE(choose(lone, "Show Mutator")); // does nothing, safely
}

TEST_F(EditorTest, FunctionsMenuEntriesShowToolPagesAndActOnTheWindow) {
    BrowserWindow w;
    VelmoraASICEditor& e = w.e();
    FunctionsMenu& menu = e.topPane.functionsMenu;
    w.p().developerMode = true;

    struct Page {
        const char* entry;
        EditorPane& page;
    };
    for (const Page& c : {Page{"Show Analyzer", e.analyzerPane}, {"Show Calibration Editor", e.calibrationPane},
                          {"Show User Wave Editor", e.waveEditPane}, {"Show Hardware Control", e.hardwarePane},
                          {"Show Mutator", e.randomizerPane}, {"Show Develop", e.devPane}}) {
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
    for (const Size& s : {Size{"Set Size to 75%", 1031, 603}, {"Set Size to 50%", 687, 402},
                          {"Set Size to 100%", 1375, 805}}) {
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
    BrowserWindow w;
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
    click(alert.button1.button);
    EXPECT_FALSE(userBass.exists());
    EXPECT_TRUE(otherBass.existsAsFile());
    ASSERT_TRUE(runLoopUntil([&] { return w.top().programBox.comboBox.getSelectedId() == 0; }));

    // Cancel deletes nothing.
    showInBrowser(w, "Other", "Bass");
    ASSERT_TRUE(choose(menu, "Delete Preset \"Bass\" from \"Other\""));
    click(alert.button2.button);
    EXPECT_TRUE(otherBass.existsAsFile());
}

TEST_F(EditorTest, DeleteBankRemovesTheFolderAndClearsTheBrowser) {
    BrowserWindow w;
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
        click(alert.button1.button);
        EXPECT_FALSE(pads.exists());
        EXPECT_TRUE(presetsRoot(w.p()).getChildFile("Keep.sv1").existsAsFile());
        ASSERT_TRUE(runLoopUntil([&] {
            return w.top().bankBox.comboBox.getSelectedId() == 0 && w.top().programBox.comboBox.getSelectedId() == 0;
        }));
    }
}

TEST_F(EditorTest, ImportsFromTheMenuCreateTheBankSelectItAndLoadItsFirstSingle) {
    BrowserWindow w;
    FunctionsMenu& menu = w.e().topPane.functionsMenu;
    PresetSelector& browser = w.top();
    const juce::String first = "01 " + juce::String(tul::FactoryProgramNames[1][0]).trimEnd();

    struct Case {
        const char* file;
        bool midi;
        const char* bank;
    };
    // The last is named like a factory bank: it is a user bank all the same.
    for (const Case& c : {Case{"Pads.syx", false, "Pads"}, {"Pads in a song.mid", true, "Pads in a song"},
                          {"SoundSet 1.syx", false, "SoundSet 1(2)"}}) {
        SCOPED_TRACE(c.file);
        const juce::File f = importFile(c.file, c.midi ? midiFileCarrying(factorySet(1)) : factorySet(1));
        c.midi ? menu.importMidiFileChosen(f) : menu.importSysexFileChosen(f);
        EXPECT_EQ(menu.lastImportFolder, f.getParentDirectory().getFullPathName());
        EXPECT_EQ(w.e().currentOverlay, nullptr);
        EXPECT_EQ(presetsRoot(w.p()).getChildFile(c.bank).findChildFiles(juce::File::findFiles, false, "*.sv1").size(),
                  64 + tul::FactoryMultiCounts[1]);
        // The browser shows the new user bank and its first program, and
        // the first single is loaded.
        const int id = browser.bankBox.comboBox.getSelectedId();
        ASSERT_GE(id, 1);
        EXPECT_EQ(browser.bankBox.comboBox.getText(), c.bank);
        EXPECT_GE(browser.bankItems[static_cast<std::size_t>(id - 1)].index, w.p().presetManager.numFactoryBanks);
        EXPECT_EQ(browser.programBox.comboBox.getSelectedId(), 1);
        EXPECT_EQ(w.p().presetManager.bankNames[0], c.bank);
        EXPECT_EQ(w.p().presetManager.programNames[0], first);
        // The editor's next ticks keep it so.
        w.settle();
        EXPECT_EQ(browser.bankBox.comboBox.getText(), c.bank);
        EXPECT_EQ(browser.programBox.comboBox.getText(), first);
    }

    // A cancelled chooser changes nothing.
    menu.lastImportFolder = "/somewhere";
    menu.importSysexFileChosen(juce::File());
    EXPECT_EQ(menu.lastImportFolder, "/somewhere");
}

TEST_F(EditorTest, ImportsThatFailShowTheirAlertAndChangeNothingOfTheUsers) {
    BrowserWindow w;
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
    // A file of complete, well-formed sets, one after another, far larger
    // than any dump.
    Bytes huge;
    while (static_cast<juce::int64>(huge.size()) <= FunctionsMenu::kMaxImportBytes)
        for (std::uint8_t b : factorySet(0))
            huge.push_back(b);
    // clang-format off
    const Case cases[] = {
        {"no programs", importFile("Empty.syx", {}), false, FunctionsMenu::kSysexImportError},
        {"waves only", importFile("Waves.mid", midiFileCarrying(message(tul::sysex::kUserWave, Bytes(tul::sysex::kUserWavePayload, 0)))), true,
         FunctionsMenu::kMidiImportError},
        {"huge", importFile("Huge.syx", huge), false, FunctionsMenu::kSysexImportError},
        {"trailing bytes", importFile("Tail.syx", [] { Bytes b = factorySet(0); b.push_back(0x01); return b; }()),
         false, FunctionsMenu::kSysexImportError},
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
        click(alert.button1.button);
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
    EXPECT_TRUE(alert.messageView.editor.getText().startsWith(FunctionsMenu::kSysexImportError));
    EXPECT_TRUE(alert.messageView.editor.getText().contains("could not be created"));
    EXPECT_TRUE(stateOf() == state);
    w.p().presetManager.userPresetsFolder = root;
}

TEST_F(EditorTest, AnImportWithPresetsThatCouldNotBeWrittenSaysSo) {
    BrowserWindow w;
    FunctionsMenu& menu = w.e().topPane.functionsMenu;
    // A presets folder so deep that the file of a one-letter program fits
    // but not the file of a 16-letter one (Linux paths end at 4095 bytes).
    constexpr int kFolderLength = 4066;
    juce::String path = home().getChildFile("deep").getFullPathName();
    while (kFolderLength - path.length() > 210)
        path += "/" + juce::String::repeatedString("d", 200);
    path += "/" + juce::String::repeatedString("e", kFolderLength - path.length() - 1);
    ASSERT_TRUE(juce::File(path).createDirectory().wasOk());
    w.p().presetManager.userPresetsFolder = path;
    std::vector<std::string> names(64, "PPPPPPPPPPPPPPPP");
    names[0] = "A";
    menu.importSysexFileChosen(importFile("B.syx", programDump(names)));
    ASSERT_EQ(w.e().currentOverlay, &w.e().alertDialog);
    EXPECT_EQ(w.e().alertDialog.messageView.editor.getText(),
              "Imported 1 of 64 presets into the bank \"B\"; 63 could not be written.");
    EXPECT_EQ(w.top().bankBox.comboBox.getText(), "B");
    home().getChildFile("deep").deleteRecursively();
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

// The top bar's Functions menu: the entries it offers for the browser's
// selection, the skin, the open editor and the developer flag; the tool
// pages, deleting presets and banks after the confirmation, the presets
// folder, the voices, the window sizes, the web pages, About, the skin and
// the developer entries; the imports from the menu side, with the browser
// pointed at the new bank and the alerts of imports that change nothing.
// Cases that need no window; those that do are in tests/editor/functions_menu_test.cpp.
#include "browser_rig.h"
#include "functions_menu_cases.h"
#include "menu_rig.h"

#include "synth/factorydata.h"
#include "synth/synthdata.h"
#include "synth/sysexloader.h"
#include "tests/support/sysexfiles.h"
#include "ui/editor/FunctionsMenu.h"

using namespace sv1test;

TEST_F(EditorTest, TheFunctionsMenuOffersOnlyTheEntriesThatApply) {
    ShownBrowsers w;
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

TEST_F(EditorTest, ImportsFromTheMenuCreateTheBankSelectItAndLoadItsFirstSingle) {
    ShownBrowsers w;
    FunctionsMenu& menu = w.e().topPane.functionsMenu;
    PresetSelector& browser = w.top();
    const juce::String first = "01 " + juce::String(tul::FactoryProgramNames[1][0]).trimEnd();

    struct Case {
        const char* file;
        bool midi;
        const char* bank;
    };
    // The last is named like a factory bank: it is a user bank all the same.
    for (const Case& c : {Case{"Pads.syx", false, "Pads"},
                          {"Pads in a song.mid", true, "Pads in a song"},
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

TEST_F(EditorTest, AnImportWithPresetsThatCouldNotBeWrittenSaysSo) {
    ShownBrowsers w;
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

// The preset browser: what its two lists offer for the single part and for
// an instrument, stepping with Prev and Next, the loads of every kind of
// entry into the single part and into instruments, the Init items, and the
// selection that follows what the preset manager recorded after each load.
// Cases that need a window; the others are in tests/panes/preset_browser_test.cpp.
#include "browser_rig.h"
#include "preset_browser_cases.h"

#include "synth/DSPParams.h"
#include "synth/factorydata.h"
#include "synth/synthdata.h"

using namespace sv1test;

namespace {

juce::String factoryProgramName(int set, int program) {
    return PluginProcessor::textFromLatin1(tul::FactoryProgramNames[set][program]);
}

juce::File presetsRoot(PluginProcessor& p) { return juce::File(p.presetManager.userPresetsFolder); }

int recordOf(const char* id) {
    for (int r = 0; r < DSPParams::kNumInfos; ++r)
        if (juce::String(DSPParams::Infos[r].id) == id)
            return r;
    return -1;
}

} // namespace

TEST_F(EditorTest, TheBankListsOfferTheSoundSetsTheBuiltInBanksAndTheUserBanks) {
    ShownBrowsers w;
    // User banks: listed when they hold a visible preset file, sorted by
    // code point; hidden folders and folders without presets are not.
    for (const char* bank : {"beta", "Alpha", ".hidden"})
        writeUserPreset(w.p(), bank, "Pad", false);
    ASSERT_TRUE(presetsRoot(w.p()).getChildFile("Empty").createDirectory().wasOk());
    writeUserPreset(w.p(), "OnlyHidden", ".secret", false);

    PresetSelector& instrument = w.instrument(3);
    w.top().rescanBanks();
    instrument.refreshBanks();

    const juce::StringArray sets = {"Factory", "SoundSet 1", "SoundSet 2", "SoundSet 3", "SoundSet 4", "SoundSet 5"};
    const juce::StringArray builtIn = w.p().presetManager.getFactoryBankNames();
    ASSERT_EQ(builtIn.size(), 9);
    juce::StringArray single{"#Factory Singles"};
    single.addArray(sets);
    single.addArray(juce::StringArray{"-", "#Factory Multis"});
    for (int i = 0; i < 6; ++i) // the sets that carry multis
        if (tul::FactoryMultiCounts[i] > 0)
            single.add(sets[i]);
    EXPECT_EQ(tul::FactoryMultiCounts[5], 0); // so one set is missing there
    const juce::StringArray rest = {"-", "#New Factories", builtIn[6], builtIn[7], builtIn[8],
                                    "-", "#User Banks",    "User",     "Alpha",    "beta"};
    single.addArray(rest);
    single.addArray(juce::StringArray{"-", "#More Sound Sets", "Browse ..."});
    EXPECT_EQ(entriesOf(w.top().bankBox.comboBox).joinIntoString("|"), single.joinIntoString("|"));

    juce::StringArray forInstrument{"#Factory"};
    forInstrument.addArray(sets);
    forInstrument.addArray(rest);
    EXPECT_EQ(entriesOf(instrument.bankBox.comboBox).joinIntoString("|"), forInstrument.joinIntoString("|"));

    // The list that opens shows the folders as they are now.
    writeUserPreset(w.p(), "Gamma", "Lead", false);
    ASSERT_TRUE(choose(w.top().bankBox, "Gamma"));
    EXPECT_EQ(w.top().bankBox.comboBox.getText(), "Gamma");
    EXPECT_EQ(entriesOf(w.top().programBox.comboBox).joinIntoString("|"), "#Singles|Lead");
}

TEST_F(EditorTest, AUserBankListsItsSinglesAndOnlyTheSinglePartItsMultis) {
    ShownBrowsers w;
    writeUserPreset(w.p(), "Mixed", "b", true);
    writeUserPreset(w.p(), "Mixed", "A", false);
    writeUserPreset(w.p(), "Mixed", ".x", false);
    PresetSelector& instrument = w.instrument(2);
    w.top().rescanBanks();
    instrument.refreshBanks();
    ASSERT_TRUE(choose(w.top().bankBox, "Mixed"));
    ASSERT_TRUE(choose(instrument.bankBox, "Mixed"));
    EXPECT_EQ(entriesOf(w.top().programBox.comboBox).joinIntoString("|"), "#Singles|A|-|#Multis|b");
    EXPECT_EQ(entriesOf(instrument.programBox.comboBox).joinIntoString("|"), "#Singles|A");
    // Choosing a bank loads nothing.
    EXPECT_TRUE(w.p().presetManager.bankNames[0] != "Mixed");
    EXPECT_EQ(w.top().programBox.comboBox.getSelectedId(), 0);
}

TEST_F(EditorTest, PrevAndNextStepThroughTheProgramsOfTheChosenBank) {
    ShownBrowsers w;
    PresetSelector& b = w.top();
    ASSERT_TRUE(choose(b.bankBox, "SoundSet 2"));
    w.settle();
    EXPECT_EQ(b.programBox.comboBox.getSelectedId(), 0);
    EXPECT_EQ(entriesOf(b.programBox.comboBox).size(), 65); // heading and 64 programs

    // Next with nothing selected loads the first entry.
    press(b.nextButton);
    w.settle();
    EXPECT_EQ(recorded(w.p(), 0), "SoundSet 2 / " + factoryProgramName(2, 0));
    EXPECT_EQ(shown(b), recorded(w.p(), 0));
    // Prev on the first entry does nothing; Next and Prev load the neighbours.
    press(b.prevButton);
    w.settle();
    EXPECT_EQ(b.programBox.comboBox.getSelectedId(), 1);
    press(b.nextButton);
    w.settle();
    EXPECT_EQ(recorded(w.p(), 0), "SoundSet 2 / " + factoryProgramName(2, 1));
    press(b.prevButton);
    w.settle();
    EXPECT_EQ(recorded(w.p(), 0), "SoundSet 2 / " + factoryProgramName(2, 0));

    // Next on the last entry does nothing.
    ASSERT_TRUE(choose(b.programBox, factoryProgramName(2, 63)));
    w.settle();
    EXPECT_EQ(recorded(w.p(), 0), "SoundSet 2 / " + factoryProgramName(2, 63));
    w.p().guiRefreshRequested = false;
    press(b.nextButton);
    w.settle();
    EXPECT_FALSE(w.p().guiRefreshRequested.load());
    EXPECT_EQ(b.programBox.comboBox.getSelectedId(), 64);

    // Choosing the entry already selected loads nothing either.
    param(w.p(), "FilterFreq").setValueNotifyingHost(0.123f);
    ASSERT_TRUE(choose(b.programBox, factoryProgramName(2, 63)));
    w.settle();
    EXPECT_FLOAT_EQ(param(w.p(), "FilterFreq").getValue(), 0.123f);
}

// Each kind of entry, into the single part and into an instrument: the
// preset manager records what was loaded, and every browser shows it.
TEST_F(EditorTest, EveryKindOfProgramLoadsIntoTheSinglePartAndIntoAnInstrument) {
    ShownBrowsers w;
    PluginProcessor& p = w.p();
    const juce::String builtIn = p.presetManager.getFactoryBankNames()[7];
    const juce::String builtInPreset = p.presetManager.factoryBanks[1].presets[4].name;

    // A user single with a filter setting of its own.
    param(p, "FilterFreq").setValueNotifyingHost(0.25f);
    writeUserPreset(p, "Keys", "Soft Bell", false);
    param(p, "FilterFreq").setValueNotifyingHost(0.5f);

    PresetSelector& four = w.instrument(4);
    w.top().rescanBanks();
    four.rescanBanks();

    struct Case {
        int part;
        const char* bank;
        juce::String program;
        juce::String expected; // recorded bank / program
    };
    const Case cases[] = {
        {0, "SoundSet 1", factoryProgramName(1, 5), "SoundSet 1 / " + factoryProgramName(1, 5)},
        {4, "SoundSet 3", factoryProgramName(3, 9), "SoundSet 3 / " + factoryProgramName(3, 9)},
        {0, builtIn.toRawUTF8(), builtInPreset, builtIn + " / " + builtInPreset},
        {4, builtIn.toRawUTF8(), builtInPreset, builtIn + " / " + builtInPreset},
        {0, "Keys", "Soft Bell", "Keys / Soft Bell"},
        {4, "Keys", "Soft Bell", "Keys / Soft Bell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(juce::String(c.part) + " " + c.expected);
        PresetSelector& b = c.part == 0 ? w.top() : four;
        const int other = c.part == 0 ? 4 : 0;
        const juce::String otherNames = recorded(p, other);
        ASSERT_TRUE(choose(b.bankBox, c.bank));
        ASSERT_TRUE(choose(b.programBox, c.program));
        w.settle();
        EXPECT_EQ(recorded(p, c.part), c.expected);
        EXPECT_EQ(shown(b), c.expected);
        // A load into one part leaves the other's names alone.
        EXPECT_EQ(recorded(p, other), otherNames);
    }
    // The user file brought its filter back, whole into the single part and
    // as a single sound into the instrument.
    EXPECT_FLOAT_EQ(param(p, "FilterFreq").getValue(), 0.25f);
    EXPECT_FLOAT_EQ(param(p, "FilterFreq_P4").getValue(), 0.25f);
    EXPECT_EQ(shown(w.top()), "Keys / Soft Bell");
}

TEST_F(EditorTest, AFactoryMultiSetsTheMultiItsInstrumentsAndEveryBrowser) {
    ShownBrowsers w;
    PluginProcessor& p = w.p();
    // A multi of the first set with between two and seven instruments in
    // play, so that both kinds of instrument are seen.
    constexpr int kSet = 0;
    constexpr int kCount = 215, kEnable = 188;
    const int countHw = DSPParams::Infos[kCount].hwNumber;
    int multi = -1, n = 0;
    for (int m = 0; m < tul::FactoryMultiCounts[kSet] && multi < 0; ++m) {
        const std::uint8_t* record = p.kernel.synthData.getFactoryMultiData(kSet, m, false);
        ASSERT_NE(record, nullptr);
        n = static_cast<int>(DSPParams::ConvertFromHW(kCount, record[countHw]) + 0.0001f);
        if (n >= 1 && n <= 6)
            multi = m;
    }
    ASSERT_GE(multi, 0);
    const juce::String multiName = PluginProcessor::textFromLatin1(tul::FactoryMultiNames[kSet][multi]);
    PresetSelector& two = w.instrument(2);
    PresetSelector& eight = w.instrument(8);
    param(p, "FilterFreq_P8").setValueNotifyingHost(0.9f);

    ASSERT_TRUE(choose(w.top().bankBox, "Factory", 1)); // the entry under "Factory Multis"
    ASSERT_TRUE(choose(w.top().programBox, multiName));
    w.settle();

    EXPECT_EQ(plainOf(p, "MultiMode"), 1.0f);
    EXPECT_EQ(static_cast<int>(plainOf(p, "MultiInstCount") + 0.0001f), n);
    EXPECT_EQ(recorded(p, 0), "Factory / " + multiName);
    EXPECT_TRUE(p.presetManager.isMulti);
    EXPECT_TRUE(p.presetManager.isFactory);
    const std::uint8_t* record = p.kernel.synthData.multis[multi];
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE(k);
        const int program = record[25 * k + 3];
        if (k > n + 1) {
            EXPECT_EQ(recorded(p, k), " / ");
        } else if (program < 64) {
            EXPECT_EQ(recorded(p, k), "Factory / " + factoryProgramName(kSet, program));
        }
        // Every instrument's settings come from the multi.
        const float enable =
            DSPParams::ConvertFromHW(kEnable, record[DSPParams::Infos[kEnable].hwNumber + 25 * (k - 1)]);
        EXPECT_EQ(plainOf(p, "InstEnable_P" + juce::String(k)), enable);
    }
    // Instrument 8 is beyond the count: the init sound.
    const int filterFreq = recordOf("FilterFreq");
    EXPECT_FLOAT_EQ(plainOf(p, "FilterFreq_P8"), PresetManager::initValueOf(filterFreq));
    // The single part's browser shows the set's multi list, each instrument
    // browser the program it got.
    EXPECT_EQ(shown(w.top()), "Factory* / " + multiName);
    EXPECT_EQ(shown(two), recorded(p, 2));
    EXPECT_EQ(shown(eight), recorded(p, 8));

    // Prev and Next in the multi list load the neighbouring multis.
    const int neighbour = multi + 1 < tul::FactoryMultiCounts[kSet] ? multi + 1 : multi - 1;
    press(neighbour > multi ? w.top().nextButton : w.top().prevButton);
    w.settle();
    EXPECT_EQ(recorded(p, 0), "Factory / " + PluginProcessor::textFromLatin1(tul::FactoryMultiNames[kSet][neighbour]));
}

TEST_F(EditorTest, TheInitItemsLoadTheInitSoundAndClearTheNames) {
    ShownBrowsers w;
    PluginProcessor& p = w.p();
    PresetSelector& b = w.top();
    PresetSelector& five = w.instrument(5);
    p.presetManager.loadFactoryProgram(1, 3, 0);
    p.presetManager.loadFactoryProgram(2, 7, 5);
    w.settle();
    ASSERT_EQ(shown(five), recorded(p, 5));

    // Multi: every part's sound, the instruments' and multi settings.
    param(p, "InstEnable_P3").setValueNotifyingHost(0.0f);
    press(b.initMenu);
    ASSERT_TRUE(runLoopUntil([] { return openMenu() != nullptr; }));
    EXPECT_EQ(menuItems().joinIntoString("|"), "Single|Multi");
    ASSERT_TRUE(chooseMenuItem("Multi"));
    w.settle();
    EXPECT_EQ(plainOf(p, "MultiMode"), 1.0f);
    EXPECT_TRUE(p.presetManager.isMulti);
    for (int part = 0; part <= 8; ++part) {
        EXPECT_EQ(recorded(p, part), " / ") << part;
        for (const int record : {0, recordOf("FilterFreq"), 150}) {
            juce::RangedAudioParameter& r = param(p, PluginProcessor::getFullParamName(record, part));
            EXPECT_FLOAT_EQ(r.convertFrom0to1(r.getValue()), PresetManager::initValueOf(record))
                << part << " " << record;
        }
    }
    EXPECT_EQ(plainOf(p, "InstEnable_P3"), PresetManager::initValueOf(188));
    EXPECT_EQ(shown(b), " / ");
    EXPECT_EQ(shown(five), " / ");

    // Single: the single part's init sound in single mode.
    p.presetManager.loadFactoryProgram(1, 3, 0);
    w.settle();
    press(b.initMenu);
    ASSERT_TRUE(runLoopUntil([] { return openMenu() != nullptr; }));
    ASSERT_TRUE(chooseMenuItem("Single"));
    w.settle();
    EXPECT_EQ(plainOf(p, "MultiMode"), 0.0f);
    EXPECT_EQ(recorded(p, 0), " / ");
    EXPECT_FALSE(p.presetManager.isMulti);
    EXPECT_EQ(shown(b), " / ");
}

TEST_F(EditorTest, BrowseOpensTheSoundSetPageAndKeepsTheBankChosenBefore) {
    ShownBrowsers w;
    PresetSelector& b = w.top();
    juce::StringArray opened;
    b.openWebPage = [&](const juce::URL& url) { opened.add(url.toString(false)); };
    ASSERT_TRUE(choose(b.bankBox, "SoundSet 4"));
    w.settle();
    const juce::String before = recorded(w.p(), 0);
    ASSERT_TRUE(choose(b.bankBox, "Browse ..."));
    w.settle();
    EXPECT_EQ(opened.joinIntoString("|"), PresetSelector::kMoreSoundSetsPage);
    EXPECT_EQ(b.bankBox.comboBox.getText(), "SoundSet 4");
    EXPECT_EQ(recorded(w.p(), 0), before);
}

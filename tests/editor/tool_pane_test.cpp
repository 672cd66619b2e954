// The tool pages in the open editor: the randomizer's groups, resets and
// undo on the shown part; the calibration presets; the development switches
// of the single sound; the hardware link's device list, choice and dumps
// through a test sink; the settings page's input list and switch.
// Cases that need a window; the others are in tests/panes/tool_pane_test.cpp.
#include "browser_rig.h"
#include "menu_rig.h"
#include "tool_pane_cases.h"

#include "recording.h"
#include "synth/DSPParams.h"

#include <map>
#include <set>

using namespace sv1test;

namespace {

void press(SV1TriggerButton& b) { sv1test::press(b.roundButton); }

} // namespace

TEST_F(EditorTest, EachRandomizerGroupMutatesItsRecordsOfTheShownPartAndUndoRestoresThem) {
    ShownEditor w;
    RandomizerPane& pane = w.e().randomizerPane;
    w.e().showInLowerArea(pane);
    for (int g = 0; g < 5; ++g)
        setValue(w.p(), 251 + g, 1.0f); // every group at full amount

    for (int part : {0, 4}) {
        SCOPED_TRACE(part);
        if (part > 0)
            showInstrument(w, part);
        for (int g = 1; g <= 5; ++g) {
            SCOPED_TRACE(g);
            const Values before = valuesOf(w.p());
            press(pane.mutateButtons[g - 1]);
            const Values after = valuesOf(w.p());

            std::set<juce::String> groupIds;
            for (int record : kGroupRecords[g - 1])
                groupIds.insert(PluginProcessor::getFullParamName(record, part));
            const std::set<juce::String> changed = changedIds(before, after);
            EXPECT_FALSE(changed.empty());
            for (const juce::String& id : changed)
                EXPECT_EQ(groupIds.count(id), 1u) << id;
            // Every record of the group is remembered, in order, with its old value.
            ASSERT_EQ(pane.undoList.size(), kGroupRecords[g - 1].size());
            for (std::size_t i = 0; i < pane.undoList.size(); ++i) {
                EXPECT_EQ(pane.undoList[i].id, PluginProcessor::getFullParamName(kGroupRecords[g - 1][i], part));
                EXPECT_EQ(pane.undoList[i].value, before.at(pane.undoList[i].id));
            }

            press(pane.undoButton);
            EXPECT_TRUE(changedIds(before, valuesOf(w.p())).empty());
            EXPECT_TRUE(pane.undoList.empty());
        }
    }
}

TEST_F(EditorTest, ResetPutsAGroupBackToItsDefaultsExceptThePanAndUndoStillRestoresTheMutation) {
    ShownEditor w;
    RandomizerPane& pane = w.e().randomizerPane;
    w.e().showInLowerArea(pane);
    setValue(w.p(), 253, 1.0f);
    setValue(w.p(), DSPParams::kPanning, 0.5f);
    const Values original = valuesOf(w.p());

    // Mutate until the pan has moved (a draw can leave it where it was).
    Values beforeLast;
    for (int i = 0; i < 10 && valueOf(w.p(), DSPParams::kPanning) == 0.5f; ++i) {
        beforeLast = valuesOf(w.p());
        press(pane.mutateButtons[2]);
    }
    const float pan = valueOf(w.p(), DSPParams::kPanning);
    ASSERT_NE(pan, 0.5f);

    press(pane.resetButtons[2]);
    for (int record : kGroupRecords[2]) {
        const DSPParams::Info& info = DSPParams::Infos[record];
        const float expected = record == DSPParams::kPanning ? pan
                               : info.numValues >= 2 ? info.defaultValue / static_cast<float>(info.numValues - 1)
                                                     : info.defaultValue;
        EXPECT_NEAR(valueOf(w.p(), record), expected, 1e-6f) << info.id;
    }
    // The list still holds the last mutation: Undo writes its old values
    // over the reset ones; a second Undo does nothing.
    EXPECT_EQ(pane.undoList.size(), kGroupRecords[2].size());
    press(pane.undoButton);
    EXPECT_TRUE(changedIds(beforeLast, valuesOf(w.p())).empty());
    setValue(w.p(), DSPParams::kPanning, 0.25f);
    press(pane.undoButton);
    EXPECT_EQ(valueOf(w.p(), DSPParams::kPanning), 0.25f);
}

TEST_F(EditorTest, EverythingMutatesTheFiveGroupsEachLimitedByItsOwnAmount) {
    ShownEditor w;
    RandomizerPane& pane = w.e().randomizerPane;
    w.e().showInLowerArea(pane);
    for (int g = 0; g < 5; ++g)
        setValue(w.p(), 251 + g, 1.0f);
    setValue(w.p(), 256, 0.1f); // "Everything" at 0.1

    const Values before = valuesOf(w.p());
    press(pane.mutateButtons[5]);
    const Values after = valuesOf(w.p());

    std::size_t all = 0;
    for (const auto& records : kGroupRecords)
        all += records.size();
    EXPECT_EQ(pane.undoList.size(), all);
    EXPECT_FALSE(pane.batch);
    // Records that take the group's amount itself move at most 0.1 of
    // their range (whole steps for discrete ones).
    for (int record : {11, 12, 25, 63, 77, 132, 142, 137, 139, 141, 183, 107, 102, 121, 116, 148, 165, 31, 44}) {
        const DSPParams::Info& info = DSPParams::Infos[record];
        const juce::String id = PluginProcessor::getFullParamName(record, 0);
        const float moved = std::abs(after.at(id) - before.at(id));
        const float most = info.numValues >= 2 ? static_cast<float>(static_cast<int>(0.1f * (info.numValues - 1))) /
                                                     static_cast<float>(info.numValues - 1)
                                               : 0.1f;
        EXPECT_LE(moved, most + 1e-6f) << info.id;
    }
    press(pane.undoButton);
    EXPECT_TRUE(changedIds(before, valuesOf(w.p())).empty());
}

TEST_F(EditorTest, CalibrationPresetsSetTheirRowOnly) {
    struct Case {
        CalibrationPane::Preset preset;
        int r;
        float expected;
    };
    for (const Case& c : {Case{CalibrationPane::Preset::kClean, 0, 0.5f},
                          {CalibrationPane::Preset::kClean, 1999, 0.5f},
                          {CalibrationPane::Preset::kSubtle, 0, 0.45f},
                          {CalibrationPane::Preset::kSubtle, 1999, 0.54995f},
                          {CalibrationPane::Preset::kRandom, 0, 0.3f},
                          {CalibrationPane::Preset::kRandom, 3999, 0.6998f},
                          {CalibrationPane::Preset::kWhacky, 0, 0.0f},
                          {CalibrationPane::Preset::kWhacky, 1999, 0.9995f},
                          {CalibrationPane::Preset::kWhacky, 1000, 0.5f}})
        EXPECT_NEAR(CalibrationPane::presetValue(c.preset, c.r), c.expected, 1e-6f) << c.r;

    ShownEditor w;
    CalibrationPane& pane = w.e().calibrationPane;
    w.e().showCalibrationPane();
    for (int i = 0; i < 16; ++i)
        setValue(w.p(), 223 + i, 0.9f);

    // "Whacky" on the resonance row (the upper menu), then "Clean" on the
    // cutoff row, chosen from their menus.
    press(pane.resoMenu);
    ASSERT_TRUE(runLoopUntil([] { return openMenu() != nullptr; }));
    EXPECT_EQ(menuItems(), juce::StringArray({"Clean", "Subtle", "Random", "Whacky"}));
    ASSERT_TRUE(chooseMenuItem("Whacky"));
    for (int i = 0; i < 8; ++i) {
        const float v = valueOf(w.p(), 231 + i);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 0.9995f);
        EXPECT_EQ(valueOf(w.p(), 223 + i), 0.9f);
    }
    press(pane.cutoffMenu);
    ASSERT_TRUE(runLoopUntil([] { return openMenu() != nullptr; }));
    ASSERT_TRUE(chooseMenuItem("Clean"));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(valueOf(w.p(), 223 + i), 0.5f);
    // The knobs follow.
    w.settle();
    EXPECT_EQ(pane.cutoffKnobs[3].slider.getValue(), 0.5);
}

TEST_F(EditorTest, DevelopmentSwitchesActOnTheSingleSoundAndFollowTrueSV1) {
    ShownEditor w;
    DevPane& pane = w.e().devPane;
    showInstrument(w, 2);
    w.e().showInLowerArea(pane);

    // "True SV1" is on by default: the two emulation faults are not offered.
    EXPECT_FALSE(pane.asicBugSwitch.isVisible());
    EXPECT_FALSE(pane.filterBypassSwitch.isVisible());
    EXPECT_TRUE(pane.dacFilterSwitch.isVisible());
    press(pane.originalModeSwitch.stepButton);
    EXPECT_EQ(valueOf(w.p(), 240), 0.0f);
    ASSERT_TRUE(runLoopUntil([&] { return pane.asicBugSwitch.isVisible(); }));
    EXPECT_TRUE(pane.filterBypassSwitch.isVisible());

    struct Case {
        SV1LEDSelector* selector;
        int record;
    };
    for (const Case& c :
         {Case{&pane.asicBugSwitch, 130}, {&pane.filterBypassSwitch, 134}, {&pane.dacFilterSwitch, 131}}) {
        SCOPED_TRACE(c.record);
        const float before = valueOf(w.p(), c.record);
        const float instrumentBefore = valueOf(w.p(), c.record, 2);
        press(c.selector->stepButton);
        EXPECT_EQ(valueOf(w.p(), c.record), before == 0.0f ? 1.0f : 0.0f);
        EXPECT_EQ(valueOf(w.p(), c.record, 2), instrumentBefore);
    }
    press(pane.originalModeSwitch.stepButton);
    ASSERT_TRUE(runLoopUntil([&] { return !pane.asicBugSwitch.isVisible(); }));
    EXPECT_FALSE(pane.filterBypassSwitch.isVisible());
}

TEST_F(EditorTest, TheHardwarePaneActsOnlyOnTheUsersChoiceAndKeepsAMissingDevice) {
    Recording rec;
    ShownEditor w;
    HardwarePane& pane = w.e().hardwarePane;
    juce::PropertiesFile& settings = userSettings(w.p());
    juce::StringArray devices{"Synth A", "Synth B"};

    // No devices at all (this machine): only "(disabled)", selected.
    pane.outputNames = nullptr;
    w.e().showInLowerArea(pane);
    ASSERT_EQ(pane.midiOutputBox.comboBox.getNumItems(), 1);
    EXPECT_EQ(pane.midiOutputBox.comboBox.getText(), "(disabled)");

    // A stored device that is listed is selected; showing the page again
    // and opening the list neither reopen nor replace the output, nor touch
    // the stored name.
    pane.outputNames = [&] { return devices; };
    settings.setValue("MidiOutput", "Synth B");
    w.p().hardwareManager.setOutput(std::make_unique<RecordingOutput>(rec));
    for (int i = 0; i < 2; ++i) {
        w.e().showInLowerArea(pane);
        w.settle();
    }
    EXPECT_EQ(pane.midiOutputBox.comboBox.getText(), "Synth B");
    pane.midiOutputBox.comboBox.showPopup();
    ASSERT_TRUE(runLoopUntil([] { return openMenu() != nullptr; }));
    EXPECT_EQ(menuItems(), juce::StringArray({"(disabled)", "Synth A", "Synth B"}));
    dismissMenus();
    EXPECT_TRUE(w.p().hardwareManager.hasOutput());
    EXPECT_EQ(settings.getValue("MidiOutput"), "Synth B");

    // The device goes missing for a while: the list shows "(disabled)", the
    // stored name stays, and it is selected again when the device is back.
    devices = {"Synth A"};
    w.e().showInLowerArea(pane);
    pane.midiOutputBox.comboBox.showPopup();
    ASSERT_TRUE(runLoopUntil([] { return openMenu() != nullptr; }));
    dismissMenus();
    EXPECT_EQ(pane.midiOutputBox.comboBox.getText(), "(disabled)");
    EXPECT_EQ(settings.getValue("MidiOutput"), "Synth B");
    EXPECT_TRUE(w.p().hardwareManager.hasOutput());
    devices = {"Synth A", "Synth B"};
    w.e().showInLowerArea(pane);
    EXPECT_EQ(pane.midiOutputBox.comboBox.getText(), "Synth B");

    // The user's choices: a device is stored (it cannot be opened here, so
    // the link has no output), "(disabled)" is stored literally.
    pane.midiOutputBox.comboBox.showPopup();
    ASSERT_TRUE(runLoopUntil([] { return openMenu() != nullptr; }));
    ASSERT_TRUE(chooseMenuItem("Synth A"));
    ASSERT_TRUE(runLoopUntil([&] { return settings.getValue("MidiOutput") == "Synth A"; }));
    EXPECT_FALSE(w.p().hardwareManager.hasOutput());
    w.p().hardwareManager.setOutput(std::make_unique<RecordingOutput>(rec));
    pane.midiOutputBox.comboBox.showPopup();
    ASSERT_TRUE(runLoopUntil([] { return openMenu() != nullptr; }));
    ASSERT_TRUE(chooseMenuItem("(disabled)"));
    ASSERT_TRUE(runLoopUntil([&] { return settings.getValue("MidiOutput") == "(disabled)"; }));
    EXPECT_FALSE(w.p().hardwareManager.hasOutput());
}

TEST_F(EditorTest, TheHardwarePaneSendsTheSingleSoundAndTheWavesThroughTheLink) {
    Recording rec;
    ShownEditor w;
    HardwarePane& pane = w.e().hardwarePane;
    w.e().showInLowerArea(pane);
    w.p().hardwareManager.setOutput(std::make_unique<RecordingOutput>(rec));

    press(pane.paramsButton);
    ASSERT_EQ(rec.messages(), 1);
    std::uint8_t image[180] = {};
    w.p().fillBPRD(image, 180);
    const Bytes dump = rec.message(0);
    ASSERT_EQ(dump.size(), 187u);
    EXPECT_EQ(dump.front(), 0xF0);
    EXPECT_EQ(dump.back(), 0xF7);
    EXPECT_TRUE(std::equal(image, image + 180, dump.begin() + 5));

    press(pane.wavesButton);
    ASSERT_EQ(rec.messages(), 2);
    EXPECT_EQ(rec.message(1).size(), 10887u);

    // In multi mode only the waves go out.
    setValue(w.p(), 209, 1.0f);
    press(pane.paramsButton);
    EXPECT_EQ(rec.messages(), 2);
    press(pane.wavesButton);
    EXPECT_EQ(rec.messages(), 3);

    // The switches set their records.
    press(pane.liveSwitch.stepButton);
    press(pane.forwardSwitch.stepButton);
    EXPECT_EQ(valueOf(w.p(), 243), 1.0f);
    EXPECT_EQ(valueOf(w.p(), 244), 1.0f);
}

TEST_F(EditorTest, TheSettingsPaneStoresOnlyTheUsersInputChoiceAndTheBackgroundSwitch) {
    ShownEditor w;
    SettingsPane& pane = w.e().settingsPane;
    juce::PropertiesFile& settings = userSettings(w.p());
    showInWindow(pane);
    pane.setBounds(0, 0, pane.designWidth, pane.designHeight);

    // A fresh settings file: "All" of "(None)" and "All".
    pane.inputNames = nullptr;
    pane.willShow();
    ASSERT_EQ(pane.midiInputBox.comboBox.getNumItems(), 2);
    EXPECT_EQ(pane.midiInputBox.comboBox.getText(), "All");
    EXPECT_FALSE(settings.containsKey("MidiInput"));

    pane.midiInputBox.comboBox.showPopup();
    ASSERT_TRUE(runLoopUntil([] { return openMenu() != nullptr; }));
    EXPECT_EQ(menuItems(), juce::StringArray({"(None)", "All"}));
    ASSERT_TRUE(chooseMenuItem("(None)"));
    ASSERT_TRUE(runLoopUntil([&] { return settings.getValue("MidiInput") == "(None)"; }));

    // A stored input that is missing for a while keeps its name.
    juce::StringArray inputs{"Keys"};
    pane.inputNames = [&] { return inputs; };
    settings.setValue("MidiInput", "Keys");
    pane.willShow();
    EXPECT_EQ(pane.midiInputBox.comboBox.getText(), "Keys");
    inputs.clear();
    pane.willShow();
    pane.midiInputBox.comboBox.showPopup();
    ASSERT_TRUE(runLoopUntil([] { return openMenu() != nullptr; }));
    dismissMenus();
    EXPECT_EQ(pane.midiInputBox.comboBox.getSelectedId(), 0);
    EXPECT_EQ(settings.getValue("MidiInput"), "Keys");

    // The switch stores its state and shows the stored one.
    press(pane.backgroundAudioSwitch.roundButton);
    EXPECT_TRUE(settings.getBoolValue("BackgroundAudio", false));
    settings.setValue("BackgroundAudio", false);
    pane.willShow();
    EXPECT_FALSE(pane.backgroundAudioSwitch.state);
}

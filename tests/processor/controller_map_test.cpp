// The MIDI controller map and MIDI learn: learning the next controller in
// the audio callback, applying mapped controllers, the settings that mirror
// the map, and the hand-off of a learn to the message thread.
#include "fixture.h"

#include "plugin/ControllerMapFile.h"
#include "plugin/Settings.h"

#include <sys/stat.h>

#include <memory>

using namespace sv1test;

namespace {

std::unique_ptr<PluginProcessor> preparedProcessor() {
    auto p = std::make_unique<PluginProcessor>();
    p->prepareToPlay(48000.0, 256);
    return p;
}

// One audio callback carrying these controller events (channel 1).
void sendControllers(PluginProcessor& p, std::initializer_list<std::pair<int, int>> events) {
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    int at = 0;
    for (const auto& [controller, value] : events)
        midi.addEvent(juce::MidiMessage::controllerEvent(1, controller, value), at++);
    p.processBlock(buffer, midi);
}

juce::String setting(PluginProcessor& p, int controller, int slot) {
    return p.settings.getUserSettings()->getValue(sv1settings::ccMapKey(controller, slot));
}

juce::StringArray ccMapKeys(PluginProcessor& p) {
    juce::StringArray keys;
    for (const juce::String& key : p.settings.getUserSettings()->getAllProperties().getAllKeys())
        if (key.startsWith("CCMap"))
            keys.add(key);
    return keys;
}

// Counts the notifications a parameter sends its listeners.
struct NotificationCounter : juce::AudioProcessorParameter::Listener {
    void parameterValueChanged(int, float) override { ++count; }
    void parameterGestureChanged(int, bool) override {}
    int count = 0;
};

} // namespace

TEST_F(ProcessorTest, MidiLearnTakesTheNextControllerButAllNotesOffAndAllSoundOff) {
    const auto owner = preparedProcessor();
    PluginProcessor& p = *owner;
    juce::RangedAudioParameter& detune = param(p, "Osc1Detune");
    const float before = detune.getValue();
    std::vector<int> heard;
    p.learnListener = [&heard](int controller) { heard.push_back(controller); };
    p.ccMap.setLearnPending(&detune);

    sendControllers(p, {{123, 10}, {120, 10}});
    EXPECT_EQ(p.ccMap.learnPending(), &detune);
    for (int controller : {120, 123})
        for (int s = 0; s < ControllerMap::kNumSlots; ++s)
            EXPECT_EQ(p.ccMap.get(controller, s), nullptr);

    sendControllers(p, {{74, 100}});
    EXPECT_EQ(p.ccMap.get(74, 0), &detune);
    EXPECT_EQ(p.ccMap.learnPending(), nullptr);
    EXPECT_EQ(detune.getValue(), before); // the learning event's value is not applied
    // The settings are the message thread's: nothing is stored yet.
    EXPECT_EQ(setting(p, 74, 0), "");
    EXPECT_TRUE(heard.empty());

    runMessageLoop(200);
    EXPECT_EQ(setting(p, 74, 0), "Osc1Detune");
    EXPECT_EQ(heard, std::vector<int>{74});
    EXPECT_TRUE(p.learnListener != nullptr); // the listener stays

    // Applying: value / 127.
    for (const auto& [value, expected] : {std::pair{127, 1.0f}, {64, 0.503937f}, {0, 0.0f}, {1, 0.007874f}}) {
        sendControllers(p, {{74, value}});
        EXPECT_NEAR(detune.getValue(), expected, 1e-6f) << value;
    }
    // A choice parameter takes the step the value falls on.
    p.mapParam(75, "Osc1Octave"); // five steps
    sendControllers(p, {{75, 64}});
    EXPECT_EQ(param(p, "Osc1Octave").getValue(), 0.5f);

    // A learn cancelled before a controller arrives maps nothing.
    p.ccMap.setLearnPending(&param(p, "Osc2Detune"));
    p.ccMap.setLearnPending(nullptr);
    sendControllers(p, {{76, 90}});
    EXPECT_EQ(p.ccMap.get(76, 0), nullptr);
    runMessageLoop(100);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(ProcessorTest, OneParameterInTwoSlotsAndANinthMappingReplacingSlotZero) {
    const auto owner = preparedProcessor();
    PluginProcessor& p = *owner;
    juce::RangedAudioParameter& detune = param(p, "Osc1Detune");
    for (int i = 0; i < 2; ++i) {
        p.ccMap.setLearnPending(&detune);
        sendControllers(p, {{74, 5}});
    }
    EXPECT_EQ(p.ccMap.get(74, 0), &detune);
    EXPECT_EQ(p.ccMap.get(74, 1), &detune);
    NotificationCounter counter;
    detune.addListener(&counter);
    sendControllers(p, {{74, 32}});
    detune.removeListener(&counter);
    EXPECT_EQ(counter.count, 2); // set once per slot
    EXPECT_NEAR(detune.getValue(), 32.0f / 127.0f, 1e-6f);

    juce::StringArray ids;
    for (int k = 0; k < 9; ++k)
        ids.add(PluginProcessor::getFullParamName(2, k)); // Osc1Detune of parts 0 to 8
    for (const juce::String& id : ids)
        p.mapParam(1, id);
    EXPECT_EQ(p.ccMap.get(1, 0), &param(p, ids[8]));
    EXPECT_EQ(setting(p, 1, 0), ids[8]);
    for (int s = 1; s < ControllerMap::kNumSlots; ++s) {
        EXPECT_EQ(p.ccMap.get(1, s), &param(p, ids[s]));
        EXPECT_EQ(setting(p, 1, s), ids[s]);
    }
    // A learn on a full controller replaces slot 0 as well.
    p.ccMap.setLearnPending(&detune);
    sendControllers(p, {{1, 5}});
    runMessageLoop(100);
    EXPECT_EQ(p.ccMap.get(1, 0), &detune);
    EXPECT_EQ(setting(p, 1, 0), "Osc1Detune");
}

TEST_F(ProcessorTest, ControllerMapLivesInTheSettingsAcrossInstances) {
    {
        const auto owner = preparedProcessor();
        PluginProcessor& p = *owner;
        p.mapParam(7, "MasterVolume");
        p.mapParam(7, "Osc1Detune_P2");
        p.mapParam(128, "MasterVolume");
        p.mapParam(-1, "MasterVolume");
        p.mapParam(5, "NoSuchParameter");
        p.ccMap.setLearnPending(&param(p, "FilterFreq"));
        sendControllers(p, {{11, 1}});
        p.storeLearnedControllers();
        p.settings.getUserSettings()->setValue(sv1settings::ccMapKey(9, 3), "NoSuchParameter");
        EXPECT_EQ(ccMapKeys(p).size(), 4);
    }

    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    EXPECT_EQ(p.ccMap.get(7, 0), &param(p, "MasterVolume"));
    EXPECT_EQ(p.ccMap.get(7, 1), &param(p, "Osc1Detune_P2"));
    EXPECT_EQ(p.ccMap.get(11, 0), &param(p, "FilterFreq"));
    EXPECT_EQ(p.ccMap.get(5, 0), nullptr);
    EXPECT_EQ(p.ccMap.get(9, 3), nullptr); // an id no parameter has: free, its key kept
    EXPECT_EQ(setting(p, 9, 3), "NoSuchParameter");

    p.clearCCSlot(7, 0);
    EXPECT_EQ(p.ccMap.get(7, 0), nullptr);
    EXPECT_EQ(setting(p, 7, 0), "");
    EXPECT_EQ(p.ccMap.get(7, 1), &param(p, "Osc1Detune_P2"));

    p.deleteAllCCMappings();
    for (int c = 0; c < ControllerMap::kNumControllers; ++c)
        for (int s = 0; s < ControllerMap::kNumSlots; ++s)
            ASSERT_EQ(p.ccMap.get(c, s), nullptr) << c << "/" << s;
    EXPECT_TRUE(ccMapKeys(p).isEmpty()) << ccMapKeys(p).joinIntoString(" ");
}

// A learn whose instance goes before the message thread stores it: nothing
// of it is left to be called.
TEST_F(ProcessorTest, ALearnOutlivedByNothingOfItsInstance) {
    const auto calls = std::make_shared<int>(0);
    {
        const auto owner = preparedProcessor();
        PluginProcessor& p = *owner;
        p.learnListener = [calls](int) { ++*calls; };
        p.ccMap.setLearnPending(&param(p, "Osc1Detune"));
        sendControllers(p, {{20, 64}});
        EXPECT_EQ(p.ccMap.get(20, 0), &param(p, "Osc1Detune"));
    }
    runMessageLoop(150);
    EXPECT_EQ(*calls, 0);
}

// A controller-map file is chosen by the user and may be anything: a pipe is
// refused at once (reading it would wait for a writer), a file larger than
// any map is refused unread, and neither yields a mapping.
TEST_F(ProcessorTest, ControllerMapFilesThatArePipesOrHugeAreRefusedUnread) {
    const juce::File pipe = home().getChildFile("pipe.ccmap");
    ASSERT_EQ(mkfifo(pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const juce::File huge = home().getChildFile("huge.ccmap");
    {
        juce::FileOutputStream out(huge);
        ASSERT_TRUE(out.openedOk());
        ASSERT_TRUE(out.setPosition(ccmapfile::kMaxFileBytes)); // sparse: no blocks written
        out.writeByte(0);
    }
    const auto any = [](const juce::String&) { return true; };
    std::vector<ccmapfile::Mapping> out{{1, 0, "FilterFreq"}};
    EXPECT_EQ(ccmapfile::read(pipe, any, out), ccmapfile::ReadResult::unreadable);
    EXPECT_TRUE(out.empty());
    out.push_back({1, 0, "FilterFreq"});
    EXPECT_EQ(ccmapfile::read(huge, any, out), ccmapfile::ReadResult::tooLarge);
    EXPECT_TRUE(out.empty());
}

// The host parameter tree as the processor builds it from the parameter table.
#include "fixture.h"
#include "playrig.h"

#include <string>

using namespace sv1test;

namespace {

std::string recordText(int record, float value) {
    char text[DSPParams::kTextSize] = {};
    DSPParams::PrintParam(record, value, text);
    return text;
}

} // namespace

TEST_F(ProcessorTest, TreeHoldsEachRecordOncePerPartInHostOrder) {
    const auto pOwner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *pOwner;
    const auto& params = p.getParameters();
    ASSERT_EQ(params.size(), 1911);
    ASSERT_EQ(PluginProcessor::kNumHostParameters, 1911);

    // (record, part) in host order: part 0's sound, parts 1-8's sounds,
    // parts 1-8's instrument settings, then the shared records.
    int index = 0;
    auto check = [&](int record, int part) {
        const DSPParams::Info& info = DSPParams::Infos[record];
        const std::string id = std::string(info.id) + (part != 0 ? "_P" + std::to_string(part) : "");
        SCOPED_TRACE(id);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(params[index++]);
        ASSERT_NE(ranged, nullptr);
        EXPECT_EQ(ranged->getParameterID().toStdString(), id);
        EXPECT_EQ(ranged->getVersionHint(), 1);
        EXPECT_EQ(ranged->getName(1000).toStdString(), id);
        EXPECT_EQ(ranged->getLabel(), "");
        EXPECT_EQ(ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_EQ(ranged->isAutomatable(), DSPParams::CanAutomate(record));
        if (info.numValues >= 1) {
            auto* choice = dynamic_cast<juce::AudioParameterChoice*>(ranged);
            ASSERT_NE(choice, nullptr);
            ASSERT_EQ(choice->choices.size(), info.numValues);
            for (int k = 0; k < info.numValues; ++k)
                EXPECT_EQ(choice->choices[k].toStdString(), recordText(record, static_cast<float>(k)));
            // Defaults, not current values: construction loads the start-up sounds.
            const int defaultIndex = static_cast<int>(info.defaultValue + 0.0001);
            EXPECT_FLOAT_EQ(ranged->getDefaultValue(), choice->convertTo0to1(static_cast<float>(defaultIndex)));
        } else {
            auto* continuous = dynamic_cast<juce::AudioParameterFloat*>(ranged);
            ASSERT_NE(continuous, nullptr);
            EXPECT_EQ(continuous->range.start, 0.0f);
            EXPECT_EQ(continuous->range.end, 1.0f);
            EXPECT_EQ(continuous->range.interval, 0.0f);
            EXPECT_EQ(ranged->getDefaultValue(), info.defaultValue);
            EXPECT_EQ(ranged->getText(info.defaultValue, 100).toStdString(), recordText(record, info.defaultValue));
        }
    };
    for (int r = 0; r < DSPParams::kFirstInstrument; ++r)
        check(r, 0);
    for (int part = 1; part <= 8; ++part)
        for (int r = 0; r < DSPParams::kFirstInstrument; ++r)
            check(r, part);
    for (int part = 1; part <= 8; ++part)
        for (int r = DSPParams::kFirstInstrument; r < DSPParams::kFirstMulti; ++r)
            check(r, part);
    for (int r = DSPParams::kFirstMulti; r < DSPParams::kNumInfos; ++r)
        check(r, 0);
    EXPECT_EQ(index, 1911);
}

TEST(ParameterTree, FullParamNames) {
    struct Case {
        int record, part;
        const char* id;
    };
    // No check beyond the id rules: some results name no parameter.
    const Case cases[] = {
        {0, 0, "Osc1Octave"},
        {0, 3, "Osc1Octave_P3"},
        {187, 8, "GlideRate_P8"},
        {188, 1, "InstEnable_P1"},
        {208, 8, "InstVoiceAllocMode_P8"},
        {188, 0, "InstEnable"},
        {188, 9, "InstEnable_P9"},
        {215, 4, "MultiInstCount"},
        {259, 2, "Dev3"},
        {0, -2, "Osc1Octave_P-2"},
        {260, 2, "unknown"},
        {-1, 2, "unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.record) + ", " + std::to_string(c.part));
        EXPECT_EQ(PluginProcessor::getFullParamName(c.record, c.part).toStdString(), c.id);
    }
}

TEST_F(ProcessorTest, ParameterValuesAndTexts) {
    const auto pOwner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *pOwner;
    // A three-valued record steps 0, 0.5, 1 and shows its three texts.
    auto& enable = param(p, "InstEnable_P2");
    for (int k = 0; k < 3; ++k) {
        enable.setValueNotifyingHost(enable.convertTo0to1(static_cast<float>(k)));
        EXPECT_FLOAT_EQ(enable.getValue(), 0.5f * static_cast<float>(k));
        EXPECT_EQ(enable.getCurrentValueAsText().toStdString(),
                  recordText(DSPParams::kFirstInstrument, static_cast<float>(k)));
    }
    // A continuous record's text is the table's text of the normalised value.
    for (const char* id : {"Osc1Detune_P5", "InstPan_P1", "MasterVolume", "KeyboardOffset"}) {
        auto& continuous = param(p, id);
        const int record = [&] {
            for (int r = 0; r < DSPParams::kNumInfos; ++r)
                if (juce::String(id).upToFirstOccurrenceOf("_P", false, false) == DSPParams::Infos[r].id)
                    return r;
            return -1;
        }();
        ASSERT_GE(record, 0) << id;
        for (float v : {0.0f, 0.3f, 0.77f, 1.0f})
            EXPECT_EQ(continuous.getText(v, 100).toStdString(), recordText(record, v)) << id << " " << v;
    }
}

TEST(ParameterTree, TextBytesAboveAsciiAreLatin1Letters) {
    EXPECT_EQ(PluginProcessor::textFromLatin1("Caf\xe9 \xb5s"), juce::String::fromUTF8("Caf\xc3\xa9 \xc2\xb5s"));
    EXPECT_EQ(PluginProcessor::textFromLatin1("\xff"), juce::String::charToString(0xff));
    EXPECT_EQ(PluginProcessor::textFromLatin1(""), "");
    EXPECT_EQ(PluginProcessor::textFromLatin1(nullptr), "");
}

// What a host finds in a fresh instance, and that it plays at once: the first
// callback brings every value the instance started with to the engine and
// sounds a note that arrives with it, on any channel (single mode).
TEST_F(ProcessorTest, AFreshInstanceIsWhatAHostExpectsAndPlaysAtOnce) {
    PlayRig rig;
    PluginProcessor& p = rig.p;
    EXPECT_EQ(p.getName(), "Sorvane 1");
    EXPECT_EQ(p.getTotalNumInputChannels(), 0);
    EXPECT_EQ(p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ(p.getBus(false, 0)->getName(), "Output");
    EXPECT_TRUE(p.acceptsMidi());
    EXPECT_TRUE(p.producesMidi());
    EXPECT_FALSE(p.isMidiEffect());
    EXPECT_EQ(p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE(p.hasEditor());
    EXPECT_EQ(p.getNumPrograms(), 1);
    EXPECT_EQ(p.getCurrentProgram(), 0);
    // The start-up loads have ended; saved states take the tree as it is,
    // under its stored tag, with no undo history of the processor's own.
    EXPECT_FALSE(p.presetLoading.load());
    EXPECT_EQ(p.parameters.state.getType().toString(), "state");
    EXPECT_EQ(p.parameters.undoManager, nullptr);

    // Every polling cache entry is the tree's parameter of its (record, part).
    for (int part = 0; part < 9; ++part)
        for (int i = 0; i < PluginProcessor::kNumSoundRecords; ++i)
            EXPECT_EQ(p.soundParams[part][i], p.parameters.getParameter(PluginProcessor::getFullParamName(i, part)));
    for (int part = 1; part < 9; ++part)
        for (int i = 0; i < PluginProcessor::kNumInstrumentRecords; ++i)
            EXPECT_EQ(p.instParams[part - 1][i],
                      p.parameters.getParameter(PluginProcessor::getFullParamName(188 + i, part)));
    struct Group {
        juce::RangedAudioParameter* const* params;
        const float* pushed;
        int first, count;
    };
    const Group sound{p.soundParams[0], p.soundLastPushed[0], 0, PluginProcessor::kNumSoundRecords};
    const Group multi{p.multiParams, p.multiLastPushed, 209, 7};
    const Group global{p.globalParams, p.globalLastPushed, 216, 25};
    const Group plugin{p.pluginParams, p.pluginLastPushed, 241, 19};
    for (const Group& g : {multi, global, plugin})
        for (int i = 0; i < g.count; ++i) {
            ASSERT_NE(g.params[i], nullptr);
            EXPECT_EQ(g.params[i]->getParameterID(), DSPParams::Infos[g.first + i].id);
        }

    // The element every saved state carries, names and spellings as stored.
    EXPECT_EQ(p.infoXml.getTagName(), "Info");
    EXPECT_EQ(p.infoXml.getStringAttribute("ProjectName"), "Sorvane1");
    EXPECT_EQ(p.infoXml.getStringAttribute("ComnpanyName"), "Velmora Music GmbH");
    EXPECT_EQ(p.infoXml.getStringAttribute("ProjectVersion"), "1.2.1");
    EXPECT_EQ(p.infoXml.getStringAttribute("PresetVersion"), "1");
    EXPECT_TRUE(p.infoXml.getStringAttribute("CompileDate").startsWith("Compiled on "));

    // The first block: every value of the groups single mode plays went to
    // the engine, and its note sounds in the single part.
    rig.play(512, {on(0, 60, 100, 5)});
    for (const Group& g : {sound, global, plugin})
        for (int i = 0; i < g.count; ++i)
            EXPECT_EQ(g.pushed[i], PluginProcessor::engineValue(g.first + i, *g.params[i]))
                << DSPParams::Infos[g.first + i].id;
    ASSERT_NE(rig.voiceWith(0, 60), nullptr);
    for (int part = 1; part < 9; ++part)
        EXPECT_EQ(rig.sounding(part), 0) << part;
    EXPECT_GT(rig.run(0.05), 0.01f);
}

TEST_F(ProcessorTest, ProgramIsNamedAfterTheSingleSound) {
    const auto pOwner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *pOwner;
    EXPECT_EQ(p.getProgramName(0), "First Light"); // program 0 of the first factory set
    p.presetManager.programNames[0] = "Glass Pad";
    p.presetManager.programNames[3] = "Other part";
    EXPECT_EQ(p.getProgramName(0), "Glass Pad");
    // Hosts reject a program without a name.
    p.presetManager.programNames[0] = {};
    EXPECT_EQ(p.getProgramName(0), "Default");
}

TEST_F(ProcessorTest, PreparationRaisesTheRefreshRequests) {
    const auto pOwner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *pOwner;
    p.forceUpdateRequested = false;
    p.guiRefreshRequested = false;
    p.prepareToPlay(44100.0, 512);
    EXPECT_TRUE(p.forceUpdateRequested.load());
    EXPECT_TRUE(p.guiRefreshRequested.load());
}

TEST_F(ProcessorTest, BusLayouts) {
    const auto pOwner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *pOwner;
    using Set = juce::AudioChannelSet;
    auto layout = [](std::initializer_list<Set> ins, std::initializer_list<Set> outs) {
        juce::AudioProcessor::BusesLayout l;
        for (const Set& s : ins)
            l.inputBuses.add(s);
        for (const Set& s : outs)
            l.outputBuses.add(s);
        return l;
    };
    EXPECT_TRUE(p.isBusesLayoutSupported(layout({}, {Set::stereo()})));
    EXPECT_TRUE(p.isBusesLayoutSupported(layout({Set::mono()}, {Set::stereo()})));
    EXPECT_TRUE(p.isBusesLayoutSupported(layout({}, {Set::discreteChannels(2), Set::mono()})));
    EXPECT_FALSE(p.isBusesLayoutSupported(layout({}, {Set::mono()})));
    EXPECT_FALSE(p.isBusesLayoutSupported(layout({}, {Set::create5point1()})));
    EXPECT_FALSE(p.isBusesLayoutSupported(layout({Set::stereo()}, {})));
}

// The three built-in preset banks: their names, counts and stored shapes,
// the generator that makes them, and every preset played: loaded into the
// single part as the whole state, played as its source says and held to the
// factory library's level rules, and into an instrument as a single sound.
#include "playrig.h"

#include "plugin/StateBlob.h"
#include "tools/presets/presetgen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

using namespace sv1test;

namespace {

constexpr int kFirstBuiltIn = 6;
const char* const kClockIds[] = {"Lfo1Clocked", "Lfo1Ratio", "Lfo2Clocked", "Lfo2Ratio"};

struct BankShape {
    const char* name;
    int count;
    bool singleSound; // the single sound without suffixes (else all nine parts)
};
const BankShape kShapes[] = {
    {"Zephyr Quill", 31, true},
    {"9 Amber Vaults", 32, false},
    {"Corvin Hale", 23, false},
};

std::unique_ptr<juce::XmlElement> xmlOf(const PresetManager::NewFactoryBank::Preset& preset) {
    return sv1state::parse(preset.data, static_cast<std::size_t>(preset.size));
}

juce::StringArray childNames(const juce::XmlElement& root) {
    juce::StringArray names;
    for (const juce::XmlElement* e : root.getChildIterator())
        names.add(e->getTagName());
    return names;
}

float dbfs(float x) { return 20.0f * std::log10(x); }

const std::string kBankSources = std::string(SV1_SOURCE_DIR) + "/tools/presets";

} // namespace

TEST_F(ProcessorTest, TheNumberedBanksAreTheSixSetsAndTheThreeBuiltInBanks) {
    const auto owner = std::make_unique<PluginProcessor>();
    const PresetManager& pm = owner->presetManager;
    EXPECT_EQ(pm.numFactoryBanks, 9);
    const juce::StringArray expected{"Factory",    "SoundSet 1",   "SoundSet 2",     "SoundSet 3", "SoundSet 4",
                                     "SoundSet 5", "Zephyr Quill", "9 Amber Vaults", "Corvin Hale"};
    EXPECT_EQ(pm.getFactoryBankNames(), expected);
    ASSERT_EQ(pm.factoryBanks.size(), 3u);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(pm.factoryBanks[b].name, kShapes[b].name);
        EXPECT_EQ(pm.factoryBanks[b].presets.size(), static_cast<std::size_t>(kShapes[b].count));
    }
}

// What the earlier versions stored: the shapes, names and elements the
// banks are described by.
TEST_F(ProcessorTest, EveryBuiltInPresetHasItsBanksStoredShape) {
    const auto owner = std::make_unique<PluginProcessor>();
    const PresetManager& pm = owner->presetManager;
    int earliest = 0;
    for (int b = 0; b < 3; ++b) {
        std::set<juce::String> names;
        for (const auto& preset : pm.factoryBanks[b].presets) {
            SCOPED_TRACE(preset.name);
            EXPECT_FALSE(preset.flag);
            // Display names: plain ASCII, 4 to 33 characters, unique in the bank.
            EXPECT_GE(preset.name.length(), 4);
            EXPECT_LE(preset.name.length(), 33);
            EXPECT_TRUE(preset.name.containsOnly(" !#$%&'()*+,-./0123456789:<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`"
                                                 "abcdefghijklmnopqrstuvwxyz{|}~"));
            EXPECT_TRUE(names.insert(preset.name).second);
            EXPECT_EQ(preset.name.startsWith("ZQ "), kShapes[b].singleSound);

            const auto root = xmlOf(preset);
            ASSERT_NE(root, nullptr);
            const juce::XmlElement* state = sv1state::firstChildElement(*root);
            ASSERT_NE(state, nullptr);
            EXPECT_EQ(state->getTagName(), "state");
            std::set<juce::String> ids;
            for (const juce::XmlElement* param : state->getChildIterator()) {
                const juce::String id = param->getStringAttribute("id");
                EXPECT_TRUE(ids.insert(id).second) << id;
                EXPECT_NE(owner->parameters.getParameter(id), nullptr) << id;
                if (id == "MultiMode") {
                    EXPECT_EQ(param->getDoubleAttribute("value"), 0.0); // all single sounds
                }
            }
            for (const char* clock : kClockIds)
                EXPECT_EQ(ids.count(clock), 0u);
            if (kShapes[b].singleSound) {
                EXPECT_EQ(ids.size(), 193u);
                EXPECT_EQ(ids.count("MultiMode"), 0u);
                for (const juce::String& id : ids)
                    EXPECT_FALSE(id.contains("_P")) << id;
                EXPECT_EQ(childNames(*root), juce::StringArray({"state", "UserWaves", "UserControlTables",
                                                                "LastLoadedProgram", "Info", "Editor"}));
            } else {
                EXPECT_TRUE(ids.size() == 1854u || ids.size() == 1837u) << ids.size();
                earliest += ids.size() == 1837u;
                EXPECT_EQ(ids.count("Lfo2Ratio_P8"), 0u);
                EXPECT_EQ(ids.count("Osc1Wave_P8"), 1u);
                EXPECT_EQ(childNames(*root), juce::StringArray({"state", "UserWaves", "UserControlTables",
                                                                "UserTuningTables", "LastLoadedProgram", "Info"}));
            }
            EXPECT_EQ(root->getChildByName("UserWaves")->getNumAttributes(), 122);
            EXPECT_EQ(root->getChildByName("UserControlTables")->getNumAttributes(), 24);
        }
    }
    EXPECT_EQ(earliest, 1);
}

// The committed states are exactly what the generator writes from its
// readable sources.
TEST(BuiltInPresets, GeneratorReproducesTheCommittedStates) {
    const juce::File out = juce::File::createTempFile("presets");
    ASSERT_TRUE(out.createDirectory().wasOk());
    const juce::String cmd = juce::String("'") + SV1PRESETGEN_PATH + "' '" + SV1_SOURCE_DIR + "/tools/presets' '" +
                             out.getFullPathName() + "'";
    ASSERT_EQ(std::system(cmd.toRawUTF8()), 0);
    const juce::File committed = juce::File(SV1_SOURCE_DIR).getChildFile("resources/presets");
    juce::StringArray made, kept;
    for (const juce::File& f : out.findChildFiles(juce::File::findFiles, true))
        made.add(f.getRelativePathFrom(out));
    for (const juce::File& f : committed.findChildFiles(juce::File::findFiles, true))
        kept.add(f.getRelativePathFrom(committed));
    made.sort(false);
    kept.sort(false);
    EXPECT_EQ(made, kept);
    EXPECT_EQ(made.size(), 86 + 1);
    for (const juce::String& rel : made) {
        juce::MemoryBlock a, b;
        out.getChildFile(rel).loadFileAsData(a);
        committed.getChildFile(rel).loadFileAsData(b);
        EXPECT_TRUE(a == b) << rel;
    }
    out.deleteRecursively();
}

// How each preset is played when its level is judged comes from its
// source, its own Play line or its patch's, read as the factory sources'
// are; a preset that says nothing is refused.
TEST(BuiltInPresets, PlayStylesComeFromTheSources) {
    using soundgen::PlayStyle;
    struct Case {
        int bank;
        const char* name;
        PlayStyle style;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {6, "ZQ Feather Pad", PlayStyle::Chord, {60, 64, 67, 72}}, // its patch's
        {7, "Sleeping Giant", PlayStyle::Chord, {48, 52, 55, 60}}, // its own, with a key
        {8, "Round Bass", PlayStyle::Note, {48}},                  // its patch's, with a key
        {8, "Silk Lead", PlayStyle::Note, {60}},                   // its patch's
        {8, "Brass Stab", PlayStyle::Chord, {60, 64, 67, 72}},     // its own, over its patch's note
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const presetgen::Bank bank = presetgen::readBank(kBankSources, c.bank - kFirstBuiltIn);
        const auto it = std::find_if(bank.presets.begin(), bank.presets.end(),
                                     [&](const presetgen::Preset& p) { return p.name == c.name; });
        ASSERT_NE(it, bank.presets.end());
        EXPECT_EQ(it->play.style, c.style);
        EXPECT_EQ(soundgen::playedKeys(it->play), c.keys);
    }

    // Bank 8 with its organ patch's Play line taken out.
    const juce::File dir = juce::File::createTempFile("banks");
    ASSERT_TRUE(dir.createDirectory().wasOk());
    const juce::String source = juce::File(kBankSources).getChildFile(presetgen::kSourceFiles[2]).loadFileAsString();
    const juce::String organ = "patch \"organ\"\n    Play = Chord\n";
    ASSERT_TRUE(source.contains(organ));
    ASSERT_TRUE(dir.getChildFile(presetgen::kSourceFiles[2])
                    .replaceWithText(source.replace(organ, "patch \"organ\"\n"), false, false, "\n"));
    try {
        presetgen::readBank(dir.getFullPathName().toStdString(), 2);
        ADD_FAILURE() << "a preset without a play style was accepted";
    } catch (const soundgen::Error& e) {
        EXPECT_NE(std::string(e.what()).find("'Bright Organ' does not say how it is played"), std::string::npos)
            << e.what();
    }
    dir.deleteRecursively();
}

// Every built-in preset, in the single part and in an instrument: the
// values of its single sound arrive; played as its source says at 48 kHz
// it peaks at or below -1 dBFS, its RMS lies within the tolerance of the
// library's target and it carries no DC offset, as every factory program
// does; and a single note in an instrument sounds within the ceiling. One
// test per bank.
class BuiltInBankTest : public ProcessorTest, public ::testing::WithParamInterface<int> {};

TEST_P(BuiltInBankTest, EveryPresetLoadsAndPlays) {
    const int bank = GetParam();
    PlayRig rig(soundgen::kLevelRate, presetgen::kPlayBlock);
    PluginProcessor& p = rig.p;
    presetgen::prepareForLevels(p);
    PresetManager& pm = p.presetManager;
    const auto& presets = pm.factoryBanks[static_cast<std::size_t>(bank - kFirstBuiltIn)].presets;
    const presetgen::Bank source = presetgen::readBank(kBankSources, bank - kFirstBuiltIn);
    ASSERT_EQ(source.presets.size(), presets.size());
    std::set<juce::String> soundIds;
    for (int r = 0; r < DSPParams::kFirstInstrument; ++r)
        soundIds.insert(DSPParams::Infos[r].id);
    for (int i = 0; i < static_cast<int>(presets.size()); ++i) {
        const auto& preset = presets[static_cast<std::size_t>(i)];
        SCOPED_TRACE(preset.name);
        const auto root = xmlOf(preset);

        // The whole state into the single part (single mode: every blob says
        // so or leaves it as the previous preset left it).
        pm.loadFactoryProgram(bank, i, 0);
        EXPECT_EQ(pm.bankNames[0], pm.factoryBanks[static_cast<std::size_t>(bank - kFirstBuiltIn)].name);
        EXPECT_EQ(pm.programNames[0], preset.name);
        EXPECT_FALSE(pm.isFactory);
        for (const juce::XmlElement* entry : sv1state::firstChildElement(*root)->getChildIterator()) {
            const juce::String id = entry->getStringAttribute("id");
            if (soundIds.count(id) != 0) {
                juce::RangedAudioParameter& loaded = param(p, id);
                ASSERT_FLOAT_EQ(loaded.convertFrom0to1(loaded.getValue()),
                                static_cast<float>(entry->getDoubleAttribute("value")))
                    << id;
            }
        }
        ASSERT_EQ(source.presets[static_cast<std::size_t>(i)].name, preset.name.toStdString());
        const soundgen::Play& play = source.presets[static_cast<std::size_t>(i)].play;
        const soundgen::Levels l = presetgen::playPreset(p, play);
        ASSERT_TRUE(l.finite);
        EXPECT_LE(soundgen::toDb(l.peak), soundgen::kPeakCeilingDb);
        EXPECT_NEAR(soundgen::toDb(l.rms), soundgen::kTargetRmsDb, soundgen::rmsTolerance(play));
        EXPECT_LE(l.dc, soundgen::kMaxDcOffset);

        // The single sound into instrument 3, the only one in play.
        rig.multi(3);
        rig.set(188, 1, 0.0f); // InstEnable off
        rig.set(188, 2, 0.0f);
        pm.loadFactoryProgram(bank, i, 3);
        EXPECT_EQ(pm.programNames[3], preset.name);
        EXPECT_TRUE(pm.isMulti);
        rig.run(0.05);
        rig.play(480, {on(0, 60)});
        float instrumentPeak = rig.run(1.0);
        rig.play(480, {off(0, 60)});
        instrumentPeak = std::max(instrumentPeak, rig.run(0.3));
        ASSERT_TRUE(std::isfinite(instrumentPeak));
        EXPECT_GT(dbfs(instrumentPeak), -40.0f);
        EXPECT_LE(dbfs(instrumentPeak), -1.0f);
        rig.set(188, 1, 1.0f);
        rig.set(188, 2, 1.0f);
        rig.set(DSPParams::kFirstMulti, 0, 0.0f);
        rig.run(0.3);
    }
}

INSTANTIATE_TEST_SUITE_P(Banks, BuiltInBankTest, ::testing::Values(6, 7, 8));

// The three built-in preset banks: their names, counts and stored shapes,
// the generator that makes them, and every preset played: loaded into the
// single part as the whole state and into an instrument as a single sound.
#include "playrig.h"

#include "plugin/StateBlob.h"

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
    bool singleSound;  // the single sound without suffixes (else all nine parts)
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

} // namespace

TEST_F(ProcessorTest, TheNumberedBanksAreTheSixSetsAndTheThreeBuiltInBanks) {
    const auto owner = std::make_unique<PluginProcessor>();
    const PresetManager& pm = owner->presetManager;
    EXPECT_EQ(pm.numFactoryBanks, 9);
    const juce::StringArray expected{"Factory",      "SoundSet 1",     "SoundSet 2",  "SoundSet 3", "SoundSet 4",
                                     "SoundSet 5",   "Zephyr Quill", "9 Amber Vaults", "Corvin Hale"};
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
                EXPECT_EQ(childNames(*root),
                          juce::StringArray({"state", "UserWaves", "UserControlTables", "LastLoadedProgram", "Info", "Editor"}));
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

// Every built-in preset, in the single part and in an instrument: the
// values of its single sound arrive, and a chord at velocity 100 sounds,
// stays finite and peaks at or below -1 dBFS at 48 kHz. One test per bank.
class BuiltInBankTest : public ProcessorTest, public ::testing::WithParamInterface<int> {};

TEST_P(BuiltInBankTest, EveryPresetLoadsAndPlays) {
    const int bank = GetParam();
    PlayRig rig(48000.0, 480);
    PluginProcessor& p = rig.p;
    PresetManager& pm = p.presetManager;
    const auto& presets = pm.factoryBanks[static_cast<std::size_t>(bank - kFirstBuiltIn)].presets;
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
        rig.run(0.05);
        float peak = 0.0f;
        double sum = 0.0;
        long n = 0;
        const int keys[4] = {60, 64, 67, 72};
        rig.play(480, {on(0, keys[0]), on(0, keys[1]), on(0, keys[2]), on(0, keys[3])});
        for (int block = 0; block < 300; ++block) { // 3 s held
            rig.play(480);
            peak = std::max({peak, PlayRig::peakOf(rig.last), PlayRig::peakOf(rig.lastRight)});
            for (std::size_t k = 0; k < rig.last.size(); ++k)
                sum += static_cast<double>(rig.last[k]) * rig.last[k] + static_cast<double>(rig.lastRight[k]) * rig.lastRight[k];
            n += static_cast<long>(2 * rig.last.size());
        }
        rig.play(480, {off(0, keys[0]), off(0, keys[1]), off(0, keys[2]), off(0, keys[3])});
        peak = std::max(peak, rig.run(0.5));
        ASSERT_TRUE(std::isfinite(peak));
        EXPECT_LE(dbfs(peak), -1.0f);
        EXPECT_GT(dbfs(static_cast<float>(std::sqrt(sum / static_cast<double>(n)))), -40.0f);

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

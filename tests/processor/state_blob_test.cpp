// The state blob: what getStateInformation writes, what a fresh instance
// makes of it, and what damaged, foreign or hostile blobs do (nothing, or
// only what is valid in them).
#include "fixture.h"

#include "plugin/StateBlob.h"
#include "synth/synthdata.h"
#include "tests/support/starttags.h"
#include "tests/support/stateblob.h"

#include <cmath>
#include <cstring>
#include <functional>

using namespace sv1test;

namespace {

// User tables are numbered from this value. Arrays indexed by table number (waveData, present, and
// the number passed to generateWavetableFromControltable or isPresent) use the number as it is.
// userControlTables is indexed from zero, so table 40 sits at 40 - kFirstTable.
constexpr int kFirstTable = dsp::kFirstUserTable;

// Hands a whole container block to setStateInformation the way a host does. The size is narrowed
// to int because that call takes an int.
void restore(PluginProcessor& p, const juce::MemoryBlock& block) {
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

// Parses a container back to its root element. Callers that depend on the result assert that it is
// not null first, because a block that fails to parse gives no element.
std::unique_ptr<juce::XmlElement> xmlOf(const juce::MemoryBlock& block) {
    return sv1state::parse(block.getData(), block.getSize());
}

using sv1test::blobOfText;

// Wraps an edited element back into the container with sv1state::write. Tests parse a saved state,
// change one part of it and restore the result, and this is the step that turns it back into a
// blob.
juce::MemoryBlock blobOf(const juce::XmlElement& root) {
    juce::MemoryBlock block;
    sv1state::write(root, block);
    return block;
}

// Keeps only the parameters that are RangedAudioParameter and skips any others. The round-trip
// test asserts that this count equals kNumHostParameters.
std::vector<juce::RangedAudioParameter*> allParameters(PluginProcessor& p) {
    std::vector<juce::RangedAudioParameter*> all;
    for (juce::AudioProcessorParameter* ap : p.getParameters())
        if (auto* rp = dynamic_cast<juce::RangedAudioParameter*>(ap))
            all.push_back(rp);
    return all;
}

// A value for every parameter that no start-up load gives it: choice
// parameters step through their indices, float parameters through 0 to 1.
void setEveryParameter(PluginProcessor& p, int seed) {
    // k starts at the seed and rises by one per parameter. Different seeds therefore shift the
    // whole sequence of values.
    int k = seed;
    for (juce::RangedAudioParameter* param : allParameters(p)) {
        ++k;
        const int steps = param->getNumSteps();
        const bool discrete = dynamic_cast<juce::AudioParameterChoice*>(param) != nullptr;
        // Choice parameters get an index spread over their steps. Example: k = 12 with 4 steps
        // gives (84 + 3) % 4 = 3, and 3 / 3 = 1.0. Float parameters get a value in hundredths: k =
        // 12 gives 444 % 101 = 40, which is 0.40.
        const float v = discrete ? static_cast<float>((k * 7 + 3) % steps) / static_cast<float>(steps - 1)
                                 : static_cast<float>((k * 37) % 101) / 100.0f;
        // The value is normalised, so a choice index reaches the parameter as index / (steps - 1).
        param->setValueNotifyingHost(v);
    }
}

// User data a user would have edited: waves, control tables (with the
// wavetables rebuilt as the editors do), tuning and velocity tables.
void editUserData(PluginProcessor& p, int seed) {
    // Edits the synth data in place through the kernel, as the editors do, so the saved state
    // carries these values.
    tul::SynthData& d = p.kernel.synthData;
    dsp::SV1Wavetable& m = d.wavetable;
    for (int w = 0; w < dsp::kNumUserWaves; ++w)
        for (int i = 0; i < dsp::kWaveBytes; ++i)
            m.userWaves[w][i] = static_cast<std::uint8_t>((w * 31 + i * 7 + seed) & 0xFF);
    for (int u = 0; u < dsp::kNumUserTables; ++u)
        for (int i = 0; i < dsp::kTablePositions; ++i)
            m.userControlTables[u][i] =
                i % 5 == 0 ? static_cast<std::uint16_t>((u * 13 + i * 3 + seed) % 422) : dsp::kEmptyWaveId;
    // Rebuilds every user wavetable from the new waves and tables. Without this step, waveData and
    // present would not match what a restore rebuilds, and sameWaveData would fail.
    m.generateAllUserWavetables(true);
    for (int t = 0; t < tul::kNumUserTuningTables; ++t) {
        std::uint8_t pairs[tul::kUserTuningBytes];
        // The loop writes two bytes per key for 128 keys, 256 bytes in all, which matches the
        // 256-byte UserTuning blocks in the saved state.
        for (int k = 0; k < 128; ++k) {
            // Both bytes of each pair are masked to 0..127.
            pairs[2 * k] = static_cast<std::uint8_t>((k + t + seed) & 127);
            pairs[2 * k + 1] = static_cast<std::uint8_t>((k * 3 + t) & 127);
        }
        d.storeUserTuning(t, pairs);
    }
    for (int t = 0; t < tul::kNumUserVelocityTables; ++t) {
        std::uint8_t values[tul::kUserVelocityBytes];
        for (int k = 0; k < 128; ++k)
            values[k] = static_cast<std::uint8_t>(127 - ((k + t * 11 + seed) & 127));
        d.storeUserVelocities(t, values);
    }
}

// Compares the whole tuning and velocity arrays byte for byte.
bool sameUserTables(const PluginProcessor& a, const PluginProcessor& b) {
    const tul::SynthData& x = a.kernel.synthData;
    const tul::SynthData& y = b.kernel.synthData;
    return std::memcmp(x.userTunings, y.userTunings, sizeof x.userTunings) == 0 &&
           std::memcmp(x.userVelocities, y.userVelocities, sizeof x.userVelocities) == 0;
}

// Compares user waves and control tables, then the user slice of waveData and present. That slice
// starts at kFirstTable and spans kNumUserTables entries, so factory tables are left out of the
// comparison.
bool sameWaveData(const PluginProcessor& a, const PluginProcessor& b) {
    const dsp::SV1Wavetable& x = a.kernel.synthData.wavetable;
    const dsp::SV1Wavetable& y = b.kernel.synthData.wavetable;
    return std::memcmp(x.userWaves, y.userWaves, sizeof x.userWaves) == 0 &&
           std::memcmp(x.userControlTables, y.userControlTables, sizeof x.userControlTables) == 0 &&
           std::memcmp(x.waveData[kFirstTable], y.waveData[kFirstTable], sizeof x.waveData[0] * dsp::kNumUserTables) ==
               0 &&
           std::memcmp(x.present[kFirstTable], y.present[kFirstTable], sizeof x.present[0] * dsp::kNumUserTables) == 0;
}

// Reads the normalised value (0 to 1), not the plain one.
float valueOf(PluginProcessor& p, const juce::String& id) { return param(p, id).getValue(); }

} // namespace

TEST_F(ProcessorTest, StateContainerLayout) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    // A multi state makes LastLoadedProgram carry per-part names such as Bank_P3.
    p.presetManager.isMulti = true;
    p.presetManager.bankNames[3] = "Bank three";
    // stateOf comes from the fixture. The layout checks below read its container directly.
    const juce::MemoryBlock block = stateOf(p);

    const auto* bytes = static_cast<const char*>(block.getData());
    // The container needs at least 9 bytes: a 4-byte magic, a 4-byte length and a trailing zero
    // byte.
    ASSERT_GT(block.getSize(), 9u);
    EXPECT_EQ(std::string(bytes, 4), "VC2!");
    // The length field counts only the text. Example: a 1009-byte block stores 1000, leaving out
    // the header's 8 bytes and the final zero.
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), block.getSize() - 9);
    EXPECT_EQ(bytes[block.getSize() - 1], 0);
    // The text is what lies between the header and the trailing zero.
    const std::string text(bytes + 8, block.getSize() - 9);
    // rfind with position 0 checks that the text starts with this string: the declaration, one
    // space, then the root element.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Sorvane1>", 0), 0u) << text.substr(0, 80);
    // The whole document is written on one line.
    EXPECT_EQ(text.find('\n'), std::string::npos);

    const auto root = xmlOf(block);
    ASSERT_NE(root, nullptr);
    juce::StringArray order;
    for (const juce::XmlElement* e : root->getChildIterator())
        order.add(e->getTagName());
    // The children are written in this fixed order.
    EXPECT_EQ(order.joinIntoString(" "), "state UserWaves UserControlTables UserTuningTables LastLoadedProgram Info");

    const juce::XmlElement* state = root->getChildByName("state");
    ASSERT_NE(state, nullptr);
    // The state element holds one child per host parameter.
    EXPECT_EQ(state->getNumChildElements(), PluginProcessor::kNumHostParameters);
    const juce::XmlElement* octave = state->getChildByAttribute("id", "Osc1Octave_P4");
    ASSERT_NE(octave, nullptr);
    EXPECT_EQ(octave->getStringAttribute("value"), "2.0"); // the choice index, not the normalised value

    const juce::XmlElement* waves = root->getChildByName("UserWaves");
    // The UserWave names run from 246 to 367 (367 - 246 + 1 = 122). Each value starts with its
    // byte count, 64, followed by a dot.
    EXPECT_EQ(waves->getNumAttributes(), 122);
    EXPECT_TRUE(waves->getStringAttribute("UserWave246").startsWith("64."));
    EXPECT_TRUE(waves->hasAttribute("UserWave367"));
    const juce::XmlElement* tables = root->getChildByName("UserControlTables");
    // The UserControlTable names run from 32 to 55, which is 24 tables. Each table is 122 bytes,
    // two bytes per position.
    EXPECT_EQ(tables->getNumAttributes(), 24);
    EXPECT_TRUE(tables->getStringAttribute("UserControlTable55").startsWith("122."));
    const juce::XmlElement* tunings = root->getChildByName("UserTuningTables");
    juce::StringArray tuningNames;
    for (int i = 0; i < tunings->getNumAttributes(); ++i)
        tuningNames.add(tunings->getAttributeName(i) + "=" +
                        tunings->getAttributeValue(i).upToFirstOccurrenceOf(".", false, false));
    // The count before the dot in each value is that block's size: 256 bytes per tuning table and
    // 128 per velocity map.
    EXPECT_EQ(tuningNames.joinIntoString(" "), "UserTuning1=256 UserTuning2=256 UserTuning3=256 UserTuning4=256 "
                                               "UserVeloMap1=128 UserVeloMap2=128 UserVeloMap3=128 UserVeloMap4=128");

    const juce::XmlElement* last = root->getChildByName("LastLoadedProgram");
    // A fresh instance reports the factory bank and the first part's program name as the last ones
    // loaded.
    EXPECT_EQ(last->getStringAttribute("Bank"), "Factory");
    EXPECT_EQ(last->getStringAttribute("Program"), p.presetManager.programNames[0]);
    EXPECT_EQ(last->getStringAttribute("IsMulti"), "1");
    EXPECT_EQ(last->getStringAttribute("IsFactory"), "1");
    // Bank_P3 carries bankNames[3], the name set above. Program_P8 shows that part attributes go
    // at least up to index 8.
    EXPECT_EQ(last->getStringAttribute("Bank_P3"), "Bank three");
    EXPECT_TRUE(last->hasAttribute("Program_P8"));

    const juce::XmlElement* info = root->getChildByName("Info");
    EXPECT_EQ(info->getStringAttribute("ProjectName"), "Sorvane1");
    EXPECT_EQ(info->getStringAttribute("ComnpanyName"), "Velmora Music GmbH");
    EXPECT_EQ(info->getStringAttribute("ProjectVersion"), "1.2.1");
    EXPECT_EQ(info->getStringAttribute("PresetVersion"), "1");
    // Only the prefix is checked, because the rest is the build time.
    EXPECT_TRUE(info->getStringAttribute("CompileDate").startsWith("Compiled on "));

    // A single sound names no instrument programs.
    p.presetManager.isMulti = false;
    // Once the instance is no longer multi, a fresh save drops the per-part attributes.
    EXPECT_FALSE(xmlOf(stateOf(p))->getChildByName("LastLoadedProgram")->hasAttribute("Bank_P1"));
}

TEST_F(ProcessorTest, StateRoundTripReproducesEverything) {
    const auto a = std::make_unique<PluginProcessor>();
    setEveryParameter(*a, 11);
    // Solo is switched on so the test can show that a restore turns it off again.
    param(*a, "SoloOsc").setValueNotifyingHost(1.0f);
    editUserData(*a, 5);
    PresetManager& pa = a->presetManager;
    pa.isMulti = true;
    pa.isFactory = false;
    for (int part = 0; part < PresetManager::kNumParts; ++part) {
        // Adds a non-ASCII character, given as UTF-8 bytes, to check that text survives encoding
        // and decoding.
        pa.bankNames[part] = "Bank " + juce::String(part) + juce::String::fromUTF8(" \xc3\xa9");
        // Uses the XML special characters <, >, & and " so that escaping is exercised in both
        // directions.
        pa.programNames[part] = "Program <" + juce::String(part) + "> & \"x\"";
    }
    const juce::MemoryBlock block = stateOf(*a);

    const auto b = std::make_unique<PluginProcessor>();
    // Both flags are cleared before the restore, so finding them set afterwards proves the restore
    // raised them.
    b->forceUpdateRequested = false;
    b->guiRefreshRequested = false;
    restore(*b, block);

    const auto params = allParameters(*a);
    ASSERT_EQ(params.size(), static_cast<std::size_t>(PluginProcessor::kNumHostParameters));
    int compared = 0;
    for (juce::RangedAudioParameter* pa1 : params) {
        // Every value is carried over except SoloOsc, which the restore sets to 0.
        const float expected = pa1->paramID == "SoloOsc" ? 0.0f : pa1->getValue();
        ASSERT_EQ(valueOf(*b, pa1->paramID), expected) << pa1->paramID;
        ++compared;
    }
    // Confirms that all 1911 host parameters were compared, the count asserted as
    // kNumHostParameters above.
    EXPECT_EQ(compared, 1911);
    EXPECT_TRUE(sameWaveData(*a, *b));
    EXPECT_TRUE(sameUserTables(*a, *b));
    for (int part = 0; part < PresetManager::kNumParts; ++part) {
        EXPECT_EQ(b->presetManager.bankNames[part], pa.bankNames[part]);
        EXPECT_EQ(b->presetManager.programNames[part], pa.programNames[part]);
    }
    EXPECT_TRUE(b->presetManager.isMulti);
    EXPECT_FALSE(b->presetManager.isFactory);
    // After a restore, loadedFactoryBank is -1. A fresh instance holds 0, as the hostile-blob test
    // shows.
    EXPECT_EQ(b->kernel.synthData.loadedFactoryBank, -1);
    EXPECT_TRUE(b->forceUpdateRequested.load());
    EXPECT_TRUE(b->guiRefreshRequested.load());
    // The loaded-value snapshot holds what was restored.
    float snapshot = -1.0f;
    // Entry (0, 5) of the loaded-value snapshot must match the engine value of the restored
    // Osc1Octave_P5.
    ASSERT_TRUE(b->getLastLoadedValue(0, 5, snapshot));
    EXPECT_EQ(snapshot, PluginProcessor::engineValue(0, param(*b, "Osc1Octave_P5")));
    // Saved again, the restored state gives the bytes of the source (with
    // its oscillator solo off, as every restore leaves it).
    param(*a, "SoloOsc").setValueNotifyingHost(0.0f);
    // With solo off on both instances, the saved bytes are identical, names and user data
    // included.
    EXPECT_EQ(stateOf(*b), stateOf(*a));
}

// Another tool, or a later version, may write every element with a start
// and an end tag: such a state restores all it holds, whatever the number
// of its elements (its nesting stays three deep).
TEST_F(ProcessorTest, StateWrittenWithStartAndEndTagsRestoresEverything) {
    const auto a = std::make_unique<PluginProcessor>();
    setEveryParameter(*a, 7);
    editUserData(*a, 3);
    const juce::MemoryBlock block = stateOf(*a);
    int rewritten = 0;
    // Rewrites the document text (the block minus its header and trailing zero) so that no element
    // is self-closing. The helper reports how many elements it rewrote.
    const std::string text = withStartAndEndTags(
        std::string(static_cast<const char*>(block.getData()) + 8, block.getSize() - 9), &rewritten);
    // More than 1000 elements were rewritten, which mainly covers the 1911 PARAM elements, and no
    // "/>" remains.
    ASSERT_GT(rewritten, 1000);
    ASSERT_EQ(text.find("/>"), std::string::npos);

    const auto b = std::make_unique<PluginProcessor>();
    // blobOfText wraps plain text in the container before the restore.
    restore(*b, blobOfText(text));
    for (juce::RangedAudioParameter* pa : allParameters(*a))
        ASSERT_EQ(valueOf(*b, pa->paramID), pa->paramID == "SoloOsc" ? 0.0f : pa->getValue()) << pa->paramID;
    EXPECT_TRUE(sameWaveData(*a, *b));
    EXPECT_TRUE(sameUserTables(*a, *b));
}

// A value tree takes an attribute whose name begins "base64:" as a block,
// from its count and characters: a count below zero or one its characters
// cannot fill is no block (it threw, or took what it said).
TEST(StateBlob, BlockCountsAreTakenOnlyWhereTheCharactersFillThem) {
    // The text, and the block's size (-1: no block).
    const std::pair<const char*, int> cases[] = {
        {"-1.A", -1}, {"2000000000.AB", -1}, {"4000000000.A", -1}, {"4.ABCDE", -1}, {"3.ABCD", 3}, {"3.ABCDEFG", 3},
        {"0.", 0},
    };
    // The table shows that the count after the dot is accepted only when the characters can supply
    // that many bytes. "4.ABCDE" falls short, while "3.ABCD" is enough. Extra characters are left
    // unread, so "3.ABCDEFG" still gives 3 bytes.
    for (const auto& [text, size] : cases) {
        SCOPED_TRACE(text);
        juce::MemoryBlock block;
        EXPECT_EQ(block.fromBase64Encoding(text), size >= 0);
        // Where decoding fails, the block's size is left unchecked.
        if (size >= 0) {
            EXPECT_EQ(block.getSize(), static_cast<std::size_t>(size));
        }
    }
    // A three-byte block encoded and decoded again comes back equal.
    const juce::MemoryBlock three("\x01\x02\x03", 3);
    juce::MemoryBlock back;
    ASSERT_TRUE(back.fromBase64Encoding(three.toBase64Encoding()));
    EXPECT_EQ(back, three);
}

// Such attributes in a stored state: a restore, the browser's look into a
// preset and a single's load into a part take the state (one of them threw
// out of the host's call), and a save writes the attributes back as they
// came, as text or as the block they hold.
TEST_F(ProcessorTest, AttributesNamedAsBlocksRestoreAndSaveBack) {
    // The document places block-named attributes on state, on a PARAM and on an element the reader
    // does not know. The counts are the ones that fail to decode in the test above, alongside one
    // that succeeds.
    const std::string text = "<Sorvane1><state base64:a=\"-1.A\" base64:d=\"3.ABCD\">"
                             "<PARAM id=\"MultiMode\" value=\"1\"/>"
                             "<PARAM id=\"FilterFreq\" value=\"0.3\" base64:b=\"2000000000.AB\"/>"
                             "<x base64:c=\"4000000000.A\"/></state></Sorvane1>";
    const juce::MemoryBlock blob = blobOfText(text);
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    // The restore must get past these attributes and still apply FilterFreq.
    restore(p, blob);
    const auto plain = [&](const juce::String& id) {
        const juce::RangedAudioParameter& q = param(p, id);
        // convertFrom0to1 turns the normalised value back into the plain value that was written in
        // the document.
        return q.convertFrom0to1(q.getValue());
    };
    EXPECT_NEAR(plain("FilterFreq"), 0.3, 1e-6);
    const juce::MemoryBlock saved = stateOf(p);
    const std::string document(static_cast<const char*>(saved.getData()) + 8, saved.getSize() - 9);
    // The saved text keeps each attribute exactly as written, and keeps the unknown element x.
    EXPECT_NE(document.find("<state base64:a=\"-1.A\" base64:d=\"3.ABCD\">"), std::string::npos);
    EXPECT_NE(document.find(" base64:b=\"2000000000.AB\""), std::string::npos);
    EXPECT_NE(document.find("<x base64:c=\"4000000000.A\"/>"), std::string::npos);

    // home() comes from the fixture. The file is written as preset M in a bank named Odd under its
    // user preset folder.
    const juce::File bank = home().getChildFile(".config/Velmora/Sorvane 1/Presets/Odd");
    ASSERT_TRUE(bank.createDirectory().wasOk());
    ASSERT_TRUE(bank.getChildFile("M.sv1").replaceWithData(blob.getData(), blob.getSize()));
    // The cache is cleared so that the multi check reads the file, where MultiMode is 1.
    p.presetManager.isMultiCache.clear();
    EXPECT_TRUE(p.presetManager.isUserProgramMulti("Odd", "M"));
    // Loading the same blob as a single into part 2 routes FilterFreq to FilterFreq_P2.
    p.presetManager.loadSingleFromMemoryIntoPart("Odd", "M", blob, 2);
    EXPECT_NEAR(plain("FilterFreq_P2"), 0.3, 1e-6);
}

TEST_F(ProcessorTest, EditorElementWithTheEditorOpenAndClosed) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    // Closed: no element, and a restore without one keeps the stored one.
    EXPECT_EQ(xmlOf(stateOf(p))->getChildByName("Editor"), nullptr);
    const juce::MemoryBlock withoutEditor = stateOf(p);
    p.editorXml = std::make_unique<juce::XmlElement>("Editor");
    p.editorXml->setAttribute("Width", 777);
    // A restore whose state has no Editor element leaves the stored editorXml and its Width of 777
    // in place.
    restore(p, withoutEditor);
    ASSERT_NE(p.editorXml, nullptr);
    EXPECT_EQ(p.editorXml->getIntAttribute("Width"), 777);

    {
        // The editor exists only inside this scope. The DetachEditor deleter from the fixture ends
        // it at the closing brace.
        std::unique_ptr<juce::AudioProcessorEditor, DetachEditor> editor(p.createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        // The saved element reflects the open editor's bounds, not the stored Width of 777.
        editor->setBounds(15, 25, 640, 480);
        const auto root = xmlOf(stateOf(p));
        const juce::XmlElement* e = root->getChildByName("Editor");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getIntAttribute("X"), 15);
        EXPECT_EQ(e->getIntAttribute("Y"), 25);
        EXPECT_EQ(e->getIntAttribute("Width"), 640);
        EXPECT_EQ(e->getIntAttribute("Height"), 480);
        EXPECT_TRUE(e->hasAttribute("Jadeline"));
    }
    // Once the editor is gone, the element is omitted again.
    EXPECT_EQ(xmlOf(stateOf(p))->getChildByName("Editor"), nullptr);

    // A restored element replaces the stored one; its name is read without
    // regard to case.
    auto root = xmlOf(withoutEditor);
    // The tag is written in upper case to show that the reader matches the name without regard to
    // case.
    juce::XmlElement* stored = root->createNewChildElement("EDITOR");
    stored->setAttribute("Width", 1234);
    stored->setAttribute("Jadeline", 1);
    restore(p, blobOf(*root));
    ASSERT_NE(p.editorXml, nullptr);
    EXPECT_EQ(p.editorXml->getIntAttribute("Width"), 1234);
    EXPECT_EQ(p.editorXml->getIntAttribute("Jadeline"), 1);
}

// A preset saved by an early version: 193 values, none for an instrument
// part, no tuning tables. It restores what it holds; everything else keeps
// the value it had.
TEST_F(ProcessorTest, EarlyVersionBlobRestoresOnlyWhatItHolds) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    // These values sit outside what the early blob holds, so each should survive the restore.
    param(p, "Osc1Detune_P3").setValueNotifyingHost(0.3f);
    param(p, "InstEnable_P2").setValueNotifyingHost(1.0f);
    param(p, "MasterVolume").setValueNotifyingHost(0.2f);
    param(p, "KeyboardScale").setValueNotifyingHost(1.0f);
    std::uint8_t pairs[tul::kUserTuningBytes];
    // Tuning table 2 is filled with 9s, and entry 17 is remembered. A blob without tuning tables
    // must leave it unchanged.
    std::memset(pairs, 9, sizeof pairs);
    p.kernel.synthData.storeUserTuning(2, pairs);
    const auto tuningBefore = p.kernel.synthData.userTunings[2][17];

    juce::XmlElement root("Sorvane1");
    juce::XmlElement* state = root.createNewChildElement("state");
    int count = 0;
    // Walks the parameter records in order, skipping the instrument range and the multi-mode
    // record, until 193 records are written.
    for (int r = 0; r < DSPParams::kNumInfos && count < 193; ++r) {
        if (r >= DSPParams::kFirstInstrument && r < DSPParams::kFirstMulti)
            continue; // no instrument settings then
        if (r == DSPParams::kFirstMulti + 0)
            continue; // nor a multi mode
        juce::XmlElement* child = state->createNewChildElement("PARAM");
        child->setAttribute("id", DSPParams::Infos[r].id);
        const int n = DSPParams::Infos[r].numValues;
        // Records with two or more values get their top index n - 1. All other records get the
        // plain value 0.75.
        child->setAttribute("value", n >= 2 ? juce::String(n - 1) : juce::String("0.75"));
        ++count;
    }
    ASSERT_EQ(count, 193);
    restore(p, blobOf(root));

    EXPECT_EQ(valueOf(p, "Osc1Detune"), 0.75f);
    // The top index normalises to 1.0.
    EXPECT_EQ(valueOf(p, "Osc1Octave"), 1.0f);
    // Records after the multi-mode record are included in the 193 and are restored.
    EXPECT_EQ(valueOf(p, "MultiVolume"), 0.75f); // a multi record it holds
    EXPECT_EQ(valueOf(p, "MultiControlZ"), 1.0f);
    // Instrument-part values were never written, so they keep what was set above.
    EXPECT_FLOAT_EQ(valueOf(p, "Osc1Detune_P3"), 0.3f);
    EXPECT_EQ(valueOf(p, "InstEnable_P2"), 1.0f);
    EXPECT_FLOAT_EQ(valueOf(p, "MasterVolume"), 0.2f); // record 216, beyond the 193
    EXPECT_EQ(valueOf(p, "KeyboardScale"), 1.0f);
    // Neither field of the tuning entry changes, because the blob holds no tuning tables.
    EXPECT_EQ(p.kernel.synthData.userTunings[2][17].note, tuningBefore.note);
    EXPECT_EQ(p.kernel.synthData.userTunings[2][17].fine, tuningBefore.fine);
}

TEST_F(ProcessorTest, PresetLoadKeepsGlobalAndPluginSettingsAHostRestoreDoesNot) {
    const auto source = std::make_unique<PluginProcessor>();
    param(*source, "MasterVolume").setValueNotifyingHost(0.2f);
    param(*source, "SendLiveParamsToHW").setValueNotifyingHost(1.0f);
    param(*source, "Osc1Detune").setValueNotifyingHost(0.9f);
    const juce::MemoryBlock block = stateOf(*source);

    for (const bool presetLoad : {true, false}) {
        SCOPED_TRACE(presetLoad ? "preset load" : "host restore");
        const auto owner = std::make_unique<PluginProcessor>();
        PluginProcessor& p = *owner;
        param(p, "MasterVolume").setValueNotifyingHost(0.6f);
        // presetLoading marks the restore as a preset load rather than a host restore.
        p.presetLoading = presetLoad;
        restore(p, block);
        EXPECT_FLOAT_EQ(valueOf(p, "Osc1Detune"), 0.9f);
        // A preset load keeps the instance's MasterVolume of 0.6 and leaves SendLiveParamsToHW at
        // 0. A host restore takes 0.2 and 1 from the blob.
        EXPECT_FLOAT_EQ(valueOf(p, "MasterVolume"), presetLoad ? 0.6f : 0.2f);
        EXPECT_EQ(valueOf(p, "SendLiveParamsToHW"), presetLoad ? 0.0f : 1.0f);
    }
}

TEST_F(ProcessorTest, RestoredControlTablesAreRepairedAndTheirWavetablesRebuilt) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    auto root = xmlOf(stateOf(p));
    std::uint16_t ids[dsp::kTablePositions];
    for (int i = 0; i < dsp::kTablePositions; ++i)
        ids[i] = dsp::kEmptyWaveId;
    // Sets up a mix of entries: ids 500 and 422 fall outside what a restore keeps, 421 is kept,
    // and 500 appears twice.
    ids[0] = 500;
    ids[10] = 421;
    ids[20] = 500;
    ids[30] = 422;
    ids[40] = 250; // a user wave
    std::uint8_t bytes[2 * dsp::kTablePositions];
    // Each id is stored low byte first. Example: 421 = 0x01A5 becomes 0xA5, 0x01.
    for (int i = 0; i < dsp::kTablePositions; ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(ids[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(ids[i] >> 8);
    }
    // Replaces table 40 in an otherwise fresh state, then restores it.
    root->getChildByName("UserControlTables")
        ->setAttribute("UserControlTable40", sv1state::encodeBlock(bytes, sizeof bytes));
    restore(p, blobOf(*root));

    const std::uint16_t* table = p.kernel.synthData.wavetable.userControlTables[40 - kFirstTable];
    // The traced outcome: the first 500 becomes 101, the second 500 and the 422 are emptied, and
    // 421 and 250 are kept.
    EXPECT_EQ(table[0], 101);
    EXPECT_EQ(table[10], 421);
    EXPECT_EQ(table[20], dsp::kEmptyWaveId);
    EXPECT_EQ(table[30], dsp::kEmptyWaveId);
    EXPECT_EQ(table[40], 250);

    // The wavetable is what the generator makes of the repaired table.
    const auto reference = std::make_unique<tul::SynthData>();
    // The reference gets the same user waves and the repaired table, so its generator output can
    // be compared with the restored wavetable.
    std::memcpy(reference->wavetable.userWaves, p.kernel.synthData.wavetable.userWaves,
                sizeof reference->wavetable.userWaves);
    std::memcpy(reference->wavetable.userControlTables[40 - kFirstTable], table, sizeof ids);
    reference->wavetable.generateWavetableFromControltable(40);
    EXPECT_EQ(std::memcmp(reference->wavetable.waveData[40], p.kernel.synthData.wavetable.waveData[40],
                          sizeof reference->wavetable.waveData[40]),
              0);
    // After the rebuild, wavetable 40 reports position 0 as present.
    EXPECT_TRUE(p.kernel.synthData.wavetable.isPresent(40, 0));
}

// User waves without their control tables: the tables that play them are
// rebuilt too, so the wavetables never hold waves the state no longer has.
TEST_F(ProcessorTest, RestoredUserWavesReachTheWavetablesThatUseThem) {
    const auto a = std::make_unique<PluginProcessor>();
    editUserData(*a, 3);
    const auto b = std::make_unique<PluginProcessor>();
    restore(*b, stateOf(*a));
    ASSERT_TRUE(sameWaveData(*a, *b));

    // Other waves, the same control tables.
    dsp::SV1Wavetable& m = a->kernel.synthData.wavetable;
    // Inverts every sample (255 - s), giving waves that differ everywhere from the restored ones.
    for (auto& wave : m.userWaves)
        for (std::uint8_t& sample : wave)
            sample = static_cast<std::uint8_t>(255 - sample);
    // Rebuilds a's wavetables so they no longer match b's.
    m.generateAllUserWavetables(true);
    ASSERT_FALSE(sameWaveData(*a, *b));
    auto root = xmlOf(stateOf(*a));
    // The state now carries the new waves but no control tables. b keeps the tables it already
    // holds, so the equality below holds only if the restore rebuilds the wavetables that use
    // those waves.
    root->removeChildElement(root->getChildByName("UserControlTables"), true);
    restore(*b, blobOf(*root));
    EXPECT_TRUE(sameWaveData(*a, *b));
}

// Damaged, foreign and hostile blobs: each changes nothing, or only what is
// valid in it, and none crashes.
TEST_F(ProcessorTest, HostileBlobsChangeNothingOrOnlyWhatIsValid) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    // The byte-exact state of a fresh instance, which every ignored blob must leave unchanged.
    const juce::MemoryBlock good = stateOf(p);
    const std::string goodText(static_cast<const char*>(good.getData()) + 8, good.getSize() - 9);

    // Builds a container with any length field, stored little-endian, and no trailing zero.
    // Example: 0x7FFFFFFF is stored as FF FF FF 7F.
    auto withHeader = [](std::uint32_t length, const std::string& body) {
        juce::MemoryBlock b;
        b.append("VC2!", 4);
        const juce::uint8 le[4] = {static_cast<juce::uint8>(length), static_cast<juce::uint8>(length >> 8),
                                   static_cast<juce::uint8>(length >> 16), static_cast<juce::uint8>(length >> 24)};
        b.append(le, 4);
        b.append(body.data(), body.size());
        return b;
    };
    // Produces depth levels of <a> nested inside the root.
    auto nested = [](int depth) {
        std::string s = "<Sorvane1>";
        for (int i = 0; i < depth; ++i)
            s += "<a>";
        for (int i = 0; i < depth; ++i)
            s += "</a>";
        return s + "</Sorvane1>";
    };
    auto bytes = [](const char* data, std::size_t n) { return juce::MemoryBlock(data, n); };
    // Produces a closing tag of n 0xFF bytes that never matches <state>.
    auto ffInClosingTag = [](std::size_t n) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Sorvane1><state></s" + std::string(n, '\xFF') + ">";
    };
    // The value's bytes are not valid UTF-8.
    const std::string notUtf8Value = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Sorvane1><state><PARAM "
                                     "id=\"FilterFreq\" value=\"O\x84\xA6\xBB\x9D\"/></state></Sorvane1>";

    // Ignored as a whole: the instance's state stays byte for byte.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> ignored = {
        {"empty", juce::MemoryBlock()},
        {"header only", bytes("VC2!\x10\0\0\0", 8)},
        {"truncated header", bytes("VC2!", 4)},
        {"wrong magic", bytes("VC3!\x10\0\0\0<Sorvane1/>\0", 20)},
        {"zero length", withHeader(0, goodText)},
        {"truncated document", withHeader(static_cast<std::uint32_t>(goodText.size()), goodText.substr(0, 5000))},
        {"malformed XML", blobOfText("<Sorvane1><state><PARAM id=\"Osc1Detune\" value=\"0.1\"></Sorvane1>")},
        {"not XML", blobOfText("just some text")},
        {"deeply nested", blobOfText(nested(200000))},
        {"nested past the bound", blobOfText(nested(300))},
        {"entity expansion", blobOfText("<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY a \"&a;&a;\">]><Sorvane1>&a;"
                                        "</Sorvane1>")},
        {"lead byte at the end", withHeader(0xFFFFFFFFu, std::string("<Sorvane1>\xF0", 11))},
        {"length past the data, text cut", withHeader(0x7FFFFFFFu, goodText.substr(0, 100))},
        {"bytes FF in a closing tag", blobOfText(ffInClosingTag(1000))},
        {"a million bytes FF in a closing tag", blobOfText(ffInClosingTag(1000000))},
        {"a value that is not UTF-8", blobOfText(notUtf8Value)},
        {"a full state with a value that is not UTF-8",
         blobOfText(std::string(goodText).insert(goodText.find("value=\"") + 7, "O\x84\xA6\xBB\x9D"))},
    };
    // After each ignored blob, the saved state is byte-identical, no forced update is requested,
    // and loadedFactoryBank stays 0.
    for (const auto& [name, blob] : ignored) {
        SCOPED_TRACE(name);
        p.forceUpdateRequested = false;
        restore(p, blob);
        EXPECT_EQ(stateOf(p), good);
        EXPECT_FALSE(p.forceUpdateRequested.load());
        EXPECT_EQ(p.kernel.synthData.loadedFactoryBank, 0);
    }

    // Only what is valid: a valid neighbour of each bad item is restored,
    // the bad item leaves its target as it was.
    struct Case {
        // The name shows in the trace, damage edits a parsed copy of the current state, and check
        // reads the instance after the restore.
        const char* name;
        std::function<void(juce::XmlElement&)> damage;
        std::function<void(PluginProcessor&)> check;
    };
    // The first ten bytes count up from 1 and the rest are zero, so this differs from both the
    // fill and the defaults.
    const std::uint8_t wave[dsp::kWaveBytes] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const juce::String goodWave = sv1state::encodeBlock(wave, sizeof wave);
    // Writes a good wave into UserWave247 as the valid neighbour, then the bad value under the
    // given name.
    auto waveAttr = [&](juce::XmlElement& root, const char* name, const juce::String& value) {
        juce::XmlElement* waves = root.getChildByName("UserWaves");
        waves->setAttribute("UserWave247", goodWave);
        waves->setAttribute(name, value);
    };
    // userWaves[1], the slot of UserWave247, must take the good wave. userWaves[0], the slot of
    // UserWave246, must keep its 0x5A fill.
    auto checkWaves = [&](PluginProcessor& q) {
        EXPECT_EQ(std::memcmp(q.kernel.synthData.wavetable.userWaves[1], wave, sizeof wave), 0);
        const std::uint8_t* first = q.kernel.synthData.wavetable.userWaves[0];
        EXPECT_TRUE(std::all_of(first, first + dsp::kWaveBytes, [](std::uint8_t b) { return b == 0x5A; }));
    };
    auto paramValue = [](juce::XmlElement& root, const char* id, const juce::String& value) {
        root.getChildByName("state")->getChildByAttribute("id", id)->setAttribute("value", value);
    };
    // Osc1Detune gets the bad value, and Osc2Detune gets 0.25 as the valid neighbour.
    auto paramValues = [&](juce::XmlElement& root, const juce::String& bad) {
        paramValue(root, "Osc1Detune", bad);
        paramValue(root, "Osc2Detune", "0.25");
    };
    auto checkParams = [](PluginProcessor& q) {
        // Osc1Detune must keep the 0.6 set before the restore.
        EXPECT_FLOAT_EQ(q.parameters.getParameter("Osc1Detune")->getValue(), 0.6f);
        EXPECT_FLOAT_EQ(q.parameters.getParameter("Osc2Detune")->getValue(), 0.25f);
    };
    const std::vector<Case> partial = {
        {"negative count", [&](juce::XmlElement& r) { waveAttr(r, "UserWave246", "-1.A"); }, checkWaves},
        {"huge count", [&](juce::XmlElement& r) { waveAttr(r, "UserWave246", "4294967296.AAAA"); }, checkWaves},
        {"count beyond the text", [&](juce::XmlElement& r) { waveAttr(r, "UserWave246", "64.AAAA"); }, checkWaves},
        {"count of another size",
         [&](juce::XmlElement& r) { waveAttr(r, "UserWave246", goodWave.replace("64.", "63.")); }, checkWaves},
        {"no count",
         [&](juce::XmlElement& r) { waveAttr(r, "UserWave246", goodWave.fromFirstOccurrenceOf(".", true, false)); },
         checkWaves},
        {"character outside the alphabet",
         [&](juce::XmlElement& r) { waveAttr(r, "UserWave246", goodWave.replaceSection(10, 1, "*")); }, checkWaves},
        {"text longer than the count", [&](juce::XmlElement& r) { waveAttr(r, "UserWave246", goodWave + "AA"); },
         checkWaves},
        {"empty", [&](juce::XmlElement& r) { waveAttr(r, "UserWave246", ""); }, checkWaves},
        {"wave of 65 bytes",
         [&](juce::XmlElement& r) {
             // 65 bytes is one more than a wave's 64, so the block is rejected.
             std::uint8_t longer[65] = {};
             waveAttr(r, "UserWave246", sv1state::encodeBlock(longer, sizeof longer));
         },
         checkWaves},
        {"tuning and velocity tables of other sizes",
         [&](juce::XmlElement& r) {
             std::uint8_t block[256] = {};
             juce::XmlElement* t = r.getChildByName("UserTuningTables");
             // Only exact sizes are taken: a 255-byte tuning and a 129-byte velocity map are
             // rejected, while 256 and 128 are taken.
             t->setAttribute("UserTuning1", sv1state::encodeBlock(block, 255));
             t->setAttribute("UserTuning2", sv1state::encodeBlock(block, 256));
             t->setAttribute("UserVeloMap1", sv1state::encodeBlock(block, 129));
             t->setAttribute("UserVeloMap2", sv1state::encodeBlock(block, 128));
         },
         [](PluginProcessor& q) {
             const tul::SynthData& d = q.kernel.synthData;
             // Table 0 keeps the 0x5A fill, and table 1 takes the zero block.
             EXPECT_EQ(d.userTunings[0][5].fine, 0x5A);
             EXPECT_EQ(d.userTunings[1][5].fine, 0);
             EXPECT_EQ(d.userVelocities[0][5], 0x5A);
             EXPECT_EQ(d.userVelocities[1][5], 0);
         }},
        {"control table of another size",
         [&](juce::XmlElement& r) {
             std::uint8_t block[124] = {};
             juce::XmlElement* t = r.getChildByName("UserControlTables");
             // Only exact sizes are taken: a 120-byte table is rejected and a 122-byte table is
             // taken.
             t->setAttribute("UserControlTable32", sv1state::encodeBlock(block, 120));
             t->setAttribute("UserControlTable33", sv1state::encodeBlock(block, 122));
         },
         [](PluginProcessor& q) {
             const dsp::SV1Wavetable& m = q.kernel.synthData.wavetable;
             // 0x5A5A is the two fill bytes read as one 16-bit entry, showing that table 0 kept
             // its fill.
             EXPECT_EQ(m.userControlTables[0][5], 0x5A5A);
             EXPECT_EQ(m.userControlTables[1][5], 0);
         }},
        {"unknown ids",
         [&](juce::XmlElement& r) {
             auto* state = r.getChildByName("state");
             // The added id names no parameter. After the rename, no element sets Osc1Detune any
             // more.
             state->createNewChildElement("PARAM")->setAttribute("id", "NoSuchParameter");
             state->getChildByAttribute("id", "Osc1Detune")->setAttribute("id", "Osc1Detune_P9");
             paramValue(r, "Osc2Detune", "0.25");
         },
         checkParams},
        {"value not finite", [&](juce::XmlElement& r) { paramValues(r, "1e400"); }, checkParams},
        {"value not a number", [&](juce::XmlElement& r) { paramValues(r, "nan"); }, checkParams},
        {"value missing",
         [&](juce::XmlElement& r) {
             paramValue(r, "Osc2Detune", "0.25");
             // Removing the value attribute leaves the PARAM element with an id but nothing to
             // set.
             r.getChildByName("state")->getChildByAttribute("id", "Osc1Detune")->removeAttribute("value");
         },
         checkParams},
        {"huge attribute value",
         [&](juce::XmlElement& r) { paramValues(r, juce::String::repeatedString("9", 100000)); },
         [](PluginProcessor& q) {
             EXPECT_EQ(q.parameters.getParameter("Osc1Detune")->getValue(), 1.0f); // a finite number, limited
             EXPECT_FLOAT_EQ(q.parameters.getParameter("Osc2Detune")->getValue(), 0.25f);
         }},
        {"another root name, parameters first",
         [&](juce::XmlElement& r) {
             // Renaming the root and its parameter element to other names still restores the
             // parameters.
             paramValue(r, "Osc2Detune", "0.25");
             r.setTagName("SomethingElse");
             r.getChildByName("state")->setTagName("Parameters");
         },
         [](PluginProcessor& q) {
             EXPECT_FLOAT_EQ(q.parameters.getParameter("Osc2Detune")->getValue(), 0.25f);
             // A later save still writes the standard names.
             EXPECT_EQ(xmlOf(stateOf(q))->getChildElement(0)->getTagName(), "state");
         }},
    };
    for (const Case& c : partial) {
        SCOPED_TRACE(c.name);
        // Known contents to tell an unchanged target by.
        dsp::SV1Wavetable& m = p.kernel.synthData.wavetable;
        // Before each case, the fill is reset and a fresh state is taken from it. The damaged copy
        // therefore differs from the instance only in what the case changes, and an unchanged
        // target still shows the 0x5A fill.
        std::memset(m.userWaves[0], 0x5A, sizeof m.userWaves[0]);
        std::memset(m.userControlTables[0], 0x5A, sizeof m.userControlTables[0]);
        std::uint8_t fill[tul::kUserTuningBytes];
        std::memset(fill, 0x5A, sizeof fill);
        p.kernel.synthData.storeUserTuning(0, fill);
        p.kernel.synthData.storeUserVelocities(0, fill);
        // 0.6 is the value that checkParams expects to survive.
        param(p, "Osc1Detune").setValueNotifyingHost(0.6f);

        auto root = xmlOf(stateOf(p));
        c.damage(*root);
        restore(p, blobOf(*root));
        c.check(p);
    }
}

// A short deterministic pass of mutated blobs (the fuzz target runs the
// same reader without end): nothing crashes, every parameter stays a number
// in its range, and the instance still saves a state it can read back.
TEST_F(ProcessorTest, MutatedBlobsLeaveAUsableInstance) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    // The instance is spread out with seed 3 so that the seed blob is not the default state.
    setEveryParameter(p, 3);
    const juce::MemoryBlock seed = stateOf(p);
    const auto* seedBytes = static_cast<const std::uint8_t*>(seed.getData());

    // A fixed start value makes every run apply the same mutations.
    std::uint32_t rng = 0x2545F491u;
    auto next = [&rng](std::uint32_t n) {
        // A linear congruential step, with unsigned arithmetic wrapping modulo 2^32.
        rng = rng * 1664525u + 1013904223u;
        // The low 8 bits are dropped before reducing modulo n, and n = 0 gives 0.
        return n == 0 ? 0u : (rng >> 8) % n;
    };
    // clang-format off
    const char* const tokens[] = {"<", ">", "/>", "</state>", "\"", "&", "&#0;", "\xF0", ".", "-1.", "99999999.",
                                  "<a>", "value=\"nan\"", "UserWave246=\"", "\0"};
    // clang-format on
    constexpr int kRounds = 150;
    for (int round = 0; round < kRounds; ++round) {
        // Each round mutates a fresh copy of the seed, while the instance keeps whatever earlier
        // rounds left in it.
        std::vector<std::uint8_t> m(seedBytes, seedBytes + seed.getSize());
        // Applies 1 to 8 edits. The loop stops early if truncation empties the data.
        const int edits = 1 + static_cast<int>(next(8));
        for (int e = 0; e < edits && !m.empty(); ++e) {
            const std::size_t at = next(static_cast<std::uint32_t>(m.size()));
            switch (next(5)) {
            // Overwrites one byte with a random value.
            case 0: m[at] = static_cast<std::uint8_t>(next(256)); break;
            // Truncates the data at the chosen position.
            case 1: m.resize(at); break;
            case 2:
                // Erases up to 63 bytes, clamped to the end of the data.
                m.erase(m.begin() + static_cast<std::ptrdiff_t>(at),
                        m.begin() + static_cast<std::ptrdiff_t>(std::min(m.size(), at + next(64))));
                break;
            case 3: {
                const char* t = tokens[next(sizeof tokens / sizeof tokens[0])];
                // max(1, strlen) lets the "\0" token insert one zero byte instead of nothing.
                m.insert(m.begin() + static_cast<std::ptrdiff_t>(at), t, t + std::max<std::size_t>(1, std::strlen(t)));
                break;
            }
            // Flips one bit of the chosen byte.
            default: m[at] ^= static_cast<std::uint8_t>(1u << next(8)); break;
            }
        }
        p.setStateInformation(m.data(), static_cast<int>(m.size()));
    }
    // Every normalised value must still lie in 0 to 1. The test does not compare it with any
    // earlier value.
    for (juce::RangedAudioParameter* param : allParameters(p)) {
        const float v = param->getValue();
        ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << param->paramID << " " << v;
    }
    // The instance must still save a state that a fresh instance reads back into the same bytes.
    const juce::MemoryBlock after = stateOf(p);
    const auto again = std::make_unique<PluginProcessor>();
    restore(*again, after);
    EXPECT_EQ(stateOf(*again), after);
}

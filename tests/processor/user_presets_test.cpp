// Whole stored states as presets: user preset files saved and loaded back,
// the is-multi test and its cache, stored states given in memory, the single
// sound of a stored state into one instrument, and the built-in presets'
// loads where they differ from a user preset's.
#include "fixture.h"
#include "recording.h"

#include "plugin/StateBlob.h"
#include "synth/synthdata.h"

#include <cstring>
#include <sys/stat.h>

using namespace sv1test;

namespace {

constexpr int kMultiMode = DSPParams::kMultiMode;
constexpr int kLiveModeRecord = DSPParams::kSendLiveParamsToHW;

float plain(PluginProcessor& p, const juce::String& id) {
    juce::RangedAudioParameter& r = param(p, id);
    return r.convertFrom0to1(r.getValue());
}

void setPlain(PluginProcessor& p, const juce::String& id, float value) {
    juce::RangedAudioParameter& r = param(p, id);
    r.setValueNotifyingHost(r.convertTo0to1(value));
}

juce::File presetFile(PresetManager& pm, const juce::String& bank, const juce::String& name) {
    return juce::File(pm.getUserProgramPath(bank, name));
}

void save(PresetManager& pm, const juce::String& bank, const juce::String& name, const juce::MemoryBlock& block) {
    const juce::File f = presetFile(pm, bank, name);
    ASSERT_TRUE(f.getParentDirectory().createDirectory().wasOk());
    // (An empty write deletes the file: an empty file is created instead.)
    ASSERT_TRUE(block.isEmpty() ? f.deleteFile() && f.create().wasOk()
                                : f.replaceWithData(block.getData(), block.getSize()));
}

} // namespace

// A user preset is the state the save dialog writes; loading it restores
// everything a state restore does, with the global and plug-in settings kept.
TEST_F(ProcessorTest, AUserPresetFileLoadsBackTheWholeState) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    PresetManager& pm = p.presetManager;
    setPlain(p, "Osc1Wave", 0.25f);
    setPlain(p, "Osc1Octave", 4.0f);
    setPlain(p, "FilterFreq_P4", 0.125f);
    setPlain(p, "InstTranspose_P2", 30.0f);
    setPlain(p, "MultiVolume", 0.375f);
    p.kernel.synthData.wavetable.userWaves[7][3] = 201;
    pm.bankNames[0] = "Mine";
    pm.programNames[0] = "Saved";
    save(pm, "Pads", "Lead A", stateOf(p));

    setPlain(p, "Osc1Wave", 0.75f);
    setPlain(p, "Osc1Octave", 0.0f);
    setPlain(p, "FilterFreq_P4", 0.875f);
    setPlain(p, "InstTranspose_P2", 10.0f);
    setPlain(p, "MultiVolume", 0.5f);
    setPlain(p, "MasterVolume", 0.25f); // a global setting: a preset load keeps it
    p.kernel.synthData.wavetable.userWaves[7][3] = 9;
    clearRequests(p);

    pm.loadUserProgram("Pads", "Lead A");
    EXPECT_EQ(plain(p, "Osc1Wave"), 0.25f);
    EXPECT_EQ(plain(p, "Osc1Octave"), 4.0f);
    EXPECT_EQ(plain(p, "FilterFreq_P4"), 0.125f);
    EXPECT_EQ(plain(p, "InstTranspose_P2"), 30.0f);
    EXPECT_EQ(plain(p, "MultiVolume"), 0.375f);
    EXPECT_EQ(plain(p, "MasterVolume"), 0.25f);
    EXPECT_EQ(p.kernel.synthData.wavetable.userWaves[7][3], 201);
    EXPECT_EQ(pm.bankNames[0], "Pads");
    EXPECT_EQ(pm.programNames[0], "Lead A");
    EXPECT_FALSE(pm.isMulti);
    EXPECT_FALSE(pm.isFactory);
    EXPECT_TRUE(p.cancelVoicesRequested.load());
    EXPECT_TRUE(p.forceUpdateRequested.load());
    EXPECT_TRUE(p.guiRefreshRequested.load());
    EXPECT_FALSE(p.presetLoading.load());
    EXPECT_EQ(p.kernel.synthData.loadedFactoryBank, -1);
}

// Nothing to read, nothing changed: no request raised, no name recorded.
TEST_F(ProcessorTest, UserPresetsThatCannotBeReadChangeNothing) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    PresetManager& pm = p.presetManager;
    const juce::File bank = juce::File(pm.getUserBankPath("Odd"));
    ASSERT_TRUE(bank.createDirectory().wasOk());
    // A pipe would block a reader until a writer comes; a file far larger
    // than any preset is refused unread.
    ASSERT_EQ(mkfifo(bank.getChildFile("pipe.sv1").getFullPathName().toRawUTF8(), 0600), 0);
    {
        juce::FileOutputStream out(bank.getChildFile("huge.sv1"));
        ASSERT_TRUE(out.openedOk());
        ASSERT_TRUE(out.setPosition(17 << 20)); // sparse: no blocks written
        out.writeByte(0);
    }
    ASSERT_TRUE(bank.getChildFile("folder.sv1").createDirectory().wasOk());
    const juce::MemoryBlock before = stateOf(p);
    clearRequests(p);

    const std::pair<const char*, const char*> cases[] = {
        {"", "x"}, {"Odd", ""}, {"Odd", "missing"}, {"Odd", "pipe"}, {"Odd", "huge"}, {"Odd", "folder"}, {"../..", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        pm.loadUserProgram(c.first, c.second);
        EXPECT_FALSE(p.cancelVoicesRequested.load());
        EXPECT_FALSE(p.forceUpdateRequested.load());
        EXPECT_EQ(pm.programNames[0], "First Light");
        EXPECT_FALSE(pm.isUserProgramMulti(c.first, c.second));
    }
    EXPECT_TRUE(stateOf(p) == before);
}

// A file that is read but holds no state: the load runs its course (names
// recorded, load ended) and no value changes.
TEST_F(ProcessorTest, AUserPresetThatIsNoStoredStateOnlyRecordsItsName) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    PresetManager& pm = p.presetManager;
    save(pm, "User", "Noise", juce::MemoryBlock("not a state at all", 18));
    save(pm, "User", "Empty", juce::MemoryBlock());
    setPlain(p, "Osc1Wave", 0.5f);
    for (const char* name : {"Noise", "Empty"}) {
        clearRequests(p);
        pm.loadUserProgram("User", name);
        EXPECT_EQ(plain(p, "Osc1Wave"), 0.5f);
        EXPECT_EQ(pm.bankNames[0], "User");
        EXPECT_EQ(pm.programNames[0], name);
        EXPECT_TRUE(p.cancelVoicesRequested.load());
        EXPECT_TRUE(p.forceUpdateRequested.load());
        EXPECT_FALSE(p.presetLoading.load());
    }
}

// The browser asks for every file it lists; the answer is cached until the
// file is modified after it was taken.
TEST_F(ProcessorTest, IsUserProgramMultiAnswersFromItsCacheUntilTheFileChanges) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    PresetManager& pm = p.presetManager;
    setPlain(p, "MultiMode", 1.0f);
    const juce::MemoryBlock multi = stateOf(p);
    setPlain(p, "MultiMode", 0.0f);
    const juce::MemoryBlock single = stateOf(p);

    save(pm, "B", "x", multi);
    const juce::File file = presetFile(pm, "B", "x");
    EXPECT_TRUE(pm.isUserProgramMulti("B", "x"));
    ASSERT_EQ(pm.isMultiCache.count(file.getFullPathName()), 1u);

    // Rewritten as a single but dated before the answer: the cache holds.
    save(pm, "B", "x", single);
    ASSERT_TRUE(file.setLastModificationTime(juce::Time(juce::Time::currentTimeMillis() - 60000)));
    EXPECT_TRUE(pm.isUserProgramMulti("B", "x"));
    // Modified later than the answer: read again.
    ASSERT_TRUE(file.setLastModificationTime(juce::Time(juce::Time::currentTimeMillis() + 60000)));
    EXPECT_FALSE(pm.isUserProgramMulti("B", "x"));
    // Gone: the cached answer stands.
    save(pm, "B", "y", multi);
    EXPECT_TRUE(pm.isUserProgramMulti("B", "y"));
    ASSERT_TRUE(presetFile(pm, "B", "y").deleteFile());
    EXPECT_TRUE(pm.isUserProgramMulti("B", "y"));
    // Not a state: no multi.
    save(pm, "B", "z", juce::MemoryBlock("VC2!", 4));
    EXPECT_FALSE(pm.isUserProgramMulti("B", "z"));
    // Empty names are answered without a cache entry.
    const std::size_t entries = pm.isMultiCache.size();
    EXPECT_FALSE(pm.isUserProgramMulti("", "x"));
    EXPECT_FALSE(pm.isUserProgramMulti("B", ""));
    EXPECT_EQ(pm.isMultiCache.size(), entries);
}

// A stored state given in memory: with the live link on in single mode the
// loaded sound goes out as a program dump under the recorded name.
TEST_F(ProcessorTest, LoadFromMemorySendsTheLoadedSoundInSingleMode) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    PresetManager& pm = p.presetManager;
    Recording rec;
    p.hardwareManager.setOutput(std::make_unique<RecordingOutput>(rec));
    setPlain(p, "Osc1Wave", 0.375f);
    juce::MemoryBlock single = stateOf(p);
    setPlain(p, "MultiMode", 1.0f);
    juce::MemoryBlock multi = stateOf(p);
    setPlain(p, "MultiMode", 0.0f);
    setPlain(p, "Osc1Wave", 0.0f);
    setPlain(p, DSPParams::Infos[kLiveModeRecord].id, 1.0f);

    pm.loadFromMemory(single, "Bank A", "Sound A");
    EXPECT_EQ(plain(p, "Osc1Wave"), 0.375f);
    EXPECT_EQ(plain(p, DSPParams::Infos[kLiveModeRecord].id), 1.0f); // kept: a plug-in setting
    ASSERT_EQ(rec.messages(), 1);
    std::uint8_t image[180];
    p.fillBPRD(image, 180);
    EXPECT_EQ(std::memcmp(image + 148, "Sound A", 7), 0);
    const Bytes sent = rec.message(0);
    ASSERT_GE(sent.size(), 180u);
    EXPECT_EQ(std::memcmp(sent.data() + 5, image, 180), 0);

    pm.loadFromMemory(multi, "Bank B", "Multi B");
    EXPECT_EQ(plain(p, DSPParams::Infos[kMultiMode].id), 1.0f);
    EXPECT_TRUE(pm.isMulti);
    EXPECT_EQ(rec.messages(), 1); // nothing sent in multi mode
}

// The single sound of a stored state into one instrument: only the values
// without a suffix, scaled to the part's parameters; nothing else.
TEST_F(ProcessorTest, SingleSoundOfAStoredStateIntoAnInstrument) {
    const auto source = std::make_unique<PluginProcessor>();
    setPlain(*source, "Osc1Octave", 4.0f);        // discrete, 5 steps
    setPlain(*source, "FilterFreq", 0.25f);       // continuous
    setPlain(*source, "Osc1Wave_P6", 0.75f);      // another part's: ignored
    setPlain(*source, "InstTranspose_P6", 40.0f); // an instrument record: ignored
    source->kernel.synthData.wavetable.userWaves[0][0] = 77;
    const juce::MemoryBlock blob = stateOf(*source);

    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    PresetManager& pm = p.presetManager;
    setPlain(p, "Osc1Wave_P6", 0.5f);
    setPlain(p, "InstTranspose_P6", 20.0f);
    setPlain(p, "Lfo1Ratio_P6", 3.0f);
    const float snapshot = p.soundLastLoaded[6][12];
    const std::uint8_t wave = p.kernel.synthData.wavetable.userWaves[0][0];

    pm.loadSingleFromMemoryIntoPart("Stored", "Sound", blob, 6);
    EXPECT_EQ(plain(p, "Osc1Octave_P6"), 4.0f);
    EXPECT_EQ(plain(p, "FilterFreq_P6"), 0.25f);
    EXPECT_EQ(plain(p, "Osc1Wave_P6"), plain(*source, "Osc1Wave"));
    EXPECT_EQ(plain(p, "InstTranspose_P6"), 20.0f);
    EXPECT_EQ(p.kernel.synthData.wavetable.userWaves[0][0], wave);
    EXPECT_EQ(p.soundLastLoaded[6][12], snapshot);
    EXPECT_EQ(pm.bankNames[6], "Stored");
    EXPECT_EQ(pm.programNames[6], "Sound");
    EXPECT_FALSE(p.presetLoading.load());

    // Not a stored state: nothing at all.
    clearRequests(p);
    pm.loadSingleFromMemoryIntoPart("X", "Y", juce::MemoryBlock("VC2!\x05\0\0\0<a/>", 13), 6);
    pm.loadSingleFromMemoryIntoPart("X", "Y", juce::MemoryBlock(), 6);
    EXPECT_FALSE(p.cancelVoicesRequested.load());
    EXPECT_EQ(pm.programNames[6], "Sound");
}

// A "Zephyr Quill" preset holds neither the multi mode nor the LFO clock
// records: loaded into the single part it leaves multi mode as it was, into
// an instrument that instrument's clock records.
TEST_F(ProcessorTest, QuillPresetsKeepMultiModeAndTheClockRecords) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    PresetManager& pm = p.presetManager;
    setPlain(p, "MultiMode", 1.0f);
    setPlain(p, "MasterVolume", 0.3f);
    pm.loadFactoryProgram(6, 4, 0);
    EXPECT_EQ(plain(p, "MultiMode"), 1.0f);
    EXPECT_TRUE(pm.isMulti);
    EXPECT_FALSE(pm.isFactory);
    EXPECT_EQ(pm.bankNames[0], "Zephyr Quill");
    EXPECT_FLOAT_EQ(plain(p, "MasterVolume"), 0.3f);

    const char* const clocks[] = {"Lfo1Clocked_P5", "Lfo1Ratio_P5", "Lfo2Clocked_P5", "Lfo2Ratio_P5"};
    const float values[] = {1.0f, 3.0f, 1.0f, 9.0f};
    for (int i = 0; i < 4; ++i)
        setPlain(p, clocks[i], values[i]);
    pm.loadFactoryProgram(6, 7, 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(plain(p, clocks[i]), values[i]) << clocks[i];
    EXPECT_EQ(pm.programNames[5], pm.factoryBanks[0].presets[7].name);
    EXPECT_EQ(pm.bankNames[5], "Zephyr Quill");
}

// Loading the init sound and factory programs into the single part and the
// instruments: the host parameters written, the names recorded, the requests
// raised, the factory set read into the live sound data and the dumps sent
// to the hardware instrument.
#include "fixture.h"
#include "recording.h"

#include "synth/DSPParams.h"
#include "synth/factorydata.h"
#include "synth/synthdata.h"

#include <cstring>

using namespace sv1test;

namespace {

// Record that turns the live link to the hardware instrument on at engine value 1.
constexpr int kLiveMode = DSPParams::kSendLiveParamsToHW;

// Reads a host parameter back as an engine value, the reverse of setEngineValue, so expectations
// are written in steps or plain values.
float engineValueOf(PluginProcessor& p, int record, int part) {
    return PluginProcessor::engineValue(record, param(p, PluginProcessor::getFullParamName(record, part)));
}

// An initValue of -1 marks a record with no init value of its own, which falls back to its
// default.
float initValue(int record) {
    const DSPParams::Info& info = DSPParams::Infos[record];
    return info.initValue != -1.0f ? info.initValue : info.defaultValue;
}

} // namespace

TEST_F(ProcessorTest, InitSoundIntoTheSinglePart) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    setEngineValue(p, DSPParams::kMultiMode, 0, 1.0f);
    setEngineValue(p, DSPParams::kSoloOsc, 0, 2.0f);
    setEngineValue(p, DSPParams::kOsc1Detune, 4, 0.9f);
    clearRequests(p);

    // Part 0 resets MultiMode and SoloOsc besides its sound records, and clears the names and the
    // factory flag.
    p.presetManager.loadInit(0);
    EXPECT_EQ(engineValueOf(p, DSPParams::kMultiMode, 0), 0.0f);
    EXPECT_EQ(engineValueOf(p, DSPParams::kSoloOsc, 0), 0.0f);
    // Records below kFirstInstrument are the sound records, one copy per part.
    for (int r = 0; r < DSPParams::kFirstInstrument; ++r)
        ASSERT_NEAR(engineValueOf(p, r, 0), initValue(r), 1e-5f) << DSPParams::Infos[r].id;
    EXPECT_NEAR(engineValueOf(p, DSPParams::kOsc1Detune, 4), 0.9f, 1e-6f); // other parts keep their sounds
    EXPECT_EQ(p.presetManager.bankNames[0], "");
    EXPECT_EQ(p.presetManager.programNames[0], "");
    EXPECT_FALSE(p.presetManager.isMulti);
    EXPECT_FALSE(p.presetManager.isFactory);
    EXPECT_TRUE(p.cancelVoicesRequested.load());
    EXPECT_TRUE(p.forceUpdateRequested.load());
    EXPECT_TRUE(p.guiRefreshRequested.load());
    EXPECT_FALSE(p.presetLoading.load());
}

// The instrument's own instrument record (188, solo) is not part of its sound and must survive the
// init.
TEST_F(ProcessorTest, InitSoundIntoAnInstrumentTurnsMultiModeOnAndRaisesNoRequest) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    PresetManager& pm = p.presetManager;
    setEngineValue(p, DSPParams::kOsc1Octave, 3, 4.0f);
    setEngineValue(p, DSPParams::kOsc1Octave, 4, 4.0f);
    setEngineValue(p, 188, 3, 2.0f); // InstEnable_P3: solo, an instrument record
    pm.bankNames[3] = "B3";
    pm.programNames[3] = "P3";
    pm.programNames[4] = "P4";
    pm.isFactory = true;
    clearRequests(p);

    pm.loadInit(3);
    EXPECT_EQ(engineValueOf(p, DSPParams::kMultiMode, 0), 1.0f);
    EXPECT_EQ(engineValueOf(p, DSPParams::kOsc1Octave, 3), initValue(DSPParams::kOsc1Octave));
    EXPECT_EQ(engineValueOf(p, DSPParams::kOsc1Octave, 4), 4.0f);
    // loadInit resets only sound records, so the solo set before stays.
    EXPECT_EQ(engineValueOf(p, 188, 3), 2.0f);
    EXPECT_EQ(pm.bankNames[3], "");
    EXPECT_EQ(pm.programNames[3], "");
    EXPECT_EQ(pm.programNames[4], "P4");
    // An instrument load leaves the factory flag and the names of other parts as they were.
    EXPECT_TRUE(pm.isFactory);
    // Unlike part 0, an instrument init raises neither request.
    EXPECT_FALSE(p.cancelVoicesRequested.load());
    EXPECT_FALSE(p.forceUpdateRequested.load());
    EXPECT_FALSE(p.presetLoading.load());
}

TEST_F(ProcessorTest, LoadsWithNumbersOutOfRangeDoNothing) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    setEngineValue(p, DSPParams::kOsc1Detune, 0, 0.123f);
    clearRequests(p);
    struct Case {
        int bank, program, part;
    };
    // The built-in banks end at their last preset: 30, 31 and 22.
    const Case cases[] = {{0, 64, 0}, {9, 0, 0},  {0, 0, 9},  {-1, 0, 0}, {0, -1, 0}, {0, 0, -1},
                          {6, 31, 0}, {7, 32, 4}, {8, 23, 0}, {5, 64, 3}, {6, 0, 9},  {7, 0, -1}};
    // Each refused load must leave part 0's detune at the marker value.
    for (const Case& c : cases) {
        p.presetManager.loadFactoryProgram(c.bank, c.program, c.part);
        EXPECT_NEAR(engineValueOf(p, DSPParams::kOsc1Detune, 0), 0.123f, 1e-6f)
            << c.bank << " " << c.program << " " << c.part;
    }
    p.presetManager.loadInit(-1);
    p.presetManager.loadInit(9);
    EXPECT_NEAR(engineValueOf(p, DSPParams::kOsc1Detune, 0), 0.123f, 1e-6f);
    EXPECT_FALSE(p.cancelVoicesRequested.load());
    EXPECT_FALSE(p.forceUpdateRequested.load());
    // Refused loads leave the start-up name untouched.
    EXPECT_EQ(p.presetManager.programNames[0], "First Light");

    // The last preset of "Zephyr Quill" is there.
    p.presetManager.loadFactoryProgram(6, 30, 0);
    // Built-in bank 6 is factoryBanks[0]: the built-in list is indexed from bank 6.
    EXPECT_EQ(p.presetManager.bankNames[0], "Zephyr Quill");
    EXPECT_EQ(p.presetManager.programNames[0], p.presetManager.factoryBanks[0].presets[30].name);
}

TEST_F(ProcessorTest, FactoryProgramIntoAnInstrument) {
    const auto reference = std::make_unique<tul::SynthData>();
    // A separate SynthData supplies the expected program bytes, independent of the processor's.
    const std::uint8_t* image = reference->getFactoryProgramData(2, 5, false);
    ASSERT_NE(image, nullptr);

    // A factory load keeps whatever multi mode was set, unlike an init into an instrument, which
    // turns it on.
    for (const bool multi : {false, true}) {
        SCOPED_TRACE(multi ? "multi" : "single");
        const auto owner = std::make_unique<PluginProcessor>();
        PluginProcessor& p = *owner;
        setEngineValue(p, DSPParams::kMultiMode, 0, multi ? 1.0f : 0.0f);
        const float part3Detune = engineValueOf(p, DSPParams::kOsc1Detune, 3);
        clearRequests(p);

        p.presetManager.loadFactoryProgram(2, 5, 4);
        EXPECT_EQ(engineValueOf(p, DSPParams::kMultiMode, 0), multi ? 1.0f : 0.0f);
        for (int r = 0; r < DSPParams::kFirstInstrument; ++r) {
            const DSPParams::Info& info = DSPParams::Infos[r];
            const float expected =
                info.hwNumber >= 0 ? DSPParams::ConvertFromHW(r, image[info.hwNumber]) : info.defaultValue;
            ASSERT_NEAR(engineValueOf(p, r, 4), expected, 1e-5f) << info.id;
            // The snapshot of part 4 is written by the load too.
            ASSERT_NEAR(p.soundLastLoaded[4][r], expected, 1e-5f) << info.id;
        }
        EXPECT_EQ(engineValueOf(p, DSPParams::kOsc1Detune, 3), part3Detune);
        EXPECT_EQ(p.presetManager.bankNames[4], "SoundSet 2");
        EXPECT_EQ(p.presetManager.programNames[4], PluginProcessor::textFromLatin1(tul::FactoryProgramNames[2][5]));
        EXPECT_NE(p.presetManager.programNames[4], "");
        EXPECT_EQ(p.presetManager.programNames[0], "First Light");
        EXPECT_TRUE(p.presetManager.isFactory);
        EXPECT_EQ(p.presetManager.isMulti, multi);
        // The kernel records which set its sound data was read from.
        EXPECT_EQ(p.kernel.synthData.loadedFactoryBank, 2);
        EXPECT_TRUE(p.cancelVoicesRequested.load());
        EXPECT_TRUE(p.forceUpdateRequested.load());
        EXPECT_FALSE(p.presetLoading.load());
    }
}

// The set already loaded at construction is read again, so user-wave edits since then are lost.
TEST_F(ProcessorTest, FactoryProgramOfTheLoadedSetReadsTheSetAgain) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    tul::SynthData& live = p.kernel.synthData;
    std::uint8_t waves[sizeof live.wavetable.userWaves];
    std::memcpy(waves, live.wavetable.userWaves, sizeof waves);
    // An edit of the user waves since the set was read.
    std::memset(live.wavetable.userWaves, 0x5A, sizeof live.wavetable.userWaves);

    p.presetManager.loadFactoryProgram(0, 1, 0);
    // The user waves match the bytes read at construction, not the 0x5A marker.
    EXPECT_EQ(std::memcmp(live.wavetable.userWaves, waves, sizeof waves), 0);
    EXPECT_EQ(p.presetManager.programNames[0], PluginProcessor::textFromLatin1(tul::FactoryProgramNames[0][1]));
}

TEST_F(ProcessorTest, WithTheLiveLinkAFactoryProgramInTheSinglePartIsDumped) {
    Recording rec;
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    // Hardware messages go to the recording instead of a port.
    p.hardwareManager.setOutput(std::make_unique<RecordingOutput>(rec));

    // Live link off: nothing.
    p.presetManager.loadFactoryProgram(3, 0, 0);
    // With the link off, loads send nothing.
    EXPECT_EQ(rec.messages(), 0);

    setEngineValue(p, kLiveMode, 0, 1.0f);
    // The set already loaded: the program dump alone.
    p.presetManager.loadFactoryProgram(3, 1, 0);
    ASSERT_EQ(rec.messages(), 1);
    EXPECT_EQ(rec.message(0).size(), static_cast<std::size_t>(HardwareManager::kBPRDBytes));
    const Bytes dump = rec.message(0);
    // The dump carries the 180 bytes of the loaded program from offset 5, after its header.
    EXPECT_EQ(Bytes(dump.begin() + 5, dump.begin() + 5 + 180),
              Bytes(p.kernel.synthData.programs[1], p.kernel.synthData.programs[1] + 180));

    // Another set: the program dump, then the user wave and wavetable dump.
    rec.clear();
    p.presetManager.loadFactoryProgram(1, 0, 0);
    // A set other than the loaded one sends the program dump first, then the user wave dump.
    ASSERT_EQ(rec.messages(), 2);
    EXPECT_EQ(rec.message(0).size(), static_cast<std::size_t>(HardwareManager::kBPRDBytes));
    EXPECT_EQ(rec.message(1).size(), static_cast<std::size_t>(HardwareManager::kUWVDBytes));

    // Into an instrument: nothing goes out.
    rec.clear();
    // Part 2 is an instrument, so nothing is sent even with the link on.
    p.presetManager.loadFactoryProgram(4, 0, 2);
    EXPECT_EQ(rec.messages(), 0);
}

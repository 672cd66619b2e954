// A processor's construction, preparation and release: the start-up sounds,
// the process-wide factory name tables, the resampler and anti-alias filter
// for the host rate, and the data folders.
#include "fixture.h"

#include "engine/time.h"
#include "synth/dsp.h"
#include "synth/factorydata.h"
#include "synth/synthdata.h"

#include <cmath>
#include <cstring>

using namespace sv1test;

namespace {

// Reads the host parameter that getFullParamName names for this record and part, then turns it
// into the engine's value with engineValue, so the checks below compare what the engine would use
// and not the raw host value.
float engineValueOf(PluginProcessor& p, int record, int part) {
    return PluginProcessor::engineValue(record, param(p, PluginProcessor::getFullParamName(record, part)));
}

// The value a record of the init sound has.
float initValue(int record) {
    // An initValue of -1 means the record has no value of its own in the init sound, so the
    // record's default stands in its place.
    const DSPParams::Info& info = DSPParams::Infos[record];
    return info.initValue != -1.0f ? info.initValue : info.defaultValue;
}

} // namespace

TEST_F(ProcessorTest, StartsWithTheFirstFactoryProgramAndTheInitSoundInTheInstruments) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;

    const auto reference = std::make_unique<tul::SynthData>();
    // Set 0, program 0 of a fresh SynthData is the reference the processor's part 0 must match at
    // start-up.
    const std::uint8_t* image = reference->getFactoryProgramData(0, 0, false);
    ASSERT_NE(image, nullptr);
    // Only the sound records are compared; part 0 must hold the factory program and parts 1 to 8
    // the init sound.
    for (int r = DSPParams::kFirstSound; r < DSPParams::kFirstInstrument; ++r) {
        const DSPParams::Info& info = DSPParams::Infos[r];
        SCOPED_TRACE(info.id);
        const float program =
            info.hwNumber >= 0 ? DSPParams::ConvertFromHW(r, image[info.hwNumber]) : info.defaultValue;
        EXPECT_NEAR(engineValueOf(p, r, 0), program, 1e-5f);
        // The snapshot that "Set to Last Loaded" returns to is that program.
        EXPECT_NEAR(p.soundLastLoaded[0][r], program, 1e-5f);
        for (int part = 1; part < 9; ++part)
            EXPECT_NEAR(engineValueOf(p, r, part), initValue(r), 1e-5f) << "part " << part;
    }
    // The init sound differs from the defaults in two modulation amounts.
    EXPECT_EQ(engineValueOf(p, 7, 5), 0.65625f);  // Osc1Mod1Amount
    // Records 7 and 57 are checked on parts 5 and 8, two of the parts that hold the init sound;
    // 0.65625 is the init value that replaces their defaults.
    EXPECT_EQ(engineValueOf(p, 57, 8), 0.65625f); // Osc2Mod1Amount

    EXPECT_EQ(engineValueOf(p, DSPParams::kFirstMulti, 0), 0.0f);  // single mode
    EXPECT_EQ(engineValueOf(p, DSPParams::kFirstPlugin, 0), 0.0f); // SoloOsc
    EXPECT_EQ(p.presetManager.bankNames[0], "Factory");
    EXPECT_EQ(p.presetManager.programNames[0], juce::String(tul::FactoryProgramNames[0][0]));
    EXPECT_TRUE(p.presetManager.isFactory);
    EXPECT_FALSE(p.presetManager.isMulti);
    // The first set's waves and tables are the live ones.
    EXPECT_EQ(p.kernel.synthData.loadedFactoryBank, 0);
    EXPECT_EQ(std::memcmp(p.kernel.synthData.wavetable.userWaves, reference->wavetable.userWaves,
                          sizeof reference->wavetable.userWaves),
              0);

    // Every part is wired to the live sound data.
    for (int n = 0; n < 9; ++n) {
        const DSPKernel::Part& part = p.kernel.parts[n];
        EXPECT_EQ(part.id, n);
        EXPECT_EQ(part.synthTimbre.partNumber, n);
        // Only part 0 is a single sound, so the multi flag must be zero there and nonzero on parts
        // 1 to 8.
        EXPECT_EQ(part.synthTimbre.multi != 0, n > 0);
        for (const tul::SynthVoice& v : part.synthVoices) {
            EXPECT_EQ(v.synthData, &p.kernel.synthData);
            EXPECT_EQ(v.osc1.waveMemory, &p.kernel.synthData.wavetable);
        }
    }
    EXPECT_FALSE(p.developerMode);
}

TEST_F(ProcessorTest, FactoryNameTablesAreBuiltOncePerProcess) {
    const auto first = std::make_unique<PluginProcessor>();
    ASSERT_TRUE(tul::FactoryData_didInit.load());
    EXPECT_STREQ(tul::FactoryProgramNames[0][0], "First Light");

    // A second instance leaves the tables alone.
    char* entry = tul::FactoryProgramNames[5][63];
    char saved[tul::kFactoryNameBytes];
    std::memcpy(saved, entry, sizeof saved);
    std::strcpy(entry, "#marker");
    const auto second = std::make_unique<PluginProcessor>();
    EXPECT_STREQ(entry, "#marker");
    // Restores the real name so that later tests in the same process still see the factory table
    // as built.
    std::memcpy(entry, saved, sizeof saved);

    // Names are zero-terminated 16-byte fields; multis beyond a set's count
    // have no name.
    bool someSetHasFewerMultis = false;
    for (int b = 0; b < tul::kNumFactorySets; ++b) {
        const int count = tul::FactoryMultiCounts[b];
        ASSERT_GE(count, 0);
        ASSERT_LE(count, 64);
        // Records that some set has fewer than 64 multis, so the branch that expects all-zero
        // unused names is really exercised (checked below the loop).
        someSetHasFewerMultis |= count < 64;
        for (int m = 0; m < 64; ++m) {
            // Byte 16 follows the sixteen name bytes and must be the terminator for both the
            // program and the multi names.
            EXPECT_EQ(tul::FactoryMultiNames[b][m][16], 0);
            EXPECT_EQ(tul::FactoryProgramNames[b][m][16], 0);
            if (m >= count)
                for (char c : tul::FactoryMultiNames[b][m])
                    ASSERT_EQ(c, 0) << "set " << b << " multi " << m;
            else
                EXPECT_NE(tul::FactoryMultiNames[b][m][0], 0) << "set " << b << " multi " << m;
        }
    }
    EXPECT_TRUE(someSetHasFewerMultis);
}

TEST_F(ProcessorTest, PreparationSetsTheResamplerAndTheAntiAliasFilterForTheHostRate) {
    struct Case {
        double rate;
        float ratio;
        bool filterSet;
    };
    // The ratio is the host rate over the engine rate, e.g. 44100 / 250000 = 0.1764 and 48000 /
    // 250000 = 0.192; at 250000 the ratio is 1 and the filter is not set up.
    const Case cases[] = {{44100.0, 0.1764f, true}, {48000.0, 0.192f, true}, {250000.0, 1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const auto owner = std::make_unique<PluginProcessor>();
        PluginProcessor& p = *owner;
        // Both flags are cleared after construction, so seeing them set again proves that
        // preparation raised them.
        p.forceUpdateRequested = false;
        p.guiRefreshRequested = false;
        p.prepareToPlay(c.rate, 512);

        const StreamResample& r = p.hostRateOutput.resampler();
        EXPECT_EQ(r.ratio(), c.ratio);
        EXPECT_EQ(r.position(), 0.0);
        // After preparation the resampler already holds ten frames, and its buffer starts ten
        // frames before position 0.
        EXPECT_EQ(r.inBufferFramesFilled(), 10);
        EXPECT_EQ(r.bufferStart(), -10);
        EXPECT_TRUE(p.forceUpdateRequested.load());
        EXPECT_TRUE(p.guiRefreshRequested.load());

        const dsp::StateVar_12_24_StereoFilter& f = p.hostRateOutput.antiAlias();
        EXPECT_EQ(f.type(), 1);
        if (!c.filterSet) {
            // Left as constructed: the filter is never run at this rate.
            EXPECT_EQ(f.cutoff(), 0.0f);
            EXPECT_EQ(f.sectionA().g[0], 0.0f);
            EXPECT_EQ(f.sectionB().h[1], 0.0f);
            // Nothing else about the filter can be checked at this rate, so the rest of this case
            // is skipped.
            continue;
        }
        // The cutoff is the host's Nyquist frequency, as a share of the
        // engine rate.
        const float fc = f.cutoff();
        // For 44100 this is 44100 / 2 / 250000 = 0.0882, the same as half the resampler ratio.
        EXPECT_FLOAT_EQ(fc, static_cast<float>(c.rate / 2.0 / dsp::kEngineRate));
        // g is computed from the cutoff by this polynomial; kg is then g + 2 and h is 1 / (1 + g *
        // kg), with k fixed at 2 for a resonance of 0.5.
        const float g = fc * (3.1415927f + fc * fc * (10.108047f + 55.787388f * fc * fc));
        const float a = 1.0f / (1.0f + g * (g + 2.0f));
        EXPECT_FLOAT_EQ(f.resonance(), 0.5f);
        // Both sections and both channels must hold the same coefficients, since the filter is
        // stereo and has two identical stages.
        for (const auto* s : {&f.sectionA(), &f.sectionB()})
            for (int ch = 0; ch < 2; ++ch) {
                EXPECT_FLOAT_EQ(s->g[ch], g);
                EXPECT_FLOAT_EQ(s->kg[ch], g + 2.0f);
                EXPECT_FLOAT_EQ(s->h[ch], a);
                EXPECT_FLOAT_EQ(s->k[ch], 2.0f);
            }
    }
}

// Preparing at 44100 first gives the filter nonzero coefficients, so after a second preparation at
// 250000 it can be seen that they are kept and not cleared.
TEST_F(ProcessorTest, AHostRateOfTheEngineRateLeavesTheFilterAsTheLastPreparationSetIt) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    p.prepareToPlay(44100.0, 512);
    const float g = p.hostRateOutput.antiAlias().sectionA().g[0];
    ASSERT_GT(g, 0.0f);
    p.prepareToPlay(250000.0, 512);
    EXPECT_EQ(p.hostRateOutput.resampler().ratio(), 1.0f);
    EXPECT_EQ(p.hostRateOutput.antiAlias().sectionA().g[0], g);
    // The cutoff from the 44100 preparation, 0.5 × 0.1764 = 0.0882, is still in place.
    EXPECT_EQ(p.hostRateOutput.antiAlias().cutoff(), 0.5f * 0.1764f);
}

TEST_F(ProcessorTest, PreparingTwiceEqualsPreparingOnce) {
    const auto onceOwner = std::make_unique<PluginProcessor>();
    const auto twiceOwner = std::make_unique<PluginProcessor>();
    PluginProcessor& once = *onceOwner;
    PluginProcessor& twice = *twiceOwner;
    once.prepareToPlay(48000.0, 256);
    twice.prepareToPlay(48000.0, 256);
    // Cleared between the two preparations, so the check below shows that a repeated preparation
    // still asks for a forced update.
    twice.forceUpdateRequested = false;
    twice.prepareToPlay(48000.0, 256);
    EXPECT_TRUE(twice.forceUpdateRequested.load());

    // Every parameter of every part's first timbre must match bit for bit between one preparation
    // and two.
    for (int n = 0; n < 9; ++n)
        for (int pid = 0; pid < tul::kNumParams; ++pid)
            ASSERT_EQ(once.kernel.parts[n].ensemble.timbres[0].getParam(pid),
                      twice.kernel.parts[n].ensemble.timbres[0].getParam(pid))
                << "part " << n << " pid " << pid;
    EXPECT_EQ(once.hostRateOutput.resampler().position(), twice.hostRateOutput.resampler().position());
    EXPECT_EQ(once.hostRateOutput.antiAlias().sectionB().g[0], twice.hostRateOutput.antiAlias().sectionB().g[0]);
    // Every part follows the host's tempo.
    for (int n = 0; n < 9; ++n)
        EXPECT_EQ(twice.kernel.parts[n].ensemble.timbres[0].getParam(tul::kPidTimeSync), 1.0f);
}

TEST_F(ProcessorTest, ConstructionMakesTheFoldersAndPreparationTheConfigFolder) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    // The data folder is taken below home(), so the test works on whatever home the fixture gives.
    const juce::File data = home().getChildFile(".config/Velmora/Sorvane 1");
    EXPECT_TRUE(data.isDirectory());
    EXPECT_TRUE(data.getChildFile("Presets").isDirectory());

    // The config folder is deleted first, so its presence afterwards can only come from
    // prepareToPlay.
    data.getChildFile("config").deleteRecursively();
    p.prepareToPlay(44100.0, 512);
    EXPECT_TRUE(data.getChildFile("config").isDirectory());
}

TEST_F(ProcessorTest, ReleaseChangesNothingAndPlayingGoesOn) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    p.prepareToPlay(44100.0, 64);
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    // The note-on at sample 0 is never followed by a note-off, because the buffer is cleared
    // below, so the note keeps sounding through the later blocks.
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
    p.processBlock(buffer, midi);
    midi.clear();
    const double position = p.hostRateOutput.resampler().position();
    const std::uint64_t time = p.kernel.sampleTime;
    // Release must leave the resampler position and the engine's sample clock exactly as they
    // were.
    p.releaseResources();
    EXPECT_EQ(p.hostRateOutput.resampler().position(), position);
    EXPECT_EQ(p.kernel.sampleTime, time);
    float peak = 0.0f;
    // Over 200 blocks of 64 samples, a channel-0 peak above 0.01 shows the held note is still
    // being played after the release.
    for (int b = 0; b < 200; ++b) {
        p.processBlock(buffer, midi);
        peak = std::max(peak, buffer.getMagnitude(0, 0, 64));
    }
    EXPECT_GT(peak, 0.01f);
}

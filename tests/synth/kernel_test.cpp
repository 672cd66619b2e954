// The part kernel: the part's output against its voices, the block clock and
// tempo, the update rotation's index, the meters, parameter groups and their
// routing, controllers, the fade-out of all voices, the editor's readers and
// the sources the block step keeps for the voices and the matrix.
#include "support/capture.h"
#include "support/kernelrig.h"

#include "engine/config.h"
#include "engine/performer.h"
#include "engine/voice.h"
#include "synth/synthmod.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

using sv1test::KernelRig;

namespace {

// The timbre's value of pid as the record loop stores it.
float stored(DSPKernel::Part& p, int pid) { return p.ensemble.timbres[0].values[pid]; }

// 0.75 x the sum of the voices that have a state: what the master makes of
// them at its defaults (its layer gain of 0 dB comes from the level table,
// within a few parts in a million of 1).
void expectThreeQuartersOfVoices(KernelRig& rig, int block) {
    for (int i = 0; i < 16; ++i) {
        float sumL = 0.0f;
        float sumR = 0.0f;
        for (int n = 0; n < tul::kNumVoices; ++n) {
            if (rig.voice(n).state.load() == tul::kVoiceIdle)
                continue;
            sumL += rig.voice(n).out[2][i];
            sumR += rig.voice(n).out[3][i];
        }
        ASSERT_NEAR(rig.left[i], 0.75f * sumL, 4e-6f * std::fabs(sumL)) << "block " << block << " sample " << i;
        ASSERT_NEAR(rig.right[i], 0.75f * sumR, 4e-6f * std::fabs(sumR)) << "block " << block << " sample " << i;
    }
}

TEST(Kernel, PartOutputIsThreeQuartersOfItsVoices) {
    KernelRig rig;
    rig.on(48);
    rig.on(55, 60);
    rig.on(64, 127);
    float loudest = 0.0f;
    for (int b = 0; b < 3000; ++b) {
        if (b == 1500)
            rig.off(55);
        rig.block();
        expectThreeQuartersOfVoices(rig, b);
        for (float s : rig.left)
            loudest = std::max(loudest, std::fabs(s));
    }
    EXPECT_GT(loudest, 0.1f);
}

TEST(Kernel, SilentPartWritesZerosAndLeavesItsMeters) {
    KernelRig rig;
    rig.p().meterLeft.peak = 0.25f;
    for (int b = 0; b < 10; ++b) {
        std::fill(std::begin(rig.left), std::end(rig.left), 7.0f);
        std::fill(std::begin(rig.right), std::end(rig.right), 7.0f);
        rig.block();
        for (int i = 0; i < 16; ++i) {
            ASSERT_EQ(rig.left[i], 0.0f);
            ASSERT_EQ(rig.right[i], 0.0f);
        }
    }
    EXPECT_EQ(rig.p().meterLeft.peak.load(), 0.25f);
    EXPECT_EQ(rig.p().meterRight.peak.load(), 0.0f);
}

// The block sample counter runs on across preparations; the timbre's clock
// restarts with each. The tempo follows the host and the beat position
// grows by 16 / samples per beat.
TEST(Kernel, BlockClockTempoAndBeats) {
    KernelRig rig;
    rig.tempo = 120.0f;
    rig.blocks(10);
    tul::Time& time = rig.timbre().time;
    EXPECT_EQ(rig.p().blockSampleCounter, 160u);
    EXPECT_EQ(time.sampleClock, 160u);
    EXPECT_EQ(time.tempo, 120.0);
    EXPECT_EQ(time.samplesPerBeat, 125000.0);
    const double beats = time.beatPosition;
    rig.block();
    EXPECT_NEAR(time.beatPosition - beats, 0.000128, 1e-15);

    rig.tempo = 90.0f;
    rig.block();
    EXPECT_EQ(time.tempo, 90.0);
    EXPECT_TRUE(rig.p().hostPosition.tempoValid);
    EXPECT_EQ(rig.p().hostPosition.tempo, 90.0);

    rig.kernel->prepare();
    rig.pushDefaults();
    rig.blocks(3);
    EXPECT_EQ(rig.p().blockSampleCounter, 16u * 15);
    EXPECT_EQ(time.sampleClock, 48u);

    // With the internal tempo the host's is not followed.
    rig.set(tul::kPidTimeSync, 0.0f);
    rig.blocks(4);
    EXPECT_DOUBLE_EQ(time.tempo, tul::Time::internalTempo(time.tempoValue));
}

// A jitter event puts the selected voice's update at the block's last
// sample; blocks without one have no update. An event that lands exactly on
// the period would give sample 16, which does not exist.
TEST(Kernel, UpdateIndexIsFifteenOrNone) {
    KernelRig rig;
    tul::SynthTimbre& st = rig.p().synthTimbre;
    int events = 0;
    const int blocks = 20000;
    for (int b = 0; b < blocks; ++b) {
        rig.block();
        ASSERT_TRUE(st.updateIndex == 15 || st.updateIndex == -1) << st.updateIndex;
        events += st.updateIndex == 15;
    }
    // One event per 2.19 to 2.91 ms, a block lasting 0.064 ms.
    EXPECT_GT(events, blocks * 0.064 / 2.91 - 2);
    EXPECT_LT(events, blocks * 0.064 / 2.19 + 2);

    const float T = 16.0f / 250000.0f;
    struct Case {
        float timer;
        float period;
    } cases[] = {
        {0.0f, T},                         // r = 0 exactly: 16 - 0
        {0.0023f - T + 0.00003f, 0.0023f}, // passes the period by 0.00003 s
    };
    for (const Case& c : cases) {
        st.jitterTimer = c.timer;
        st.jitterPeriod = c.period;
        rig.block();
        EXPECT_EQ(st.updateIndex, 15) << c.timer << " " << c.period;
    }
    st.jitterTimer = 0.0f;
    st.jitterPeriod = 0.002f;
    rig.block();
    EXPECT_EQ(st.updateIndex, -1);
}

// A note queued before the very first block of a part sounds, whatever
// order the parameter table and the part were made in.
TEST(Kernel, NoteBeforeFirstBlockSounds) {
    tul::Param::Init();
    KernelRig rig;
    rig.on(60);
    rig.blocks(400);
    EXPECT_EQ(rig.voice(0).state.load(), tul::kVoiceActive);
    float loudest = 0.0f;
    for (float s : rig.left)
        loudest = std::max(loudest, std::fabs(s));
    EXPECT_GT(loudest, 0.0f);
}

TEST(Kernel, CancelledBlockSkipsTheMeters) {
    KernelRig rig;
    rig.p().metersWatched = true;
    rig.on(60);
    rig.blocks(400);
    DSPKernel::Part& p = rig.p();
    EXPECT_GT(p.meterLeft.peak.exchange(0.0f), 0.0f);
    p.meterRight.peak.exchange(0.0f);

    p.cancelAllVoices();
    EXPECT_TRUE(p.cancelled);
    rig.block();
    EXPECT_FALSE(p.cancelled);
    EXPECT_EQ(p.meterLeft.peak.load(), 0.0f);
    EXPECT_EQ(p.meterRight.peak.load(), 0.0f);
    rig.block();
    EXPECT_GT(p.meterLeft.peak.load(), 0.0f);
    EXPECT_GT(p.meterRight.peak.load(), 0.0f);
}

// Nothing reads a part's meters while no page shows them: the blocks leave
// them alone until the flag goes up, and alone again once it is down.
TEST(Kernel, MetersAreFedOnlyWhileWatched) {
    KernelRig rig;
    DSPKernel::Part& p = rig.p();
    rig.on(60);
    rig.blocks(400);
    EXPECT_EQ(p.meterLeft.peak.load(), 0.0f);
    EXPECT_EQ(p.meterRight.peak.load(), 0.0f);

    p.metersWatched = true;
    rig.block();
    EXPECT_GT(p.meterLeft.peak.exchange(0.0f), 0.0f);
    EXPECT_GT(p.meterRight.peak.exchange(0.0f), 0.0f);

    p.metersWatched = false;
    rig.blocks(10);
    EXPECT_EQ(p.meterLeft.peak.load(), 0.0f);
    EXPECT_EQ(p.meterRight.peak.load(), 0.0f);
}

TEST(Kernel, CancelAllVoicesFadesOverItsBlocks) {
    KernelRig rig;
    DSPKernel::Part& p = rig.p();
    // A silent part: nothing changes.
    p.cancelAllVoices();
    EXPECT_FALSE(p.cancelled);
    for (int n = 0; n < tul::kNumVoices; ++n)
        EXPECT_FALSE(rig.voice(n).cancelled.load());

    rig.on(60);
    rig.on(67);
    rig.blocks(400);
    p.cancelAllVoices();
    for (int n : {0, 1}) {
        EXPECT_TRUE(rig.voice(n).cancelled.load());
        EXPECT_EQ(rig.voice(n).fadeCountdown, 256);
    }
    EXPECT_FALSE(rig.voice(2).cancelled.load());
    rig.blocks(10);
    // Already fading: no countdown restarts, the part is still marked.
    p.cancelAllVoices();
    EXPECT_TRUE(p.cancelled);
    EXPECT_EQ(rig.voice(0).fadeCountdown, 246);
    rig.blocks(245);
    EXPECT_EQ(rig.voice(0).state.load(), tul::kVoiceActive);
    rig.block();
    EXPECT_EQ(rig.voice(0).state.load(), tul::kVoiceIdle);
    EXPECT_EQ(rig.voice(1).state.load(), tul::kVoiceIdle);
    rig.block();
    for (float s : rig.left)
        EXPECT_EQ(s, 0.0f);
}

TEST(Kernel, PlayPosReaders) {
    KernelRig rig;
    DSPKernel::Part& p = rig.p();
    const auto expectSilent = [&](int voice) {
        for (const DSPKernel::Part::PlayPos& e : {p.ampEnvPlayPos(voice), p.filterEnvPlayPos(voice)}) {
            EXPECT_EQ(e.step, -1);
            EXPECT_EQ(e.stage, -1);
            EXPECT_EQ(e.loopCount, -1);
            std::uint32_t bits;
            std::memcpy(&bits, &e.level, sizeof bits);
            EXPECT_EQ(bits, 0xFFFFFFFFu);
            EXPECT_EQ(e.segmentPosition, 0.0f);
        }
        const DSPKernel::Part::PlayPos w = p.waveEnvPlayPos(voice);
        EXPECT_EQ(w.step, -1);
        EXPECT_EQ(w.stage, -1);
        EXPECT_EQ(w.loopCount, 0);
        EXPECT_EQ(w.level, 0.0f);
        EXPECT_EQ(w.segmentPosition, 0.0f);
    };
    for (int v : {0, 7, -1, 8})
        expectSilent(v);

    rig.set(tul::pid::AmpEnvAttack, 0.5f);
    rig.on(60);
    rig.blocks(200);
    const tul::SynthModPool& pool = p.synthVoices[0].pool;
    const DSPKernel::Part::PlayPos a = p.ampEnvPlayPos(0);
    EXPECT_EQ(a.stage, dsp::kEnvAttack);
    EXPECT_EQ(a.step, pool.ampEnv.stepCounter.load());
    EXPECT_GT(a.step, 0);
    EXPECT_EQ(a.loopCount, 0);
    EXPECT_EQ(a.level, pool.ampEnv.value);
    EXPECT_GT(a.level, 0.0f);
    EXPECT_EQ(a.segmentPosition, 0.0f);
    const DSPKernel::Part::PlayPos f = p.filterEnvPlayPos(0);
    EXPECT_EQ(f.stage, pool.filterEnv.state.load());
    EXPECT_EQ(f.level, pool.filterEnv.value);
    const DSPKernel::Part::PlayPos w = p.waveEnvPlayPos(0);
    EXPECT_EQ(w.step, pool.waveEnv1.stepCounter.load());
    EXPECT_EQ(w.stage, pool.waveEnv1.currentPoint.load());
    EXPECT_EQ(w.loopCount, pool.waveEnv1.loopCounter.load());
    EXPECT_EQ(w.level, pool.waveEnv1.value);
    EXPECT_EQ(w.segmentPosition, pool.waveEnv1.progress.load() / 16384.0f);
    expectSilent(1);

    // An envelope that has finished has no step to show.
    rig.set(tul::pid::AmpEnvRelease, 0.9f);
    rig.set(tul::pid::FilterEnvRelease, 0.0f);
    rig.off(60);
    rig.blocks(200);
    EXPECT_EQ(p.ampEnvPlayPos(0).stage, dsp::kEnvRelease);
    EXPECT_GE(p.ampEnvPlayPos(0).step, 0);
    EXPECT_EQ(p.filterEnvPlayPos(0).stage, dsp::kEnvFinished);
    EXPECT_EQ(p.filterEnvPlayPos(0).step, -1);
}

// The wave markers and the newest voice with its filter values, as the
// wavetable and filter views read them.
TEST(Kernel, WaveMarkersAndTheNewestVoice) {
    KernelRig rig;
    DSPKernel::Part& p = rig.p();
    DSPKernel::Part::FilterReadout readout{-1.0f, -1.0f};
    for (int v : {0, 7, -1, 8}) {
        EXPECT_EQ(p.waveMarker(v, 1).position, -1);
        EXPECT_EQ(p.waveMarker(v, 1).level, 0.0f);
        EXPECT_FALSE(p.filterReadout(v, readout));
    }
    EXPECT_EQ(p.newestVoiceInUse(), -1);
    EXPECT_EQ(readout.pitch, -1.0f);

    rig.set(tul::pid::AmpEnvAttack, 0.0f);
    rig.set(tul::pid::AmpEnvRelease, 0.95f);
    rig.on(60);
    rig.blocks(300);
    rig.on(67);
    rig.blocks(300);
    ASSERT_EQ(rig.voice(0).state.load(), tul::kVoiceActive);
    ASSERT_EQ(rig.voice(1).state.load(), tul::kVoiceActive);
    EXPECT_EQ(p.newestVoiceInUse(), 1);
    for (int v : {0, 1}) {
        const tul::SynthVoice& sv = p.synthVoices[v];
        EXPECT_EQ(p.waveMarker(v, 1).position, sv.waveReadout1.load());
        EXPECT_EQ(p.waveMarker(v, 2).position, sv.waveReadout2.load());
        EXPECT_EQ(p.waveMarker(v, 1).level, 1.0f); // attack to sustain
        ASSERT_TRUE(p.filterReadout(v, readout));
        EXPECT_EQ(readout.pitch, static_cast<float>(sv.filterPitchReadout.load()) / 16384.0f);
        EXPECT_EQ(readout.resonance, static_cast<float>(sv.filterResoReadout.load()) / 16384.0f);
    }
    EXPECT_EQ(p.waveMarker(0, 3).position, -1);

    // A released voice is still in use, its marker as strong as its level.
    rig.off(67);
    rig.blocks(300);
    ASSERT_EQ(p.synthVoices[1].pool.ampEnv.state.load(), dsp::kEnvRelease);
    EXPECT_EQ(p.newestVoiceInUse(), 1);
    const float level = p.waveMarker(1, 1).level;
    EXPECT_EQ(level, p.synthVoices[1].pool.ampEnv.value);
    EXPECT_GT(level, 0.0f);
    EXPECT_LT(level, 1.0f);

    // Once it has ended, the older voice is the newest in use.
    rig.set(tul::pid::AmpEnvRelease, 0.0f);
    rig.blocks(300);
    ASSERT_TRUE(rig.voice(1).silenced.load());
    EXPECT_EQ(p.newestVoiceInUse(), 0);
    EXPECT_EQ(p.waveMarker(1, 1).position, -1);
    rig.off(60);
    p.cancelAllVoices();
    rig.blocks(300);
    EXPECT_EQ(p.newestVoiceInUse(), -1);
}

// The editor's readers on one thread while the part renders notes on
// another: every value read is one the engine could have published.
TEST(Kernel, EditorReadersBesideTheRenderingThread) {
    KernelRig rig;
    DSPKernel::Part& p = rig.p();
    rig.set(tul::pid::AmpEnvRelease, 0.3f);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int round = 0; round < 40; ++round) {
            for (int n = 0; n < 6; ++n)
                rig.on(48 + 5 * n);
            rig.blocks(150);
            for (int n = 0; n < 6; ++n)
                rig.off(48 + 5 * n);
            rig.blocks(100);
        }
        done = true;
    });
    int sounding = 0;
    while (!done) {
        for (int v = 0; v < tul::kNumVoices; ++v) {
            for (const DSPKernel::Part::PlayPos& e : {p.ampEnvPlayPos(v), p.filterEnvPlayPos(v)}) {
                ASSERT_GE(e.stage, -1);
                ASSERT_LE(e.stage, dsp::kEnvFinished);
                if (e.stage >= 0) {
                    ASSERT_TRUE(e.level >= 0.0f && e.level <= 1.0f) << e.level;
                }
            }
            const DSPKernel::Part::PlayPos w = p.waveEnvPlayPos(v);
            ASSERT_GE(w.stage, -1);
            ASSERT_LE(w.stage, 7);
            ASSERT_TRUE(w.segmentPosition >= 0.0f && w.segmentPosition <= 1.0f);
            const DSPKernel::Part::WaveMarker m = p.waveMarker(v, 1);
            ASSERT_GE(m.position, -1);
            ASSERT_LE(m.position, 63);
            ASSERT_TRUE(m.level >= 0.0f && m.level <= 1.0f);
            sounding += m.position >= 0;
        }
        const int newest = p.newestVoiceInUse();
        ASSERT_GE(newest, -1);
        ASSERT_LT(newest, tul::kNumVoices);
        DSPKernel::Part::FilterReadout r{};
        if (p.filterReadout(newest, r)) {
            ASSERT_TRUE(std::isfinite(r.pitch) && std::isfinite(r.resonance));
        }
    }
    audio.join();
    EXPECT_GT(sounding, 0);
}

// An ensemble initialised without a product synth runs its own output
// stages: at their defaults the compressor delays by 44 samples and passes
// the level (its gain never goes below 1), the main volume 0.8 scales by
// 0.64, and the limiter leaves a signal below 0.85 alone.
TEST(Kernel, OutputChainWithoutProductSynth) {
    KernelRig rig;
    DSPKernel::Part& p = rig.p();
    p.ensemble.init(nullptr, &p.synthTimbre, p.synthVoices);
    rig.pushDefaults();
    rig.on(57, 40);
    std::vector<float> master;
    std::vector<float> out;
    for (int b = 0; b < 2000; ++b) {
        rig.block();
        for (int i = 0; i < 16; ++i) {
            float sum = 0.0f;
            for (int n = 0; n < tul::kNumVoices; ++n)
                if (rig.voice(n).state.load() != tul::kVoiceIdle)
                    sum += rig.voice(n).out[2][i];
            master.push_back(0.75f * sum);
            out.push_back(rig.left[i]);
        }
    }
    float loudest = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float expected = i < 44 ? 0.0f : 0.64f * master[i - 44];
        ASSERT_NEAR(out[i], expected, 1e-5f * std::fabs(expected) + 1e-9f) << i;
        loudest = std::max(loudest, std::fabs(out[i]));
    }
    EXPECT_GT(loudest, 0.05f);
    EXPECT_LT(loudest, 0.85f);
}

// --- parameter entry -------------------------------------------------------------

// The 21 instrument values at their defaults.
std::vector<float> instrumentDefaults() {
    std::vector<float> v;
    for (int r = DSPParams::kFirstInstrument; r < DSPParams::kFirstMulti; ++r)
        v.push_back(DSPParams::Infos[r].defaultValue);
    return v;
}

TEST(KernelParams, InstrumentSettings) {
    KernelRig rig(3);
    DSPKernel::Part& p = rig.p();
    std::vector<float> v = instrumentDefaults();

    struct EnableCase {
        float value;
        int state;
    } enables[] = {{2.0f, 2}, {1.99995f, 2}, {1.9999f, 1}, {0.0f, 0}, {7.0f, 7}};
    for (const EnableCase& c : enables) {
        v[0] = c.value;
        p.updateParams(v.data(), nullptr, false, 1);
        EXPECT_EQ(p.enableState, c.state) << c.value;
    }

    v[6] = 36.0f;
    v[7] = 300.0f; // low byte: 44
    v[8] = 20.0f;
    v[9] = 100.0f;
    p.updateParams(v.data(), nullptr, false, 1);
    EXPECT_EQ(p.keyLow, 36);
    EXPECT_EQ(p.keyHigh, 44);
    EXPECT_EQ(p.velocityLow, 20);
    EXPECT_EQ(p.velocityHigh, 100);

    // Records 200 to 207 in record order; the sustain switch is stored sixth.
    const int stored[8] = {DSPKernel::Part::kSwitchProgramChange, DSPKernel::Part::kSwitchPitchWheel,
                           DSPKernel::Part::kSwitchModWheel,      DSPKernel::Part::kSwitchChannelPressure,
                           DSPKernel::Part::kSwitchPolyPressure,  DSPKernel::Part::kSwitchVolume,
                           DSPKernel::Part::kSwitchPan,           DSPKernel::Part::kSwitchSustain};
    for (int k = 0; k < 8; ++k) {
        std::vector<float> w = instrumentDefaults();
        w[12 + k] = 0.0f;
        p.updateParams(w.data(), nullptr, false, 1);
        for (int s = 0; s < 8; ++s)
            EXPECT_EQ(p.controllerSwitches[s], s != stored[k]) << "record " << 200 + k << " switch " << s;
    }
}

TEST(KernelParams, VoiceModeSetsMonoAndTheAllocator) {
    KernelRig rig(1);
    DSPKernel::Part& p = rig.p();
    tul::VoiceAllocator& a = rig.timbre().performer.allocator;
    std::vector<float> v = instrumentDefaults();
    struct Case {
        int mode;
        bool returnToHeld;
        int priority;
    } cases[] = {{2, false, -1}, {3, false, 1}, {1, false, 0}, {5, true, -1},
                 {6, true, 1},   {4, true, 0},  {9, true, 0},  {0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        rig.timbre().values[tul::Performer::kMonoPid] = -5.0f; // marks whether the mono switch was sent
        v[20] = static_cast<float>(c.mode);
        p.updateParams(v.data(), nullptr, false, 1);
        EXPECT_EQ(p.voiceMode, c.mode);
        EXPECT_EQ(p.mono, c.mode > 0);
        EXPECT_EQ(stored(p, tul::Performer::kMonoPid), c.mode > 0 ? 1.0f : 0.0f);
        EXPECT_EQ(a.returnToHeldKey, c.returnToHeld);
        EXPECT_EQ(a.notePriority, c.priority);
        // The same mode again sends nothing.
        rig.timbre().values[tul::Performer::kMonoPid] = -5.0f;
        p.updateParams(v.data(), nullptr, false, 1);
        EXPECT_EQ(stored(p, tul::Performer::kMonoPid), -5.0f);
    }
    // Mono reaches the performer at the next block, and outlives a new
    // preparation, after which the push of the same mode sends nothing.
    v[20] = 5.0f;
    p.updateParams(v.data(), nullptr, false, 1);
    rig.block();
    EXPECT_EQ(rig.timbre().performer.monoFlag, 1);
    rig.kernel->prepare();
    p.updateParams(v.data(), nullptr, true, 1);
    rig.block();
    EXPECT_EQ(rig.timbre().performer.monoFlag, 1);
    EXPECT_TRUE(a.returnToHeldKey);
    EXPECT_EQ(a.notePriority, -1);
}

TEST(KernelParams, RecordLoopSendsChangedRecordsOnly) {
    KernelRig rig;
    DSPKernel::Part& p = rig.p();
    std::vector<float> values(188, 0.25f);
    std::vector<char> changedStore(188, 0);
    bool changed[188] = {};
    changed[12] = true;  // Osc1Wave
    changed[132] = true; // FilterFreq
    rig.timbre().values[13] = -3.0f;
    p.updateParams(values.data(), changed, false, 0);
    EXPECT_EQ(stored(p, 12), 0.25f);
    EXPECT_EQ(stored(p, 132), 0.25f);
    EXPECT_EQ(stored(p, 13), -3.0f);
    p.updateParams(values.data(), nullptr, true, 0);
    EXPECT_EQ(stored(p, 13), 0.25f);

    // Global records: 216 MasterVolume is pid 201; records without a pid are
    // skipped.
    std::vector<float> global(25, 0.5f);
    p.updateParams(global.data(), nullptr, true, 3);
    EXPECT_EQ(stored(p, 201), 0.5f);
    // Groups outside 0 to 4 do nothing.
    rig.timbre().values[201] = -3.0f;
    p.updateParams(global.data(), nullptr, true, 5);
    p.updateParams(global.data(), nullptr, true, -1);
    EXPECT_EQ(stored(p, 201), -3.0f);
}

TEST(KernelParams, KernelRoutesGroups) {
    KernelRig rig;
    DSPKernel& k = *rig.kernel;
    const auto clear = [&](int pid) {
        for (DSPKernel::Part& p : k.parts)
            p.ensemble.timbres[0].values[pid] = -3.0f;
    };
    const auto reached = [&](int pid) {
        std::vector<int> parts;
        for (int n = 0; n < DSPKernel::kNumParts; ++n)
            if (stored(k.parts[n], pid) != -3.0f)
                parts.push_back(n);
        return parts;
    };
    std::vector<float> v(188, 0.5f);

    for (int group : {2, 3}) {
        const int pid = group == 2 ? 196 : 201; // MultiVolume, MasterVolume
        k.multiMode = false;
        clear(pid);
        k.updateParams(v.data(), nullptr, 0.0f, true, group, 5);
        EXPECT_EQ(reached(pid), std::vector<int>{0});
        k.multiMode = true;
        clear(pid);
        k.updateParams(v.data(), nullptr, 0.0f, true, group, 0);
        EXPECT_EQ(reached(pid), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    }
    // Plug-in group: record 241 SoloOsc is pid 226.
    k.multiMode = false;
    clear(226);
    k.updateParams(v.data(), nullptr, 0.0f, true, 4, 3);
    EXPECT_EQ(reached(226), std::vector<int>{0});

    // Instrument group: record 189 InstVolume is pid 188; only parts 1 to 8.
    std::vector<float> inst = instrumentDefaults();
    for (int part : {0, 9, -1}) {
        clear(188);
        k.updateParams(inst.data(), nullptr, 0.0f, true, 1, part);
        EXPECT_TRUE(reached(188).empty()) << part;
    }
    clear(188);
    k.updateParams(inst.data(), nullptr, 0.0f, true, 1, 4);
    EXPECT_EQ(reached(188), std::vector<int>{4});

    // Sound group: any part 0 to 8.
    for (int part : {0, 8}) {
        clear(132);
        k.updateParams(v.data(), nullptr, 0.0f, true, 0, part);
        EXPECT_EQ(reached(132), std::vector<int>{part});
    }
    clear(132);
    k.updateParams(v.data(), nullptr, 0.0f, true, 0, 9);
    k.updateParams(v.data(), nullptr, 0.0f, true, 6, 0);
    EXPECT_TRUE(reached(132).empty());
}

// --- controllers -----------------------------------------------------------------

TEST(KernelControllers, ControlChanges) {
    KernelRig rig(2);
    DSPKernel::Part& p = rig.p();
    tul::Timbre& t = rig.timbre();

    p.cc(1, 127, rig.now());
    EXPECT_EQ(t.modWheel, 1.0f);
    EXPECT_EQ(t.controllerCount, 0); // not through setCC
    p.cc(1, 64, rig.now());
    EXPECT_FLOAT_EQ(t.modWheel, 64.0f / 127.0f);

    p.cc(7, 100, rig.now());
    p.cc(10, 27, rig.now());
    p.cc(74, 127, rig.now());
    ASSERT_EQ(t.controllerCount, 3);
    EXPECT_EQ(t.controllerList[0].controller, 7);
    EXPECT_EQ(t.controllerList[0].value, 100.0f / 127.0f);
    EXPECT_EQ(t.controllerList[1].controller, 10);
    EXPECT_EQ(t.controllerList[2].controller, 74);
    EXPECT_EQ(t.controllerList[2].value, 1.0f);

    p.cc(64, 64, rig.now());
    EXPECT_TRUE(t.performer.keys.sustainPedal);
    p.cc(64, 63, rig.now());
    EXPECT_FALSE(t.performer.keys.sustainPedal);

    // The instrument's switches: the sustain record off leaves volume and
    // pan acting; the wheel record off stops the wheel.
    std::vector<float> v = instrumentDefaults();
    v[19] = 0.0f; // InstSusPedEnable
    v[14] = 0.0f; // InstModWheelEnable
    p.updateParams(v.data(), nullptr, false, 1);
    p.cc(64, 127, rig.now());
    EXPECT_FALSE(t.performer.keys.sustainPedal);
    p.cc(1, 0, rig.now());
    EXPECT_FLOAT_EQ(t.modWheel, 64.0f / 127.0f);
    t.controllerCount = 0;
    p.cc(7, 1, rig.now());
    p.cc(10, 2, rig.now());
    EXPECT_EQ(t.controllerCount, 2);

    v[17] = 0.0f; // InstVolControlEnable
    v[18] = 0.0f; // InstPanControlEnable
    p.updateParams(v.data(), nullptr, false, 1);
    t.controllerCount = 0;
    p.cc(7, 1, rig.now());
    p.cc(10, 2, rig.now());
    p.cc(11, 3, rig.now());
    ASSERT_EQ(t.controllerCount, 1);
    EXPECT_EQ(t.controllerList[0].controller, 11);

    // Listed controllers reach the controller table at the next 64-sample
    // step of the timbre's clock.
    rig.blocks(4);
    EXPECT_EQ(t.controllerTable[11], 3.0f / 127.0f);
    EXPECT_EQ(t.controllerTable[10], 0.0f);
    EXPECT_EQ(t.controllerCount, 0);
}

// The wheel, the bend and controllers 2 and 11 reach the voices and the
// matrix through ramps of 100, 10 and 100 blocks.
TEST(KernelControllers, SmoothedSources) {
    KernelRig rig;
    tul::Timbre& t = rig.timbre();
    rig.blocks(4); // on a 64-sample step again
    rig.p().cc(1, 127, rig.now());
    t.pitchBend = -1.0f;
    rig.block();
    EXPECT_FLOAT_EQ(t.smoothedModWheel, 0.01f);
    EXPECT_FLOAT_EQ(t.smoothedPitchBend, -0.1f);
    rig.blocks(9);
    EXPECT_EQ(t.smoothedPitchBend, -1.0f);
    rig.blocks(90);
    EXPECT_EQ(t.smoothedModWheel, 1.0f);

    // Controllers 2 and 11 move only while a voice has a state.
    rig.p().cc(2, 127, rig.now());
    rig.p().cc(11, 127, rig.now());
    rig.blocks(200);
    EXPECT_EQ(t.controllerTable[2], 1.0f);
    EXPECT_EQ(t.smoothedCC2, 0.0f);
    EXPECT_EQ(t.smoothedCC11, 0.0f);
    // Restarted every 64 samples, each ramp closes 4 % of the remaining gap
    // per restart.
    rig.on(60);
    rig.blocks(400);
    EXPECT_NEAR(t.smoothedCC2, 1.0f - std::pow(0.96f, 100.0f), 0.01f);
    EXPECT_EQ(t.smoothedCC11, t.smoothedCC2);
}

// A new onset sets the key, velocity and voice-number sources; a note
// outside the keyboard is logged and takes the end note's pitch.
TEST(KernelControllers, OnsetSources) {
    KernelRig rig;
    tul::Timbre& t = rig.timbre();
    rig.on(60, 127);
    rig.block();
    EXPECT_NEAR(t.keySource, 0.0f, 1e-6f);
    EXPECT_EQ(t.velocitySource, 1.0f);
    EXPECT_EQ(t.voiceNumberSource, 0.0f);
    EXPECT_FALSE(t.newestOnset);
    rig.on(127, 50);
    rig.block();
    EXPECT_NEAR(t.keySource, 1.0f, 1e-5f);
    EXPECT_EQ(t.velocitySource, 50.0f / 127.0f);
    EXPECT_EQ(t.voiceNumberSource, 1.0f / 7.0f);

    // The voice allocator never queues such a note: put one in by hand.
    tul::Voice& v = rig.voice(5);
    v.queued.note = 130;
    t.newestOnsetVoice = &v;
    t.newestOnset = true;
    rig.block();
    EXPECT_NE(sv1test::logRingContents().find("Tuning::pitchForNote: Note out of range 130!\n"), std::string::npos);
    EXPECT_NEAR(t.keySource, 1.0f, 1e-5f);
    EXPECT_EQ(t.voiceNumberSource, 5.0f / 7.0f);
}

// The shared LFOs step at voice 0's turns and publish half their output.
TEST(KernelControllers, SharedLfos) {
    KernelRig rig;
    DSPKernel::Part& p = rig.p();
    rig.set(tul::pid::Lfo1Speed, 0.9f);
    rig.set(tul::pid::Lfo2Speed, 0.3f);
    std::vector<int> seen;
    for (int b = 0; b < 20000; ++b) {
        rig.block();
        if (p.synthTimbre.updateIndex != -1 && p.synthTimbre.selectedVoice == 0) {
            EXPECT_EQ(p.synthTimbre.sharedLfo1.load(), static_cast<std::int16_t>(p.sharedLfo1.output * 0.5f));
            EXPECT_EQ(p.synthTimbre.sharedLfo2.load(), static_cast<std::int16_t>(p.sharedLfo2.output * 0.5f));
            seen.push_back(p.synthTimbre.sharedLfo1.load());
        }
    }
    int lowest = 0, highest = 0;
    for (int s : seen) {
        lowest = std::min(lowest, s);
        highest = std::max(highest, s);
    }
    EXPECT_LT(lowest, -10000);
    EXPECT_GT(highest, 10000);

    // LFO 2 follows LFO 1 at a phase offset while the shift is on (rate 0
    // here, so that neither moves on after the offset is taken).
    rig.set(tul::pid::Lfo2PhaseShift, 0.5f);
    rig.set(tul::pid::Lfo1Speed, 0.0f);
    for (int b = 0; b < 2000; ++b) {
        rig.block();
        if (p.synthTimbre.updateIndex != -1 && p.synthTimbre.selectedVoice == 0) {
            ASSERT_EQ(static_cast<std::uint16_t>(p.sharedLfo2.phase - p.sharedLfo1.phase), 15163);
        }
    }
}

// The main volume belongs to the output chain that a bound product synth
// bypasses: reaching it through the configured controller map changes
// nothing.
TEST(KernelControllers, MainVolumeIsBypassed) {
    KernelRig rig;
    tul::Config::bindStore();
    ASSERT_TRUE(tul::Config::write(tul::kConfigPitch, "PidForCC20", "1413"));
    rig.kernel->prepare();
    rig.pushDefaults();
    rig.on(60);
    rig.blocks(100);
    rig.p().cc(20, 0, rig.now());
    rig.blocks(100);
    EXPECT_EQ(rig.ens().mainVolume.target, 0.0f);
    float loudest = 0.0f;
    for (int b = 0; b < 100; ++b) {
        rig.block();
        expectThreeQuartersOfVoices(rig, b);
        for (float s : rig.left)
            loudest = std::max(loudest, std::fabs(s));
    }
    EXPECT_GT(loudest, 0.1f);
}

} // namespace

// An assignable source is its smoothed value with its switch on (above 0.1)
// and 2 x value - 1 with it off, whether the switch is a registered
// parameter (590) or one that nothing registers (592), and it follows a
// switch set while the part runs.
TEST(Kernel, AssignableSourcesFollowTheirSwitches) {
    KernelRig rig;
    tul::Timbre& t = rig.timbre();
    struct Case {
        int source;    // 0 to 5
        int valuePid;  // the source's value
        int switchPid; // its switch
    } cases[] = {{0, tul::Timbre::AssignablePids[0], 590}, {2, tul::Timbre::AssignablePids[2], 592}};
    for (const Case& c : cases) {
        rig.set(c.valuePid, 0.75f);
        rig.set(c.switchPid, 0.0f);
        rig.blocks(200); // the value's ramp has arrived
        EXPECT_FLOAT_EQ(t.assignableSources[c.source], 0.5f) << c.switchPid;
        rig.set(c.switchPid, 1.0f);
        rig.block();
        EXPECT_FLOAT_EQ(t.assignableSources[c.source], 0.75f) << c.switchPid;
        rig.set(c.switchPid, 0.05f);
        rig.block();
        EXPECT_FLOAT_EQ(t.assignableSources[c.source], 0.5f) << c.switchPid;
    }
}

// The part's output, bit for bit: a busy phrase (eight voices sounding,
// releases, a stolen voice, pitch bend and mod wheel, a mono legato line)
// under six sounds that between them use both hardware revisions, both
// pitch paths ("True SV1" on and off), stepped and smooth waves, the fixed
// pitch mode, the fixed-waves positions, the converter's wrap and clamp with
// and without its high-pass, the bypassed filter, modulated cutoff and
// resonance, glides and temperaments, and settings changed while voices
// sound. Each rendering is folded into a hash
// and compared with the hash the voice code gave when it was recorded: any
// change to what the engine computes shows here, however small.
//
// The voice filter's reciprocal estimate is the processor's own, and CPU
// makers' estimates differ: the hashes hold for the estimate they were
// recorded with, which the test recognises by a fingerprint.
#include "support/kernelrig.h"

#include "engine/voice.h"
#include "synth/synthmod.h"
#include "synth/synthtimbre.h"
#include "synth/synthvoice.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using sv1test::KernelRig;
namespace pid = tul::pid;

namespace {

struct Hash {
    std::uint64_t h = 14695981039346656037ull; // FNV-1a, 64 bits
    void add(std::uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            h ^= (word >> (8 * i)) & 0xFFu;
            h *= 1099511628211ull;
        }
    }
    void add(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        add(bits);
    }
};

// The reciprocal estimate over one octave of mantissas.
std::uint64_t reciprocalFingerprint() {
    Hash h;
    for (int k = 0; k < 4096; ++k)
        h.add(_mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(1.0f + static_cast<float>(k) / 4096.0f))));
    return h.h;
}

struct Change {
    int block; // blocks into the phrase
    int pid;
    float value;
};

struct Sound {
    const char* name;
    int part; // 0 the single part; 1 an instrument of multi mode
    int voiceMode;
    std::vector<std::pair<int, float>> values; // engine values by pid
    bool mono;
    // Settings changed while the phrase plays: each voice takes them up at
    // its own next update, so for a while voices side by side differ.
    std::vector<Change> changes = {};
};

// clang-format off
const Sound kSounds[] = {
    {"revision A, True SV1, smooth waves, Equal",
     0,
     0,
     {{pid::SV1Revision, 0.0f},        {pid::SV1OriginalMode, 1.0f},   {pid::Osc1WaveMode, 1.0f},
      {pid::Osc1Wavetable, 5.0f},      {pid::Osc1Wave, 0.3f},          {pid::Osc1WaveMod1Source, 0.0f},
      {pid::Osc1WaveMod1Control, 21.0f}, {pid::Osc1WaveMod1Amount, 0.8f}, {pid::FilterFreq, 0.55f},
      {pid::FilterReso, 0.7f},         {pid::CutoffMod1Source, 1.0f},  {pid::CutoffMod1Control, 21.0f},
      {pid::CutoffMod1Amount, 0.85f},  {pid::CutoffMod2Source, 3.0f},  {pid::CutoffMod2Amount, 0.7f},
      {pid::ResoModSource, 0.0f},      {pid::ResoModAmount, 0.7f},     {pid::FilterEnvAmnt, 0.8f},
      {pid::FilterEnvDelay, 0.1f},     {pid::FilterEnvAttack, 0.3f},   {pid::FilterEnvDecay, 0.5f},
      {pid::FilterEnvSustain, 0.4f},   {pid::Lfo1Speed, 0.6f},         {pid::Lfo2Speed, 0.45f},
      {pid::Lfo2Waveform, 2.0f},       {pid::NoiseVolume, 0.5f},       {pid::DACFilter, 1.0f},
      {pid::Osc1Mod1Source, 0.0f},     {pid::Osc1Mod1Control, 21.0f},  {pid::Osc1Mod1Amount, 0.7f},
      {pid::PanModSource, 1.0f},       {pid::PanModAmount, 0.9f},      {pid::AmpEnvAttack, 0.0f},
      {pid::GlideType, 2.0f},          {pid::GlideRate, 0.4f},         {pid::Temperament, 8.0f}},
     false},
    {"revision B, True SV1, stepped waves, fixed waves, Rand 2",
     0,
     0,
     {{pid::SV1Revision, 1.0f},       {pid::SV1OriginalMode, 1.0f},    {pid::Osc1WaveMode, 0.0f},
      {pid::Osc1Wavetable, 17.0f},    {pid::Osc1Wave, 0.9f},           {pid::Osc1WaveMod1Source, 1.0f},
      {pid::Osc1WaveMod1Control, 21.0f}, {pid::Osc1WaveMod1Amount, 0.9f}, {pid::Osc1WaveEnvAmnt, 0.9f},
      {pid::DACFilter, 0.0f},         {pid::FilterFreq, 0.6f},         {pid::FilterReso, 1.0f},
      {pid::Osc1Mod2Source, 12.0f},   {pid::Osc1Mod2Amount, 0.9f},     {pid::Osc1Mod2Quantize, 3.0f},
      {pid::CutoffMod1Source, 12.0f}, {pid::CutoffMod1Control, 21.0f}, {pid::CutoffMod1Amount, 0.2f},
      {pid::CutoffMod2Source, 0.0f},  {pid::CutoffMod2Amount, 0.8f},   {pid::AmpEnvAttack, 0.3f},
      {pid::AmpEnvRelease, 0.3f},     {pid::Lfo1Waveform, 4.0f},       {pid::Lfo1Humanize, 3.0f},
      {pid::Lfo1Speed, 0.7f},         {pid::NoiseVolume, 1.0f},        {pid::VolumeMod1Source, 1.0f},
      {pid::VolumeMod1Control, 21.0f}, {pid::VolumeMod1Amount, 0.3f},  {pid::Temperament, 3.0f}},
     false},
    {"revision A, own oscillator modes, fixed pitch, clamped converter",
     0,
     0,
     {{pid::SV1Revision, 0.0f},       {pid::SV1OriginalMode, 0.0f},   {pid::Osc1WaveMode, 0.0f},
      {pid::Osc2WaveMode, 1.0f},      {pid::Osc1Wavetable, 9.0f},     {pid::Osc2Wavetable, 12.0f},
      {pid::Osc2PitchMode, 1.0f},     {pid::ASICBug, 0.0f},           {pid::DACFilter, 1.0f},
      {pid::Osc1LimitWaves, 1.0f},    {pid::Osc1Wave, 0.95f},         {pid::Osc2Wave, 0.4f},
      {pid::Osc2WaveMod1Source, 0.0f}, {pid::Osc2WaveMod1Control, 21.0f}, {pid::Osc2WaveMod1Amount, 0.85f},
      {pid::Osc1Volume, 1.0f},        {pid::Osc2Volume, 1.0f},        {pid::FilterFreq, 0.7f},
      {pid::FilterReso, 0.5f},        {pid::CutoffMod1Source, 0.0f},  {pid::CutoffMod1Control, 21.0f},
      {pid::CutoffMod1Amount, 0.9f},  {pid::Lfo1Speed, 0.5f},         {pid::Osc2Mod1Source, 1.0f},
      {pid::Osc2Mod1Control, 21.0f},  {pid::Osc2Mod1Amount, 0.75f},   {pid::Osc2Detune, 0.6f},
      {pid::NoiseVolume, 0.3f}},
     false},
    {"revision B, own modes, filter bypassed, wrapping converter, instrument part",
     1,
     0,
     {{pid::SV1Revision, 1.0f},      {pid::SV1OriginalMode, 0.0f},   {pid::FilterBypass, 1.0f},
      {pid::ASICBug, 1.0f},          {pid::Osc1WaveMode, 1.0f},      {pid::Osc2WaveMode, 0.0f},
      {pid::Osc1Wavetable, 3.0f},    {pid::Osc2Wavetable, 30.0f},    {pid::Osc1Volume, 1.0f},
      {pid::Osc2Volume, 0.8f},       {pid::NoiseVolume, 0.6f},       {pid::InstPan, 0.3f},
      {pid::InstPanMod, 2.0f},       {pid::PanModSource, 0.0f},      {pid::PanModAmount, 0.8f},
      {pid::InstDetune, 0.6f},       {pid::InstTranspose, 26.0f},    {pid::InstTemperament, 4.0f},
      {pid::CutoffMod1Source, 0.0f}, {pid::CutoffMod1Amount, 0.9f},  {pid::AmpEnvRelease, 0.2f}},
     false},
    {"revision A, True SV1, mono legato with glide, Rand 1",
     1,
     4,
     {{pid::SV1Revision, 0.0f},   {pid::SV1OriginalMode, 1.0f}, {pid::GlideType, 5.0f},
      {pid::GlideMode, 1.0f},     {pid::GlideRate, 0.5f},       {pid::InstTemperament, 2.0f},
      {pid::FilterFreq, 0.45f},   {pid::FilterReso, 0.9f},      {pid::FilterEnvAmnt, 0.9f},
      {pid::FilterEnvDecay, 0.6f}, {pid::FilterEnvSustain, 0.2f}, {pid::AmpEnvAttack, 0.2f},
      {pid::CutoffMod1Source, 1.0f}, {pid::CutoffMod1Control, 21.0f}, {pid::CutoffMod1Amount, 0.7f}},
     true},
    {"switches while playing: high-pass, bypass, revision, wave mode, True SV1",
     0,
     0,
     {{pid::SV1Revision, 0.0f},       {pid::SV1OriginalMode, 0.0f},   {pid::DACFilter, 1.0f},
      {pid::FilterBypass, 0.0f},      {pid::Osc1WaveMode, 1.0f},      {pid::Osc2WaveMode, 1.0f},
      {pid::Osc1Wavetable, 7.0f},     {pid::Osc2Wavetable, 20.0f},    {pid::FilterFreq, 0.5f},
      {pid::FilterReso, 0.8f},        {pid::CutoffMod1Source, 0.0f},  {pid::CutoffMod1Control, 21.0f},
      {pid::CutoffMod1Amount, 0.8f},  {pid::Lfo1Speed, 0.55f},        {pid::NoiseVolume, 0.4f},
      {pid::Osc1WaveMod1Source, 1.0f}, {pid::Osc1WaveMod1Control, 21.0f}, {pid::Osc1WaveMod1Amount, 0.8f}},
     false,
     {{500, pid::DACFilter, 0.0f},
      {900, pid::FilterBypass, 1.0f},
      {1300, pid::SV1Revision, 1.0f},
      {1700, pid::DACFilter, 1.0f},
      {1700, pid::Osc1WaveMode, 0.0f},
      {2100, pid::FilterBypass, 0.0f},
      {2100, pid::SV1OriginalMode, 1.0f},
      {2600, pid::SV1OriginalMode, 0.0f},
      {2600, pid::ASICBug, 1.0f},
      {3100, pid::SV1Revision, 0.0f}}},
};
// clang-format on

struct Rendering {
    std::uint64_t hash;
    float loudest;    // largest magnitude of either channel
    int mostSounding; // most voices sounding at once
};

// The rendering of one sound: the part's 16-sample blocks through a phrase,
// then its tail.
Rendering render(const Sound& sound) {
    // The process-wide generators restart, so the rendering does not depend
    // on what ran before it in this process.
    tul::SynthVoice::startPositionGen = 1846;
    tul::SynthTimbre::randMemGen = 1846;
    tul::SynthTimbre::jitterRNG = 1846;

    KernelRig rig(sound.part);
    if (sound.part > 0) {
        // The instrument records at their defaults, the voice mode as given.
        float inst[DSPParams::kFirstMulti - DSPParams::kFirstInstrument];
        for (int i = 0; i < DSPParams::kFirstMulti - DSPParams::kFirstInstrument; ++i) {
            const DSPParams::Info& r = DSPParams::Infos[DSPParams::kFirstInstrument + i];
            inst[i] = r.pid == pid::InstVoiceAllocMode ? static_cast<float>(sound.voiceMode) : r.defaultValue;
        }
        rig.p().updateParams(inst, nullptr, true, DSPKernel::kGroupInstrument);
    }
    for (const auto& [p, v] : sound.values)
        rig.set(p, v);

    Hash h;
    float loudest = 0.0f;
    int mostSounding = 0;
    int played = 0;
    const auto run = [&](int blocks) {
        for (int b = 0; b < blocks; ++b) {
            for (const Change& c : sound.changes)
                if (c.block == played)
                    rig.set(c.pid, c.value);
            ++played;
            rig.block();
            for (int i = 0; i < DSPKernel::kBlock; ++i) {
                h.add(rig.left[i]);
                h.add(rig.right[i]);
                loudest = std::max({loudest, std::fabs(rig.left[i]), std::fabs(rig.right[i])});
            }
            int sounding = 0;
            for (int n = 0; n < tul::kNumVoices; ++n)
                sounding += rig.voice(n).state.load() != tul::kVoiceIdle && !rig.voice(n).silenced.load();
            mostSounding = std::max(mostSounding, sounding);
        }
    };
    const auto bend = [&](float v) { rig.ens().setPitchBend(0, v, rig.now(), 0, 0, -1); };

    if (sound.mono) {
        // Overlapping keys: each new key glides on from the sounding one.
        const int line[] = {48, 55, 52, 60, 58, 64, 50};
        rig.on(line[0], 100);
        run(300);
        for (int i = 1; i < 7; ++i) {
            rig.on(line[i], 60 + 9 * i);
            run(60);
            rig.off(line[i - 1]);
            run(i == 3 ? 900 : 300);
        }
        bend(0.5f);
        run(400);
        rig.off(line[6]);
        run(3000);
        return {h.h, loudest, mostSounding};
    }

    const int chord[] = {48, 55, 60, 64, 67, 71, 74, 79};
    for (int i = 0; i < 8; ++i) {
        rig.on(chord[i], 50 + 10 * i);
        run(150);
    }
    bend(0.4f);
    run(300);
    rig.p().cc(1, 100, rig.now());
    run(400);
    rig.off(55);
    rig.off(64);
    run(200);
    rig.on(62, 90);
    rig.on(69, 127);
    run(300);
    rig.on(84, 110); // a ninth key takes a sounding voice
    run(500);
    bend(-0.6f);
    rig.p().cc(1, 20, rig.now());
    run(500);
    for (int n : {48, 60, 62, 67, 69, 71, 74, 79, 84})
        rig.off(n);
    run(2800);
    return {h.h, loudest, mostSounding};
}

// The estimate the hashes below were recorded with, and the hashes.
constexpr std::uint64_t kRecordedFingerprint = 0x0cef746b3974f247ull;
constexpr std::uint64_t kRecordedHashes[] = {0xade0709782b13aa3ull, 0xb2989ebe4f13a535ull, 0x1e2d0df2eb714ae5ull,
                                             0x2785749d4fa71c04ull, 0x767a94b31ad4d3bdull, 0x53cc93fe873ae4d9ull};

TEST(OutputIdentity, BusyPhraseRendersTheRecordedSamples) {
    constexpr std::size_t kNumSounds = sizeof kSounds / sizeof kSounds[0];
    static_assert(sizeof kRecordedHashes / sizeof kRecordedHashes[0] == kNumSounds, "one hash per sound");
    std::uint64_t got[kNumSounds];
    std::string all;
    for (std::size_t s = 0; s < kNumSounds; ++s) {
        const Rendering r = render(kSounds[s]);
        got[s] = r.hash;
        char text[32];
        std::snprintf(text, sizeof text, "0x%016llxull, ", static_cast<unsigned long long>(r.hash));
        all += text;
        // The phrase is busy: every sound is heard, and all eight voices
        // sound at once in the polyphonic ones.
        EXPECT_GT(r.loudest, 0.05f) << kSounds[s].name;
        EXPECT_EQ(r.mostSounding, kSounds[s].mono ? 1 : tul::kNumVoices) << kSounds[s].name;
    }
    const std::uint64_t fingerprint = reciprocalFingerprint();
    if (fingerprint != kRecordedFingerprint) {
        char text[32];
        std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(fingerprint));
        GTEST_SKIP() << "this processor's reciprocal estimate (fingerprint " << text
                     << ") is not the one the hashes were recorded with; its hashes: " << all;
    }
    for (std::size_t s = 0; s < kNumSounds; ++s)
        EXPECT_EQ(got[s], kRecordedHashes[s]) << kSounds[s].name << "; all hashes now: " << all;
}

} // namespace

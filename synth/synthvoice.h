// The product voice: two wavetable oscillators, noise and converter stage,
// the filter with its control smoothers, the modulation pool with its
// generators, and the readouts the editor shows. Eight per part, each bound
// to one framework voice.
#pragma once

#include "synth/filter.h"
#include "synth/oscillator.h"
#include "synth/synthmod.h"

#include <atomic>
#include <cstdint>

namespace dsp {
class StereoFilterFeed;
}

namespace tul {

class Synth;
class SynthData;
class Timbre;
class Voice;
struct VoiceLaneWork;

class SynthVoice {
public:
    Synth* synth = nullptr;
    SynthData* synthData = nullptr;
    Timbre* timbre = nullptr; // where all parameters are read
    Voice* voice = nullptr;   // the framework voice: index, note, velocities, output blocks, cancel state

    std::uint8_t originalMode = 1; // "True SV1"
    float notePitch = 60.0f;       // semitones, from the framework voice's tuning

    dsp::SV1WavetableOsc osc1;
    dsp::SV1WavetableOsc osc2;
    std::atomic<int> waveReadout1{0};
    std::atomic<int> waveReadout2{0};

    dsp::SV1Noise noise;
    std::int16_t heldNoise = 512;

    dsp::SV1Filter filter;
    bool filterBypass = false;              // acts only outside "True SV1" mode
    std::atomic<int> filterPitchReadout{0}; // filter pitch x 16384
    std::atomic<int> filterResoReadout{0};  // mapped resonance x 16384
    dsp::SV1Dither dither;
    dsp::CutoffRamp cutoffRamp;

    dsp::SV1Smoother cutoffSmoother;
    dsp::SV1Smoother resoSmoother;
    dsp::SV1Smoother ampSmoother;
    dsp::SV1Smoother panSmoother;

    // Modulation sources and slots, LFOs, envelopes, wave envelopes, the
    // voice's index, last tick and sample count, and the attack copies.
    SynthModPool pool;
    std::atomic<int> lfoReadout1{0};
    std::atomic<int> lfoReadout2{0};

    // Wrap flag, converter curve, converter-filter flag, its coefficients
    // and state.
    dsp::SV1Converter converter;

    float velocitySquared = 1.0f;
    std::uint8_t releaseTrigger = 0;      // set by the framework voice
    std::uint8_t released = 0;            // done flag tested by the framework voice
    std::uint8_t onsetTrigger = 0;        // set by the framework voice's onset
    std::uint8_t firstBlock = 0;          // this block started a note
    std::uint64_t earlyStepCountdown = 0; // samples

    // One 16-sample block into the framework voice's output blocks 2 and 3
    // (left, right): note start at the voice's turn, control update, the
    // per-sample sources, filter, amplifier and pan, a queued release and
    // the cancel fade. The same as pass2Begin, renderBlock of this voice
    // alone and pass2End.
    void pass2();

    // The block in three steps, so that a part can render its voices
    // together. pass2Begin: the voice's turn and, at it, a queued note's
    // start; returns whether the voice renders samples in this block (false
    // while its note waits for its turn: the block is then silent).
    bool pass2Begin();
    // Whether pass2Begin will start the queued note in this block: the note
    // start reads the voice that played the previous note, so every voice
    // before this one must have finished its block by then.
    bool startsNoteThisBlock() const;
    // The samples of the block for voices whose pass2Begin returned true,
    // each exactly as if rendered alone (control events at their samples).
    // Any number of voices; up to eight at a time share SSE lanes, in the
    // workspace given (a part keeps one; without it, one for the call). A
    // lone voice or two wait on their filters' long chains; output frames
    // waiting for the anti-alias filter (feed, if given) are run meanwhile.
    static void renderBlock(SynthVoice* const* voices, int count, VoiceLaneWork& work,
                            dsp::StereoFilterFeed* feed = nullptr);
    static void renderBlock(SynthVoice* const* voices, int count);
    // A queued release and the cancel fade.
    void pass2End();

    // Amplitude target from the amplifier envelope, volumes and modulation.
    void updateVCA();

    // The glide of a silent voice: at its turn, both oscillators' glide
    // pitches move on towards their last targets, so that the next note's
    // glide starts from where the previous one would have got to.
    void idleGlide();

    // Draws for the oscillators' random start positions, shared by all
    // voices; stepped atomically (instances may render on different threads).
    static std::atomic<std::uint32_t> startPositionGen;

    // Filter targets from parameters, modulation and calibration; once per
    // control update.
    void updateFilter();

    // Velocity curves 6 to 9 ("User 1" to "User 4") of the part play each
    // 7-bit velocity as the entry of that user velocity table.
    static constexpr int kFirstUserVelocityCurve = 6;

private:
    friend class VoiceLanes;

    // This block's sample of the control update (-1 none) and whether the
    // filter runs (fixed for the whole block, as the mode was at its start).
    int blockUpdateSample = -1;
    bool blockFiltered = true;

    float param(int pid) const;
    // A note's 7-bit velocity after the part's velocity curve: the user
    // table's entry (read as a relaxed atomic byte, the table being edited
    // on the message thread) for the user curves, else the velocity itself.
    int curvedVelocity(int velocity) const;
    void noteStart();
    void controlUpdate();
    void updateSources();
    void updateOscillators();
    void updatePitch();
    void updatePan();
    void applyRelease();
    void applyCancelFade(float* left, float* right) const;
    // The control events at sample k of this block (the control update, the
    // early step of a zero attack); returns the next sample after k that has
    // one, or 16.
    int controlEventsAt(int k);
    // Samples k+1 to end-1 carry no control event: the early-step countdown
    // moves past them.
    void skipEventFreeSamples(int k, int end);
};

} // namespace tul

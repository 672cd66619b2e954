// The framework voice: request records and the voice state machine.
//
// The voice allocator writes requests (onset, legato onset, release) into a
// voice and publishes the voice's new state; the voice carries them out at
// its next 16-sample block in calc16, which then runs the product voice bound
// to it. Everything here runs on the audio thread, except that the editor
// reads the state, silenced and cancel flags and the published onset time
// from the message thread.
#pragma once

#include "engine/params.h"

#include <atomic>
#include <cstdint>

namespace dsp {
class StereoFilterFeed;
}

namespace tul {

class Timbre;
class SynthVoice;
struct VoiceLaneWork;

enum VoiceState {
    kVoiceIdle = 0,
    kVoiceOnsetQueued = 1,
    kVoiceActive = 2,
    kVoiceLegatoQueued = 3,
    kVoiceReleaseQueued = 4,
    kVoiceReleasing = 5,
};

constexpr int kVoiceBlockSamples = 16;
constexpr int kVoiceFadeBlocks = 256; // fade of a stolen or cancelled voice: 4,096 samples

class Voice {
public:
    // A note as the allocator queues it, and as the voice plays it.
    struct NoteRecord {
        int note = 0;
        int previousNote = -1;
        float velocity = 0.0f;
        std::int64_t time = 0;
        int source = 0;
        int voiceNumber = 0;  // 0 to voices per note - 1
        int playingCount = 0; // voices of the timbre playing when this voice was chosen
    };

    Voice() = default;
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    ParamHost paramHost;
    int index = 0;
    Timbre* owner = nullptr;
    SynthVoice* synthVoice = nullptr;

    // Written by the allocator.
    NoteRecord queued;
    float queuedReleaseVelocity = 0.0f;
    std::int64_t queuedReleaseTime = 0;

    // Current note record, copied from the queued one at onset.
    int note = 0;
    int previousNote = -1;
    float velocity = 0.0f;
    std::int64_t onsetTime = 0;
    int source = 0;
    int voiceNumber = 0;
    int playingCount = 0;

    // Copied from the queued release when the release starts.
    float releaseVelocity = 0.0f;
    std::int64_t releaseStartTime = 0;

    // Published with atomic exchanges: the editor reads it on another thread.
    std::atomic<int> state{kVoiceIdle};

    std::int64_t endTime = 0;
    std::int64_t samplesSinceOnset = 0;
    std::int64_t releasePosition = 0; // samples since onset when the release started
    float pitch = 0.0f;               // semitones, from the tuning
    float previousPitch = 0.0f;       // 0 when there is no previous note
    float levelVelocity = 0.0f;       // the current velocity; 0 after the note ended

    // Four output blocks. Blocks 2 and 3 are the product voice's left and
    // right output. Blocks 0 and 1 are the framework's own per-voice output,
    // which nothing in this system renders into: they are kept zero so that
    // a reader of any block never sees stale samples.
    alignas(16) float out[4][kVoiceBlockSamples] = {};
    float monitor = 0.0f; // (left + right) / 2 of the block's first sample

    // Read by the editor as well.
    std::atomic<bool> silenced{true};              // finished its note (or never had one)
    std::atomic<bool> cancelled{false};            // fading out
    std::atomic<std::int64_t> onsetTimeReadout{0}; // onsetTime, published at every onset
    int fadeCountdown = kVoiceFadeBlocks;          // blocks left of the fade

    // The five layer values (pids 476 to 480) bound on the voice's endpoint
    // when the voices are assigned to a timbre.
    static constexpr int kFirstLayerPid = 476;
    float layerValues[5] = {};

    // Playing: about to start (or holding) a note that counts for the
    // allocator. A stolen voice that still fades out its old note does not.
    bool isPlaying() const;

    // The note the voice plays or is about to play: the queued note while an
    // onset is queued (states 1 and 3), else the current note.
    int effectiveNote() const;

    // One 16-sample block: parameter queues, state machine, product voice.
    void calc16();

    // One block of count voices (at most kNumVoices at a time are rendered
    // together, in the part's lane workspace), with the same result as
    // calc16 on each in turn. Output frames waiting for their anti-alias
    // filter, if given, may be run meanwhile (SynthVoice::renderBlock).
    static void calc16(Voice* voices, int count, VoiceLaneWork& work, dsp::StereoFilterFeed* feed = nullptr);

    // Starts the queued note; called only by calc16.
    void onset(bool legato);

private:
    // calc16 before and after the product voice's block: parameter queues,
    // state machine and the silent voice's block (returns whether the voice
    // sounds, i.e. its product voice runs); the end of a released or faded
    // note and the block's bookkeeping.
    bool begin16();
    void end16(bool sounding);
    // The whole block of an idle, silent voice with nothing queued, done at
    // once (returns false, doing nothing, for any other voice).
    bool restingBlock();
    // The four output blocks are zero and only a resting block has run since
    // they were cleared.
    bool outputZero = false;

    // End-of-note bookkeeping shared by the ends of a note.
    void finishNote();
    void clearOutput();
    void markEvent();
};

} // namespace tul

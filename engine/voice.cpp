#include "engine/voice.h"

#include "engine/debug.h"
#include "engine/ensemble.h"
#include "engine/timbre.h"
#include "synth/synthmod.h"
#include "synth/synthtimbre.h"
#include "synth/synthvoice.h"

#include <cstring>

namespace tul {

// Voice trace level: off in this system.
constexpr int kVoiceTrace = 11;

bool Voice::isPlaying() const {
    if (cancelled.load(std::memory_order_relaxed))
        return false;
    switch (state.load(std::memory_order_relaxed)) {
    case kVoiceActive: return true;
    case kVoiceOnsetQueued:
        // A voice stolen while sounding fades out its old note first.
        return silenced.load(std::memory_order_relaxed);
    case kVoiceLegatoQueued:
        // A legato request is only ever made on a voice that plays (or
        // waits to play) a note of its own; a stolen voice still fading is
        // excluded above by its cancel flag.
        return true;
    default: return false;
    }
}

int Voice::effectiveNote() const {
    const int s = state.load(std::memory_order_relaxed);
    return s == kVoiceOnsetQueued || s == kVoiceLegatoQueued ? queued.note : note;
}

void Voice::clearOutput() { std::memset(out, 0, sizeof out); }

void Voice::markEvent() {
    SynthTimbre* st = owner ? owner->synthTimbre : nullptr;
    if (st && index >= 0 && index < kNumVoices)
        st->voiceEventMask |= 1 << index;
}

void Voice::finishNote() {
    silenced.store(true);
    cancelled.store(false);
    endTime = onsetTime + samplesSinceOnset;
    levelVelocity = 0.0f;
}

void Voice::calc16() {
    const bool sounding = begin16();
    if (sounding) {
        if (synthVoice) {
            synthVoice->pass2();
        } else {
            std::memset(out[2], 0, sizeof out[2]);
            std::memset(out[3], 0, sizeof out[3]);
        }
    }
    end16(sounding);
}

void Voice::calc16(Voice* voices, int count, VoiceLaneWork& work, dsp::StereoFilterFeed* feed) {
    // Each voice's block is begin16, the product voice's block and end16, in
    // voice order; the product voices that render samples do so together.
    // Voices share nothing within a block but one thing: a note start reads
    // the voice that played the previous note, which must then have
    // finished its block if it comes first, and not have begun it if it
    // comes later. The voices before a note start are finished first.
    Voice* pending[kNumVoices];
    SynthVoice* rendering[kNumVoices] = {};
    int numPending = 0;
    int numRendering = 0;
    const auto finish = [&] {
        if (numRendering > 0)
            SynthVoice::renderBlock(rendering, numRendering, work, feed);
        for (int i = 0; i < numPending; ++i) {
            pending[i]->synthVoice->pass2End();
            pending[i]->end16(true);
        }
        numPending = 0;
        numRendering = 0;
    };

    for (int n = 0; n < count; ++n) {
        Voice& v = voices[n];
        if (v.restingBlock())
            continue;
        const bool sounding = v.begin16();
        SynthVoice* sv = v.synthVoice;
        if (!sounding || !sv) {
            if (sounding) {
                std::memset(v.out[2], 0, sizeof v.out[2]);
                std::memset(v.out[3], 0, sizeof v.out[3]);
            }
            v.end16(sounding);
            continue;
        }
        if (numPending == kNumVoices || sv->startsNoteThisBlock())
            finish();
        pending[numPending++] = &v;
        if (sv->pass2Begin())
            rendering[numRendering++] = sv;
    }
    finish();
}

// What begin16 and end16 make of an idle, silent voice with nothing queued:
// most voices most of the time.
inline bool Voice::restingBlock() {
    if (state.load(std::memory_order_relaxed) != kVoiceIdle || !silenced.load(std::memory_order_relaxed) ||
        !paramHost.queuesEmpty())
        return false;
    // Zero already since the last resting block: nothing writes the blocks
    // outside a voice's own non-resting block steps, which clear the mark.
    if (!outputZero) {
        std::memset(out[0], 0, sizeof out[0]);
        std::memset(out[1], 0, sizeof out[1]);
        std::memset(out[2], 0, sizeof out[2]);
        std::memset(out[3], 0, sizeof out[3]);
        outputZero = true;
    }
    // The idle glide moves only at the voice's turn, and no voice has one in
    // a block without an update.
    const SynthTimbre* st = owner ? owner->synthTimbre : nullptr;
    if (synthVoice && !(st && st->updateIndex == -1))
        synthVoice->idleGlide();
    monitor = 0.0f;
    samplesSinceOnset += kVoiceBlockSamples;
    return true;
}

bool Voice::begin16() {
    outputZero = false; // this block writes the output blocks
    paramHost.processQueues();

    switch (state.load(std::memory_order_relaxed)) {
    case kVoiceIdle:
        std::memset(out[0], 0, sizeof out[0]);
        std::memset(out[1], 0, sizeof out[1]);
        break;
    case kVoiceOnsetQueued: {
        const bool mono = owner && owner->performer.monoFlag != 0;
        if (silenced.load(std::memory_order_relaxed) || mono) {
            onset(false);
        } else if (!cancelled.load(std::memory_order_relaxed)) {
            // Stolen while sounding: fade the old note out first.
            Debug::log(kVoiceTrace, "Voice %d: calcPass1 didCancel for note %d\n", index, note);
            fadeCountdown = kVoiceFadeBlocks;
            cancelled.store(true);
        }
        break;
    }
    case kVoiceLegatoQueued: onset(true); break;
    case kVoiceReleaseQueued:
        Debug::log(kVoiceTrace, "Voice %d: release note %d\n", index, note);
        state.exchange(kVoiceReleasing);
        releasePosition = samplesSinceOnset;
        releaseVelocity = queuedReleaseVelocity;
        releaseStartTime = queuedReleaseTime;
        if (synthVoice)
            synthVoice->releaseTrigger = 1;
        markEvent();
        break;
    default: // active, releasing
        break;
    }

    if (!silenced.load(std::memory_order_relaxed))
        return true;
    std::memset(out[2], 0, sizeof out[2]);
    std::memset(out[3], 0, sizeof out[3]);
    if (state.load(std::memory_order_relaxed) == kVoiceReleasing) {
        // Released before its onset ever ran: there is no sound to let ring
        // out, and left here the voice would stay "releasing" for good with a
        // release pending in its product voice.
        Debug::log(kVoiceTrace, "Voice %d: end note %d\n", index, note);
        state.exchange(kVoiceIdle);
        if (synthVoice)
            synthVoice->releaseTrigger = 0;
        finishNote();
    }
    if (synthVoice)
        synthVoice->idleGlide();
    return false;
}

void Voice::end16(bool sounding) {
    if (!sounding) {
        // Its output blocks are zero.
        monitor = 0.0f;
        samplesSinceOnset += kVoiceBlockSamples;
        return;
    }

    if (state.load(std::memory_order_relaxed) == kVoiceReleasing && synthVoice && synthVoice->released &&
        synthVoice->pool.ampEnv.state.load(std::memory_order_relaxed) == dsp::kEnvFinished) {
        Debug::log(kVoiceTrace, "Voice %d: end note %d\n", index, note);
        state.exchange(kVoiceIdle);
        clearOutput();
        finishNote();
        monitor = 0.0f;
    }

    if (cancelled.load(std::memory_order_relaxed)) {
        --fadeCountdown;
        // At or below 0 (not only at exactly 0), so that a fade started with
        // a spent countdown still ends.
        if (fadeCountdown <= 0) {
            Debug::log(kVoiceTrace, "Voice %d: end note %d\n", index, note);
            // A stolen voice keeps its queued onset and output; the new note
            // starts at the next block.
            if (state.load(std::memory_order_relaxed) != kVoiceOnsetQueued) {
                state.exchange(kVoiceIdle);
                clearOutput();
            }
            finishNote();
        }
    }

    monitor = (out[2][0] + out[3][0]) * 0.5f;
    samplesSinceOnset += kVoiceBlockSamples;
}

void Voice::onset(bool legato) {
    // A legato request on a voice that sounds nothing yet (its onset was
    // still queued) has no note to continue: it starts the note.
    if (silenced.load(std::memory_order_relaxed))
        legato = false;

    Debug::log(kVoiceTrace, "Voice %d: onset note %d %s\n", index, queued.note, legato ? "legato" : "");
    state.exchange(kVoiceActive);

    note = queued.note;
    previousNote = queued.previousNote;
    velocity = queued.velocity;
    onsetTime = queued.time;
    onsetTimeReadout.store(onsetTime, std::memory_order_relaxed);
    source = queued.source;
    voiceNumber = queued.voiceNumber;
    playingCount = queued.playingCount;
    samplesSinceOnset = 0;

    if (!legato)
        clearOutput();
    levelVelocity = velocity;

    const Tuning* tuning = owner && owner->ensemble ? &owner->ensemble->tuning : nullptr;
    pitch = tuning ? tuning->pitchForNote(note) : static_cast<float>(note);
    previousPitch =
        previousNote >= 0 ? (tuning ? tuning->pitchForNote(previousNote) : static_cast<float>(previousNote)) : 0.0f;

    if (synthVoice) {
        const int mode = owner ? paramInt(owner->getParam(pid::InstVoiceAllocMode)) : 0;
        synthVoice->notePitch = pitch;
        // Single-trigger modes glide on without restarting the envelopes.
        if (!(legato && mode > 3)) {
            synthVoice->onsetTrigger = 1;
            // A release still pending belongs to the previous note.
            synthVoice->releaseTrigger = 0;
            synthVoice->earlyStepCountdown = 0;
            markEvent();
        }
    }

    silenced.store(false);
    cancelled.store(false);
}

} // namespace tul

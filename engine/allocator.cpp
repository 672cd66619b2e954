#include "engine/allocator.h"

#include "engine/debug.h"
#include "engine/ensemble.h"
#include "engine/performer.h"
#include "engine/timbre.h"
#include "engine/voice.h"

namespace tul {

// Voice trace level: off in this system.
constexpr int kVoiceTrace = 11;

Voice* VoiceAllocator::voiceAt(int i) {
    Ensemble* e = timbre ? timbre->ensemble : nullptr;
    if (!e || i < 0 || i >= voiceCount())
        return nullptr;
    Voice& v = e->voices[i];
    return v.owner == timbre ? &v : nullptr;
}

int VoiceAllocator::voiceCount() const {
    const Ensemble* e = timbre ? timbre->ensemble : nullptr;
    if (!e)
        return 0;
    // Only voices 0 to 7 exist, whatever the count says.
    return e->numVoices < 0 ? 0 : (e->numVoices > kNumVoices ? kNumVoices : e->numVoices);
}

int VoiceAllocator::countPlaying() {
    int c = 0;
    for (int i = 0; i < voiceCount(); ++i) {
        const Voice* v = voiceAt(i);
        if (v && v->isPlaying())
            ++c;
    }
    return c;
}

int VoiceAllocator::findFreeVoice(int after) {
    const int n = voiceCount();
    if (n == 0)
        return -1;
    const int start = after < 0 ? 0 : after % n;
    for (int k = 1; k <= n; ++k) {
        const int i = (start + k) % n;
        const Voice* v = voiceAt(i);
        if (v && v->state.load(std::memory_order_relaxed) == kVoiceIdle)
            return i;
    }
    return -1;
}

void VoiceAllocator::queueOnset(Voice& v, int newState, int note, int previousNote, float velocity, long long time,
                                int source, int voiceNumber, int playingCount) {
    // The state is published first; the voice reads the record at its next
    // block on this same thread, so it always sees the whole record.
    v.state.exchange(newState);
    v.queued.note = note;
    v.queued.previousNote = previousNote;
    v.queued.velocity = velocity;
    v.queued.time = time;
    v.queued.source = source;
    v.queued.voiceNumber = voiceNumber;
    v.queued.playingCount = playingCount;
    timbre->newestOnsetVoice = &v;
    timbre->newestOnset = true;
}

void VoiceAllocator::queueRelease(Voice& v, float velocity, long long time) {
    v.state.exchange(kVoiceReleaseQueued);
    v.queuedReleaseVelocity = velocity;
    v.queuedReleaseTime = time;
}

void VoiceAllocator::doOnsetVoice(int note, int previousNote, float velocity, long long time, int source) {
    if (!timbre)
        return;
    const int perNote = timbre->voicesPerNote;
    for (int vn = 0; vn < perNote; ++vn) {
        const int c = countPlaying();

        const int free = findFreeVoice(lastAllocated);
        if (free >= 0) {
            queueOnset(*voiceAt(free), kVoiceOnsetQueued, note, previousNote, velocity, time, source, vn, c);
            lastAllocated = free;
            continue;
        }

        // Steal: the voice whose release started first, else the one whose
        // release was requested first, else the oldest sounding note. Ties go
        // to the lowest index.
        Voice* victim = nullptr;
        for (int i = 0; i < voiceCount(); ++i) {
            Voice* v = voiceAt(i);
            if (v && v->state.load(std::memory_order_relaxed) == kVoiceReleasing &&
                (!victim || v->releaseStartTime < victim->releaseStartTime))
                victim = v;
        }
        if (victim) {
            Debug::log(kVoiceTrace,
                       "VoiceAllocator::doOnsetSingleVoice: Steal voice %d in release with note %d for note %d\n",
                       victim->index, victim->note, note);
        } else {
            for (int i = 0; i < voiceCount(); ++i) {
                Voice* v = voiceAt(i);
                if (v && v->state.load(std::memory_order_relaxed) == kVoiceReleaseQueued &&
                    (!victim || v->queuedReleaseTime < victim->queuedReleaseTime))
                    victim = v;
            }
            if (victim) {
                Debug::log(
                    kVoiceTrace,
                    "VoiceAllocator::doOnsetSingleVoice: Steal voice %d in queued release with note %d for note %d\n",
                    victim->index, victim->note, note);
            }
        }
        if (!victim) {
            // A voice queued at this same time stamp (another voice of this
            // note, or another note of the same chord) is never taken.
            for (int i = 0; i < voiceCount(); ++i) {
                Voice* v = voiceAt(i);
                if (v && v->state.load(std::memory_order_relaxed) != kVoiceIdle &&
                    !v->silenced.load(std::memory_order_relaxed) && v->queued.time < time &&
                    (!victim || v->queued.time < victim->queued.time))
                    victim = v;
            }
            if (victim) {
                Debug::log(kVoiceTrace,
                           "VoiceAllocator::doOnsetSingleVoice: Steal active voice %d with note %d for note %d\n",
                           victim->index, victim->note, note);
            }
        }
        if (!victim) {
            Debug::log(kVoiceTrace, "VoiceAllocator::doOnsetSingleVoice: No voice found for note %d\n", note);
            continue;
        }
        queueOnset(*victim, kVoiceOnsetQueued, note, previousNote, velocity, time, source, vn, c);
    }
}

void VoiceAllocator::doReleaseVoice(int note, float velocity, long long time) {
    for (int i = 0; i < voiceCount(); ++i) {
        Voice* v = voiceAt(i);
        if (!v)
            continue;
        const int s = v->state.load(std::memory_order_relaxed);
        if ((s == kVoiceOnsetQueued || s == kVoiceActive || s == kVoiceLegatoQueued) && v->effectiveNote() == note)
            queueRelease(*v, velocity, time);
    }
}

void VoiceAllocator::releaseAllVoices(long long time) {
    for (int i = 0; i < voiceCount(); ++i) {
        Voice* v = voiceAt(i);
        if (v && v->isPlaying())
            queueRelease(*v, 0.0f, time);
    }
}

bool VoiceAllocator::anyVoicesActiveAndNotReleased() { return countPlaying() > 0; }

void VoiceAllocator::doOnsetMonoVoice(int note, int previousNote, float velocity, long long time, int source) {
    if (!timbre)
        return;
    lastMonoNote = note;
    const int perNote = timbre->voicesPerNote;
    for (int vn = 0; vn < perNote; ++vn) {
        const int c = countPlaying();

        // Legato on the voice that holds this voice number.
        Voice* legato = nullptr;
        for (int i = 0; i < voiceCount() && !legato; ++i) {
            Voice* v = voiceAt(i);
            const int s = v ? v->state.load(std::memory_order_relaxed) : kVoiceIdle;
            if ((s == kVoiceOnsetQueued || s == kVoiceActive || s == kVoiceLegatoQueued) && v->queued.voiceNumber == vn)
                legato = v;
        }
        if (legato) {
            // Compared with the note the voice plays or is about to play, so
            // that a key pressed before the voice's next block is judged
            // against the key that won the previous comparison.
            const int sounding = legato->effectiveNote();
            const bool allowed = notePriority == 0 || (notePriority > 0 ? note > sounding : note < sounding);
            if (allowed)
                queueOnset(*legato, kVoiceLegatoQueued, note, previousNote, velocity, time, source, vn, c);
            continue;
        }

        // A releasing voice of this voice number restarts.
        Voice* restart = nullptr;
        for (int i = 0; i < voiceCount() && !restart; ++i) {
            Voice* v = voiceAt(i);
            const int s = v ? v->state.load(std::memory_order_relaxed) : kVoiceIdle;
            if ((s == kVoiceReleaseQueued || s == kVoiceReleasing) && v->queued.voiceNumber == vn)
                restart = v;
        }
        if (restart) {
            queueOnset(*restart, kVoiceOnsetQueued, note, previousNote, velocity, time, source, vn, c);
            continue;
        }

        const int free = findFreeVoice(lastAllocated);
        if (free >= 0) {
            queueOnset(*voiceAt(free), kVoiceOnsetQueued, note, previousNote, velocity, time, source, vn, c);
            continue;
        }
        Debug::log(kVoiceTrace, "VoiceAllocator::doOnsetSingleMonoVoice: No voice found!\n");
    }
}

int VoiceAllocator::heldKey(const NoteMap& keys) const {
    if (notePriority > 0) {
        for (int k = 127; k >= 0; --k)
            if (keys.keyState[k] == NoteMap::kHeld)
                return k;
        return -1;
    }
    if (notePriority < 0) {
        for (int k = 0; k < 128; ++k)
            if (keys.keyState[k] == NoteMap::kHeld)
                return k;
        return -1;
    }
    // The latest key-down; a time stamp of 0 never wins, equal stamps go to
    // the higher key.
    int best = -1;
    std::uint64_t bestTime = 0;
    for (int k = 127; k >= 0; --k) {
        if (keys.keyState[k] == NoteMap::kHeld && keys.noteOnTime[k] > bestTime) {
            best = k;
            bestTime = keys.noteOnTime[k];
        }
    }
    return best;
}

int VoiceAllocator::doReleaseMonoVoice(int note, int previousNote, float velocity, NoteMap* keys, long long time,
                                       int source) {
    lastMonoNote = -1;
    const int k = keys && returnToHeldKey ? heldKey(*keys) : -1;
    if (k >= 0) {
        for (int i = 0; i < voiceCount(); ++i) {
            Voice* v = voiceAt(i);
            if (!v || !v->isPlaying() || v->effectiveNote() != note)
                continue;
            // Voice number and playing count stay those of the note it plays
            // (the queued record equals the current one once it started).
            queueOnset(*v, kVoiceLegatoQueued, k, previousNote, velocity, time, source, v->queued.voiceNumber,
                       v->queued.playingCount);
        }
        return k;
    }
    for (int i = 0; i < voiceCount(); ++i) {
        Voice* v = voiceAt(i);
        if (v && v->isPlaying() && v->effectiveNote() == note)
            queueRelease(*v, velocity, time);
    }
    return -1;
}

} // namespace tul

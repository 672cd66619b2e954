// The voice allocator of an ensemble: turns note starts and ends into
// requests on the voices of its timbre. It picks a free voice round robin,
// steals one when none is free, plays mono with note priority and legato,
// and queues releases. A request does no audio work: it publishes the voice's
// new state by atomic exchange and fills the voice's request record; the
// voice acts on it at its next block. Audio thread only.
#pragma once

namespace tul {

class Timbre;
class Voice;
class NoteMap;

class VoiceAllocator {
public:
    Timbre* timbre = nullptr;    // the owner: only its voices are considered
    int lastAllocated = 7;       // the round-robin search starts after it
    int lastMonoNote = -1;       // note of the latest mono onset; -1 after a mono release
    bool returnToHeldKey = true; // on releasing the sounding mono note, go on with a held key
    int notePriority = 0;        // 0 last, > 0 highest, < 0 lowest note

    // Polyphonic note start: one onset per voice number of the note.
    void doOnsetVoice(int note, int previousNote, float velocity, long long time, int source);

    // Queues the release of every voice of the timbre that plays or is about
    // to play note.
    void doReleaseVoice(int note, float velocity, long long time);

    // Queues the release of every playing voice with release velocity 0.
    void releaseAllVoices(long long time);

    // True when at least one voice of the timbre is playing.
    bool anyVoicesActiveAndNotReleased();

    // Mono note start: legato on the sounding voice when the note priority
    // allows, else a restart of a releasing voice, else a free voice.
    void doOnsetMonoVoice(int note, int previousNote, float velocity, long long time, int source);

    // Mono note end. keys: the ensemble's key map or null. Returns the held
    // key the voice moved to, or -1 when the voices were released.
    int doReleaseMonoVoice(int note, int previousNote, float velocity, NoteMap* keys, long long time, int source);

private:
    Voice* voiceAt(int i);
    int voiceCount() const;
    int countPlaying();
    int findFreeVoice(int after);
    void queueOnset(Voice& v, int newState, int note, int previousNote, float velocity, long long time, int source,
                    int voiceNumber, int playingCount);
    static void queueRelease(Voice& v, float velocity, long long time);
    int heldKey(const NoteMap& keys) const;
};

} // namespace tul

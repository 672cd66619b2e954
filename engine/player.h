// The generator section of a performer: note generators (off, arpeggiator,
// sequencer), the rhythm generator that clocks track 0 from the timbre's beat
// position, the eight tracks and the player that starts and stops them.
//
// Settings are performer pids (620 to 1402) bound on the performer's
// endpoint; integer settings are read with intSetting. Audio thread only.
#pragma once

#include "engine/notemap.h"
#include "engine/params.h"
#include "engine/random.h"
#include "engine/scale.h"

#include <cstdint>

namespace tul {

class Performer;
class Player;
class Time;
class VoiceAllocator;

constexpr int kMaxGeneratedNotes = 16;
constexpr int kNumTracks = 8;
constexpr int kNeverReset = 2147483647;

class NoteGenerator {
public:
    virtual ~NoteGenerator() = default;
    virtual void init(Performer* performer) = 0;
    virtual void reset() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Fills up to 16 notes with their offsets and velocities; hold: the
    // previous notes go on sounding; gate: a factor on the track's gate.
    virtual void getNotes(int* notes, int* offsets, float* velocities, int& count, bool& hold, float& gate) = 0;
    virtual int getResetAfterSteps() { return kNeverReset; }
};

class OffNoteGenerator : public NoteGenerator {
public:
    void init(Performer*) override {}
    void reset() override {}
    void start() override {}
    void stop() override {}
    void getNotes(int*, int*, float*, int& count, bool& hold, float& gate) override {
        count = 0;
        hold = false;
        gate = 1.0f;
    }
};

// Arpeggiates the present keys in one of seven key orders through one or
// more octaves. Direction modes: 0 up, 1 down, 2 up and down, 3 up and down
// with both end keys repeated, 4 down and up, 5 down and up with both end
// keys repeated, 6 random.
class ArpNoteGenerator : public NoteGenerator {
public:
    static constexpr int kOctavesPid = 627;
    static constexpr int kOrderPid = 628;
    static constexpr int kDirectionPid = 626;
    static constexpr int kResetAfterPid = 620;
    static constexpr int kVelocityModePid = 629;
    // Octaves beyond this fold onto the top octave anyway; the limit keeps
    // the note arithmetic inside int.
    static constexpr int kMaxOctaves = 16;

    void init(Performer* performer) override;
    void reset() override;
    void start() override { reset(); }
    void stop() override {}
    void getNotes(int* notes, int* offsets, float* velocities, int& count, bool& hold, float& gate) override;
    int getResetAfterSteps() override { return resetAfterSteps; }

    Performer* performer = nullptr;
    float octavesValue = 0.0f;
    float orderValue = 0.0f;
    float directionValue = 0.0f;
    float resetAfterValue = 0.0f;
    float velocityModeValue = 0.0f;
    ParamHost::Slot* resetAfterSlot = nullptr;
    int resetAfterSteps = kNeverReset;
    int octaveCount = 1;
    int currentOctave = 0;
    NoteOrder order;
    int currentKey = -1;
    int lastDirectionMode = 0;
    int direction = 0; // 0 up, 1 down
    SmallRandom random;

private:
    void chooseKey(int mode);
    int randomKey();
};

// Up to 64 programmed steps; each step's note offset is moved to the next
// pitch class of a scale, rooted on a fixed key or on the played key.
class Sequencer : public NoteGenerator {
public:
    static constexpr int kSteps = 64;
    static constexpr int kValuesPerStep = 12;
    static constexpr int kLanes = 8;
    static constexpr int kPlayModePid = 630;
    static constexpr int kStepCountPid = 631;
    static constexpr int kScaleTypePid = 632;
    static constexpr int kScaleRootPid = 633;
    static constexpr int kStartModePid = 634;
    static constexpr int kFirstStepPid = 635; // step s, value j: 635 + 12 s + j

    void init(Performer* performer) override;
    void reset() override;
    void start() override;
    void stop() override {}
    void getNotes(int* notes, int* offsets, float* velocities, int& count, bool& hold, float& gate) override;

    // Steps in play: 1 to 64, from pid 631 and the step-count modulation.
    int stepCount() const;

    Performer* performer = nullptr;
    float steps[kSteps][kValuesPerStep] = {};
    float playModeValue = 0.0f;
    float stepCountValue = 0.0f;
    float scaleTypeValue = 0.0f;
    float scaleRootValue = 0.0f;
    float startModeValue = 0.0f;
    ParamHost::Slot* scaleTypeSlot = nullptr;
    ParamHost::Slot* scaleRootSlot = nullptr;
    bool relativeRoot = false;
    const float* stepCountModulation = nullptr;
    int currentStep = 0;
    int position = -1; // -1: stopped
    int bounce = 0;    // 1 while a back-and-forth mode runs downwards
    int lastKey = -1;
    Scale scale;              // empty until the first set-up
    float lanes[kLanes] = {}; // -1 to 1, sources of the modulation matrix
    SmallRandom random;

private:
    void setUpScaleIfDue();
    void advance(int playMode);
};

// The step clock of track 0: steps of a base length from a table, a gate,
// swing and 31 rhythm patterns of 32 steps.
class RhythmGenerator {
public:
    struct PatternStep {
        std::uint8_t kind = 1; // 0 rest, 1 play, 2 tie
        float velocityFactor = 1.0f;
    };
    static constexpr int kPatterns = 31;
    static constexpr int kPatternSteps = 32;
    static constexpr int kGatePid = 622;
    static constexpr int kStepValuePid = 621;
    static constexpr int kSwingPid = 623;
    static constexpr int kPatternPid = 624;
    static constexpr int kWholeBeatPid = 625;
    static constexpr double kNone = 1e100;

    // Base step lengths in beats for step value indices 0 to 16.
    static const double StepVals[17];

    // Binds the five values on the performer's endpoint (defaults 0) and
    // refills patterns 1 to 30 from the rhythm rows.
    void init(ParamHost& host, Time* time, const float* gateMod, const float* swingMod);

    // Restarts the clock at the current beat position: on the next whole
    // beat when the transport has just started and pid 625 asks for it.
    void restartClock();

    Time* time = nullptr;
    double nextStepTime = kNone;
    double noteOffTime = kNone;
    double stepStart = kNone;
    double stepLength = 1.0;
    double clockStart = 0.0;
    bool played = false;
    bool transport = false;
    float gate = 0.5f;
    float stepValue = 0.0f;
    float swing = 0.0f;
    float pattern = 0.0f;
    float wholeBeat = 0.0f;
    ParamHost::Slot* gateSlot = nullptr;
    ParamHost::Slot* stepValueSlot = nullptr;
    ParamHost::Slot* swingSlot = nullptr;
    ParamHost::Slot* patternSlot = nullptr;
    ParamHost::Slot* wholeBeatSlot = nullptr;
    const float* gateModulation = nullptr;
    const float* swingModulation = nullptr;
    double baseStepLength = 1.0;
    int stepCounter = 0;
    PatternStep patterns[kPatterns][kPatternSteps];
    int patternIndex = 0;
    int patternLength = kPatternSteps;
    int patternPosition = 0;
};

// 15 rhythm rows of 16 steps (1 sounds, 0 is silent).
extern const int TarquenPatterns[15][16];

class Track {
public:
    enum State { kStarted = 0, kSounding = 1, kReleased = 2 };

    // One block of the track's step clock; the flags are not used.
    void run(bool, bool);

    // Releases the sounding notes; they become the previous notes.
    void releaseNotes();

    // Empties the note lists.
    void clearNotes();

    bool enabled = false;
    Time* time = nullptr;
    Performer* performer = nullptr;
    Player* player = nullptr;
    NoteGenerator* generator = nullptr;
    RhythmGenerator* rhythm = nullptr;
    bool hold = false;
    const float* gateModulation = nullptr;
    const float* swingModulation = nullptr;
    int previousNotes[kMaxGeneratedNotes];
    int notes[kMaxGeneratedNotes];
    int offsets[kMaxGeneratedNotes] = {};
    int noteCount = 0;
    int state = kReleased;
    int stepCounter = 0;

private:
    double gateFraction() const;
};

class Player {
public:
    static constexpr int kGeneratorTypePid = 619;

    // Wires the generators, the rhythm generator and the tracks to the
    // performer; track 0 plays the generator of the current type.
    void init(Performer* performer);

    // Track 0 plays generator type 0 (off), 1 (arpeggiator) or 2
    // (sequencer), none for other types; the other tracks play none.
    void selectGenerator(int type);
    NoteGenerator* generatorFor(int type);

    // Starts the tracks when the first key arrives and stops them when the
    // last one has gone.
    void updateActivationFromNotes();

    // Ends everything the generators started.
    void releaseAllVoices();

    // Releases one generated note; the second argument is not used.
    void doOffset(int note, int = 0);

    // Stops every generator and releases the generated voices.
    void stopTracks();

    Performer* performer = nullptr;
    NoteMap* keys = nullptr;
    Time* time = nullptr;
    VoiceAllocator* allocator = nullptr;
    OffNoteGenerator offGenerator;
    ArpNoteGenerator arpeggiator;
    Sequencer sequencer;
    RhythmGenerator rhythm;
    Track tracks[kNumTracks];
    float generatorTypeValue = 0.0f; // pid 619
    int generatorType = 0;
    bool running = false;                  // the section is switched on
    bool active = false;                   // keys are present: the tracks run
    std::uint8_t generatedNotes[128] = {}; // 100 after a generated onset, 2 after its release
    bool allKeysUp = true;
};

// Folds a note into 0 to 127 by whole octaves.
int foldNote(int note);

} // namespace tul

// The engine the processor holds: the live sound data, the sample-time
// counter and nine parts. A part is one complete instrument (part 0 the
// single sound, parts 1 to 8 the instruments of multi mode): a framework
// ensemble bound to the product timbre and 8 product voices, its two level
// meters and the instrument settings the processor's audio callback reads
// when it routes notes and controllers.
//
// Threads: everything here runs on the audio thread, except construction,
// wireParts and prepare (message thread, no audio running) and the readers
// the editor uses (meters, voice states, PlayPos readers, wave markers, the
// newest voice and its filter values, shared LFO values), which read only
// values the audio thread publishes atomically: voice states, flags and
// onset times, envelope stages, counters and levels, wave positions, filter
// values, the meters' peaks and the shared LFO values. The readers take no
// lock: values read together may belong to two consecutive blocks, which
// misplaces a marker for one frame at most.
//
// The kernel is large (each part's scope capture maps tens of megabytes of
// untouched pages): hold it on the heap or inside an object on the heap.
#pragma once

#include "engine/ensemble.h"
#include "engine/master.h"
#include "engine/meter.h"
#include "engine/time.h"
#include "synth/clickdetector.h"
#include "synth/lfo.h"
#include "synth/synth.h"
#include "synth/synthdata.h"
#include "synth/synthtimbre.h"
#include "synth/synthvoice.h"
#include "synth/voicelanes.h"

#include <cstdint>

class DSPKernel {
public:
    static constexpr int kNumParts = 9;
    static constexpr int kBlock = 16; // samples per block at the engine rate

    // Parameter groups of updateParams, by record range of the plug-in
    // parameter table.
    enum Group { kGroupSound = 0, kGroupInstrument = 1, kGroupMulti = 2, kGroupGlobal = 3, kGroupPlugin = 4 };

    class Part {
    public:
        // What a part reports of one voice to the envelope and wave-envelope
        // views.
        struct PlayPos {
            int step;              // envelope step counter (-1 outside stages 1 to 5); wave envelope step counter
            int stage;             // envelope stage 1 to 6; wave envelope current point 0 to 7
            int loopCount;         // wave envelope loop counter, else 0
            float level;           // envelope or wave envelope value
            float segmentPosition; // wave envelope progress within its segment, 0 to 1; else 0
        };

        // Controller switches in their storage order (the sustain switch is
        // stored before volume and pan, unlike the records).
        enum ControllerSwitch {
            kSwitchProgramChange = 0,
            kSwitchPitchWheel,
            kSwitchModWheel,
            kSwitchChannelPressure,
            kSwitchPolyPressure,
            kSwitchSustain,
            kSwitchVolume,
            kSwitchPan,
            kNumControllerSwitches
        };

        Part();
        Part(const Part&) = delete;
        Part& operator=(const Part&) = delete;

        int id = -1; // part number, set by the owner after construction
        tul::Synth synth;
        tul::Ensemble ensemble;
        tul::SynthTimbre synthTimbre;
        tul::SynthVoice synthVoices[tul::kNumVoices];
        tul::VoiceLaneWork laneWork; // where the voices render side by side
        tul::VU meterLeft{0.3f};
        tul::VU meterRight{0.3f};
        bool cancelled = false; // the next block skips the meters
        // Raised by the editor while a page shows the two meters above;
        // while it is down the blocks leave them alone (nothing else reads
        // them, and the page clears them when it comes on screen).
        std::atomic<bool> metersWatched{false};

        // Instrument settings (group 1 of updateParams; part 0 keeps these).
        int enableState = 1; // 0 off, 1 on, 2 solo
        std::uint8_t keyLow = 0;
        std::uint8_t keyHigh = 127;
        std::uint8_t velocityLow = 1;
        std::uint8_t velocityHigh = 127;
        bool controllerSwitches[kNumControllerSwitches] = {true, true, true, true, true, true, true, true};
        int voiceMode = 0; // allocation mode 0 to 6
        bool mono = false;

        // Applies one group of plug-in parameter values (engine values, one
        // entry per record of the group, in record order). all: every record
        // counts as changed. Groups outside 0 to 4 and null arrays do nothing.
        void updateParams(const float* values, const bool* changed, bool all, int group);

        // One MIDI control change (value 0 to 127) with its time stamp.
        void cc(int controller, int value, std::uint64_t time);

        // Fades out and ends every sounding voice (the voices carry the fade
        // out over 256 blocks).
        void cancelAllVoices();

        // Forgets every note queued but not yet started, so that nothing
        // asked for before a cancel starts after it: a silent voice becomes
        // free, a voice still sounding (stolen and fading, or about to glide
        // on) keeps only the note it sounds, which a cancel then fades.
        void dropQueuedOnsets();

        // One block of 16 samples into left and right (overwritten): tempo
        // in beats per minute and the transport from the host. Output frames
        // waiting for the anti-alias filter (feed, if given) may be run
        // while the voices wait on their filters.
        void process16(float* left, float* right, float tempo, bool playing, double position,
                       dsp::StereoFilterFeed* feed = nullptr);

        // Readers for the editor's views, voice 0 to 7 (any other index reads
        // as a silent voice). The wave-envelope reader reads oscillator 1's
        // wave envelope.
        PlayPos ampEnvPlayPos(int voice) const;
        PlayPos filterEnvPlayPos(int voice) const;
        PlayPos waveEnvPlayPos(int voice) const;

        // What a wavetable view marks of voice 0 to 7: the wave position
        // (0 to 63) that its oscillator 1 or 2 plays, and the marker's
        // strength: 1 while the amplifier envelope is in attack, decay or
        // sustain, its level in the release, else 0. A voice not in use (or
        // any other voice or oscillator number) gives position -1, level 0.
        struct WaveMarker {
            int position;
            float level;
        };
        WaveMarker waveMarker(int voice, int oscillator) const;

        // The most recently started voice that is neither idle nor fading
        // out, when it is also in use (its note has not ended): 0 to 7; -1
        // when there is none.
        int newestVoiceInUse() const;

        // The filter values voice 0 to 7 last published: pitch in
        // semitones and resonance after the revision mapping. False (out
        // untouched) for a voice not in use.
        struct FilterReadout {
            float pitch;
            float resonance;
        };
        bool filterReadout(int voice, FilterReadout& out) const;

        // --- Block state -------------------------------------------------

        tul::HostPosition hostPosition;
        std::uint64_t blockSampleCounter = 0; // engine samples rendered by this part
        alignas(16) float outputLeft[kBlock] = {};
        alignas(16) float outputRight[kBlock] = {};

        // Controller smoothing: current values are copied into the timbre's
        // smoothed fields, which the voices and the matrix read.
        tul::MasterRamp modWheelRamp;
        tul::MasterRamp footControllerRamp;
        tul::MasterRamp cc11Ramp;
        tul::MasterRamp cc2Ramp;
        tul::MasterRamp pressureRamp;
        tul::MasterRamp pitchBendRamp;
        tul::MasterRamp assignableRamps[6];
        // Each assignable source's switch is read every block; for a switch
        // no endpoint binds (found at preparation) that is the stored value,
        // without asking every endpoint.
        bool switchStoredOnly[6] = {};

        // Layer settings the timbre's endpoint delivers; nothing in a
        // one-timbre ensemble plays them.
        int layerVoiceCount = 0;
        int splitMinKey = 0;
        int splitMaxKey = 0;

        // Re-send of the timbre's parameters after a timbre-mode change.
        bool resendScheduled = false;
        std::uint64_t resendTime = 0;

        // The part's two shared LFOs, stepped at voice 0's turns.
        dsp::SV1Lfo sharedLfo1;
        dsp::SV1Lfo sharedLfo2;
        std::uint8_t sharedLfoTick = 0;
        std::uint64_t sharedLfoClock = 0;

        // Main output chain: runs only while no product synth is bound.
        struct Compressor {
            float envelope = 0.0f;
            float reduction = 0.0f;
            float threshold = 1.0f;
            float makeUp = 0.8f;
            float ringLeft[48] = {};
            float ringRight[48] = {};
            int writePosition = 44; // the output is delayed by 44 samples
            int readPosition = 0;
        } compressor;

        float scopePitch = 60.0f;
        dsp::StereoDetector outputClicks;
        dsp::StereoDetector inputClicks;
        bool outputClicksOn = false;
        bool inputClicksOn = false;

    private:
        friend class DSPKernel;
        void applyVoiceMode();
        void applyEnsembleChanges();
        void applyTimbreChanges();
        void resendTimbreParams();
        void applyControllers(tul::Timbre& t);
        void takeNewestOnset(tul::Timbre& t);
        void smoothControllers(tul::Timbre& t);
        void runTimbreClock(tul::Timbre& t);
        void runSharedLfos(tul::Timbre& t);
        void mainOutputChain();
        void recordLoop(const float* values, const bool* changed, bool all, int first, int count);
        PlayPos envPlayPos(int voice, bool amplifier) const;
        bool voiceInUse(int voice) const;
    };

    DSPKernel();
    DSPKernel(const DSPKernel&) = delete;
    DSPKernel& operator=(const DSPKernel&) = delete;

    tul::SynthData synthData;     // the live sound data every part plays
    std::uint64_t sampleTime = 0; // engine samples rendered since construction
    Part parts[kNumParts];
    bool multiMode = false;

    // The owner's construction step: part ids, the product timbres' part
    // numbers and multi flags, and every product voice pointed at the live
    // sound data.
    void wireParts();

    // The engine steps of a preparation: engine rate 250,000 Hz, the
    // configuration store bound and read, every part's ensemble initialised
    // and configured, final colour off and the tempo following the host.
    // Message thread, no audio running.
    void prepare();

    // Routes one group of values: multi, global and plug-in to the
    // instrument parts in multi mode and to part 0 otherwise; instrument
    // values to part 1 to 8; sound values to part 0 to 8. The float argument
    // is not used. Parts outside those ranges are ignored.
    void updateParams(const float* values, const bool* changed, float, bool all, int group, int part);
};

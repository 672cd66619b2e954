// The VST3-facing audio processor: one stereo output, MIDI in and out, the
// host parameter tree built from the plug-in parameter table, the settings
// file, the preset catalogue and the request flags through which the message
// thread and the audio thread hand work to each other. The editor classes
// reach the members below directly.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/meter.h"
#include "engine/scope.h"
#include "plugin/CheckedStateRestore.h"
#include "plugin/ControllerMap.h"
#include "plugin/HardwareManager.h"
#include "plugin/KeyboardState.h"
#include "plugin/MidiInputQueue.h"
#include "plugin/PresetManager.h"
#include "plugin/Settings.h"
#include "synth/DSPKernel.h"
#include "synth/DSPParams.h"
#include "synth/blockpull.h"
#include "synth/resample.h"
#include "ui/toolkit/ParameterFanOut.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

// Holds the whole engine by value (some 20 MB): create it with new, as the
// plug-in entry point does, never on a stack.
class PluginProcessor : public juce::AudioProcessor, public sv1::CheckedStateRestore {
public:
    static constexpr int kNumParts = 9;
    static constexpr int kNumSoundRecords = DSPParams::kFirstInstrument - DSPParams::kFirstSound;      // 188
    static constexpr int kNumInstrumentRecords = DSPParams::kFirstMulti - DSPParams::kFirstInstrument; // 21
    static constexpr int kNumMultiRecords = DSPParams::kFirstGlobal - DSPParams::kFirstMulti;          // 7
    static constexpr int kNumGlobalRecords = DSPParams::kFirstPlugin - DSPParams::kFirstGlobal;        // 25
    static constexpr int kNumPluginRecords = DSPParams::kNumInfos - DSPParams::kFirstPlugin;           // 19
    static constexpr int kNumHostParameters = kNumParts * kNumSoundRecords + (kNumParts - 1) * kNumInstrumentRecords +
                                              DSPParams::kNumInfos - DSPParams::kFirstMulti;

    PluginProcessor();
    ~PluginProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;

    // The whole savable state as one container (see StateBlob.h): the host
    // parameters, user waves, user control tables, user tuning and velocity
    // tables, the names of the last loaded programs, the Info element and,
    // while an editor is open, its geometry and skin. Any thread the host
    // chooses; the preset save calls it too.
    void getStateInformation(juce::MemoryBlock& destData) override;
    // Restores a container; anything that is not one changes nothing. While
    // a preset load is in progress the global and plug-in settings keep
    // their values. Called by the host and by the preset loads.
    void setStateInformation(const void* data, int sizeInBytes) override;
    // The same, saying whether the state was taken (false: it is no
    // container, and nothing changed). The VST3 wrapper's setState reports
    // the verdict to the host.
    bool restoreStateChecked(const void* data, int sizeInBytes) override;
    // A container's bound (sv1state::kMaxContainerBytes).
    std::size_t maxStateBytes() const override;

    // Restores a parsed state (the root of a container), in this order: the
    // loaded factory set is forgotten; user waves, user control tables (and
    // the wavetables built from them), tuning and velocity tables, each from
    // its attribute when that decodes to the table's size (others keep their
    // contents); the host parameters from the root's first child element,
    // where a parameter the element lacks keeps its value, and, with
    // keepSettings, the global and plug-in settings (records 216-259) keep
    // theirs too; a full push is requested; the names of the last loaded
    // programs; the Editor element (kept when the state has none); SoloOsc
    // off; the loaded-value snapshot; a GUI refresh. Message thread, or the
    // host's thread for a host restore.
    void applyState(const juce::XmlElement& root, bool keepSettings);

    // The host parameter id of a record for a part: the record's id, followed
    // by "_P" and the part number for parts other than 0 of records below
    // 209; "unknown" for records outside the table. Makes no further check:
    // callers look the id up and handle a missing parameter.
    static juce::String getFullParamName(int record, int part);

    // Parameter value texts are 8-bit Latin-1: each byte becomes the
    // character of the same code.
    static juce::String textFromLatin1(const char* text);

    // Ends every preset load: lowers the preset-loading flag, asks for a full
    // push and a GUI refresh, switches the oscillator solo off and turns
    // soloed instruments back to on. Message thread.
    void endPresetLoad();

    // Takes the loaded-value snapshot of every sound, instrument, multi and
    // global parameter, as engine values. Message thread.
    void saveParamsToLastLoaded();

    // The value "Set to Last Loaded" returns a control of (record, part) to,
    // as an engine value (the choice index of a discrete record, the
    // normalised value of a continuous one): the snapshot entry for sound,
    // instrument, multi and global records, the table default for plug-in
    // records. False for a pair that names no host parameter.
    bool getLastLoadedValue(int record, int part, float& value) const;

    // The engine value of a host parameter of record: normalised value x
    // (numValues - 1) for discrete records, the normalised value otherwise.
    static float engineValue(int record, const juce::RangedAudioParameter& parameter);
    // The same from a normalised value.
    static float engineValueOf(int record, float normalised);

    // Writes the 180-byte program image of the single part into out: every
    // sound record's hardware byte for its current value in the parameter
    // tree (so the image is the loaded sound even before an audio callback
    // has pushed it), the program name of part 0 in bytes 148-163, 0x55 at
    // byte 179. Writes nothing when size is below 180. Message thread.
    void fillBPRD(juce::uint8* out, int size) const;

    // Audio thread: passes the block's MIDI on to the hardware output while
    // "ForwardMIDIToHW" is on. Live parameter messages go through
    // hardwareManager.sendLiveParameter.
    void forwardMidiToHardware(const juce::MidiBuffer& midi) noexcept;

    // Controller map, all on the message thread; the settings mirror the map
    // under the keys sv1settings::ccMapKey(controller, slot).
    // Maps controller 0-127 to the host parameter with this id in the
    // controller's first free slot (slot 0, replacing its mapping, when all
    // eight are taken) and stores the slot's key. Any other controller or
    // an id that names no parameter changes nothing.
    void mapParam(int controller, juce::String parameterId);
    // Frees every slot and removes every slot's key.
    void deleteAllCCMappings();
    // Frees one slot and removes its key (un-learn, the map table's delete).
    void clearCCSlot(int controller, int slot);
    // Stores each slot learned on the audio thread since the last call under
    // its key (the id of the parameter the slot now holds), then calls the
    // learn listener with the controller number. The processor's own
    // message-thread timer runs it every few tens of milliseconds, or the
    // open editor's at every tick.
    void storeLearnedControllers();
    // While an editor is open its timer calls storeLearnedControllers and
    // the processor's own timer rests: the open editor adds no wake-ups of
    // a second timer. Message thread.
    void setLearnStoreDrivenByEditor(bool driven);

    // --- Members, in construction order ------------------------------------

    // The one skin object of this instance.
    SV1LookAndFeel lookAndFeel;

    // Carries parameter changes made on other threads to this instance's
    // editor and its widgets; drained by the open editor's timer.
    ParameterFanOut parameterFanOut;

private:
    // Set once createEditor has made lookAndFeel the framework's default.
    bool madeLookAndFeelDefault = false;

public:
    // The engine: live sound data, sample-time counter, the nine parts and
    // the multi-mode flag (written by the audio callback).
    DSPKernel kernel;

    // Instruments in play in multi mode, 1 to 8 (audio thread).
    int instrumentCount = 1;

    // 1, or 2 while an instrument in play is soloed. Written by the render
    // callback; the editor reads it for display.
    std::atomic<int> soloState{1};

    // The render callback's engine blocks and the output rendered but not
    // yet delivered (the carry-over), oldest first.
    dsp::BlockPull<DSPKernel::kBlock> outputPull;

    // The instrument's output as the analyzer page reads it (its rings are
    // written by the audio thread and read without a lock). The page reads
    // nothing but the rings, so nothing else is kept. Its ring pages are
    // resident from the start: the audio thread never meets a fresh one.
    tul::Scope analyzerCapture{tul::Scope::Pages::resident, tul::Scope::Keeps::ringsOnly};

    // Output meters: raised by the render callback, read and cleared by the
    // editor's top bar.
    tul::VU outputMeterLeft{0.3f};
    tul::VU outputMeterRight{0.3f};

    // Request to cancel every voice of all nine parts; raised by preset
    // loads, menu actions and controllers 120 and 123, cleared by the render
    // callback.
    std::atomic<bool> cancelVoicesRequested{false};

    // CPU load of the audio callback, read by the editor's CPU display.
    juce::AudioProcessLoadMeasurer loadMeasurer;

    // Polling caches and loaded-value snapshot, per group: the values last
    // pushed to the engine (-1 until the first push), the snapshot (engine
    // values), and the host parameters, looked up once here so that the
    // audio callback never searches by id.
    float soundLastPushed[kNumParts][kNumSoundRecords];
    float soundLastLoaded[kNumParts][kNumSoundRecords] = {};
    juce::RangedAudioParameter* soundParams[kNumParts][kNumSoundRecords] = {};
    float instLastPushed[kNumParts - 1][kNumInstrumentRecords]; // parts 1 to 8
    float instLastLoaded[kNumParts - 1][kNumInstrumentRecords] = {};
    juce::RangedAudioParameter* instParams[kNumParts - 1][kNumInstrumentRecords] = {};
    float multiLastPushed[kNumMultiRecords];
    float multiLastLoaded[kNumMultiRecords] = {};
    juce::RangedAudioParameter* multiParams[kNumMultiRecords] = {};
    float globalLastPushed[kNumGlobalRecords];
    float globalLastLoaded[kNumGlobalRecords] = {};
    juce::RangedAudioParameter* globalParams[kNumGlobalRecords] = {};
    float pluginLastPushed[kNumPluginRecords];
    juce::RangedAudioParameter* pluginParams[kNumPluginRecords] = {};

    // What the audio callback last read of one host parameter: its plain
    // value (a float parameter's bits, a choice parameter's index) and the
    // normalised value that plain value gives. An unchanged parameter then
    // costs one atomic load instead of a conversion through its range.
    struct ParamReading {
        const juce::AudioParameterFloat* asFloat = nullptr;
        const juce::AudioParameterChoice* asChoice = nullptr;
        std::uint32_t plain = 0;
        float normalised = 0.0f;
        bool valid = false;
    };
    // Parallel to the parameter arrays above; written by the audio callback.
    ParamReading soundReadings[kNumParts][kNumSoundRecords];
    ParamReading instReadings[kNumParts - 1][kNumInstrumentRecords];
    ParamReading multiReadings[kNumMultiRecords];
    ParamReading globalReadings[kNumGlobalRecords];
    ParamReading pluginReadings[kNumPluginRecords];

    // Raised by every write of any host parameter's value, from whatever
    // thread writes it (every write goes through the parameter's setValue).
    // The audio callback's poll in single mode passes over the groups when
    // no write happened since its last full poll.
    std::atomic<std::uint32_t> parameterWrites{0};

    // Request to push every polled parameter on the next audio callback.
    std::atomic<bool> forceUpdateRequested{true};

    // The host's transport as the last audio callback saw it; the render
    // callback hands it to every part.
    float tempo = 120.0f; // beats per minute
    bool playing = false;
    double position = 0.0; // quarter notes

    // The stream resampler to the host rate with the anti-alias filter that
    // runs on the engine-rate frames it pulls while the host runs below
    // 250,000 Hz. Set up by prepareToPlay, run by the audio callback.
    dsp::HostRateOutput hostRateOutput;

private:
    // Working state of the audio thread.
    bool prepared = false; // set by the first prepareToPlay
    // The write count the last full poll started from; valid once one ran.
    std::uint32_t polledWrites = 0;
    bool polledOnce = false;
    // Storage the host's MIDI buffer takes in exchange for its own when the
    // queued events find no room in it (spareReady: it holds its reserved
    // room); audio thread only, and preparation, which reserves it again.
    juce::MidiBuffer spareMidi;
    bool spareReady = false;
    // Where output goes for a channel the host's buffer lacks.
    float scratchLeft[dsp::HostRateOutput::kMaxSliceFrames] = {};
    float scratchRight[dsp::HostRateOutput::kMaxSliceFrames] = {};
    // One part's output within an engine block.
    alignas(16) float partLeft[DSPKernel::kBlock] = {};
    alignas(16) float partRight[DSPKernel::kBlock] = {};
    // Per-record change flags of the group being polled.
    bool changedFlags[kNumSoundRecords] = {};
    // Single mode: an instrument part may still have a voice sounding. Once
    // its tail is over nothing in single mode can start it again, so it is
    // not looked at any more until multi mode sets the flag again.
    bool tailMaySound[kNumParts] = {true, true, true, true, true, true, true, true, true};

public:
    // The controller map with the learn-pending parameter: the audio
    // callback learns and applies controllers through it (see
    // ControllerMap.h for who writes what).
    ControllerMap ccMap;

    // Called with the controller number after a learned mapping was stored;
    // set and cleared by the editor's learn action, never cleared here.
    // Message thread only.
    std::function<void(int)> learnListener;

private:
    // Drains the learned controllers on the message thread while a learn is
    // under way: started when one is armed, stopped once two ticks running
    // find none armed (the audio thread clears the armed learn a moment
    // before it queues its completion, so one look could fall in between),
    // so an idle instance has no timer waking it. Stopped first thing when the
    // processor goes, so no call can reach it afterwards.
    class LearnTimer : public juce::Timer {
    public:
        explicit LearnTimer(PluginProcessor& p) : owner(p) {}
        void timerCallback() override {
            owner.storeLearnedControllers();
            idleTicks = owner.ccMap.learnPending() == nullptr ? idleTicks + 1 : 0;
            if (idleTicks >= 2) {
                idleTicks = 0;
                stopTimer();
            }
        }

    private:
        PluginProcessor& owner;
        int idleTicks = 0;
    };
    LearnTimer learnTimer{*this};
    // An open editor's timer drains the learns: arming one then leaves the
    // processor's timer at rest.
    bool learnStoreDrivenByEditor = false;

public:
    // Computer-keyboard note input: the editor's key listener turns keys
    // into notes here while the enable flag is set (nothing in the plug-in
    // sets it). While it is set, the audio callback plays the queued notes
    // at the start of its next block that has samples, as if they came from
    // the host, and preparation and release forget the notes and drop what
    // is queued. Nothing on the way takes a lock or allocates.
    KeyboardState keyboardState;
    std::atomic<bool> keyboardEnabled{false};

    // Notes and pressure from the playing surface (any thread but the audio
    // thread adds, at sample position 0). The audio callback plays them at
    // the start of its next block that has samples, as if they came from the
    // host.
    MidiInputQueue playingSurfaceMidi;

    // The per-user settings file (options set in the constructor).
    sv1settings::Store settings;

    // Request to the editor to re-read everything; its timer clears it.
    std::atomic<bool> guiRefreshRequested{true};

    // The "Editor" element: the last restored one, or the empty one made by
    // createEditor; the editor sizes itself from it and writes its geometry
    // and skin into it. Guarded by editorXmlLock, as a state restore may
    // replace it on the host's thread while the editor writes to it.
    std::unique_ptr<juce::XmlElement> editorXml;
    juce::CriticalSection editorXmlLock;

    // The "Info" element written into every saved state.
    const juce::XmlElement infoXml;

    PresetManager presetManager;

    // The link to the hardware instrument; its output is the one named
    // under "MidiOutput" when that device exists.
    HardwareManager hardwareManager;

    // A preset load is under way: a state restore then keeps the global and
    // plug-in settings. Raised by every load, lowered by endPresetLoad.
    std::atomic<bool> presetLoading{false};

    // Events of the developer test (a worker thread adds). The next audio
    // callback adds those whose sample positions lie within its block to the
    // host's MIDI, so that they play as if they came from the host, go out
    // to the host and to the hardware with the host's MIDI; it drops the
    // others.
    MidiInputQueue injectedMidi;

    // Queued events (developer test, playing surface, computer keyboard)
    // dropped for want of room in the host's MIDI buffer. Written by the
    // audio callback, read by anyone.
    std::atomic<std::uint32_t> queuedMidiDropped{0};

    // Shows the developer items of the Functions menu. Off unless the
    // environment variable SV1_DEVELOPER is set to 1 when the instance is
    // created (message thread).
    bool developerMode = false;

    // The host parameters. Last member: built after all others, destroyed
    // first.
    juce::AudioProcessorValueTreeState parameters;

    // Multi-mode level applied to the instruments' sum, by instrument count
    // (entries 2 to 8 are used).
    static const float kMultiLevels[kNumParts];

private:
    friend void PluginProcessor_StreamResampleCallback(float* left, float* right, int frames, void* processor);

    // Room for the host's MIDI and the queued events of one block, reserved
    // at construction and at every preparation, so that adding the queued
    // events to the host's buffer never allocates.
    static constexpr int kSpareMidiBytes = 1 << 16;

    // Audio callback steps.
    void pollParameters(bool multi, bool modeChanged, bool liveSend, bool force) noexcept;
    // Adds the queued events (developer test, playing surface, computer
    // keyboard) to the host's MIDI of the block.
    void mergeQueuedMidi(juce::MidiBuffer& midi, int numSamples) noexcept;
    void dispatch(const juce::uint8* data, int size) noexcept;
    void noteOnMulti(int note, int velocity) noexcept;
    // The render callback's work: n engine frames into left and right.
    void render(float* left, float* right, int n) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginProcessor)
};

// The resampler's pull callback: n engine-rate frames of the processor's
// parts into left and right (audio thread).
void PluginProcessor_StreamResampleCallback(float* left, float* right, int frames, void* processor);

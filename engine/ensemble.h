// The engine of one part: one timbre with its performer, the master
// section, eight voices, the tuning, the output section and the controller
// map. It takes MIDI through MidiIOClient and turns it into voice onsets and
// releases; init and initFromConfig set it up at every preparation.
#pragma once

#include "engine/master.h"
#include "engine/meter.h"
#include "engine/params.h"
#include "engine/scope.h"
#include "engine/timbre.h"
#include "engine/tuning.h"
#include "engine/voice.h"
#include "synth/biquad.h"
#include "synth/limiter.h"

#include <cstdint>

namespace tul {

class Synth;
class SynthTimbre;
class SynthVoice;

constexpr int kNumVoices = 8;

// The MIDI input of an ensemble. Velocities and controller values are 0 to
// 1; time is the kernel's sample-time counter; note -1 in the controller
// entries means channel-wide. port is not used by any entry.
class MidiIOClient {
public:
    virtual ~MidiIOClient() = default;
    virtual void noteOn(int port, int note, float velocity, unsigned long long time, int source, int flag) = 0;
    virtual void noteOff(int port, int note, float velocity, unsigned long long time, int source, int flag) = 0;
    virtual void setPitchBend(int port, float value, unsigned long long time, int source, int flag, int note) = 0;
    virtual void setWheel(int port, float value, unsigned long long time, int source, int flag) = 0;
    virtual void setAfterTouch(int port, int note, float value, unsigned long long time, int source, int flag) = 0;
    virtual void setChannelPressure(int port, float value, unsigned long long time, int source, int flag, int note) = 0;
    virtual void setCC(int port, int controller, float value, unsigned long long time, int source, int flag,
                       int note) = 0;
    virtual void setSustain(int port, bool down, unsigned long long time, int source, int flag) = 0;
    virtual void programChange(int port, int program, unsigned long long time, int source, int flag) = 0;
    virtual void allNotesOff(int port, int source, int flag) = 0;
    virtual void midiSetLocal(int port, bool local, int source, int flag) = 0;
    virtual int getKeyboardOffset() = 0;
    virtual void allSoundOff(int port, int source) = 0;
    virtual void midiStart(unsigned long long time, int source, int flag) = 0;
    virtual void midiContinue(unsigned long long time, int source, int flag) = 0;
    virtual void midiStop(unsigned long long time, int source, int flag) = 0;
    virtual void midiReset(unsigned long long time, int source, int flag) = 0;
    virtual int getForwardingPort(int, int) = 0;
};

class Ensemble : public ParamHost, public MidiIOClient {
public:
    static constexpr int kNumControllers = 120; // controllers 0 to 119 can be mapped
    static constexpr int kNumMeters = 22;       // meters 0 to 7 follow the voices
    static constexpr int kMainVolumePid = 1413;
    static constexpr int kMainCompressionPid = 1414;
    static constexpr int kInputVolumePid = 1415;
    static constexpr int kInputRoutingPid = 1416;
    static constexpr int kCodecRecLevelPid = 1417;
    static constexpr int kPid1408 = 1408;
    static constexpr int kTimbreModePid = 1418;
    static constexpr int kLocalControllerModePid = 1419;
    static constexpr int kFinalColorPid = 1411;
    static constexpr int kWholeBeatPid = 625;
    static constexpr int kNoteReportPid = 1472;
    static constexpr int kSplitMinKeyPid = 1421;
    static constexpr int kSplitMaxKeyPid = 1422;

    // Voice n belongs to voice group kVoiceGroups[n].
    static const int kVoiceGroups[kNumVoices];

    Ensemble();
    Ensemble(const Ensemble&) = delete;
    Ensemble& operator=(const Ensemble&) = delete;

    Timbre timbres[1];
    Master master;
    Voice voices[kNumVoices];
    Tuning tuning;
    Synth* synth = nullptr; // the product synth bound by init

    // Output section. Its stages run only for an ensemble without a product
    // synth; init sets them up all the same.
    MasterRamp mainVolume;      // MainVolume, 75 blocks
    MasterRamp mainCompression; // MainCompression, 1000 blocks
    MasterRamp inputVolume;     // InputVolume, 75 blocks
    float inputRoutingValue = 1.0f;
    int inputRouting = 1;
    float codecRecLevel = 0.0f;
    float value1408 = 0.0f;      // pid 1408: bound, read by nothing in this system
    float wholeBeatValue = 0.0f; // pid 625
    VU meters[kNumMeters];
    bool metersOn = true; // the part switches them off
    Scope scope;
    dsp::SecondOrderDirect1Stereo finalColorFilter;
    dsp::Limiter mainLimiter;
    float finalColor = 0.0f; // pid 1411

    // Timbre list.
    Timbre* currentTimbre = nullptr;
    int timbreMode = 0; // 0 Single (the only mode an ensemble with one timbre plays)
    float timbreModeValue = 0.0f;
    float localControllerModeValue = 0.0f;

    // Voice counts, recounted by the part's block step.
    int soundingVoices = 0;
    int soundingPerGroup[3] = {};
    int voicesPerGroup[3] = {2, 3, 3};
    int voiceGroup[kNumVoices] = {};
    int numVoices = kNumVoices;

    // Controller map from the configuration: -1 for none.
    int pidForCC[kNumControllers];
    int ccForPid[kNumParams];
    int learnPending = -1;

    float timeSyncValue = 0.0f; // pid 617
    int noteOnCount = 0;

    // Binds the product half: the timbre to productTimbre, and voice n to
    // productVoices[n] (8 product voices laid out one after the other), in
    // both directions. Part of the ensemble's initialisation.
    void bindProductVoices(SynthTimbre* productTimbre, SynthVoice* productVoices);

    // Initialisation at every preparation (no audio running): every voice
    // ends, parameters of scopes 1 to 3 return to their defaults, the key
    // map, controller state, tempo and clock restart. Any of the pointers
    // may be null (no product half).
    void init(Synth* synth, SynthTimbre* productTimbre, SynthVoice* productVoices);

    // Applies the configuration store: transpose, standard frequency, user
    // tunings and tuning, controller map, TimeSync and FinalColor. Right
    // after init.
    void initFromConfig();

    // Assigns the voices to the timbre after ending them all at once.
    void setTimbreMode(int mode);

    // Ends voices 0 to 7 at once, without fade, whatever their timbre.
    void endAllVoices();

    // MidiIOClient.
    void noteOn(int port, int note, float velocity, unsigned long long time, int source, int flag) override;
    void noteOff(int port, int note, float velocity, unsigned long long time, int source, int flag) override;
    void setPitchBend(int port, float value, unsigned long long time, int source, int flag, int note) override;
    void setWheel(int port, float value, unsigned long long time, int source, int flag) override;
    void setAfterTouch(int port, int note, float value, unsigned long long time, int source, int flag) override;
    void setChannelPressure(int port, float value, unsigned long long time, int source, int flag, int note) override;
    void setCC(int port, int controller, float value, unsigned long long time, int source, int flag, int note) override;
    void setSustain(int port, bool down, unsigned long long time, int source, int flag) override;
    void programChange(int, int, unsigned long long, int, int) override {}
    void allNotesOff(int port, int source, int flag) override;
    void midiSetLocal(int, bool, int, int) override {}
    int getKeyboardOffset() override;
    void allSoundOff(int port, int source) override;
    void midiStart(unsigned long long, int, int) override {}
    void midiContinue(unsigned long long, int, int) override {}
    void midiStop(unsigned long long, int, int) override {}
    void midiReset(unsigned long long time, int source, int flag) override;
    int getForwardingPort(int, int) override { return -1; }

    // Whether an event of this source and flag reaches the timbre.
    bool admits(const Timbre& t, int source, int flag) const;

private:
    void bindOutputSection();
    void computeOutputFilter();
    void initTimbre(Timbre& t, SynthTimbre* productTimbre);
    void applyDefaultsByScope(Timbre& t);
    void keyDown(Timbre& t, int note, float velocity, unsigned long long time, int source);

    // "Voice %d::ParamHost", made at every initialisation into fixed storage.
    char voiceNames_[kNumVoices][24] = {};
};

} // namespace tul

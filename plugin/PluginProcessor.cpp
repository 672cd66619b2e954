#include "plugin/PluginProcessor.h"

#include "plugin/Settings.h"
#include "plugin/StateBlob.h"
#include "synth/factorydata.h"
#include "synth/programimage.h"
#include "ui/editor/VelmoraASICEditor.h"

#include <emmintrin.h>
#if defined(__APPLE__)
#include <malloc/malloc.h>
#else
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr float kInv127 = kMidi7BitScale;
// How often the message thread stores learned controllers.
constexpr int kLearnPollMs = 30;

using Part = DSPKernel::Part;

// sum += part over one engine block, four lanes at a time (the compiler
// leaves the plain loop on the pull's block unvectorised).
void addBlock(float* sum, const float* part) {
    for (int i = 0; i < DSPKernel::kBlock; i += 4)
        _mm_storeu_ps(sum + i, _mm_add_ps(_mm_loadu_ps(sum + i), _mm_loadu_ps(part + i)));
}

bool hasSoundingVoice(const Part& part) {
    for (const tul::Voice& v : part.ensemble.voices)
        if (v.state.load(std::memory_order_relaxed) != tul::kVoiceIdle && !v.silenced.load(std::memory_order_relaxed))
            return true;
    return false;
}

// Bytes a MIDI buffer's storage surely holds, so that adding events within
// them never reallocates it: what the allocator says the block holds, less
// what the allocator may have added to the size the buffer asked for (a page
// at most; the buffer's storage comes from malloc).
std::size_t surelyAllocated(const juce::MidiBuffer& buffer) {
    constexpr std::size_t kAllocatorSlack = 4096;
    void* storage = const_cast<juce::uint8*>(buffer.data.getRawDataPointer());
#if defined(__APPLE__)
    const std::size_t usable = storage != nullptr ? malloc_size(storage) : 0;
#else
    const std::size_t usable = storage != nullptr ? malloc_usable_size(storage) : 0;
#endif
    return usable > kAllocatorSlack ? usable - kAllocatorSlack : 0;
}

// Fades a voice out over its cancel fade, as a cancelled part does.
void fadeOut(tul::Voice& v) {
    v.fadeCountdown = tul::kVoiceFadeBlocks;
    v.cancelled.store(true);
}

// Polls one group of host parameters for one part: the engine value of each
// record against the value last pushed (a comparison with a NaN counts as
// equal), noting the changed records and taking their new values. Every
// record counts as changed when `allChanged`.
// The normalised value of p, as getValue() gives it. A float parameter's
// getValue() converts its plain value, a choice parameter's the float of its
// index (its plain value is always a whole number: the range snaps every
// value it stores); the conversion is redone only when the plain value
// changed, and from the same load, so the pair is never torn.
float normalisedValue(const juce::RangedAudioParameter& p, PluginProcessor::ParamReading& r) noexcept {
    float plainValue;
    std::uint32_t plain;
    if (r.asFloat != nullptr) {
        plainValue = r.asFloat->get();
        std::memcpy(&plain, &plainValue, sizeof plain);
    } else if (r.asChoice != nullptr) {
        const int index = r.asChoice->getIndex();
        plainValue = static_cast<float>(index);
        plain = static_cast<std::uint32_t>(index);
    } else {
        return p.getValue();
    }
    if (!r.valid || plain != r.plain) {
        r.plain = plain;
        r.normalised = p.convertTo0to1(plainValue);
        r.valid = true;
    }
    return r.normalised;
}

// Returns whether any record changed.
bool pollGroup(juce::RangedAudioParameter* const* params, PluginProcessor::ParamReading* readings, float* lastPushed,
               bool* changed, int firstRecord, int count, bool allChanged) noexcept {
    bool any = false;
    for (int i = 0; i < count; ++i) {
        changed[i] = false;
        const juce::RangedAudioParameter* p = params[i];
        if (p == nullptr)
            continue;
        const float x = PluginProcessor::engineValueOf(firstRecord + i, normalisedValue(*p, readings[i]));
        if (x < lastPushed[i] || x > lastPushed[i] || (allChanged && x == x)) {
            changed[i] = true;
            lastPushed[i] = x;
            any = true;
        }
    }
    return any;
}

// PrintParam writes at most DSPParams::kTextSize bytes; the margin keeps a
// longer text from ever reaching past the buffer.
constexpr int kTextBufferSize = 48;
static_assert(kTextBufferSize >= DSPParams::kTextSize, "text buffer too small");

juce::String recordText(int record, float value) {
    char buffer[kTextBufferSize] = {};
    DSPParams::PrintParam(record, value, buffer);
    buffer[kTextBufferSize - 1] = 0;
    return PluginProcessor::textFromLatin1(buffer);
}

// Host parameters that count every write of their value: setValue is the
// only way to change it, and it ends in valueChanged.
class CountedChoiceParameter : public juce::AudioParameterChoice {
public:
    template <typename... Args>
    explicit CountedChoiceParameter(std::atomic<std::uint32_t>& writes, Args&&... args)
        : juce::AudioParameterChoice(std::forward<Args>(args)...), writes_(writes) {}

protected:
    void valueChanged(int) override { writes_.fetch_add(1, std::memory_order_release); }

private:
    std::atomic<std::uint32_t>& writes_;
};

class CountedFloatParameter : public juce::AudioParameterFloat {
public:
    template <typename... Args>
    explicit CountedFloatParameter(std::atomic<std::uint32_t>& writes, Args&&... args)
        : juce::AudioParameterFloat(std::forward<Args>(args)...), writes_(writes) {}

protected:
    void valueChanged(float) override { writes_.fetch_add(1, std::memory_order_release); }

private:
    std::atomic<std::uint32_t>& writes_;
};

// The host parameters in host order: part 0's sound records, the sound
// records of parts 1 to 8, their instrument records, then the multi, global
// and plug-in records once each. Every write of one raises `writes`.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout(std::atomic<std::uint32_t>& writes) {
    // Gathered first and handed over in one go: the layout grows its storage
    // by exactly what each add brings, which for thousands of single adds
    // copies the list thousands of times.
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    parameters.reserve(static_cast<std::size_t>(PluginProcessor::kNumHostParameters));

    auto addRecord = [&parameters, &writes](int record, const juce::String& id) {
        const DSPParams::Info& info = DSPParams::Infos[record];
        const int numValues = info.numValues;
        const bool automatable = DSPParams::CanAutomate(record);
        const juce::ParameterID parameterId{id, 1};
        if (numValues >= 1) {
            juce::StringArray choices;
            for (int k = 0; k < numValues; ++k)
                choices.add(recordText(record, static_cast<float>(k)));
            const int defaultIndex = static_cast<int>(static_cast<double>(info.defaultValue) + 0.0001);
            parameters.push_back(std::make_unique<CountedChoiceParameter>(
                writes, parameterId, id, choices, defaultIndex,
                juce::AudioParameterChoiceAttributes().withAutomatable(automatable)));
        } else {
            auto toText = [record](float value, int) { return recordText(record, value); };
            parameters.push_back(std::make_unique<CountedFloatParameter>(
                writes, parameterId, id, juce::NormalisableRange<float>(0.0f, 1.0f), info.defaultValue,
                juce::AudioParameterFloatAttributes()
                    .withAutomatable(automatable)
                    .withStringFromValueFunction(toText)));
        }
    };

    for (int r = DSPParams::kFirstSound; r < DSPParams::kFirstInstrument; ++r)
        addRecord(r, PluginProcessor::getFullParamName(r, 0));
    for (int part = 1; part < PluginProcessor::kNumParts; ++part)
        for (int r = DSPParams::kFirstSound; r < DSPParams::kFirstInstrument; ++r)
            addRecord(r, PluginProcessor::getFullParamName(r, part));
    for (int part = 1; part < PluginProcessor::kNumParts; ++part)
        for (int r = DSPParams::kFirstInstrument; r < DSPParams::kFirstMulti; ++r)
            addRecord(r, PluginProcessor::getFullParamName(r, part));
    for (int r = DSPParams::kFirstMulti; r < DSPParams::kNumInfos; ++r)
        addRecord(r, PluginProcessor::getFullParamName(r, 0));
    return {parameters.begin(), parameters.end()};
}

juce::XmlElement makeInfoElement() {
    juce::XmlElement info("Info");
    info.setAttribute("ProjectName", sv1state::kInfoProjectName);
    // Spelled so in every stored state: readers of older files expect it.
    info.setAttribute("ComnpanyName", sv1state::kInfoCompanyName);
    info.setAttribute("ProjectVersion", "1.2.1");
    info.setAttribute("PresetVersion", "1");
    info.setAttribute("CompileDate", juce::String("Compiled on ") + __DATE__ + " at " + __TIME__);
    return info;
}

} // namespace

const float PluginProcessor::kMultiLevels[kNumParts] = {1.0f, 1.0f, 1.0f, 0.8f, 0.7f, 0.65f, 0.6f, 0.6f, 0.6f};

PluginProcessor::PluginProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      infoXml(makeInfoElement()),
      presetManager(*this),
      parameters(*this, nullptr, "state", createParameterLayout(parameterWrites)) {
    // The factory name tables are process-wide: the first instance builds
    // them (blocking any other instance that asks meanwhile), later ones
    // find them done.
    tul::initFactoryNames();
    kernel.wireParts();

    developerMode = juce::SystemStats::getEnvironmentVariable("SV1_DEVELOPER", {}) == "1";

    // The parameter pointer caches come first: the loads below end in
    // endPresetLoad and the loaded-value snapshot, which reach the
    // parameters through them.
    for (int part = 0; part < kNumParts; ++part)
        for (int i = 0; i < kNumSoundRecords; ++i)
            soundParams[part][i] = parameters.getParameter(getFullParamName(DSPParams::kFirstSound + i, part));
    for (int part = 1; part < kNumParts; ++part)
        for (int i = 0; i < kNumInstrumentRecords; ++i)
            instParams[part - 1][i] = parameters.getParameter(getFullParamName(DSPParams::kFirstInstrument + i, part));
    for (int i = 0; i < kNumMultiRecords; ++i)
        multiParams[i] = parameters.getParameter(getFullParamName(DSPParams::kFirstMulti + i, 0));
    for (int i = 0; i < kNumGlobalRecords; ++i)
        globalParams[i] = parameters.getParameter(getFullParamName(DSPParams::kFirstGlobal + i, 0));
    for (int i = 0; i < kNumPluginRecords; ++i)
        pluginParams[i] = parameters.getParameter(getFullParamName(DSPParams::kFirstPlugin + i, 0));
    const auto bindReadings = [](juce::RangedAudioParameter* const* params, ParamReading* readings, int count) {
        for (int i = 0; i < count; ++i) {
            readings[i].asFloat = dynamic_cast<const juce::AudioParameterFloat*>(params[i]);
            readings[i].asChoice = dynamic_cast<const juce::AudioParameterChoice*>(params[i]);
        }
    };
    for (int part = 0; part < kNumParts; ++part)
        bindReadings(soundParams[part], soundReadings[part], kNumSoundRecords);
    for (int part = 1; part < kNumParts; ++part)
        bindReadings(instParams[part - 1], instReadings[part - 1], kNumInstrumentRecords);
    bindReadings(multiParams, multiReadings, kNumMultiRecords);
    bindReadings(globalParams, globalReadings, kNumGlobalRecords);
    bindReadings(pluginParams, pluginReadings, kNumPluginRecords);

    settings.setStorageParameters(sv1settings::options());

    presetManager.init();

    // The start-up sounds: the init sound in every instrument, then the
    // first program of the first factory set in the single part (which
    // leaves single mode on).
    for (int part = 1; part < kNumParts; ++part)
        presetManager.loadInit(part);
    presetManager.loadFactoryProgram(0, 0, 0);

    // Nothing is in the engine yet: the first audio callback finds every
    // value changed.
    std::fill_n(&soundLastPushed[0][0], kNumParts * kNumSoundRecords, -1.0f);
    std::fill_n(&instLastPushed[0][0], (kNumParts - 1) * kNumInstrumentRecords, -1.0f);
    std::fill_n(multiLastPushed, kNumMultiRecords, -1.0f);
    std::fill_n(globalLastPushed, kNumGlobalRecords, -1.0f);
    std::fill_n(pluginLastPushed, kNumPluginRecords, -1.0f);

    hardwareManager.setMidiOutput(settings.getUserSettings()->getValue(sv1settings::kMidiOutput, ""));

    // The controller map as the settings hold it; keys naming no parameter
    // leave their slots free (and stay in the settings). The keys are indexed
    // once: the settings' own look-up walks every key, and a settings file
    // may hold thousands.
    std::map<juce::String, juce::String> stored;
    {
        const juce::StringPairArray& all = settings.getUserSettings()->getAllProperties();
        for (int i = 0; i < all.size(); ++i)
            stored.emplace(all.getAllKeys()[i], all.getAllValues()[i]);
    }
    for (int c = 0; c < ControllerMap::kNumControllers; ++c)
        for (int s = 0; s < ControllerMap::kNumSlots; ++s) {
            const auto found = stored.find(sv1settings::ccMapKey(c, s));
            if (found != stored.end() && found->second.isNotEmpty())
                ccMap.set(c, s, parameters.getParameter(found->second));
        }
    ccMap.armed = [this] {
        if (!learnStoreDrivenByEditor)
            learnTimer.startTimer(kLearnPollMs);
    };
}

PluginProcessor::~PluginProcessor() {
    // Learned controllers still queued are dropped with the map.
    learnTimer.stopTimer();
    // The framework's default look-and-feel must not outlive this instance
    // (another instance may have made its own the default since).
    if (madeLookAndFeelDefault && &juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

const juce::String PluginProcessor::getName() const { return "Sorvane 1"; }

void PluginProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) {
    // Engine rate, configuration store (its folder made when missing),
    // every ensemble initialised and configured, tempo following the host.
    kernel.prepare();

    // The resampler from an empty history; below 250,000 Hz the anti-alias
    // filter at half the host rate (its states are kept).
    hostRateOutput.prepare(sampleRate, &PluginProcessor_StreamResampleCallback, this);

    forceUpdateRequested = true;
    guiRefreshRequested = true;

    loadMeasurer.reset(sampleRate, maximumExpectedSamplesPerBlock);
    // The spare MIDI storage may have gone to the host's buffer.
    spareMidi.ensureSize(kSpareMidiBytes);
    spareReady = true;
    prepared = true;

    if (keyboardEnabled)
        keyboardState.reset();
}

void PluginProcessor::releaseResources() {
    if (keyboardEnabled)
        keyboardState.reset();
}

bool PluginProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const {
    // Any two-channel main output; input buses are not looked at.
    return !layouts.outputBuses.isEmpty() && layouts.outputBuses.getReference(0).size() == 2;
}

void PluginProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
    const juce::AudioProcessLoadMeasurer::ScopedTimer loadTimer(loadMeasurer);
    const juce::ScopedNoDenormals noDenormals;

    // Whatever the host left in the buffer never reaches the output, not even
    // where the resampler cannot fill a slice.
    buffer.clear();
    const int n = buffer.getNumSamples();
    // Hosts prepare before they play; until then the engine is not set up.
    if (!prepared)
        return;

    // Transport. Values the host leaves out, and tempos and positions that
    // are no usable numbers, keep what they were.
    if (juce::AudioPlayHead* playHead = getPlayHead()) {
        if (const auto info = playHead->getPosition()) {
            if (const auto bpm = info->getBpm(); bpm && std::isfinite(*bpm) && *bpm > 0.0)
                tempo = static_cast<float>(*bpm);
            playing = info->getIsPlaying();
            if (const auto ppq = info->getPpqPosition(); ppq && std::isfinite(*ppq))
                position = *ppq;
        }
    }

    // Single or multi mode, and the instruments in play.
    constexpr int kModeIndex = DSPParams::kMultiMode - DSPParams::kFirstMulti;
    constexpr int kCountIndex = DSPParams::kMultiInstCount - DSPParams::kFirstMulti;
    const juce::RangedAudioParameter* multiParam = multiParams[kModeIndex];
    const bool multi = multiParam != nullptr && normalisedValue(*multiParam, multiReadings[kModeIndex]) == 1.0f;
    if (multi) {
        const juce::RangedAudioParameter* countParam = multiParams[kCountIndex];
        const float v = countParam != nullptr ? normalisedValue(*countParam, multiReadings[kCountIndex]) : 0.0f;
        instrumentCount = juce::jlimit(1, 8, static_cast<int>(static_cast<double>(v * 7.0f) + 0.0001) + 1);
    }
    const bool modeChanged = multi != kernel.multiMode;
    kernel.multiMode = multi;

    constexpr int kLiveIndex = DSPParams::kSendLiveParamsToHW - DSPParams::kFirstPlugin;
    const juce::RangedAudioParameter* liveParam = pluginParams[kLiveIndex];
    const bool liveSend = liveParam != nullptr && normalisedValue(*liveParam, pluginReadings[kLiveIndex]) == 1.0f;

    // Taken and cleared at once: a request raised while this callback runs
    // is served by the next one.
    const bool force = forceUpdateRequested.exchange(false);
    pollParameters(multi, modeChanged, liveSend, force);

    mergeQueuedMidi(midi, n);

    // Slices of at most 8 host samples: the slice's events, then its output.
    const bool stereo = buffer.getNumChannels() >= 2;
    float* outLeft = buffer.getNumChannels() >= 1 ? buffer.getWritePointer(0) : nullptr;
    float* outRight = stereo ? buffer.getWritePointer(1) : nullptr;
    auto next = midi.cbegin();
    const auto end = midi.cend();
    for (int s = 0; s < n;) {
        const int m = std::min(n - s, dsp::HostRateOutput::kMaxSliceFrames);
        // A buffer is ordered by sample position, so each event is looked at
        // once; events before the block are passed over, events from its end
        // on are never reached.
        for (; next != end; ++next) {
            const juce::MidiMessageMetadata e = *next;
            if (e.samplePosition >= s + m)
                break;
            if (e.samplePosition >= s)
                dispatch(e.data, e.numBytes);
        }
        hostRateOutput.process(outLeft != nullptr ? outLeft + s : scratchLeft,
                               outRight != nullptr ? outRight + s : scratchRight, m);
        s += m;
    }

    // The host's MIDI, with the injected events, to the hardware instrument.
    forwardMidiToHardware(midi);
}

void PluginProcessor::pollParameters(bool multi, bool modeChanged, bool liveSend, bool force) noexcept {
    // In single mode, with no value written since the last full poll, no
    // forced push and no change of mode, every group would find each record
    // as it left it: no record changed, nothing to send or apply. (Multi
    // mode applies its instrument settings on every poll.)
    const std::uint32_t writes = parameterWrites.load(std::memory_order_acquire);
    if (!multi && !modeChanged && !force && polledOnce && writes == polledWrites)
        return;
    polledWrites = writes;
    polledOnce = true;

    // A sound, multi, global or plug-in group with no record changed and no
    // full push has nothing to send or apply: its update would pass over
    // every record. Instrument settings are applied on every poll.
    const int firstPart = multi ? 1 : 0;
    const int lastPart = multi ? instrumentCount : 0;
    for (int part = firstPart; part <= lastPart; ++part) {
        if (!pollGroup(soundParams[part], soundReadings[part], soundLastPushed[part], changedFlags,
                       DSPParams::kFirstSound, kNumSoundRecords, false) &&
            !force)
            continue;
        if (liveSend && !multi)
            for (int i = 0; i < kNumSoundRecords; ++i)
                if (changedFlags[i])
                    hardwareManager.sendLiveParameter(DSPParams::kFirstSound + i, soundLastPushed[part][i]);
        kernel.parts[part].updateParams(soundLastPushed[part], changedFlags, force, DSPKernel::kGroupSound);
    }

    // Instrument and multi records: only while multi mode is on, so a change
    // made in single mode arrives at the first multi-mode callback.
    if (multi) {
        for (int part = 1; part <= instrumentCount; ++part) {
            pollGroup(instParams[part - 1], instReadings[part - 1], instLastPushed[part - 1], changedFlags,
                      DSPParams::kFirstInstrument, kNumInstrumentRecords, false);
            kernel.parts[part].updateParams(instLastPushed[part - 1], changedFlags, force, DSPKernel::kGroupInstrument);
        }
        if (pollGroup(multiParams, multiReadings, multiLastPushed, changedFlags, DSPParams::kFirstMulti,
                      kNumMultiRecords, false) ||
            force)
            kernel.updateParams(multiLastPushed, changedFlags, 0.0f, force, DSPKernel::kGroupMulti, 0);
    }

    // Global records: all of them after a change of mode, since they now go
    // to other parts.
    if (pollGroup(globalParams, globalReadings, globalLastPushed, changedFlags, DSPParams::kFirstGlobal,
                  kNumGlobalRecords, modeChanged) ||
        force) {
        if (liveSend)
            for (int i = 0; i < kNumGlobalRecords; ++i)
                if (changedFlags[i])
                    hardwareManager.sendLiveParameter(DSPParams::kFirstGlobal + i, globalLastPushed[i]);
        kernel.updateParams(globalLastPushed, changedFlags, 0.0f, force, DSPKernel::kGroupGlobal, 0);
    }

    if (pollGroup(pluginParams, pluginReadings, pluginLastPushed, changedFlags, DSPParams::kFirstPlugin,
                  kNumPluginRecords, false) ||
        force)
        kernel.updateParams(pluginLastPushed, changedFlags, 0.0f, force, DSPKernel::kGroupPlugin, 0);
}

void PluginProcessor::mergeQueuedMidi(juce::MidiBuffer& midi, int numSamples) noexcept {
    // The playing surface and the computer keyboard wait for a block with
    // samples; the developer test's events are taken (or dropped) by every
    // callback.
    const bool surface = numSamples > 0 && !playingSurfaceMidi.isEmpty();
    MidiInputQueue& keys = keyboardState.events();
    const bool keyboard = numSamples > 0 && keyboardEnabled.load(std::memory_order_relaxed) && !keys.isEmpty();
    if (!surface && !keyboard && injectedMidi.isEmpty())
        return;

    // The queued events join the host's own buffer, which the host reads
    // back as this instance's MIDI output. They go in where its storage
    // surely has room for them; otherwise the buffer first takes the spare
    // storage reserved at preparation in exchange for its own (the host's
    // events copied over), and what still finds no room is dropped and
    // counted. Either way nothing is allocated here.
    // Event storage in a buffer: the bytes, a 32-bit position, a 16-bit size.
    constexpr int kEventOverhead = 6;
    std::size_t room = surelyAllocated(midi);
    const auto add = [&](const MidiInputQueue::Event& q, int position) {
        const auto needed = static_cast<std::size_t>(midi.data.size() + q.size + kEventOverhead);
        if (needed > room && spareReady && needed <= static_cast<std::size_t>(kSpareMidiBytes)) {
            spareMidi.data.clearQuick();
            spareMidi.data.addArray(midi.data.getRawDataPointer(), midi.data.size());
            midi.swapWith(spareMidi);
            spareReady = false;
            room = kSpareMidiBytes;
        }
        if (needed > room) {
            queuedMidiDropped.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        midi.addEvent(q.bytes, q.size, position);
    };

    MidiInputQueue::Event q;
    while (injectedMidi.front(q)) {
        if (q.samplePosition >= 0 && q.samplePosition < numSamples)
            add(q, q.samplePosition);
        injectedMidi.pop();
    }
    for (MidiInputQueue* queue : {surface ? &playingSurfaceMidi : nullptr, keyboard ? &keys : nullptr}) {
        while (queue != nullptr && queue->front(q)) {
            add(q, 0);
            queue->pop();
        }
    }
}

void PluginProcessor::dispatch(const juce::uint8* data, int size) noexcept {
    if (data == nullptr || size < 1)
        return;
    const int status = data[0] & 0xF0; // every MIDI channel is taken alike
    const int d1 = size > 1 ? data[1] & 0x7F : 0;
    const int d2 = size > 2 ? data[2] & 0x7F : 0;
    const bool multi = kernel.multiMode;
    const int solo = soloState.load(std::memory_order_relaxed);
    const std::uint64_t time = kernel.sampleTime;

    // The instrument parts that take notes-off and controllers in multi mode.
    auto forEachPlaying = [&](auto&& f) {
        for (int p = 1; p <= instrumentCount; ++p)
            if (kernel.parts[p].enableState == solo)
                f(kernel.parts[p]);
    };

    switch (status) {
    case 0x90:
        if (size < 3)
            return;
        if (d2 > 0) {
            if (multi)
                noteOnMulti(d1, d2);
            else
                kernel.parts[0].ensemble.noteOn(0, d1, static_cast<float>(d2) * kInv127, time, 0, 0);
            return;
        }
        [[fallthrough]]; // velocity 0: a note-off
    case 0x80: {
        if (size < 3)
            return;
        const float velocity = static_cast<float>(d2) * kInv127;
        if (multi)
            forEachPlaying([&](Part& p) { p.ensemble.noteOff(0, d1, velocity, time, 0, 0); });
        else
            kernel.parts[0].ensemble.noteOff(0, d1, velocity, time, 0, 0);
        return;
    }
    case 0xB0:
        if (size < 3)
            return;
        if (d1 == 120 || d1 == 123) {
            // Notes queued before the controller (a stolen voice's next note
            // among them) are dropped now, in event order: the fade the
            // render serves must not be followed by a note nobody ends.
            for (Part& p : kernel.parts)
                p.dropQueuedOnsets();
            cancelVoicesRequested = true;
            return;
        }
        if (multi)
            forEachPlaying([&](Part& p) { p.cc(d1, d2, time); });
        else
            kernel.parts[0].cc(d1, d2, time);
        ccMap.handleController(d1, d2);
        return;
    case 0xE0: {
        if (size < 3)
            return;
        const float bend = static_cast<float>(d2 * 128 + d1) * (1.0f / 8192.0f) - 1.0f;
        auto send = [&](Part& p) {
            if (p.controllerSwitches[Part::kSwitchPitchWheel])
                p.ensemble.setPitchBend(0, bend, time, 0, 0, -1);
        };
        if (multi)
            forEachPlaying(send);
        else
            send(kernel.parts[0]);
        return;
    }
    case 0xD0: {
        if (size < 2)
            return;
        const float pressure = static_cast<float>(d1) * kInv127;
        auto send = [&](Part& p) {
            if (p.controllerSwitches[Part::kSwitchChannelPressure])
                p.ensemble.setChannelPressure(0, pressure, time, 0, 0, -1);
        };
        if (multi)
            forEachPlaying(send);
        else
            send(kernel.parts[0]);
        return;
    }
    case 0xA0: {
        if (size < 3)
            return;
        const float pressure = static_cast<float>(d2) * kInv127;
        auto send = [&](Part& p) {
            if (p.controllerSwitches[Part::kSwitchPolyPressure])
                p.ensemble.setAfterTouch(0, d1, pressure, time, 0, 0);
        };
        if (multi)
            forEachPlaying(send);
        else
            send(kernel.parts[0]);
        return;
    }
    default: return; // program changes, system and system-exclusive messages
    }
}

// The instruments in play share eight voices: while voices are free, every
// admitting instrument gets the note; each further one takes the voice that
// began its release first anywhere in play, and when none is releasing, the
// oldest sounding voice of its own.
void PluginProcessor::noteOnMulti(int note, int velocity) noexcept {
    const int count = instrumentCount;
    const int solo = soloState.load(std::memory_order_relaxed);
    const float v = static_cast<float>(velocity) * kInv127;
    const std::uint64_t time = kernel.sampleTime;

    bool waiting[kNumParts] = {};
    int numWaiting = 0;
    for (int p = 1; p <= count; ++p) {
        Part& part = kernel.parts[p];
        if (part.enableState != solo || note < part.keyLow || note > part.keyHigh || velocity < part.velocityLow ||
            velocity > part.velocityHigh)
            continue;
        if (part.mono && hasSoundingVoice(part)) {
            part.ensemble.noteOn(0, note, v, time, 0, 0);
            continue;
        }
        waiting[p] = true;
        ++numWaiting;
    }
    if (numWaiting == 0)
        return;

    auto giveToFirstWaiting = [&] {
        for (int p = 1; p <= count; ++p) {
            if (waiting[p]) {
                kernel.parts[p].ensemble.noteOn(0, note, v, time, 0, 0);
                waiting[p] = false;
                --numWaiting;
                return;
            }
        }
    };

    int active = 0;
    int releasing = 0;
    for (int p = 1; p <= count; ++p) {
        for (const tul::Voice& voice : kernel.parts[p].ensemble.voices) {
            if (voice.cancelled.load(std::memory_order_relaxed))
                continue;
            const int state = voice.state.load(std::memory_order_relaxed);
            if (state >= tul::kVoiceOnsetQueued && state <= tul::kVoiceLegatoQueued)
                ++active;
            else if (state == tul::kVoiceReleaseQueued || state == tul::kVoiceReleasing)
                ++releasing;
        }
    }

    for (int free = tul::kNumVoices - active - releasing; free > 0 && numWaiting > 0; --free)
        giveToFirstWaiting();

    while (numWaiting > 0 && releasing > 0) {
        tul::Voice* oldest = nullptr;
        for (int p = 1; p <= count; ++p) {
            for (tul::Voice& voice : kernel.parts[p].ensemble.voices) {
                const int state = voice.state.load(std::memory_order_relaxed);
                if ((state != tul::kVoiceReleaseQueued && state != tul::kVoiceReleasing) ||
                    voice.cancelled.load(std::memory_order_relaxed))
                    continue;
                if (oldest == nullptr || voice.releaseStartTime < oldest->releaseStartTime)
                    oldest = &voice;
            }
        }
        if (oldest == nullptr)
            break;
        fadeOut(*oldest);
        giveToFirstWaiting();
        --releasing;
    }

    for (int p = 1; p <= count && numWaiting > 0; ++p) {
        if (!waiting[p])
            continue;
        tul::Voice* oldest = nullptr;
        for (tul::Voice& voice : kernel.parts[p].ensemble.voices) {
            if (voice.state.load(std::memory_order_relaxed) == tul::kVoiceIdle ||
                voice.silenced.load(std::memory_order_relaxed) || voice.cancelled.load(std::memory_order_relaxed))
                continue;
            if (oldest == nullptr || voice.onsetTime < oldest->onsetTime)
                oldest = &voice;
        }
        waiting[p] = false;
        --numWaiting;
        if (oldest == nullptr)
            continue; // nothing of its own to give up: no note
        fadeOut(*oldest);
        kernel.parts[p].ensemble.noteOn(0, note, v, time, 0, 0);
    }
}

void PluginProcessor::render(float* left, float* right, int n) noexcept {
    const bool multi = kernel.multiMode;
    const int count = instrumentCount;

    int solo = 1;
    for (int p = 1; p <= count; ++p)
        if (kernel.parts[p].enableState == 2)
            solo = 2;
    soloState.store(solo, std::memory_order_relaxed);

    // Parts out of play fade out (voices already fading are left alone).
    if (multi) {
        kernel.parts[0].cancelAllVoices();
        for (int p = 1; p < kNumParts; ++p)
            if (p > count || kernel.parts[p].enableState != solo)
                kernel.parts[p].cancelAllVoices();
    } else {
        // A part whose tail is over has nothing to fade.
        for (int p = 1; p < kNumParts; ++p)
            if (tailMaySound[p])
                kernel.parts[p].cancelAllVoices();
    }
    // Looked at before it is taken: the locked exchange only when raised.
    if (cancelVoicesRequested.load(std::memory_order_relaxed) && cancelVoicesRequested.exchange(false))
        for (Part& p : kernel.parts)
            p.cancelAllVoices();

    if (n <= 0)
        return;

    // The frames of the request made so far are final: while the next
    // block's voices wait on their filters, the anti-alias filter may run on
    // them.
    dsp::StereoFilterFeed* const feed = hostRateOutput.feed();
    int made = std::min(outputPull.carriedFrames(), n);
    constexpr int kBlock = DSPKernel::kBlock;
    const float level = multi && count >= 2 ? kMultiLevels[count] : 1.0f;
    outputPull.pull(left, right, n, [&](float* blockLeft, float* blockRight) {
        if (feed != nullptr)
            feed->offer(made);
        made += kBlock;
        kernel.parts[0].process16(blockLeft, blockRight, tempo, playing, position, feed);
        for (int p = 1; p < kNumParts; ++p) {
            Part& part = kernel.parts[p];
            // In single mode an instrument costs nothing once its tail is over.
            if (multi) {
                tailMaySound[p] = true;
            } else if (!tailMaySound[p] || !hasSoundingVoice(part)) {
                tailMaySound[p] = false;
                continue;
            }
            part.process16(partLeft, partRight, tempo, playing, position, feed);
            addBlock(blockLeft, partLeft);
            addBlock(blockRight, partRight);
        }
        if (multi && count >= 2)
            for (int i = 0; i < kBlock; ++i) {
                blockLeft[i] *= level;
                blockRight[i] *= level;
            }

        analyzerCapture.run16(blockLeft, blockRight, 60.0f, 2);
        outputMeterLeft.input = blockLeft;
        outputMeterRight.input = blockRight;
        outputMeterLeft.scanInput();
        outputMeterRight.scanInput();
    });

    kernel.sampleTime += static_cast<std::uint64_t>(n);
    // The anti-alias filter runs on the frames it has not yet run on in
    // hostRateOutput's pull.
}

void PluginProcessor_StreamResampleCallback(float* left, float* right, int frames, void* processor) {
    if (processor != nullptr)
        static_cast<PluginProcessor*>(processor)->render(left, right, frames);
}

double PluginProcessor::getTailLengthSeconds() const { return 0.0; }
bool PluginProcessor::acceptsMidi() const { return true; }
bool PluginProcessor::producesMidi() const { return true; }
bool PluginProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* PluginProcessor::createEditor() {
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    madeLookAndFeelDefault = true;
    {
        const juce::ScopedLock lock(editorXmlLock);
        if (editorXml == nullptr)
            editorXml = std::make_unique<juce::XmlElement>("Editor");
    }
    guiRefreshRequested = true;
    auto* editor = new VelmoraASICEditor(*this);
    editor->setLookAndFeel(&lookAndFeel);
    lookAndFeel.popupParent = editor;
    return editor;
}

bool PluginProcessor::hasEditor() const { return true; }

// One program. Hosts that list programs reject one without a name, so it is
// named after the sound loaded into the single part, or "Default" while
// nothing is loaded.
int PluginProcessor::getNumPrograms() { return 1; }
int PluginProcessor::getCurrentProgram() { return 0; }
void PluginProcessor::setCurrentProgram(int) {}
const juce::String PluginProcessor::getProgramName(int) {
    const juce::String& name = presetManager.programNames[0];
    return name.isNotEmpty() ? name : juce::String("Default");
}
void PluginProcessor::changeProgramName(int, const juce::String&) {}

juce::String PluginProcessor::getFullParamName(int record, int part) {
    const auto r = static_cast<unsigned>(record);
    juce::String suffix;
    if (r < static_cast<unsigned>(DSPParams::kFirstMulti) && part != 0)
        suffix = "_P" + juce::String(part);
    const juce::String base = r >= static_cast<unsigned>(DSPParams::kNumInfos) ? juce::String("unknown")
                                                                               : juce::String(DSPParams::Infos[r].id);
    return base + suffix;
}

juce::String PluginProcessor::textFromLatin1(const char* text) {
    if (text == nullptr)
        return {};
    juce::String result;
    for (const char* p = text; *p != 0; ++p)
        result += juce::String::charToString(static_cast<juce::juce_wchar>(static_cast<unsigned char>(*p)));
    return result;
}

float PluginProcessor::engineValue(int record, const juce::RangedAudioParameter& parameter) {
    return engineValueOf(record, parameter.getValue());
}

float PluginProcessor::engineValueOf(int record, float normalised) {
    const int numValues = DSPParams::Infos[record].numValues;
    return numValues >= 2 ? normalised * static_cast<float>(numValues - 1) : normalised;
}

void PluginProcessor::endPresetLoad() {
    presetLoading = false;
    forceUpdateRequested = true;
    guiRefreshRequested = true;

    if (auto* soloOsc = pluginParams[DSPParams::kSoloOsc - DSPParams::kFirstPlugin])
        soloOsc->setValueNotifyingHost(0.0f);

    for (int part = 1; part < kNumParts; ++part) {
        auto* enable = instParams[part - 1][DSPParams::kInstEnable - DSPParams::kFirstInstrument];
        if (enable == nullptr)
            continue;
        if (static_cast<int>(enable->getValue() * 2.0f + 0.0001f) == 2)
            enable->setValueNotifyingHost(0.5f);
    }
}

void PluginProcessor::saveParamsToLastLoaded() {
    for (int part = 0; part < kNumParts; ++part)
        for (int i = 0; i < kNumSoundRecords; ++i)
            if (const auto* p = soundParams[part][i])
                soundLastLoaded[part][i] = engineValue(DSPParams::kFirstSound + i, *p);
    for (int part = 1; part < kNumParts; ++part)
        for (int i = 0; i < kNumInstrumentRecords; ++i)
            if (const auto* p = instParams[part - 1][i])
                instLastLoaded[part - 1][i] = engineValue(DSPParams::kFirstInstrument + i, *p);
    for (int i = 0; i < kNumMultiRecords; ++i)
        if (const auto* p = multiParams[i])
            multiLastLoaded[i] = engineValue(DSPParams::kFirstMulti + i, *p);
    for (int i = 0; i < kNumGlobalRecords; ++i)
        if (const auto* p = globalParams[i])
            globalLastLoaded[i] = engineValue(DSPParams::kFirstGlobal + i, *p);
}

bool PluginProcessor::getLastLoadedValue(int record, int part, float& value) const {
    if (record >= DSPParams::kFirstSound && record < DSPParams::kFirstInstrument) {
        if (part < 0 || part >= kNumParts)
            return false;
        value = soundLastLoaded[part][record - DSPParams::kFirstSound];
    } else if (record >= DSPParams::kFirstInstrument && record < DSPParams::kFirstMulti) {
        if (part < 1 || part >= kNumParts)
            return false;
        value = instLastLoaded[part - 1][record - DSPParams::kFirstInstrument];
    } else if (record >= DSPParams::kFirstMulti && record < DSPParams::kFirstGlobal) {
        value = multiLastLoaded[record - DSPParams::kFirstMulti];
    } else if (record >= DSPParams::kFirstGlobal && record < DSPParams::kFirstPlugin) {
        value = globalLastLoaded[record - DSPParams::kFirstGlobal];
    } else if (record >= DSPParams::kFirstPlugin && record < DSPParams::kNumInfos) {
        value = DSPParams::Infos[record].defaultValue;
    } else {
        return false;
    }
    return true;
}

void PluginProcessor::fillBPRD(juce::uint8* out, int size) const {
    if (out == nullptr || size < tul::kProgramBytes)
        return;
    std::fill_n(out, tul::kProgramBytes, juce::uint8{0});

    for (int i = 0; i < kNumSoundRecords; ++i) {
        const juce::RangedAudioParameter* parameter = soundParams[0][i];
        if (parameter == nullptr)
            continue;
        const int record = DSPParams::kFirstSound + i;
        unsigned short number = 0;
        unsigned char byte = 0;
        if (DSPParams::CanSendToHW(record, engineValue(record, *parameter), number, byte) == 1 &&
            number < tul::kProgramBytes)
            out[number] = byte;
    }

    // The instrument shows 7-bit text: any other character is a blank.
    auto name = presetManager.programNames[0].getCharPointer();
    for (int k = 0; k < tul::kImageNameBytes && !name.isEmpty(); ++k) {
        const juce::juce_wchar c = name.getAndAdvance();
        out[tul::kProgramNameOffset + k] = static_cast<juce::uint8>(c >= 32 && c <= 127 ? c : 32);
    }

    out[tul::kProgramBytes - 1] = tul::kImageMarker;
}

void PluginProcessor::forwardMidiToHardware(const juce::MidiBuffer& midi) noexcept {
    const juce::RangedAudioParameter* forward = pluginParams[DSPParams::kForwardMidiToHW - DSPParams::kFirstPlugin];
    if (forward != nullptr &&
        normalisedValue(*forward, pluginReadings[DSPParams::kForwardMidiToHW - DSPParams::kFirstPlugin]) == 1.0f)
        hardwareManager.forwardMidi(midi);
}

void PluginProcessor::mapParam(int controller, juce::String parameterId) {
    if (!ControllerMap::isController(controller))
        return;
    const int slot = ccMap.add(controller, parameters.getParameter(parameterId));
    if (slot >= 0)
        settings.getUserSettings()->setValue(sv1settings::ccMapKey(controller, slot), parameterId);
}

void PluginProcessor::clearCCSlot(int controller, int slot) {
    if (!ControllerMap::isController(controller) || !ControllerMap::isSlot(slot))
        return;
    ccMap.set(controller, slot, nullptr);
    settings.getUserSettings()->removeValue(sv1settings::ccMapKey(controller, slot));
}

void PluginProcessor::deleteAllCCMappings() {
    for (int c = 0; c < ControllerMap::kNumControllers; ++c)
        for (int s = 0; s < ControllerMap::kNumSlots; ++s)
            clearCCSlot(c, s);
}

void PluginProcessor::setLearnStoreDrivenByEditor(bool driven) {
    learnStoreDrivenByEditor = driven;
    if (driven)
        learnTimer.stopTimer();
    else
        learnTimer.startTimer(kLearnPollMs);
}

void PluginProcessor::storeLearnedControllers() {
    ControllerMap::Learned learned;
    while (ccMap.takeLearned(learned)) {
        // What the slot holds now: a later change on this thread has already
        // stored its own key, and the settings keep mirroring the map.
        juce::PropertiesFile* userSettings = settings.getUserSettings();
        const juce::String key = sv1settings::ccMapKey(learned.controller, learned.slot);
        if (const juce::RangedAudioParameter* parameter = ccMap.get(learned.controller, learned.slot))
            userSettings->setValue(key, parameter->paramID);
        else
            userSettings->removeValue(key);
        // A copy: the listener may replace or clear itself.
        if (const std::function<void(int)> listener = learnListener)
            listener(learned.controller);
    }
}

// The plug-in entry point: the VST3 wrapper creates one processor per instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new PluginProcessor(); }

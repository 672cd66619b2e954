#include "plugin/PluginProcessor.h"

#include "plugin/Settings.h"
#include "ui/editor/VelmoraASICEditor.h"

#include <algorithm>

namespace {

constexpr int kSoloOsc = DSPParams::kFirstPlugin;          // record 241
constexpr int kForwardMidiToHW = 244;                     // record 244: off, on
constexpr int kInstEnable = DSPParams::kFirstInstrument;   // record 188: off, on, solo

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

// The host parameters in host order: part 0's sound records, the sound
// records of parts 1 to 8, their instrument records, then the multi, global
// and plug-in records once each.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout() {
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    auto addRecord = [&layout](int record, const juce::String& id) {
        const DSPParams::Info& info = DSPParams::Infos[record];
        const int numValues = info.numValues;
        const bool automatable = DSPParams::CanAutomate(record);
        const juce::ParameterID parameterId{id, 1};
        if (numValues >= 1) {
            juce::StringArray choices;
            for (int k = 0; k < numValues; ++k)
                choices.add(recordText(record, static_cast<float>(k)));
            const int defaultIndex = static_cast<int>(static_cast<double>(info.defaultValue) + 0.0001);
            layout.add(std::make_unique<juce::AudioParameterChoice>(
                parameterId, id, choices, defaultIndex, juce::AudioParameterChoiceAttributes().withAutomatable(automatable)));
        } else {
            auto toText = [record](float value, int) { return recordText(record, value); };
            layout.add(std::make_unique<juce::AudioParameterFloat>(
                parameterId, id, juce::NormalisableRange<float>(0.0f, 1.0f), info.defaultValue,
                juce::AudioParameterFloatAttributes().withAutomatable(automatable).withStringFromValueFunction(toText)));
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
    return layout;
}

juce::XmlElement makeInfoElement() {
    juce::XmlElement info("Info");
    info.setAttribute("ProjectName", "Sorvane1");
    // Spelled so in every stored state: readers of older files expect it.
    info.setAttribute("ComnpanyName", "Velmora Music GmbH");
    info.setAttribute("ProjectVersion", "1.2.1");
    info.setAttribute("PresetVersion", "1");
    info.setAttribute("CompileDate", juce::String("Compiled on ") + __DATE__ + " at " + __TIME__);
    return info;
}

} // namespace

PluginProcessor::PluginProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      infoXml(makeInfoElement()),
      presetManager(*this),
      parameters(*this, nullptr, "state", createParameterLayout()) {
    // Engine kernel (added with it): part wiring and the factory name tables.

    settings.setStorageParameters(sv1settings::options());

    presetManager.init();

    // Added with preset loading: the init sound into parts 1 to 8, then
    // program 0 of factory sound set 0 into the single part.

    // Polling caches.
    std::fill_n(&soundLastPushed[0][0], kNumParts * kNumSoundRecords, -1.0f);
    std::fill_n(&instLastPushed[0][0], (kNumParts - 1) * kNumInstrumentRecords, -1.0f);
    std::fill_n(multiLastPushed, kNumMultiRecords, -1.0f);
    std::fill_n(globalLastPushed, kNumGlobalRecords, -1.0f);
    std::fill_n(pluginLastPushed, kNumPluginRecords, -1.0f);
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

    hardwareManager.setMidiOutput(settings.getUserSettings()->getValue(sv1settings::kMidiOutput, ""));
    // Added with the controller map: the map from the "CCMap" settings keys.
}

PluginProcessor::~PluginProcessor() {
    // The framework's default look-and-feel must not outlive this instance
    // (another instance may have made its own the default since).
    if (madeLookAndFeelDefault && &juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

const juce::String PluginProcessor::getName() const { return "Sorvane 1"; }

void PluginProcessor::prepareToPlay(double, int) {
    // Added with the engine kernel: engine rate, configuration store,
    // ensembles, resampler and anti-alias filter; with the audio callback:
    // the load measurer.
    forceUpdateRequested = true;
    guiRefreshRequested = true;
}

void PluginProcessor::releaseResources() {}

bool PluginProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const {
    // Any two-channel main output; input buses are not looked at.
    return !layouts.outputBuses.isEmpty() && layouts.outputBuses.getReference(0).size() == 2;
}

void PluginProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    buffer.clear();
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

void PluginProcessor::getStateInformation(juce::MemoryBlock&) {}
void PluginProcessor::setStateInformation(const void*, int) {}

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
    const float v = parameter.getValue();
    const int numValues = DSPParams::Infos[record].numValues;
    return numValues >= 2 ? v * static_cast<float>(numValues - 1) : v;
}

void PluginProcessor::endPresetLoad() {
    presetLoading = false;
    forceUpdateRequested = true;
    guiRefreshRequested = true;

    if (auto* soloOsc = pluginParams[kSoloOsc - DSPParams::kFirstPlugin])
        soloOsc->setValueNotifyingHost(0.0f);

    for (int part = 1; part < kNumParts; ++part) {
        auto* enable = instParams[part - 1][kInstEnable - DSPParams::kFirstInstrument];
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
    constexpr int kImageBytes = HardwareManager::kProgramImageBytes;
    constexpr int kNameStart = 148;
    constexpr int kNameLength = 16;
    if (out == nullptr || size < kImageBytes)
        return;
    std::fill_n(out, kImageBytes, juce::uint8{0});

    for (int i = 0; i < kNumSoundRecords; ++i) {
        const juce::RangedAudioParameter* parameter = soundParams[0][i];
        if (parameter == nullptr)
            continue;
        const int record = DSPParams::kFirstSound + i;
        unsigned short number = 0;
        unsigned char byte = 0;
        if (DSPParams::CanSendToHW(record, engineValue(record, *parameter), number, byte) == 1 &&
            number < kImageBytes)
            out[number] = byte;
    }

    // The instrument shows 7-bit text: any other character is a blank.
    auto name = presetManager.programNames[0].getCharPointer();
    for (int k = 0; k < kNameLength && !name.isEmpty(); ++k) {
        const juce::juce_wchar c = name.getAndAdvance();
        out[kNameStart + k] = static_cast<juce::uint8>(c >= 32 && c <= 127 ? c : 32);
    }

    out[kImageBytes - 1] = 0x55;
}

void PluginProcessor::forwardMidiToHardware(const juce::MidiBuffer& midi) noexcept {
    const juce::RangedAudioParameter* forward = pluginParams[kForwardMidiToHW - DSPParams::kFirstPlugin];
    if (forward != nullptr && forward->getValue() == 1.0f)
        hardwareManager.forwardMidi(midi);
}

// The plug-in entry point: the VST3 wrapper creates one processor per instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new PluginProcessor(); }

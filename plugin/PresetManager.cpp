#include "plugin/PresetManager.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"
#include "synth/factorydata.h"

namespace {

// The names of the instrument's six factory sound sets. They equal the
// names a factory program load records, so a recorded name is found here.
const char* const kSoundSetNames[PresetManager::kNumSoundSets] = {
    "Factory", "SoundSet 1", "SoundSet 2", "SoundSet 3", "SoundSet 4", "SoundSet 5",
};

constexpr const char* kPresetExtension = "sv1";

bool hasSeparator(const juce::String& text) {
    return text.containsChar('/') || text.containsChar(juce::File::getSeparatorChar());
}


// A record value (step index or normalised value) as a normalised value.
float normalise(int record, float value) {
    const int numValues = DSPParams::Infos[record].numValues;
    return numValues >= 2 ? value / static_cast<float>(numValues - 1) : value;
}

// Sets the host parameter with this id and tells its listeners, the host
// among them; an id no parameter has is skipped.
void setParameter(PluginProcessor& processor, const juce::String& id, float normalised) {
    if (juce::RangedAudioParameter* p = processor.parameters.getParameter(id))
        p->setValueNotifyingHost(normalised);
}

bool isOn(PluginProcessor& processor, int record) {
    const juce::RangedAudioParameter* p = processor.parameters.getParameter(PluginProcessor::getFullParamName(record, 0));
    return p != nullptr && p->getValue() == 1.0f;
}

} // namespace

PresetManager::PresetManager(PluginProcessor& owner) : processor(owner), defaultUserBank("User") {}

PresetManager::~PresetManager() = default;

void PresetManager::init() {
    // 1. The user preset folder, by the platform's rule.
    const int os = juce::SystemStats::getOperatingSystemType();
    const juce::String appData =
        juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory).getFullPathName();
    if ((os & juce::SystemStats::MacOSX) != 0 || (os & juce::SystemStats::iOS) != 0)
        userPresetsFolder = appData + "/Application Support/" + "Velmora" + "/" + "Sorvane 1" + "/Presets";
    else if ((os & juce::SystemStats::Windows) != 0 || (os & juce::SystemStats::Linux) != 0)
        userPresetsFolder = appData + "/Velmora/" + "Sorvane 1" + "/Presets";
    else
        userPresetsFolder = {};

    // 2. Created with its parents when missing. A failure leaves a catalogue
    // with just "User"; user loads then find no files.
    if (userPresetsFolder.isNotEmpty()) {
        const juce::File folder(userPresetsFolder);
        if (!folder.isDirectory())
            folder.createDirectory();
    }

    // 3.
    scanPresetsFolder();

    // 4. The built-in banks ("Zephyr Quill", "9 Amber Vaults", "Corvin Hale")
    // are registered here by reference to their embedded blobs once the
    // plug-in carries them; until then the list stays empty.

    // 5.
    numFactoryBanks = kNumSoundSets + static_cast<juce::int32>(factoryBanks.size());
}

void PresetManager::scanPresetsFolder() {
    userBankNames.clear();
    if (userPresetsFolder.isNotEmpty()) {
        const juce::File root(userPresetsFolder);
        // Hidden entries are listed too; the name test below skips them.
        for (const juce::File& folder : root.findChildFiles(juce::File::findDirectories, false, "*")) {
            const juce::String name = folder.getFileName();
            if (name.startsWithChar('.'))
                continue;
            // A folder whose name no path could be built from (a separator of
            // another system in it) cannot be opened as a bank: not listed.
            if (!isValidBankName(name))
                continue;
            bool hasPreset = false;
            for (const juce::File& file :
                 folder.findChildFiles(juce::File::findFiles, false, juce::String("*.") + kPresetExtension)) {
                if (!file.getFileNameWithoutExtension().startsWithChar('.')) {
                    hasPreset = true;
                    break;
                }
            }
            if (hasPreset)
                userBankNames.add(name);
        }
        // Case-sensitive, by code point: upper-case before lower-case.
        userBankNames.sort(false);
    }
    userBankNames.insert(0, defaultUserBank);
}

juce::StringArray PresetManager::getFactoryBankNames() const {
    juce::StringArray names;
    for (int bank = 0; bank < numFactoryBanks; ++bank) {
        if (bank < kNumSoundSets)
            names.add(kSoundSetNames[bank]);
        else if (static_cast<std::size_t>(bank - kNumSoundSets) < factoryBanks.size())
            names.add(factoryBanks[static_cast<std::size_t>(bank - kNumSoundSets)].name);
    }
    return names;
}

bool PresetManager::isValidBankName(const juce::String& bank) {
    return bank.isNotEmpty() && bank != "." && bank != ".." && !hasSeparator(bank);
}

bool PresetManager::isValidPresetName(const juce::String& name) {
    if (name.isEmpty())
        return false;
    // "/" is turned into a blank; any other separator would name a subfolder.
    return juce::File::getSeparatorChar() == '/' || !name.containsChar(juce::File::getSeparatorChar());
}

juce::String PresetManager::getUserBankPath(const juce::String& bank) const {
    if (userPresetsFolder.isEmpty())
        return {};
    if (bank == defaultUserBank)
        return userPresetsFolder + "/";
    if (!isValidBankName(bank))
        return {};
    return userPresetsFolder + "/" + bank + "/";
}

juce::String PresetManager::getUserProgramPath(const juce::String& bank, const juce::String& name) const {
    const juce::String bankPath = getUserBankPath(bank);
    if (bankPath.isEmpty() || !isValidPresetName(name))
        return {};
    // With ".sv1" appended the file name can be neither "." nor "..".
    return bankPath + name.replaceCharacter('/', ' ') + "." + kPresetExtension;
}

void PresetManager::loadInit(int part) {
    if (part < 0 || part >= kNumParts)
        return;
    if (part == 0) {
        processor.cancelVoicesRequested = true;
        processor.presetLoading = true;
    }
    // The init sound in an instrument part means multi mode.
    setParameter(processor, PluginProcessor::getFullParamName(DSPParams::kMultiMode, 0), part == 0 ? 0.0f : 1.0f);
    for (int r = DSPParams::kFirstSound; r < DSPParams::kFirstInstrument; ++r) {
        const DSPParams::Info& info = DSPParams::Infos[r];
        const float value = info.initValue != -1.0f ? info.initValue : info.defaultValue;
        setParameter(processor, PluginProcessor::getFullParamName(r, part), normalise(r, value));
    }
    bankNames[part] = {};
    programNames[part] = {};
    if (part == 0) {
        isMulti = false;
        isFactory = false;
    }
    setParameter(processor, PluginProcessor::getFullParamName(DSPParams::kSoloOsc, 0), 0.0f);
    if (part == 0)
        processor.endPresetLoad();
}

void PresetManager::loadFactoryProgram(int bank, int program, int part) {
    if (bank < 0 || program < 0 || bank >= numFactoryBanks || part < 0 || part >= kNumParts)
        return;
    if (bank >= kNumSoundSets) {
        // The built-in banks load through the whole-state and single-sound
        // loads; none is registered yet (see init), so numFactoryBanks keeps
        // every such bank out above.
        return;
    }
    if (program >= tul::kNumPrograms)
        return;

    tul::SynthData& data = processor.kernel.synthData;
    const int loadedSet = data.loadedFactoryBank;
    // Always a fresh read: the set's waves and tables replace whatever the
    // user edited since.
    const std::uint8_t* image = data.getFactoryProgramData(bank, program, true);
    if (image == nullptr)
        return;

    processor.cancelVoicesRequested = true;
    processor.presetLoading = true;
    if (part == 0)
        setParameter(processor, PluginProcessor::getFullParamName(DSPParams::kMultiMode, 0), 0.0f);

    for (int r = DSPParams::kFirstSound; r < DSPParams::kFirstInstrument; ++r) {
        const DSPParams::Info& info = DSPParams::Infos[r];
        // Records the instrument has no byte for (the second oscillator's
        // wavetable, the LFO clocks) take their defaults.
        const float value = info.hwNumber >= 0 && info.hwNumber < tul::kProgramBytes
                                ? DSPParams::ConvertFromHW(r, image[info.hwNumber])
                                : info.defaultValue;
        setParameter(processor, PluginProcessor::getFullParamName(r, part), normalise(r, value));
    }

    if (part == 0 && isOn(processor, DSPParams::kSendLiveParamsToHW)) {
        processor.hardwareManager.sendBPRD(image);
        if (loadedSet != bank)
            processor.hardwareManager.sendUWVD(&data.wavetable);
    }

    bankNames[part] = PluginProcessor::textFromLatin1(tul::FactoryBankNames[bank]);
    programNames[part] = PluginProcessor::textFromLatin1(tul::FactoryProgramNames[bank][program]);
    isMulti = part != 0 && isOn(processor, DSPParams::kMultiMode);
    isFactory = true;
    processor.endPresetLoad();
    processor.saveParamsToLastLoaded();
}

#include "plugin/PresetManager.h"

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

#include "plugin/PresetManager.h"

#include "plugin/BuiltInPresets.h"
#include "plugin/FileRead.h"
#include "plugin/FileWrite.h"
#include "plugin/MidiFileSysex.h"
#include "plugin/PluginProcessor.h"
#include "plugin/StateBlob.h"
#include "synth/DSPParams.h"
#include "synth/factorydata.h"
#include "synth/synthdata.h"
#include "synth/sysexloader.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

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

// Byte of an instrument's block in a multi image (the block starts at its
// InstEnable byte) that holds the instrument's program.
constexpr int kInstrumentProgramOffset = 2;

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

void setRecord(PluginProcessor& processor, int record, int part, float value) {
    setParameter(processor, PluginProcessor::getFullParamName(record, part), normalise(record, value));
}

bool isOn(PluginProcessor& processor, int record) {
    const juce::RangedAudioParameter* p =
        processor.parameters.getParameter(PluginProcessor::getFullParamName(record, 0));
    return p != nullptr && p->getValue() == 1.0f;
}

// A record's value for an image of the instrument: the byte at its hardware
// number plus `offset` (which picks an instrument's block of a multi),
// converted; its default when it has no hardware number. Records the
// instrument has no byte for (the second oscillator's wavetable, the LFO
// clocks) thus fall back to their defaults.
float recordValueFromImage(int record, const std::uint8_t* image, int imageBytes, int offset) {
    const DSPParams::Info& info = DSPParams::Infos[record];
    const int at = info.hwNumber + offset;
    return info.hwNumber >= 0 && at < imageBytes ? DSPParams::ConvertFromHW(record, image[at]) : info.defaultValue;
}

// The largest file read as a user preset. A whole stored state is some
// 150 KB; nothing near this limit is one.
constexpr std::size_t kMaxPresetBytes = 16u << 20;

// Reads a whole regular file of at most maxBytes into block (empty when it
// cannot).
bool readRegularFile(const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& block) {
    return sv1file::readRegularFile(file, maxBytes, block) == sv1file::ReadStatus::ok;
}

// A name read from outside (a file name, or the 8-bit name of a program or
// multi) as a safe, visible part of a file or folder name: control
// characters, the separators of every system and the characters "*", "?"
// and ":" become blanks; with latin1, every character above 127 too (the
// instrument's names are 7-bit text).
juce::String safeName(const juce::String& name, bool latin1) {
    juce::String out;
    for (auto p = name.getCharPointer(); !p.isEmpty();) {
        const juce::juce_wchar c = p.getAndAdvance();
        const bool unsafe =
            c < 32 || c == 127 || (latin1 && c > 127) || c == '/' || c == '\\' || c == '*' || c == '?' || c == ':';
        out += unsafe ? juce::juce_wchar(' ') : c;
    }
    return out;
}

// An image's name field up to its first zero byte, each byte one character.
juce::String imageName(const std::uint8_t* field) {
    char text[tul::kImageNameBytes + 1] = {};
    for (int i = 0; i < tul::kImageNameBytes && field[i] != 0; ++i)
        text[i] = static_cast<char>(field[i]);
    return PluginProcessor::textFromLatin1(text);
}

// "07 Name": a number of two digits, a blank and the safe name.
juce::String numberedName(const juce::String& prefix, int number, const std::uint8_t* nameField) {
    return prefix + juce::String(number).paddedLeft('0', 2) + " " + safeName(imageName(nameField), true);
}

// The sound data that an import read becomes the live data: user tables,
// user waves and the user wavetables built from them, tuning and velocity
// tables, programs and multis. Wave bytes and tables the voices read are
// stored through the atomic writers.
void adoptImportedData(tul::SynthData& live, const tul::SynthData& read) {
    dsp::SV1Wavetable& m = live.wavetable;
    const dsp::SV1Wavetable& r = read.wavetable;
    std::memcpy(m.userControlTables, r.userControlTables, sizeof m.userControlTables);
    std::memcpy(m.dirty, r.dirty, sizeof m.dirty);
    std::memcpy(m.userWaves, r.userWaves, sizeof m.userWaves);
    m.noiseA = r.noiseA;
    m.noiseB = r.noiseB;
    for (int t = dsp::kFirstUserTable; t <= dsp::kLastUserTable; ++t)
        for (int pos = 0; pos < dsp::kTablePositions; ++pos) {
            m.storeWave(t, pos, r.waveData[t][pos]);
            m.setPresent(t, pos, r.present[t][pos] != 0);
        }
    for (int t = 0; t < tul::kNumUserTuningTables; ++t)
        live.storeUserTuning(t, &read.userTunings[t][0].note);
    for (int t = 0; t < tul::kNumUserVelocityTables; ++t)
        live.storeUserVelocities(t, read.userVelocities[t]);
    std::memcpy(live.programs, read.programs, sizeof live.programs);
    std::memcpy(live.multis, read.multis, sizeof live.multis);
    // No factory set is loaded any more: the next factory load reads its set.
    live.loadedFactoryBank = -1;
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

    // 4. The built-in banks, by reference to their embedded blobs.
    factoryBanks.clear();
    for (const sv1presets::Bank& b : sv1presets::kBanks) {
        NewFactoryBank bank;
        bank.name = b.name;
        for (int i = 0; i < b.count; ++i)
            bank.presets.push_back({b.presets[i].name, b.presets[i].data, b.presets[i].size, false});
        factoryBanks.push_back(std::move(bank));
    }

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

// ------------------------------------------------------------------ loads

void PresetManager::writeRecord(int record, int part, float plainValue) {
    if (record >= 0 && record < DSPParams::kNumInfos)
        setRecord(processor, record, part, plainValue);
}

float PresetManager::initValueOf(int record) {
    if (record < 0 || record >= DSPParams::kNumInfos)
        return 0.0f;
    const DSPParams::Info& info = DSPParams::Infos[record];
    return info.initValue != -1.0f ? info.initValue : info.defaultValue;
}

void PresetManager::applyInitSound(int part) {
    for (int r = DSPParams::kFirstSound; r < DSPParams::kFirstInstrument; ++r)
        setRecord(processor, r, part, initValueOf(r));
}

void PresetManager::applyMultiImage(const std::uint8_t* multi) {
    for (int r = DSPParams::kFirstMulti + 1; r < DSPParams::kFirstGlobal; ++r)
        setRecord(processor, r, 0, recordValueFromImage(r, multi, tul::kMultiBytes, 0));
    for (int k = 1; k < kNumParts; ++k) {
        const int offset = DSPParams::kInstrumentStride * (k - 1);
        for (int r = DSPParams::kFirstInstrument; r < DSPParams::kFirstMulti; ++r)
            setRecord(processor, r, k, recordValueFromImage(r, multi, tul::kMultiBytes, offset));
    }
}

bool PresetManager::readPresetFile(const juce::File& file, juce::MemoryBlock& block) {
    return readRegularFile(file, kMaxPresetBytes, block);
}

void PresetManager::applyProgramImage(const std::uint8_t* image, int part) {
    for (int r = DSPParams::kFirstSound; r < DSPParams::kFirstInstrument; ++r)
        setRecord(processor, r, part, recordValueFromImage(r, image, tul::kProgramBytes, 0));
}

void PresetManager::loadInit(int part) {
    if (part < 0 || part >= kNumParts)
        return;
    if (part == 0) {
        processor.cancelVoicesRequested = true;
        processor.presetLoading = true;
    }
    // The init sound in an instrument part means multi mode.
    setRecord(processor, DSPParams::kMultiMode, 0, part == 0 ? 0.0f : 1.0f);
    applyInitSound(part);
    bankNames[part] = {};
    programNames[part] = {};
    if (part == 0) {
        isMulti = false;
        isFactory = false;
    }
    setRecord(processor, DSPParams::kSoloOsc, 0, 0.0f);
    if (part == 0)
        processor.endPresetLoad();
}

void PresetManager::loadFactoryProgram(int bank, int program, int part) {
    if (bank < 0 || program < 0 || bank >= numFactoryBanks || part < 0 || part >= kNumParts)
        return;
    if (bank >= kNumSoundSets) {
        // A built-in bank: its stored preset, the whole state into the single
        // part, the single sound into an instrument.
        const std::size_t index = static_cast<std::size_t>(bank - kNumSoundSets);
        if (index >= factoryBanks.size() || static_cast<std::size_t>(program) >= factoryBanks[index].presets.size())
            return;
        const NewFactoryBank& builtIn = factoryBanks[index];
        const NewFactoryBank::Preset& preset = builtIn.presets[static_cast<std::size_t>(program)];
        juce::MemoryBlock block(preset.data, static_cast<std::size_t>(juce::jmax(0, preset.size)));
        if (part == 0)
            loadFromMemory(block, builtIn.name, preset.name);
        else
            loadSingleFromMemoryIntoPart(builtIn.name, preset.name, std::move(block), part);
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
        setRecord(processor, DSPParams::kMultiMode, 0, 0.0f);
    applyProgramImage(image, part);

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

void PresetManager::loadFromMemory(juce::MemoryBlock& block, const juce::String& bank, const juce::String& program) {
    processor.cancelVoicesRequested = true;
    processor.presetLoading = true;
    // Everything the state holds; the global and plug-in settings stay (the
    // preset-loading flag is up). Not a stored state: nothing changes.
    processor.setStateInformation(
        block.getData(), static_cast<int>(juce::jmin<std::size_t>(block.getSize(), static_cast<std::size_t>(INT_MAX))));
    bankNames[0] = bank;
    programNames[0] = program;
    isMulti = isOn(processor, DSPParams::kMultiMode);
    isFactory = false;
    processor.endPresetLoad();

    if (!isMulti && isOn(processor, DSPParams::kSendLiveParamsToHW)) {
        // Built from the parameter tree, which already holds the loaded
        // sound, with the name just recorded.
        std::uint8_t image[tul::kProgramBytes];
        processor.fillBPRD(image, static_cast<int>(sizeof image));
        processor.hardwareManager.sendBPRD(image);
    }
}

void PresetManager::loadSingleFromMemoryIntoPart(const juce::String& bank, const juce::String& program,
                                                 juce::MemoryBlock block, int part) {
    if (part < 1 || part >= kNumParts)
        return;
    const std::unique_ptr<juce::XmlElement> root = sv1state::parse(block.getData(), block.getSize());
    if (root == nullptr)
        return;
    const juce::XmlElement* state = sv1state::firstChildElement(*root);
    if (state == nullptr || !juce::ValueTree::fromXml(*state).isValid())
        return;

    processor.cancelVoicesRequested = true;
    processor.presetLoading = true;
    // Only ids that gain a parameter with the part's suffix are applied: the
    // single sound's records. Entries already carrying a suffix, and the
    // instrument, multi, global and plug-in records, find none.
    const juce::String suffix = "_P" + juce::String(part);
    for (const juce::XmlElement* child = state->getFirstChildElement(); child != nullptr;
         child = child->getNextElement()) {
        if (child->isTextElement())
            continue;
        juce::RangedAudioParameter* p = processor.parameters.getParameter(child->getStringAttribute("id") + suffix);
        if (p == nullptr)
            continue;
        const double value = child->getDoubleAttribute("value");
        if (!std::isfinite(value))
            continue;
        const int steps = p->getNumSteps();
        const bool discrete = p->isDiscrete() && steps >= 2;
        const double normalised = discrete ? value / (steps - 1) : value;
        p->setValueNotifyingHost(static_cast<float>(juce::jlimit(0.0, 1.0, normalised)));
    }
    bankNames[part] = bank;
    programNames[part] = program;
    isMulti = isOn(processor, DSPParams::kMultiMode);
    isFactory = false;
    processor.endPresetLoad();
}

void PresetManager::loadUserProgram(const juce::String& bank, const juce::String& name) {
    if (bank.isEmpty() || name.isEmpty())
        return;
    const juce::String path = getUserProgramPath(bank, name);
    if (path.isEmpty())
        return;
    juce::MemoryBlock block;
    if (!readRegularFile(juce::File(path), kMaxPresetBytes, block))
        return;
    loadFromMemory(block, bank, name);
}

bool PresetManager::isUserProgramMulti(const juce::String& bank, const juce::String& name) {
    if (bank.isEmpty() || name.isEmpty())
        return false;
    const juce::String path = getUserProgramPath(bank, name);
    if (path.isEmpty())
        return false;
    const juce::File file(path);
    if (const auto cached = isMultiCache.find(path); cached != isMultiCache.end()) {
        // A file that cannot be examined reads as modified at 0.
        const juce::int64 modified = file.exists() ? file.getLastModificationTime().toMilliseconds() : 0;
        if (modified < cached->second.time)
            return cached->second.isMulti;
    }

    bool answer = false;
    juce::MemoryBlock block;
    if (readRegularFile(file, kMaxPresetBytes, block) && block.getSize() > 0) {
        if (const std::unique_ptr<juce::XmlElement> root = sv1state::parse(block.getData(), block.getSize())) {
            const juce::XmlElement* state = sv1state::firstChildElement(*root);
            if (state != nullptr && juce::ValueTree::fromXml(*state).isValid()) {
                for (const juce::XmlElement* child = state->getFirstChildElement(); child != nullptr;
                     child = child->getNextElement()) {
                    if (child->getStringAttribute("id") == DSPParams::Infos[DSPParams::kMultiMode].id) {
                        answer = static_cast<float>(child->getDoubleAttribute("value")) == 1.0f;
                        break;
                    }
                }
            }
        }
    }
    isMultiCache[path] = {juce::Time::currentTimeMillis(), answer};
    return answer;
}

// ---------------------------------------------------------------- imports

PresetManager::ImportResult PresetManager::importSysexFile(const juce::File& file) { return importFile(file, false); }

PresetManager::ImportResult PresetManager::importMidiFile(const juce::File& file) { return importFile(file, true); }

PresetManager::ImportResult PresetManager::importFile(const juce::File& file, bool midiFile) {
    juce::MemoryBlock bytes;
    switch (sv1file::readRegularFile(file, kMaxImportBytes, bytes)) {
    case sv1file::ReadStatus::ok: break;
    case sv1file::ReadStatus::unreadable: return {};
    case sv1file::ReadStatus::tooLarge: {
        ImportResult refused;
        refused.alert = juce::String(midiFile ? kMidiImportError : kSysexImportError) +
                        "\nThe file is far larger than any dump of the instrument.";
        return refused;
    }
    }
    return importData(file.getFileNameWithoutExtension(), bytes.getData(), bytes.getSize(), midiFile);
}

PresetManager::ImportResult PresetManager::importData(const juce::String& name, const void* bytes, std::size_t size,
                                                      bool midiFile) {
    const juce::String errorText = midiFile ? kMidiImportError : kSysexImportError;
    ImportResult failed;
    failed.alert = errorText;

    // The file is read into a copy of the live sound data with its user
    // tables, waves and wavetables cleared, as the instrument reads a dump;
    // the live data is touched only once a bank is being written.
    auto scratch = std::make_unique<tul::SynthData>(processor.kernel.synthData);
    scratch->wavetable.clearUserData();
    tul::SysexLoader loader(scratch.get());
    if (midiFile) {
        // Every system-exclusive event of every track, in file order. Data
        // that is no MIDI file gives no tracks.
        sv1midi::forEachSysexEvent(
            static_cast<const std::uint8_t*>(bytes), size,
            [&loader](const std::uint8_t* message, int length) { loader.processSysex(message, length); });
    } else if (!loader.processStream(static_cast<const std::uint8_t*>(bytes), size)) {
        return failed; // the file does not end with a complete message
    }
    scratch->wavetable.generateAllUserWavetables(false);
    if (!loader.programsLoaded) {
        // No bank without programs; but the user waves, tables and the rest
        // that such a dump carries go live, as the instrument takes them
        // (it is how waves move between instruments). A file of which no
        // message was accepted changes nothing.
        int accepted = 0;
        for (int type = 0; type < 256; ++type)
            accepted += loader.appliedCount(static_cast<std::uint8_t>(type));
        if (accepted > 0) {
            adoptImportedData(processor.kernel.synthData, *scratch);
            processor.guiRefreshRequested = true;
        }
        return failed;
    }
    return writeImportedBank(name, *scratch, loader.multiCount(), errorText);
}

juce::String PresetManager::finishImport(juce::String name, tul::SynthData& data, int multiCount) {
    return writeImportedBank(name, data, multiCount, kSysexImportError).bankName;
}

PresetManager::ImportResult PresetManager::writeImportedBank(const juce::String& name, tul::SynthData& data,
                                                             int multiCount, const juce::String& errorText) {
    ImportResult result;
    multiCount = juce::jlimit(0, tul::kNumMultis, multiCount);

    // 1. The bank folder: a visible name that stays a direct subfolder of
    // the presets folder, never "User" (the presets folder itself) nor a
    // factory bank's name, with a number in brackets when taken.
    if (userPresetsFolder.isEmpty()) {
        result.alert = errorText + "\nThere is no folder for user presets on this system.";
        return result;
    }
    juce::String bankName = safeName(name, false).trim();
    while (bankName.startsWithChar('.'))
        bankName = bankName.substring(1).trimStart();
    if (bankName.isEmpty())
        bankName = "Import";
    const juce::File root(userPresetsFolder);
    juce::File folder = root.getChildFile(bankName);
    // Nor a factory bank's name: the browser would take the bank for the
    // factory bank when it shows what was loaded.
    if (bankName == defaultUserBank || getFactoryBankNames().contains(bankName))
        folder = root.getChildFile(bankName + "(2)");
    if (folder.exists())
        folder = root.getNonexistentChildFile(folder.getFileNameWithoutExtension(), folder.getFileExtension(), true);
    if (folder.getParentDirectory() != root || !folder.createDirectory().wasOk() || !folder.isDirectory()) {
        result.alert = errorText + "\nThe bank folder \"" + folder.getFullPathName() +
                       "\" could not be created; nothing was imported.";
        return result;
    }
    bankName = folder.getFileName();

    // What the user had, should not a single preset file be written.
    juce::MemoryBlock before;
    processor.getStateInformation(before);
    tul::SynthData& live = processor.kernel.synthData;
    if (&data != &live)
        adoptImportedData(live, data);

    juce::MemoryBlock state;
    juce::String firstWritten;
    const auto writePreset = [&](const juce::String& presetName) {
        processor.getStateInformation(state);
        const juce::File file(getUserProgramPath(bankName, presetName));
        if (file != juce::File() && sv1file::replaceFile(file, state.getData(), state.getSize()).wasOk()) {
            ++result.written;
            if (firstWritten.isEmpty() && !isMulti)
                firstWritten = presetName;
        } else {
            ++result.failed;
        }
    };

    // 2, 3. The 64 singles, in order.
    setRecord(processor, DSPParams::kMultiMode, 0, 0.0f);
    for (int p = 0; p < tul::kNumPrograms; ++p) {
        applyProgramImage(data.programs[p], 0);
        isMulti = false;
        writePreset(numberedName({}, p + 1, data.programs[p] + tul::kProgramNameOffset));
    }

    // 4. The multis, from the last down.
    if (multiCount > 0) {
        setRecord(processor, DSPParams::kMultiMode, 0, 1.0f);
        for (int m = multiCount - 1; m >= 0; --m) {
            const std::uint8_t* multi = data.multis[m];
            applyMultiImage(multi);
            for (int k = 1; k < kNumParts; ++k) {
                const int at = DSPParams::Infos[DSPParams::kFirstInstrument].hwNumber +
                               DSPParams::kInstrumentStride * (k - 1) + kInstrumentProgramOffset;
                const int n = multi[at];
                if (n < tul::kNumPrograms) {
                    applyProgramImage(data.programs[n], k);
                    bankNames[k] = bankName;
                    // The name of the single file of that program, so the
                    // instrument's browser finds it.
                    programNames[k] = numberedName({}, n + 1, data.programs[n] + tul::kProgramNameOffset);
                } else {
                    // Programs from 64 up are not in the data (the instrument
                    // names sounds of its other banks): the instrument plays
                    // the init sound, named like an init sound.
                    applyInitSound(k);
                    bankNames[k] = {};
                    programNames[k] = {};
                }
            }
            isMulti = true;
            writePreset(numberedName("M", m + 1, multi + tul::kMultiNameOffset));
        }
    }

    // 5. The new bank in the lists, and its first single loaded.
    if (result.written == 0) {
        folder.deleteFile(); // empty: a folder this import made
        scanPresetsFolder();
        processor.cancelVoicesRequested = true;
        processor.presetLoading = true;
        processor.setStateInformation(before.getData(), static_cast<int>(before.getSize()));
        processor.endPresetLoad();
        result.alert = errorText + "\nNo preset could be written into \"" + folder.getFullPathName() + "\".";
        return result;
    }
    scanPresetsFolder();
    result.bankName = bankName;
    if (result.failed > 0)
        result.alert = "Imported " + juce::String(result.written) + " of " +
                       juce::String(result.written + result.failed) + " presets into the bank \"" + bankName + "\"; " +
                       juce::String(result.failed) + " could not be written.";
    if (firstWritten.isNotEmpty())
        loadUserProgram(bankName, firstWritten);
    return result;
}

// The stored state of a built-in preset, as the version that saved it wrote
// it (see presetgen.h for the shapes).
#include "presetgen.h"

#include "plugin/StateBlob.h"
#include "synth/DSPParams.h"
#include "synth/synthdata.h"

#include <juce_core/juce_core.h>

namespace presetgen {

namespace {

constexpr int kNumParts = 9;
constexpr int kFirstInstrument = DSPParams::kFirstInstrument; // 188
constexpr int kFirstMulti = DSPParams::kFirstMulti;           // 209

// The global and plug-in records of the single-sound states: volume, width,
// tune, the four controllers, the revision and the oscillator solo.
constexpr int kQuillSettings[9] = {216, 217, 218, 219, 220, 221, 222, 239, 241};

// When each version was built, as its Info element tells.
const char* compileDate(const std::string& version) {
    if (version == "1.0.6")
        return "Compiled on Nov  3 2021 at 16:42:10";
    if (version == "1.0.9")
        return "Compiled on Feb 21 2022 at 09:15:37";
    return "Compiled on Sep 12 2022 at 14:03:55";
}

// States saved before filter calibration and stereo width existed.
bool beforeCalibration(const std::string& version) { return version == "1.0.9" || version == "1.0.6"; }

std::string suffixed(int record, int part) {
    std::string id = DSPParams::Infos[record].id;
    if (part > 0)
        id += "_P" + std::to_string(part);
    return id;
}

} // namespace

std::vector<StoredValue> storedValues(const Bank& bank, const Preset& preset) {
    std::vector<StoredValue> out;
    if (bank.number == 6) {
        for (int r = 0; r < kFirstInstrument; ++r)
            if (!isClockRecord(r))
                out.push_back({DSPParams::Infos[r].id, preset.sound[static_cast<std::size_t>(r)]});
        for (int r : kQuillSettings)
            out.push_back({DSPParams::Infos[r].id, DSPParams::Infos[r].defaultValue});
        return out;
    }
    // Every part as the tree held it then: the single sound, the init sound
    // in the instruments, the instrument, multi and global settings at their
    // defaults (single mode).
    for (int part = 0; part < kNumParts; ++part)
        for (int r = 0; r < kFirstInstrument; ++r)
            if (!isClockRecord(r))
                out.push_back(
                    {suffixed(r, part), part == 0 ? preset.sound[static_cast<std::size_t>(r)] : initValue(r)});
    for (int part = 1; part < kNumParts; ++part)
        for (int r = kFirstInstrument; r < kFirstMulti; ++r)
            out.push_back({suffixed(r, part), DSPParams::Infos[r].defaultValue});
    const bool early = beforeCalibration(preset.savedBy);
    // The revision switch and everything after it came later.
    for (int r = kFirstMulti; r < DSPParams::kSV1Revision; ++r) {
        if (early && (r == DSPParams::kStereoWidth || (r >= DSPParams::kCutoffCalib1 && r <= DSPParams::kResoCalib8)))
            continue;
        out.push_back({DSPParams::Infos[r].id, DSPParams::Infos[r].defaultValue});
    }
    return out;
}

void writeBlob(const Bank& bank, const Preset& preset, juce::MemoryBlock& out) {
    using namespace sv1state;
    juce::XmlElement root(kRootTag);

    juce::XmlElement* state = root.createNewChildElement("state");
    for (const StoredValue& v : storedValues(bank, preset)) {
        juce::XmlElement* param = state->createNewChildElement("PARAM");
        param->setAttribute("id", juce::String(v.id));
        param->setAttribute("value", static_cast<double>(v.value));
    }

    juce::XmlElement* waves = root.createNewChildElement(kUserWavesTag);
    for (std::size_t w = 0; w < bank.userWaves.size(); ++w)
        waves->setAttribute(kUserWavePrefix + juce::String(dsp::kFirstUserWaveId + static_cast<int>(w)),
                            encodeBlock(bank.userWaves[w].data(), bank.userWaves[w].size()));

    juce::XmlElement* tables = root.createNewChildElement(kUserControlTablesTag);
    for (std::size_t t = 0; t < bank.userTables.size(); ++t) {
        std::uint8_t bytes[2 * 61];
        for (std::size_t i = 0; i < 61; ++i) {
            bytes[2 * i] = static_cast<std::uint8_t>(bank.userTables[t][i] & 0xFF);
            bytes[2 * i + 1] = static_cast<std::uint8_t>(bank.userTables[t][i] >> 8);
        }
        tables->setAttribute(kUserControlTablePrefix + juce::String(dsp::kFirstUserTable + static_cast<int>(t)),
                             encodeBlock(bytes, sizeof bytes));
    }

    if (bank.hasTuningTables) {
        juce::XmlElement* tunings = root.createNewChildElement(kUserTuningTablesTag);
        for (std::size_t t = 0; t < bank.tunings.size(); ++t)
            tunings->setAttribute(kUserTuningPrefix + juce::String(static_cast<int>(t) + 1),
                                  encodeBlock(bank.tunings[t].data(), bank.tunings[t].size()));
        for (std::size_t t = 0; t < bank.velocities.size(); ++t)
            tunings->setAttribute(kUserVeloMapPrefix + juce::String(static_cast<int>(t) + 1),
                                  encodeBlock(bank.velocities[t].data(), bank.velocities[t].size()));
    }

    // The sound was saved as a user preset of its designer's.
    juce::XmlElement* last = root.createNewChildElement(kLastLoadedTag);
    last->setAttribute("Bank", "User");
    last->setAttribute("Program", juce::String(preset.name));
    last->setAttribute("IsMulti", 0);
    last->setAttribute("IsFactory", 0);

    juce::XmlElement* info = root.createNewChildElement(kInfoTag);
    info->setAttribute("ProjectName", kInfoProjectName);
    info->setAttribute("ComnpanyName", kInfoCompanyName);
    info->setAttribute("ProjectVersion", juce::String(preset.savedBy));
    info->setAttribute("PresetVersion", "1");
    info->setAttribute("CompileDate", compileDate(preset.savedBy));

    // Saved with the editor open, at its natural size in the classic skin.
    if (bank.number == 6) {
        juce::XmlElement* editor = root.createNewChildElement(kEditorTag);
        editor->setAttribute("X", 0);
        editor->setAttribute("Y", 0);
        editor->setAttribute("Width", 1000);
        editor->setAttribute("Height", 640);
        editor->setAttribute("Jadeline", 0);
    }

    write(root, out);
}

} // namespace presetgen

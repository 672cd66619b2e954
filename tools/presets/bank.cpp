// Building one built-in bank from its source: the presets' sound values,
// the bank's user waves, user tables and tuning tables, and the checks that
// keep the bank whole (see presetgen.h).
#include "presetgen.h"

#include "synth/DSPParams.h"
#include "synth/synthdata.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace presetgen {

// Indexed by bank position, as are the two arrays below; readBank reads dir + "/" + this name, and
// the bank's number is kFirstBank plus the position.
const char* const kSourceFiles[kNumBanks] = {
    "bank6-zephyr-quill.txt",
    "bank7-amber-vaults.txt",
    "bank8-corvin-hale.txt",
};
// readBank fails unless the source's own set name equals this entry exactly.
const char* const kBankNames[kNumBanks] = {"Zephyr Quill", "9 Amber Vaults", "Corvin Hale"};
// checkWhole fails unless the source yields exactly this many programs; patches are not counted.
const int kBankSizes[kNumBanks] = {31, 32, 23};

namespace {

using soundgen::Block;
using soundgen::fail;

using soundgen::kTemperamentUser1;

// Versions that saved the banks' states; the default of a bank first.
struct Version {
    const char* name;
    int bank;
};
// A program's SavedBy must match both name and bank of one entry, so "1.0.6" is accepted only in
// bank 6. The first entry for a bank is its default: bank 8 defaults to "1.1.2", not "1.0.9".
constexpr Version kVersions[] = {{"1.0.6", 6}, {"1.1.2", 7}, {"1.1.2", 8}, {"1.0.9", 8}, {"1.0.9", 7}};

// The value of a record whose text the plug-in shows as `text`: the first
// step index of a discrete record, for a continuous one the first value a
// hardware byte gives (records without a byte: the 7-bit steps k/128).
float valueForText(int record, const std::string& text, const std::string& file, int line) {
    // The candidates are built in ascending order, and the index returned by valueIndexShownAs
    // selects one of them.
    const DSPParams::Info& info = DSPParams::Infos[record];
    std::vector<float> candidates;
    // A record with two or more steps stores the step index itself, 0 to numValues - 1.
    if (info.numValues >= 2) {
        for (int k = 0; k < info.numValues; ++k)
            candidates.push_back(static_cast<float>(k));
    } else if (info.hwNumber >= 0) {
        // There are 128 candidates, one for each byte 0 to 127, converted the same way as values
        // arriving from hardware.
        for (int b = 0; b < 128; ++b)
            candidates.push_back(DSPParams::ConvertFromHW(record, static_cast<unsigned char>(b)));
    } else {
        // There are 129 candidates, so both ends are reachable: b = 64 gives 0.5 and b = 128 gives
        // 1.0.
        for (int b = 0; b <= 128; ++b)
            candidates.push_back(static_cast<float>(b) / 128.0f);
    }
    return candidates[static_cast<std::size_t>(soundgen::valueIndexShownAs(record, text, candidates, file, line))];
}

void checkName(int bank, const std::string& name, const std::string& file, int line) {
    if (name.size() < kMinNameLength || name.size() > kMaxNameLength)
        fail(file, line, "preset names have 4 to 33 characters: '" + name + "'");
    // Only printable ASCII 0x20 to 0x7E is allowed, minus the three characters listed.
    for (char c : name)
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\' || c == ';')
            fail(file, line, "preset names are plain ASCII without quotes, backslashes or ';': '" + name + "'");
    if (name.front() == ' ' || name.back() == ' ')
        fail(file, line, "no blank at either end of a name: '" + name + "'");
    // A name shorter than three characters compares unequal here, so it never counts as a "ZQ "
    // name.
    const bool quill = name.compare(0, 3, "ZQ ") == 0;
    // The prefix works both ways: bank 6 names must carry it, and other banks' names must not.
    if ((bank == 6) != quill)
        fail(file, line, bank == 6 ? "every name of this bank begins with \"ZQ \"" : "\"ZQ \" names the other bank");
}

// The settings gathered for one patch or program. An empty savedBy means the bank's default
// version is used, and hasPlay records whether Play was set anywhere along the chain of bases.
struct Sound {
    std::vector<float> values;
    std::string savedBy;
    bool hasPlay = false;
    soundgen::Play play;
};

// Keeps state across the source's blocks, which are handled in file order. A base must appear
// above the block that derives from it, and each table learns how many waves were defined before
// it. checkWhole runs once, after all blocks.
struct Builder {
    const soundgen::Source& src;
    Bank bank;
    // Programs are stored here too, so a later block may derive from a program as well as from a
    // patch.
    std::map<std::string, Sound> sounds; // patches and presets by name
    // Every wave's spectrum is kept, and the whole list is handed to each later wave recipe
    // through its context.
    std::vector<std::vector<double>> spectra;
    int numWaves = 0;
    int numTables = 0;
    std::set<int> definedTunings;

    explicit Builder(const soundgen::Source& s) : src(s) {}

    const std::string& file() const { return src.file; }

    // The first argument must be an unquoted decimal that strtol consumes completely and that lies
    // in [lo, hi], and the second must be quoted. "3" passes, while "3x" stops strtol at 'x' and
    // fails.
    int number(const Block& b, int lo, int hi) {
        char* end = nullptr;
        const long v = b.args.empty() ? -1 : std::strtol(b.args[0].c_str(), &end, 10);
        if (b.args.size() < 2 || b.quoted[0] || !b.quoted[1] || end == nullptr || *end != 0 || v < lo || v > hi)
            fail(file(), b.line,
                 b.kind + " takes a number " + std::to_string(lo) + "-" + std::to_string(hi) + " and a \"Label\"");
        return static_cast<int>(v);
    }

    // The recipe is every argument after the number and the label.
    std::vector<std::string> recipe(const Block& b) { return {b.args.begin() + 2, b.args.end()}; }

    void wave(const Block& b) {
        // A wave's number must equal the count so far, so waves run 0, 1, 2 with no gaps.
        if (number(b, 0, 121) != numWaves)
            fail(file(), b.line, "user waves are numbered 0, 1, 2 ... in order");
        soundgen::WaveRecipeContext ctx{&spectra};
        // The spectrum is appended before rendering, and the rendered wave is built from that
        // entry.
        spectra.push_back(soundgen::waveSpectrum(recipe(b), ctx, file(), b.line));
        bank.userWaves[static_cast<std::size_t>(numWaves++)] = soundgen::renderWave(spectra.back());
    }

    void table(const Block& b) {
        // Tables are numbered from 1 but stored from index 0, so table 1 goes to userTables[0].
        if (number(b, 1, 24) != numTables + 1)
            fail(file(), b.line, "user tables are numbered 1, 2, 3 ... in order");
        bank.userTables[static_cast<std::size_t>(numTables++)] =
            soundgen::controlTable(recipe(b), numWaves, file(), b.line);
    }

    void tuning(const Block& b) {
        // Tuning tables 0 to 3 may come in any order, each at most once, and each replaces the
        // default copied in by readBank.
        const int t = number(b, 0, 3);
        if (!bank.hasTuningTables)
            fail(file(), b.line, "this bank's states hold no tuning tables");
        if (!definedTunings.insert(t).second)
            fail(file(), b.line, "tuning table defined twice");
        bank.tunings[static_cast<std::size_t>(t)] = soundgen::tuningTable(recipe(b), file(), b.line).pairs;
    }

    void sound(const Block& b) {
        if (b.args.size() != 1 || !b.quoted[0])
            fail(file(), b.line, "expected: " + b.kind + " \"Name\" [from \"Base\"]");
        const std::string name = b.args[0];
        if (sounds.count(name) != 0)
            fail(file(), b.line, "a patch or preset named '" + name + "' exists already");
        Sound s;
        // With no base, the sound starts from every record's initial value. Otherwise the base is
        // copied whole, including Play and SavedBy.
        if (b.base.empty()) {
            for (int r = 0; r < kNumSoundRecords; ++r)
                s.values.push_back(initValue(r));
        } else {
            const auto it = sounds.find(b.base);
            if (it == sounds.end())
                fail(file(), b.line, "no earlier patch or preset '" + b.base + "'");
            s = it->second;
        }
        // Assignments are applied in order, so a later key overrides both an earlier one and the
        // base.
        for (const soundgen::Assign& a : b.assigns) {
            if (a.key == "Play") {
                s.play = soundgen::parsePlay(a, file());
                s.hasPlay = true;
                continue;
            }
            if (a.key == "SavedBy") {
                s.savedBy = a.value;
                continue;
            }
            const int r = soundgen::recordOfId(a.key);
            if (r < 0 || r >= kNumSoundRecords)
                fail(file(), a.line, "'" + a.key + "' is not a sound parameter");
            // The four records isClockRecord names are refused here.
            if (isClockRecord(r))
                fail(file(), a.line, "'" + a.key + "' is newer than every stored state of these banks");
            s.values[static_cast<std::size_t>(r)] = valueForText(r, a.value, file(), a.line);
        }
        sounds[name] = s;
        // Patches stop here. They serve only as bases, are never added to the bank, and skip the
        // checks on names and Play.
        if (b.kind != "program")
            return;
        checkName(bank.number, name, file(), b.line);
        if (!s.hasPlay)
            fail(file(), b.line,
                 "preset '" + name + "' does not say how it is played (Play = Chord, Note or Background)");
        Preset p;
        p.name = name;
        p.sound = s.values;
        p.play = s.play;
        // An empty SavedBy falls back to the bank's default from kVersions.
        p.savedBy = s.savedBy.empty() ? defaultVersion() : s.savedBy;
        bool known = false;
        for (const Version& v : kVersions)
            known = known || (p.savedBy == v.name && v.bank == bank.number);
        if (!known)
            fail(file(), b.line, "no version " + p.savedBy + " saved presets of this bank");
        bank.presets.push_back(p);
    }

    std::string defaultVersion() const {
        for (const Version& v : kVersions)
            if (v.bank == bank.number)
                return v.name;
        return {};
    }

    void checkWhole() {
        const std::string& f = file();
        const int index = bank.number - kFirstBank;
        if (static_cast<int>(bank.presets.size()) != kBankSizes[index])
            fail(f, 0,
                 "this bank has " + std::to_string(kBankSizes[index]) + " presets, the source " +
                     std::to_string(bank.presets.size()));
        std::set<int> usedTables, usedTunings;
        for (std::size_t i = 0; i < bank.presets.size(); ++i) {
            const Preset& p = bank.presets[i];
            for (int r : {DSPParams::kOsc1Wavetable, DSPParams::kOsc2Wavetable}) {
                // The 0.0001f nudge keeps a stored 4.99999 from truncating to 4. Values outside
                // the user-table range are ignored.
                const int t = static_cast<int>(p.sound[static_cast<std::size_t>(r)] + 0.0001f) - dsp::kFirstUserTable;
                if (t >= 0 && t < dsp::kNumUserTables) {
                    if (t >= numTables)
                        fail(f, 0, "'" + p.name + "' plays a user table the bank does not carry");
                    usedTables.insert(t);
                }
            }
            // After the offset, 0 to 3 name the bank's own tuning tables; any other temperament
            // needs none.
            const int temperament = static_cast<int>(p.sound[DSPParams::kTemperament] + 0.0001f) - kTemperamentUser1;
            if (temperament >= 0 && temperament < 4) {
                if (definedTunings.count(temperament) == 0)
                    fail(f, 0, "'" + p.name + "' plays a user tuning the bank does not define");
                usedTunings.insert(temperament);
            }
            // Neighbours differ in a few values at least, not a knob or two.
            if (i > 0) {
                // Counts the records whose value differs from the previous program's; fewer than
                // three differences fails.
                int differences = 0;
                for (int r = 0; r < kNumSoundRecords; ++r)
                    differences +=
                        p.sound[static_cast<std::size_t>(r)] != bank.presets[i - 1].sound[static_cast<std::size_t>(r)];
                if (differences < 3)
                    fail(f, 0, "'" + p.name + "' is too close to the preset before it");
            }
            for (std::size_t j = 0; j < i; ++j)
                if (bank.presets[j].name == p.name)
                    fail(f, 0, "two presets are named '" + p.name + "'");
        }
        // Checks the reverse direction: every carried table and every defined tuning must be
        // played by some program.
        for (int t = 0; t < numTables; ++t)
            if (usedTables.count(t) == 0)
                fail(f, 0, "user table " + std::to_string(t + 1) + " is carried but no preset plays it");
        for (int t : definedTunings)
            if (usedTunings.count(t) == 0)
                fail(f, 0, "tuning table " + std::to_string(t) + " is defined but no preset plays it");
        std::set<int> usedWaves;
        // A wave counts as used only when some carried table holds its id, kFirstUserWaveId + w;
        // presets never refer to waves directly.
        for (int t = 0; t < numTables; ++t)
            for (std::uint16_t id : bank.userTables[static_cast<std::size_t>(t)])
                if (id >= dsp::kFirstUserWaveId && id < dsp::kFirstUserWaveId + dsp::kNumUserWaves)
                    usedWaves.insert(id - dsp::kFirstUserWaveId);
        for (int w = 0; w < numWaves; ++w)
            if (usedWaves.count(w) == 0)
                fail(f, 0, "user wave " + std::to_string(w) + " is carried but no table uses it");
    }
};

} // namespace

// Lists the records that sound() refuses to accept.
bool isClockRecord(int record) { return record == 103 || record == 104 || record == 117 || record == 118; }

Bank readBank(const std::string& dir, int index) {
    const std::string path = dir + "/" + kSourceFiles[index];
    const soundgen::Source src = soundgen::readSourceFile(path);
    Builder b(src);
    b.bank.number = kFirstBank + index;
    b.bank.name = kBankNames[index];
    // The source's header must name this same set number and name.
    if (src.setIndex != b.bank.number || src.setName != b.bank.name)
        fail(path, 1, "this source is set " + std::to_string(b.bank.number) + " \"" + b.bank.name + "\"");
    // Only bank 6 has no tuning tables, so tuning blocks fail there.
    b.bank.hasTuningTables = b.bank.number != 6;

    // What a freshly started plug-in holds: default tuning and velocity
    // tables, no user waves, empty user tables.
    const auto fresh = std::make_unique<tul::SynthData>();
    // Starts from a fresh SynthData's four tuning tables (256 bytes each) and four velocity tables
    // (128 bytes each), which tuning blocks may then overwrite.
    for (int t = 0; t < 4; ++t) {
        std::memcpy(b.bank.tunings[static_cast<std::size_t>(t)].data(), fresh->userTunings[t], 256);
        std::memcpy(b.bank.velocities[static_cast<std::size_t>(t)].data(), fresh->userVelocities[t], 128);
    }
    // Every slot of every user table starts as kEmptyWaveId, including tables the source never
    // defines.
    for (auto& table : b.bank.userTables)
        table.fill(dsp::kEmptyWaveId);

    // Any block kind other than the four handled below fails with its line number.
    for (const Block& block : src.blocks) {
        if (block.kind == "patch" || block.kind == "program")
            b.sound(block);
        else if (block.kind == "wave")
            b.wave(block);
        else if (block.kind == "table")
            b.table(block);
        else if (block.kind == "tuning")
            b.tuning(block);
        else
            fail(path, block.line, "a preset bank has no " + block.kind + " blocks");
    }
    // Runs only after every block, because the usage checks need all programs, tables and tunings.
    b.checkWhole();
    return b.bank;
}

std::string presetFile(int bank, int index) {
    char name[32];
    // The index is zero-padded to two digits: bank 7 with index 3 gives "bank7/03.sv1".
    std::snprintf(name, sizeof name, "bank%d/%02d.sv1", bank, index);
    return name;
}

} // namespace presetgen

// Building one set from its source: program and multi images, user waves and
// tables, tuning and velocity tables, and the checks that make the set
// self-contained (every user table, wave and table a program or multi relies
// on is one the set itself carries, and everything it carries is used).
#include "soundgen.h"

#include "synth/DSPParams.h"
#include "synth/programimage.h"
#include "synth/synthdata.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

namespace soundgen {

namespace {

using tul::kImageMarker;
using tul::kImageNameBytes;
using tul::kMultiBytes;
using tul::kMultiMarkerByte;
using tul::kMultiNameOffset;
using tul::kProgramBytes;
using tul::kProgramNameOffset;
// Offset in a multi image where instrument 1's block begins; instrument k's block starts
// kInstrumentStride * (k - 1) bytes further on, and the instrument records' hwNumber values are
// offsets within instrument 1's block.
constexpr int kInstrumentBlock = 26;
constexpr int kInstrumentProgram = 2; // byte of a block holding the program number

constexpr int kVeloCurveUser1 = 6; // "User 1" .. "User 4" = 6..9

// Trimmed, blanks collapsed, lower case.
std::string normal(const std::string& s) {
    // Blanks are never written at once: a pending blank is emitted only before the next visible
    // character, and only if something precedes it, so leading and trailing blanks vanish, e.g. "
    // Saw   Sweep " gives "saw sweep".
    std::string out;
    bool blank = false;
    for (char c : s) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// The whole string must parse, so "12x" fails while "+12" and "12" both give 12.
bool asNumber(const std::string& s, double& v) {
    // Without this check strtod would leave end at the terminating null of an empty string and the
    // text would count as a number.
    if (s.empty())
        return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end != nullptr && *end == '\0';
}

// Texts are compared in three ways: normalised equality, then numeric equality ("12" matches
// "+12"), then, for wavetables only, against either half of the shown "NN name".
bool textMatches(int record, const std::string& want, const std::string& shown) {
    const std::string a = normal(want), b = normal(shown);
    if (a == b)
        return true;
    double x, y;
    if (asNumber(a, x) && asNumber(b, y) && x == y)
        return true;
    // Wavetables show "NN name": the name alone or the number will do.
    if (record == DSPParams::kOsc1Wavetable || record == DSPParams::kOsc2Wavetable) {
        // For example, a shown "33       User   1" normalises to "33 user 1" with the blank at
        // index 2; a wanted "user 1" matches the part after it, and a wanted "33" matches the
        // number before it.
        const std::size_t blank = b.find(' ');
        if (blank != std::string::npos &&
            (a == b.substr(blank + 1) || (asNumber(a, x) && asNumber(b.substr(0, blank), y) && x == y)))
            return true;
    }
    return false;
}

int recordIndex(const std::string& id) {
    // The id map is built once, on the first call; if two records shared an id, the later index
    // would win.
    static const std::map<std::string, int> ids = [] {
        std::map<std::string, int> m;
        for (int i = 0; i < DSPParams::kNumInfos; ++i)
            m[DSPParams::Infos[i].id] = i;
        return m;
    }();
    const auto it = ids.find(id);
    return it == ids.end() ? -1 : it->second;
}

// The smallest byte whose value the plug-in shows as `text`.
int byteForText(int record, const std::string& text, const std::string& file, int line) {
    // Every byte 0-127 is decoded in order, so the index returned is also the byte, and the first
    // match is the smallest byte.
    std::vector<float> values;
    for (int b = 0; b < 128; ++b)
        values.push_back(DSPParams::ConvertFromHW(record, static_cast<unsigned char>(b)));
    return valueIndexShownAs(record, text, values, file, line);
}

// The byte whose value lies nearest to v (the first of equals).
int byteNearest(int record, float v) {
    // Starting at INFINITY makes byte 0 the first candidate, and the strict comparison keeps the
    // lowest byte when two bytes lie equally near; used for init values that no byte may decode to
    // exactly.
    int best = 0;
    float bestDistance = INFINITY;
    for (int b = 0; b < 128; ++b) {
        const float d = std::fabs(DSPParams::ConvertFromHW(record, static_cast<unsigned char>(b)) - v);
        if (d < bestDistance) {
            best = b;
            bestDistance = d;
        }
    }
    return best;
}

void checkName(const std::string& name, const std::string& file, int line) {
    if (name.empty() || name.size() > static_cast<std::size_t>(kImageNameBytes))
        fail(file, line, "names have 1 to 16 characters: '" + name + "'");
    // Whether char is signed or unsigned, a byte above 127 fails one of the two bounds.
    for (char c : name)
        if (c < 0x20 || c > 0x7E)
            fail(file, line, "names hold printable 7-bit characters only: '" + name + "'");
}

// Only name.size() bytes are written; the rest of the name field keeps the zeros the image was
// created with, and checkName must have bounded the length first.
void putName(Image& img, int at, const std::string& name) {
    for (std::size_t i = 0; i < name.size(); ++i)
        img[at + i] = static_cast<std::uint8_t>(name[i]);
}

// Holds state across the blocks of one source, which arrive in file order: sounds and plays let
// later blocks inherit, programIndex and programValues let multis refer to programs, and the used*
// sets gather what programs and multis rely on for checkWhole.
struct Builder {
    const Source& src;
    SoundSet set;
    std::map<std::string, std::vector<float>> sounds; // patches and programs by name: values of records 0-187
    std::map<std::string, Play> plays;                // patches and programs by name, where one is set
    // Program name to its slot in set.programs; the slot number is the byte a multi stores for an
    // instrument's program.
    std::map<std::string, int> programIndex;
    // Parallel to set.programs; multi() reads each program's temperament from it, and checkWhole
    // reads wavetable and temperament values.
    std::vector<std::vector<float>> programValues;
    // One spectrum per user wave, in order; a later wave recipe receives a pointer to these so it
    // can build on earlier waves.
    std::vector<std::vector<double>> spectra;
    // Zero-based indices: user table positions, and tuning and velocity tables taken from the
    // "User 1".."User 4" values.
    std::set<int> usedTables, usedTunings, usedVelocities;

    // The set index is copied early so checkWhole can look up this set's fixed counts.
    explicit Builder(const Source& s) : src(s) { set.index = s.setIndex; }

    const std::string& file() const { return src.file; }

    std::string name(const Block& b) {
        if (b.args.size() != 1 || !b.quoted[0])
            fail(file(), b.line, "expected: " + b.kind + " \"Name\"");
        return b.args[0];
    }

    // A numbered header has an unquoted number then a quoted label, and anything after those is
    // the recipe; the number must be whole, so "3.5" fails.
    int number(const Block& b, int lo, int hi) {
        if (b.args.size() < 2 || b.quoted[0] || !b.quoted[1])
            fail(file(), b.line, "expected: " + b.kind + " NUMBER \"Label\" ...");
        double v;
        if (!asNumber(b.args[0], v) || v != std::floor(v) || v < lo || v > hi)
            fail(file(), b.line, b.kind + " number must be " + std::to_string(lo) + "-" + std::to_string(hi));
        return static_cast<int>(v);
    }

    std::vector<std::string> recipe(const Block& b) { return {b.args.begin() + 2, b.args.end()}; }

    void sound(const Block& b) {
        const std::string n = name(b);
        checkName(n, file(), b.line);
        if (sounds.count(n) != 0)
            fail(file(), b.line, "a patch or program named '" + n + "' exists already");
        // A sound covers records 0 to kFirstInstrument - 1 only.
        std::vector<float> values(DSPParams::kFirstInstrument);
        bool hasPlay = false;
        Play play;
        // A sound inherits its base's Play only when the base has one; its own Play assignment
        // below overrides it.
        if (!b.base.empty() && plays.count(b.base) != 0) {
            hasPlay = true;
            play = plays[b.base];
        }
        if (b.base.empty()) {
            for (int r = 0; r < DSPParams::kFirstInstrument; ++r)
                values[r] = initValue(r);
        } else {
            // The base must be a patch or program defined earlier in the file, since blocks are
            // built in order.
            const auto it = sounds.find(b.base);
            if (it == sounds.end())
                fail(file(), b.line, "no earlier patch or program '" + b.base + "'");
            values = it->second;
        }
        for (const Assign& a : b.assigns) {
            if (a.key == "Play") {
                play = parsePlay(a, file());
                hasPlay = true;
                continue;
            }
            const int r = recordIndex(a.key);
            if (r < 0 || r >= DSPParams::kFirstInstrument)
                fail(file(), a.line, "'" + a.key + "' is not a sound parameter");
            if (DSPParams::Infos[r].hwNumber < 0)
                fail(file(), a.line, "'" + a.key + "' has no byte in a program; it cannot be stored");
            // The stored value is what the chosen byte decodes to, not the typed text, so
            // programImage later meets exactly that byte's value.
            values[r] =
                DSPParams::ConvertFromHW(r, static_cast<unsigned char>(byteForText(r, a.value, file(), a.line)));
        }
        // Patches and programs share one name space, and either can serve as a later block's base.
        sounds[n] = values;
        if (hasPlay)
            plays[n] = play;
        // Only programs become images; a patch exists only as a base for later blocks.
        if (b.kind == "program") {
            // The count is checked before pushing, so the 65th program fails.
            if (set.programs.size() == 64)
                fail(file(), b.line, "more than 64 programs");
            if (!hasPlay)
                fail(file(), b.line,
                     "program '" + n + "' does not say how it is played (Play = Chord, Note or Background)");
            // These pushes keep programPlays, programs, programNames and programValues aligned by
            // index; programIndex takes the size before the push, which is the new program's slot.
            set.programPlays.push_back(play);
            programIndex[n] = static_cast<int>(set.programs.size());
            set.programs.push_back(programImage(n, values, b.line));
            set.programNames.push_back(n);
            programValues.push_back(values);
        }
    }

    // As the plug-in builds a program dump: every record that has a program
    // byte writes it through CanSendToHW.
    Image programImage(const std::string& n, const std::vector<float>& values, int line) {
        Image img(kProgramBytes, 0);
        for (int r = 0; r < DSPParams::kFirstInstrument; ++r) {
            unsigned short number = 0;
            unsigned char byte = 0;
            // A record is skipped when CanSendToHW does not return 1 or its byte number lies
            // outside the image, so its byte stays 0.
            if (DSPParams::CanSendToHW(r, values[r], number, byte) != 1 || number >= kProgramBytes)
                continue;
            if (byte > 127)
                fail(file(), line, std::string(DSPParams::Infos[r].id) + " gives a byte above 127");
            img[number] = byte;
        }
        // The name is written after the parameter bytes, so it overwrites any parameter byte at
        // those offsets; the marker then takes the last byte.
        putName(img, kProgramNameOffset, n);
        img[kProgramBytes - 1] = kImageMarker;
        return img;
    }

    // The image is first filled with init values for the multi records and for all eight
    // instrument blocks, then the assignments overwrite them, and the count, default temperaments,
    // marker and name are set last.
    void multi(const Block& b) {
        const std::string n = name(b);
        checkName(n, file(), b.line);
        for (const std::string& other : set.multiNames)
            if (other == n)
                fail(file(), b.line, "a multi named '" + n + "' exists already");
        Image img(kMultiBytes, 0);
        // Instrument 0 means a multi-level record at hwNumber itself; instrument k is shifted by k
        // - 1 strides, e.g. instrument 3 lands at hwNumber + 2 * kInstrumentStride.
        auto put = [&](int record, int inst, int byte) {
            const int at =
                DSPParams::Infos[record].hwNumber + (inst > 0 ? DSPParams::kInstrumentStride * (inst - 1) : 0);
            img[at] = static_cast<std::uint8_t>(byte);
        };
        for (int r = DSPParams::kFirstMulti; r < DSPParams::kFirstGlobal; ++r)
            if (DSPParams::Infos[r].hwNumber >= 0)
                put(r, 0, byteNearest(r, initValue(r)));
        for (int k = 1; k <= 8; ++k)
            for (int r = DSPParams::kFirstInstrument; r < DSPParams::kFirstMulti; ++r)
                put(r, k, byteNearest(r, initValue(r)));

        int count = 0;
        // Both arrays are indexed by instrument number 1-8; index 0 is unused.
        bool temperamentSet[9] = {};
        int programOf[9] = {};
        for (const Assign& a : b.assigns) {
            int inst = 0;
            std::string key = a.key;
            const std::size_t colon = key.find(':');
            if (colon != std::string::npos) {
                // atoi yields 0 for a non-numeric prefix such as "x:", which then fails the 1-8
                // check.
                inst = std::atoi(key.substr(0, colon).c_str());
                key = key.substr(colon + 1);
                if (inst < 1 || inst > 8)
                    fail(file(), a.line, "instruments are 1-8");
            }
            // count holds the highest instrument whose program was given, so program lines must
            // run 1, 2, 3 without gaps.
            if (key == "program") {
                if (inst != count + 1)
                    fail(file(), a.line, "instruments are listed 1, 2, 3 ... in order");
                count = inst;
                const auto it = programIndex.find(a.value);
                if (it == programIndex.end())
                    fail(file(), a.line, "no program '" + a.value + "' in this set");
                programOf[inst] = it->second;
                // The program slot is written straight into byte 2 of the instrument's block
                // instead of through a record.
                img[kInstrumentBlock + DSPParams::kInstrumentStride * (inst - 1) + kInstrumentProgram] =
                    static_cast<std::uint8_t>(it->second);
                continue;
            }
            const int r = recordIndex(key);
            const bool instRecord = r >= DSPParams::kFirstInstrument && r < DSPParams::kFirstMulti;
            const bool multiRecord = r >= DSPParams::kFirstMulti && r < DSPParams::kFirstGlobal;
            // A prefixed key must name an instrument record and an unprefixed one a multi record;
            // an unknown key gives -1 and fails either way.
            if (inst > 0 ? !instRecord : !multiRecord)
                fail(file(), a.line, "'" + key + "' is not " + (inst > 0 ? "an instrument" : "a multi") + " parameter");
            if (r == DSPParams::kMultiInstCount)
                fail(file(), a.line, "the instrument count follows from the instruments listed");
            if (DSPParams::Infos[r].hwNumber < 0)
                fail(file(), a.line, "'" + key + "' has no byte in a multi");
            // An instrument's parameters may appear only after its program line.
            if (inst > count)
                fail(file(), a.line, "set instrument " + std::to_string(inst) + "'s program first");
            const int byte = byteForText(r, a.value, file(), a.line);
            put(r, inst, byte);
            // An explicitly set temperament is remembered so the default taken from the program
            // below does not replace it.
            if (r == DSPParams::kInstTemperament)
                temperamentSet[inst] = true;
        }
        if (count == 0)
            fail(file(), b.line, "a multi needs at least one instrument");
        // The byte holds the count minus one, e.g. three instruments store 2.
        put(DSPParams::kMultiInstCount, 0, count - 1);
        for (int k = 1; k <= count; ++k) {
            // An instrument plays its sound's own temperament unless told otherwise.
            const int t = static_cast<int>(programValues[programOf[k]][DSPParams::kTemperament] + 0.0001f);
            if (!temperamentSet[k])
                put(DSPParams::kInstTemperament, k, t);
            const int block = kInstrumentBlock + DSPParams::kInstrumentStride * (k - 1);
            // The final bytes are read back, whether set explicitly or by default, to note which
            // user tunings and velocity curves the instruments in use need; e.g. a velocity curve
            // byte of 7 marks table 1.
            const int it = img[block + DSPParams::Infos[DSPParams::kInstTemperament].hwNumber - kInstrumentBlock];
            const int vc = img[block + DSPParams::Infos[DSPParams::kInstVeloCurve].hwNumber - kInstrumentBlock];
            if (it >= kTemperamentUser1 && it < kTemperamentUser1 + 4)
                usedTunings.insert(it - kTemperamentUser1);
            if (vc >= kVeloCurveUser1 && vc < kVeloCurveUser1 + 4)
                usedVelocities.insert(vc - kVeloCurveUser1);
        }
        img[kMultiMarkerByte] = kImageMarker;
        putName(img, kMultiNameOffset, n);
        // The whole image is checked, program slots and name bytes included.
        for (std::uint8_t byte : img)
            if (byte > 127)
                fail(file(), b.line, "multi byte above 127");
        set.multis.push_back(img);
        set.multiNames.push_back(n);
    }

    void wave(const Block& b) {
        // The number must equal the count of waves so far, so waves appear as 0, 1, 2 without
        // gaps; the limit 121 fits the 122 ids 246-367 that controlTable reserves for user waves.
        const int k = number(b, 0, 121);
        if (k != static_cast<int>(set.userWaves.size()))
            fail(file(), b.line, "user waves are numbered 0, 1, 2 ... in order");
        // The context is made before the new spectrum is pushed, so a recipe sees only earlier
        // waves.
        WaveRecipeContext ctx{&spectra};
        spectra.push_back(waveSpectrum(recipe(b), ctx, file(), b.line));
        set.userWaves.push_back(renderWave(spectra.back()));
    }

    void table(const Block& b) {
        const int k = number(b, 1, 24);
        if (k != static_cast<int>(set.userTables.size()) + 1)
            fail(file(), b.line, "user tables are numbered 1, 2, 3 ... in order");
        // Passing the current wave count lets a table use only waves defined above it.
        set.userTables.push_back(controlTable(recipe(b), static_cast<int>(set.userWaves.size()), file(), b.line));
    }

    void tuning(const Block& b) {
        const int t = number(b, 0, 1);
        if (set.hasTuning[t])
            fail(file(), b.line, "tuning table defined twice");
        set.hasTuning[t] = true;
        set.tunings[t] = tuningTable(recipe(b), file(), b.line);
    }

    void velocity(const Block& b) {
        const int t = number(b, 0, 1);
        if (set.hasVelocity[t])
            fail(file(), b.line, "velocity table defined twice");
        set.hasVelocity[t] = true;
        set.velocities[t] = velocityTable(recipe(b), file(), b.line);
    }

    // Runs after every block is built, when all programs and multis are known.
    void checkWhole() {
        const int s = set.index;
        const std::string& f = file();
        if (set.programs.size() != 64)
            fail(f, 0, "a set has 64 programs, this one " + std::to_string(set.programs.size()));
        if (static_cast<int>(set.multis.size()) != kSetMultiCount[s])
            fail(f, 0, "this set has " + std::to_string(kSetMultiCount[s]) + " multis");
        if (static_cast<int>(set.userWaves.size()) != kSetUserWaves[s])
            fail(f, 0, "this set carries " + std::to_string(kSetUserWaves[s]) + " user waves");
        if (static_cast<int>(set.userTables.size()) != kSetUserTables[s])
            fail(f, 0, "this set carries " + std::to_string(kSetUserTables[s]) + " user tables");
        // Set 0 carries both tuning tables and set 1 only table 0; both velocity tables are
        // carried by set 0 alone.
        const bool tuningsCarried[2] = {s == 0 || s == 1, s == 0};
        for (int t = 0; t < 2; ++t) {
            if (set.hasTuning[t] != tuningsCarried[t])
                fail(f, 0,
                     "tuning table " + std::to_string(t) + (tuningsCarried[t] ? " is needed" : " has no message here"));
            if (set.hasVelocity[t] != (s == 0))
                fail(f, 0, "velocity table " + std::to_string(t) + (s == 0 ? " is needed" : " has no message here"));
        }
        std::set<std::string> names(set.programNames.begin(), set.programNames.end());
        for (std::size_t p = 0; p < programValues.size(); ++p) {
            const auto& v = programValues[p];
            const int table = static_cast<int>(v[DSPParams::kOsc1Wavetable] + 0.0001f);
            // The Osc 1 wavetable value is turned into a zero-based user table index, which must
            // lie below the number of tables the set carries.
            if (table >= dsp::kFirstUserTable && table <= dsp::kLastUserTable) {
                if (table - dsp::kFirstUserTable >= static_cast<int>(set.userTables.size()))
                    fail(f, 0, "program '" + set.programNames[p] + "' plays a user table this set does not carry");
                usedTables.insert(table - dsp::kFirstUserTable);
            }
            // A program's own temperament counts as used, alongside those gathered from multis.
            const int temperament = static_cast<int>(v[DSPParams::kTemperament] + 0.0001f);
            if (temperament >= kTemperamentUser1 && temperament < kTemperamentUser1 + 4)
                usedTunings.insert(temperament - kTemperamentUser1);
        }
        // Indices 2 and 3 ("User 3" and "User 4") always fail, since a set holds at most two
        // tuning and two velocity tables.
        for (int t : usedTunings)
            if (t > 1 || !set.hasTuning[t])
                fail(f, 0, "temperament User " + std::to_string(t + 1) + " is used but not carried by this set");
        for (int t : usedVelocities)
            if (t > 1 || !set.hasVelocity[t])
                fail(f, 0, "velocity curve User " + std::to_string(t + 1) + " is used but not carried by this set");
        // The reverse check: a carried table that nothing uses also fails.
        for (int t = 0; t < 2; ++t) {
            if (set.hasTuning[t] && usedTunings.count(t) == 0)
                fail(f, 0, "tuning table " + std::to_string(t) + " is carried but nothing plays it");
            if (set.hasVelocity[t] && usedVelocities.count(t) == 0)
                fail(f, 0, "velocity table " + std::to_string(t) + " is carried but no multi uses it");
        }
        for (int t = 0; t < static_cast<int>(set.userTables.size()); ++t)
            if (usedTables.count(t) == 0)
                fail(f, 0, "user table " + std::to_string(t + 1) + " is carried but no program plays it");
        std::set<int> usedWaves;
        // Ids 246-367 are user waves, as controlTable encodes them; empty positions (65535) and
        // factory ids fall outside.
        for (const auto& ids : set.userTables)
            for (std::uint16_t id : ids)
                if (id >= 246 && id < 368)
                    usedWaves.insert(id - 246);
        for (int w = 0; w < static_cast<int>(set.userWaves.size()); ++w)
            if (usedWaves.count(w) == 0)
                fail(f, 0, "user wave " + std::to_string(w) + " is carried but no table uses it");
    }
};

} // namespace

SoundSet buildSet(const Source& src) {
    Builder b(src);
    static const char* const bankNames[6] = {"Factory",    "SoundSet 1", "SoundSet 2",
                                             "SoundSet 3", "SoundSet 4", "SoundSet 5"};
    // The index is checked before bankNames is indexed with it.
    if (src.setIndex < 0 || src.setIndex > 5)
        fail(src.file, 1, "the instrument's sound sets are 0-5");
    if (src.setName != bankNames[src.setIndex])
        fail(src.file, 1, "set " + std::to_string(src.setIndex) + " is named \"" + bankNames[src.setIndex] + "\"");
    // Blocks are built in file order, so a base, a program named by a multi, and a wave named by a
    // table must come earlier; blocks of any other kind are passed over.
    for (const Block& block : src.blocks) {
        if (block.kind == "patch" || block.kind == "program")
            b.sound(block);
        else if (block.kind == "multi")
            b.multi(block);
        else if (block.kind == "wave")
            b.wave(block);
        else if (block.kind == "table")
            b.table(block);
        else if (block.kind == "tuning")
            b.tuning(block);
        else if (block.kind == "velocity")
            b.velocity(block);
    }
    b.checkWhole();
    return b.set;
}

// "Chord", "Note" or "Background", then optionally the key ("C2").
Play parsePlay(const Assign& a, const std::string& file) {
    // The value is split on whitespace; a third word lands in extra and fails.
    std::istringstream words(a.value);
    std::string style, key, extra;
    words >> style >> key >> extra;
    Play p;
    if (style == "Chord")
        p.style = PlayStyle::Chord;
    else if (style == "Note")
        p.style = PlayStyle::Note;
    else if (style == "Background")
        p.style = PlayStyle::Background;
    else
        fail(file, a.line, "Play is Chord, Note or Background, optionally with a key: '" + a.value + "'");
    if (!extra.empty())
        fail(file, a.line, "Play takes a style and at most a key: '" + a.value + "'");
    // The key is read as the text the key-limit record shows, so a note name such as "C2" gives
    // its byte; without a key the default 60 stays.
    if (!key.empty())
        p.key = byteForText(DSPParams::kInstKeyLimitLow, key, file, a.line);
    // A chord reaches an octave above its key, so the key may be at most 115; key 116 would need
    // 128.
    if (p.style == PlayStyle::Chord && p.key > 127 - 12)
        fail(file, a.line, "a chord on '" + key + "' reaches above the last key");
    return p;
}

int recordOfId(const std::string& id) { return recordIndex(id); }

float initValue(int record) {
    const DSPParams::Info& info = DSPParams::Infos[record];
    // A negative initValue means the record has none, and its defaultValue is used instead.
    return info.initValue >= 0 ? info.initValue : info.defaultValue;
}

int valueIndexShownAs(int record, const std::string& text, const std::vector<float>& values, const std::string& file,
                      int line) {
    char shown[DSPParams::kTextSize];
    std::string choices;
    // The first value whose printed text matches wins; along the way each distinct shown text is
    // collected for the error message.
    for (std::size_t i = 0; i < values.size(); ++i) {
        DSPParams::PrintParam(record, values[i], shown);
        if (textMatches(record, text, shown))
            return static_cast<int>(i);
        // A text is added only if its quoted form is not already listed, and no more are added
        // once the list reaches 200 characters.
        if (choices.size() < 200 && choices.find("'" + std::string(shown) + "'") == std::string::npos)
            choices += " '" + std::string(shown) + "'";
    }
    fail(file, line, std::string(DSPParams::Infos[record].id) + " cannot be '" + text + "'; it shows" + choices);
}

std::array<std::uint16_t, 61> controlTable(const std::vector<std::string>& recipe, int numUserWaves,
                                           const std::string& file, int line) {
    std::array<std::uint16_t, 61> ids;
    // 65535 marks a position not yet given; those left unset stay 65535 in the result.
    ids.fill(65535);
    for (const std::string& key : recipe) {
        const std::size_t colon = key.find(':');
        double pos;
        // The position must be a whole number from 0 to 60.
        if (colon == std::string::npos || !asNumber(key.substr(0, colon), pos) || pos < 0 || pos > 60 ||
            pos != std::floor(pos))
            fail(file, line, "table keys are POSITION:WAVE with positions 0-60, got '" + key + "'");
        const std::string ref = key.substr(colon + 1);
        double w;
        if (ref.size() < 2 || (ref[0] != 'u' && ref[0] != 'f') || !asNumber(ref.substr(1), w) || w != std::floor(w))
            fail(file, line, "waves are uK (user) or fK (factory), got '" + ref + "'");
        std::uint16_t id;
        if (ref[0] == 'u') {
            if (w < 0 || w >= numUserWaves)
                fail(file, line, "user wave " + ref + " is not defined above");
            // User wave w gets id 246 + w.
            id = static_cast<std::uint16_t>(246 + w);
        } else {
            if (w < 0 || w >= 300)
                fail(file, line, "factory waves are f0-f299");
            // Factory waves 0-245 keep their number and 246-299 move up by 122 to 368-421, leaving
            // 246-367 to user waves; e.g. f250 becomes 372.
            id = static_cast<std::uint16_t>(w < 246 ? w : w + 122);
        }
        if (ids[static_cast<int>(pos)] != 65535)
            fail(file, line, "position " + key.substr(0, colon) + " given twice");
        ids[static_cast<int>(pos)] = id;
    }
    // Only the two end positions are required; the positions between them may stay unset.
    if (ids[0] == 65535 || ids[60] == 65535)
        fail(file, line, "a user table defines its positions 0 and 60");
    return ids;
}

} // namespace soundgen

// The six factory sound sets as built into the plug-in: the generator
// reproduces them, every file has its message list, and the programs and
// multis are valid, self-contained sound data.
#include "synth/DSPParams.h"
#include "synth/factorydata.h"
#include "synth/synthdata.h"
#include "synth/sysexloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Byte sizes of each set's .syx file, checked against the generator's output and the embedded
// copy.
constexpr int kSizes[6] = {75939, 19503, 19239, 19659, 30359, 20631};
// Multis per set; together they make the 192 counted in MultiImagesAreValid.
constexpr int kMultiCounts[6] = {64, 32, 32, 32, 32, 0};
// User tables each set carries, counted up from table 32, and the user waves those tables use.
constexpr int kCarriedTables[6] = {12, 0, 0, 0, 12, 5};
constexpr int kCarriedWaves[6] = {61, 0, 0, 0, 61, 56};

// Reads the whole file as bytes; a missing file yields an empty string, so the comparisons fail.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The bytes the build embedded for a set, as a string so they can be compared directly.
std::string embedded(int set) {
    return std::string(reinterpret_cast<const char*>(tul::FactorySyx[set]),
                       static_cast<std::size_t>(tul::FactorySyxSize[set]));
}

struct Message {
    std::uint8_t type;
    std::vector<std::uint8_t> payload;
};

// Splits a set into its messages; fails the test on anything between them.
std::vector<Message> messages(int set) {
    const std::uint8_t* d = tul::FactorySyx[set];
    const int n = tul::FactorySyxSize[set];
    std::vector<Message> out;
    int i = 0;
    while (i < n) {
        EXPECT_EQ(d[i], 0xF0) << "set " << set << " byte " << i;
        // Stops at a bad start byte, or when fewer than five bytes remain, since the type byte at
        // i + 4 must be readable.
        if (d[i] != 0xF0 || i + 5 > n)
            break;
        const int length = tul::sysex::messageLength(d[i + 4]);
        EXPECT_GT(length, 0) << "set " << set << " byte " << i;
        // An unknown type or a message running past the end stops the scan, and the check after
        // the loop reports the leftover bytes.
        if (length == 0 || i + length > n)
            break;
        EXPECT_EQ(d[i + 1], 0x7D);
        EXPECT_EQ(d[i + 2], 0x00);
        EXPECT_EQ(d[i + 3], 0x00) << "device byte";
        EXPECT_EQ(d[i + length - 1], 0xF7);
        for (int k = i + 1; k < i + length - 1; ++k) {
            EXPECT_LT(d[k], 0x80) << "set " << set << " byte " << k;
        }
        // The checksum covers length - 7 bytes: everything except the five header bytes, the
        // checksum and F7.
        EXPECT_EQ(d[i + length - 2], tul::sysex::checksum(d + i + 5, static_cast<std::size_t>(length - 7)));
        // The stored payload excludes the header, the checksum and F7.
        out.push_back({d[i + 4], std::vector<std::uint8_t>(d + i + 5, d + i + length - 2)});
        i += length;
    }
    EXPECT_EQ(i, n) << "set " << set;
    return out;
}

// Names are up to 16 bytes long and end early at the first zero.
std::string nameOf(const std::uint8_t* field) {
    std::string s;
    for (int i = 0; i < 16 && field[i] != 0; ++i)
        s += static_cast<char>(field[i]);
    return s;
}

// A name must be non-empty and printable ASCII, padded with zeros to 16 bytes.
void expectGoodName(const std::uint8_t* field, const std::string& where) {
    const std::string name = nameOf(field);
    EXPECT_FALSE(name.empty()) << where;
    for (char c : name) {
        EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << where;
    }
    for (std::size_t i = name.size(); i < 16; ++i) {
        EXPECT_EQ(field[i], 0) << where;
    }
}

// Adds 0.0001 before truncating, so a stored index that converts to just under a whole number,
// such as 2.9999998, still reads as 3.
int indexOf(float v) { return static_cast<int>(v + 0.0001f); }

// All six sets read through the plug-in's own reader.
struct Sets {
    // One SynthData per set, so the images read for one set stay apart from the others.
    std::unique_ptr<tul::SynthData> data[6];
    Sets() {
        for (int s = 0; s < 6; ++s) {
            data[s] = std::make_unique<tul::SynthData>();
            data[s]->getFactoryProgramData(s, 0, true);
        }
    }
    const std::uint8_t* program(int s, int p) const { return data[s]->programs[p]; }
    const std::uint8_t* multi(int s, int m) const { return data[s]->multis[m]; }
    float value(int s, int p, int record) const {
        // A record's program value is the byte at its hwNumber, converted the way the plug-in
        // converts it.
        return DSPParams::ConvertFromHW(record, program(s, p)[DSPParams::Infos[record].hwNumber]);
    }
    int instByte(int s, int m, int inst, int record) const {
        // Instrument blocks are 25 bytes apart and instruments count from 1, so instrument 3 lies
        // 50 bytes past instrument 1.
        return multi(s, m)[DSPParams::Infos[record].hwNumber + 25 * (inst - 1)];
    }
    // The stored byte counts instruments from zero, so 0 means one instrument.
    int instCount(int s, int m) const { return multi(s, m)[DSPParams::Infos[DSPParams::kMultiInstCount].hwNumber] + 1; }
};

// Built on first use and shared by every test that calls it, so the six sets are read only once.
const Sets& sets() {
    static const Sets s;
    return s;
}

} // namespace

// Runs the generator on the sound set sources into a fresh temporary directory. Each output must
// then match its expected size, the committed file and the bytes compiled into the build.
TEST(SoundSets, GeneratorReproducesTheCommittedAndEmbeddedSets) {
    char dir[] = "/tmp/sv1-soundgen-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // Each path is wrapped in single quotes so the shell treats it as one word.
    const std::string cmd = std::string("'") + SV1SOUNDGEN_PATH + "' '" + SV1_SOURCE_DIR + "/tools/soundsets' " + dir;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (int s = 0; s < 6; ++s) {
        const std::string name = "set" + std::to_string(s) + ".syx";
        const std::string generated = readFile(std::string(dir) + "/" + name);
        const std::string committed = readFile(std::string(SV1_SOURCE_DIR) + "/resources/factory/" + name);
        EXPECT_EQ(static_cast<int>(generated.size()), kSizes[s]) << name;
        EXPECT_TRUE(generated == committed) << name << " differs from the generator's output";
        EXPECT_EQ(tul::FactorySyxSize[s], kSizes[s]) << name;
        EXPECT_TRUE(embedded(s) == committed) << name << " is not what the build embedded";
    }
    // Removes the temporary directory once all the checks have run.
    std::system((std::string("rm -rf '") + dir + "'").c_str());
}

// Builds the expected sequence of message types for each set. Set 1, for example, is P, then 32
// pairs of C and p, then F, 66 messages in all. Set 5 is P, five E and 56 D.
TEST(SoundSets, EachSetHasItsMessageList) {
    for (int s = 0; s < 6; ++s) {
        SCOPED_TRACE(s);
        std::string expected = "P";
        if (s == 0)
            expected += "QRST";
        if (s == 3)
            expected += "C";
        if (s == 4)
            expected += "SC";
        if (s >= 1 && s <= 4)
            for (int m = 0; m < 32; ++m)
                expected += "Cp";
        if (s == 1)
            expected += "F";
        if (s == 3)
            expected += "B";
        if (s == 5)
            expected += std::string(5, 'E') + std::string(56, 'D');
        const std::vector<Message> list = messages(s);
        std::string types;
        for (const Message& m : list)
            types += static_cast<char>(m.type);
        EXPECT_EQ(types, expected);

        // Slots of p messages count up from 0 in each set, E messages from table 32 and D messages
        // from wave id 246, matching the numbering used by the later tests.
        int slot = 0, table = 32, wave = 246;
        for (const Message& m : list) {
            if (m.type == 'p') {
                EXPECT_EQ(m.payload[0], slot++);
            }
            if (m.type == 'F') {
                EXPECT_EQ(m.payload[0], 0);
            }
            if (m.type == 'E') {
                EXPECT_EQ(m.payload[0], table++);
            }
            if (m.type == 'D') {
                EXPECT_EQ(tul::sysex::decodeWaveId(m.payload.data()), wave++);
            }
        }
    }
}

// Every program byte that belongs to a record reads back as a value inside
// the record's range, and that value converts back to the same byte.
TEST(SoundSets, ProgramImagesRoundTrip) {
    const Sets& all = sets();
    // Collects every byte that some program record owns; all other bytes outside the name must be
    // zero.
    std::set<int> owned;
    for (int r = 0; r < DSPParams::kFirstInstrument; ++r)
        if (DSPParams::Infos[r].hwNumber >= 0)
            owned.insert(DSPParams::Infos[r].hwNumber);
    for (int s = 0; s < 6; ++s) {
        std::set<std::string> names;
        for (int p = 0; p < 64; ++p) {
            const std::uint8_t* img = all.program(s, p);
            const std::string where = "set " + std::to_string(s) + " program " + std::to_string(p);
            for (int r = 0; r < DSPParams::kFirstInstrument; ++r) {
                const DSPParams::Info& info = DSPParams::Infos[r];
                if (info.hwNumber < 0)
                    continue;
                const std::uint8_t byte = img[info.hwNumber];
                const float v = DSPParams::ConvertFromHW(r, byte);
                // Records with a value count must hold a whole index below that count; the others
                // are fractions from 0 to 1.
                if (info.numValues > 0) {
                    EXPECT_EQ(v, static_cast<float>(indexOf(v))) << where << " " << info.id;
                    EXPECT_LE(v, info.numValues - 1) << where << " " << info.id;
                } else {
                    EXPECT_LE(v, 1.0f) << where << " " << info.id;
                }
                EXPECT_GE(v, 0.0f) << where << " " << info.id;
                unsigned short number = 0;
                unsigned char back = 0;
                // Converting back must give the same hardware number and byte, so reading and
                // writing a program undo each other.
                EXPECT_EQ(DSPParams::CanSendToHW(r, v, number, back), 1) << where << " " << info.id;
                EXPECT_EQ(number, info.hwNumber) << where << " " << info.id;
                EXPECT_EQ(back, byte) << where << " " << info.id;
            }
            // Bytes 148 to 163 hold the name. Unowned bytes outside it must be zero, and byte 179
            // must be 0x55.
            for (int b = 0; b < 148; ++b)
                if (owned.count(b) == 0) {
                    EXPECT_EQ(img[b], 0) << where << " byte " << b;
                }
            for (int b = 164; b < 179; ++b)
                if (owned.count(b) == 0) {
                    EXPECT_EQ(img[b], 0) << where << " byte " << b;
                }
            EXPECT_EQ(img[179], 0x55) << where;
            expectGoodName(img + 148, where);
            // Names must be unique within a set.
            EXPECT_TRUE(names.insert(nameOf(img + 148)).second) << where << " repeats a name";
        }
    }
}

// Checks every multi's name, its fixed bytes and an instrument count from 1 to 8. Each instrument
// and multi record must also hold a byte inside its range that converts to a valid value.
TEST(SoundSets, MultiImagesAreValid) {
    const Sets& all = sets();
    int multis = 0;
    for (int s = 0; s < 6; ++s) {
        EXPECT_EQ(all.data[s]->multiCount, kMultiCounts[s]);
        std::set<std::string> names;
        for (int m = 0; m < all.data[s]->multiCount; ++m, ++multis) {
            const std::uint8_t* img = all.multi(s, m);
            const std::string where = "set " + std::to_string(s) + " multi " + std::to_string(m);
            expectGoodName(img + 10, where);
            EXPECT_TRUE(names.insert(nameOf(img + 10)).second) << where << " repeats a name";
            EXPECT_EQ(img[9], 0x55) << where;
            for (int b : {5, 7, 8}) {
                EXPECT_EQ(img[b], 0) << where;
            }
            const int count = all.instCount(s, m);
            EXPECT_GE(count, 1) << where;
            EXPECT_LE(count, 8) << where;
            for (int inst = 1; inst <= 8; ++inst) {
                // Byte 2 of each 25-byte instrument block, starting at byte 26, must stay below
                // 64.
                EXPECT_LT(img[26 + 25 * (inst - 1) + 2], 64) << where << " instrument " << inst;
                for (int r = DSPParams::kFirstInstrument; r < DSPParams::kFirstGlobal; ++r) {
                    const DSPParams::Info& info = DSPParams::Infos[r];
                    // Records from kFirstMulti on belong to the multi as a whole, so they are read
                    // once from the multi image rather than once per instrument.
                    if (info.hwNumber < 0 || (r >= DSPParams::kFirstMulti && inst > 1))
                        continue;
                    const int byte = r < DSPParams::kFirstMulti ? all.instByte(s, m, inst, r) : img[info.hwNumber];
                    EXPECT_LT(byte, info.numValues > 0 ? info.numValues : 128) << where << " " << info.id;
                    const float v = DSPParams::ConvertFromHW(r, static_cast<unsigned char>(byte));
                    EXPECT_GE(v, 0.0f);
                    EXPECT_LE(v, info.numValues > 0 ? info.numValues - 1.0f : 1.0f);
                }
            }
            // Each instrument in play hears some notes.
            for (int inst = 1; inst <= count; ++inst) {
                EXPECT_LE(all.instByte(s, m, inst, 194), all.instByte(s, m, inst, 195)) << where;
                EXPECT_LE(all.instByte(s, m, inst, 196), all.instByte(s, m, inst, 197)) << where;
                EXPECT_NE(all.instByte(s, m, inst, 188), 0) << where << " instrument " << inst << " is off";
            }
        }
    }
    EXPECT_EQ(multis, 192);
}

// A set's sounds play only user tables, tunings and velocity curves that the
// set itself carries: everything else is left over from whatever was read
// before.
TEST(SoundSets, SoundsRelyOnlyOnTheirOwnSet) {
    // Values 32 to 55 select user tables, temperaments 4 to 7 select user tunings and velocity
    // curves 6 to 9 select user curves. Each one used must be one the set carries, going by
    // kCarriedTables and the flags below.
    const Sets& all = sets();
    // Which of the first two user tunings and curves each set carries: set 0 has both tunings and
    // both curves, and set 1 has only its first tuning.
    const bool tunings[6][2] = {{true, true}, {true, false}, {}, {}, {}, {}};
    const bool velocities[6][2] = {{true, true}, {}, {}, {}, {}, {}};
    for (int s = 0; s < 6; ++s) {
        for (int p = 0; p < 64; ++p) {
            const int table = indexOf(all.value(s, p, DSPParams::kOsc1Wavetable));
            if (table >= 32 && table <= 55) {
                EXPECT_LT(table - 32, kCarriedTables[s]) << "set " << s << " program " << p;
            }
            const int t = indexOf(all.value(s, p, DSPParams::kTemperament));
            if (t >= 4 && t <= 7) {
                // The check t - 4 < 2 also rejects 6 and 7, which no set carries.
                EXPECT_TRUE(t - 4 < 2 && tunings[s][t - 4]) << "set " << s << " program " << p;
            }
        }
        for (int m = 0; m < all.data[s]->multiCount; ++m) {
            for (int inst = 1; inst <= all.instCount(s, m); ++inst) {
                const int t = all.instByte(s, m, inst, DSPParams::kInstTemperament);
                if (t >= 4 && t <= 7) {
                    EXPECT_TRUE(t - 4 < 2 && tunings[s][t - 4]) << "set " << s << " multi " << m;
                }
                const int c = all.instByte(s, m, inst, DSPParams::kInstVeloCurve);
                if (c >= 6 && c <= 9) {
                    EXPECT_TRUE(c - 6 < 2 && velocities[s][c - 6]) << "set " << s << " multi " << m;
                }
            }
        }
    }
}

// What a set carries, its sounds use: every user table is played by a
// program, every user wave appears in a table, every tuning and velocity
// table is played by a program or a multi.
TEST(SoundSets, CarriedUserDataIsUsed) {
    // Collects the tables, tunings and curves the sounds use, then requires every carried item to
    // be among them.
    const Sets& all = sets();
    for (int s = 0; s < 6; ++s) {
        std::set<int> tables, tunings, curves;
        for (int p = 0; p < 64; ++p) {
            tables.insert(indexOf(all.value(s, p, DSPParams::kOsc1Wavetable)));
            tunings.insert(indexOf(all.value(s, p, DSPParams::kTemperament)));
        }
        for (int m = 0; m < all.data[s]->multiCount; ++m)
            for (int inst = 1; inst <= all.instCount(s, m); ++inst) {
                tunings.insert(all.instByte(s, m, inst, DSPParams::kInstTemperament));
                curves.insert(all.instByte(s, m, inst, DSPParams::kInstVeloCurve));
            }
        for (int u = 0; u < kCarriedTables[s]; ++u) {
            EXPECT_EQ(tables.count(32 + u), 1u) << "set " << s << " user table " << u + 1;
        }
        std::set<int> waves;
        // User wave ids start at 246, so ids 246 to 367 map to waves 0 to 121.
        for (int u = 0; u < kCarriedTables[s]; ++u)
            for (std::uint16_t id : all.data[s]->wavetable.userControlTables[u])
                if (id >= 246 && id < 368)
                    waves.insert(id - 246);
        for (int w = 0; w < kCarriedWaves[s]; ++w) {
            EXPECT_EQ(waves.count(w), 1u) << "set " << s << " user wave " << w;
        }
        // An equal size means the tables use no wave outside the carried range either.
        EXPECT_EQ(waves.size(), static_cast<std::size_t>(kCarriedWaves[s])) << "set " << s;
        if (s == 0) {
            EXPECT_EQ(tunings.count(4) + tunings.count(5), 2u);
            EXPECT_EQ(curves.count(6) + curves.count(7), 2u);
        }
        if (s == 1) {
            EXPECT_EQ(tunings.count(4), 1u);
        }
    }
}

// The user tunings of sets 0 and 1 play a keyboard: every key a little
// higher than the one below, none more than half a semitone from its equal-
// tempered pitch, and all of it in 7-bit data.
TEST(SoundSets, TuningTablesArePlayable) {
    const Sets& all = sets();
    // Set 0 carries two tunings and set 1 carries one.
    const std::pair<int, int> tables[] = {{0, 0}, {0, 1}, {1, 0}};
    for (const auto& st : tables) {
        const tul::UserTuningEntry* t = all.data[st.first]->userTunings[st.second];
        double previous = -1.0;
        int offPitch = 0;
        for (int k = 0; k < 128; ++k) {
            EXPECT_LT(t[k].note, 128);
            EXPECT_LT(t[k].fine, 128);
            // A fine value of 64 is the centre and each 64 steps make a semitone, so note 60 with
            // fine 96 gives 60.5.
            const double pitch = t[k].note + (t[k].fine - 64) / 64.0;
            EXPECT_GT(pitch, previous) << "set " << st.first << " table " << st.second << " key " << k;
            EXPECT_LE(std::abs(pitch - k), 0.5) << "set " << st.first << " table " << st.second << " key " << k;
            offPitch += pitch != k;
            previous = pitch;
        }
        // More than half the keys must be off their equal-tempered pitch.
        EXPECT_GT(offPitch, 64) << "set " << st.first << " table " << st.second << " is plain equal temperament";
    }
    // Velocity tables: 0 stays 0, rising, 7-bit, and not the identity.
    for (int v = 0; v < 2; ++v) {
        // Only set 0 carries velocity curves.
        const std::uint8_t* c = all.data[0]->userVelocities[v];
        EXPECT_EQ(c[0], 0);
        int differs = 0;
        for (int i = 1; i < 128; ++i) {
            EXPECT_GE(c[i], c[i - 1]);
            EXPECT_LT(c[i], 128);
            differs += c[i] != i;
        }
        EXPECT_GT(differs, 64);
    }
}

// What the instrument plays when it starts: a sound that speaks at once at
// a good level and is not muffled.
TEST(SoundSets, StartupSound) {
    const Sets& all = sets();
    EXPECT_EQ(nameOf(all.program(0, 0) + 148), "First Light");
    // Finds a program record by its id with a linear search; an unknown id fails the test and
    // yields 0.
    auto value = [&](const char* id) {
        for (int r = 0; r < DSPParams::kFirstInstrument; ++r)
            if (std::string(DSPParams::Infos[r].id) == id)
                return all.value(0, 0, r);
        ADD_FAILURE() << id;
        return 0.0f;
    };
    EXPECT_GE(value("Osc1Volume"), 4.0f / 8);
    EXPECT_LE(value("AmpEnvAttack"), 2.0f / 128);
    EXPECT_GE(value("AmpEnvAmnt"), 0.75f);
    // Its level is the library's (factorylevels_test).
    EXPECT_GE(value("FilterFreq"), 80.0f / 128);
    EXPECT_GE(value("AmpEnvRelease"), 30.0f / 128);
    // A factory table below 32, so the sound does not depend on any user table.
    EXPECT_LT(indexOf(value("Osc1Wavetable")), 32); // plays whatever set was read before
}

// Wave envelopes, wave modulation and key tracking at their fullest keep an
// oscillator inside its wavetable (positions 0-60); past it lie the fixed
// triangle, square and saw, which a sound reaches only by choosing one of
// them as its wave.
TEST(SoundSets, WaveSweepsStayInsideTheirTables) {
    const Sets& all = sets();
    auto rec = [](const std::string& id) {
        for (int r = 0; r < DSPParams::kFirstInstrument; ++r)
            if (id == DSPParams::Infos[r].id)
                return r;
        ADD_FAILURE() << id;
        return 0;
    };
    // The modulation amount curve, about 8 (a - 64)^2 / 32768 above the centre.
    auto curve = [](float amount) {
        // The amount is read as a 7-bit step a. For example, a = 96 gives 8 × 32² / 32768 = 0.25,
        // and a of 64 or below gives nothing.
        const int a = static_cast<int>(amount * 128);
        if (a >= 127)
            return 1.0;
        if (a == 126)
            return 31000.0 / 32768;
        return a > 64 ? 8.0 * (a - 64) * (a - 64) / 32768 : 0.0;
    };
    for (int s = 0; s < 6; ++s) {
        for (int p = 0; p < 64; ++p) {
            auto v = [&](const std::string& id) { return all.value(s, p, rec(id)); };
            float envMax = 0;
            for (int i = 1; i <= 8; ++i)
                envMax = std::max(envMax, v("Osc1WaveEnvPt" + std::to_string(i) + "Val"));
            for (int osc = 1; osc <= 2; ++osc) {
                const std::string o = "Osc" + std::to_string(osc);
                if (v(o + "Volume") == 0)
                    continue;
                // Wave positions are value × 64, so positions 61 and up are the fixed waves.
                const int wave = static_cast<int>(v(o + "Wave") * 64);
                if (wave > 60)
                    continue; // a fixed wave, chosen as such
                // Envelope depth is twice the amount above the centre, plus any velocity amount
                // above its centre, capped at 1. A negative depth adds nothing to the reach.
                const double depth =
                    std::min(1.0, 2.0 * (v(o + "WaveEnvAmnt") - 0.5 + std::max(0.0f, v(o + "WaveEnvVelAmnt") - 0.5f)));
                // Oscillator 2 uses oscillator 1's modulation amounts when its link mode is set.
                const std::string mods = osc == 1 || v("Osc2WaveLinkMode") > 0 ? "Osc1" : "Osc2";
                // Key tracking counts only above the centre; the full amount gives 2 × 67/128 ≈
                // 1.05 table widths.
                const double keys = std::max(0.0, (v(o + "WaveKeytrkAmnt") * 4.0 - 2.0) * 67 / 128);
                const double reach =
                    wave + std::max(0.0, depth) * envMax * 64 +
                    (curve(v(mods + "WaveMod1Amount")) + curve(v(mods + "WaveMod2Amount")) + keys) * 64;
                // A limit just under 61 keeps the reach below the first fixed wave.
                EXPECT_LE(reach, 60.99) << "set " << s << " program " << p << " oscillator " << osc;
            }
        }
    }
}

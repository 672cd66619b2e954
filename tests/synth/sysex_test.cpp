// The sysex reader: frame, lengths, checksums, every message type and its
// validation, the stream walker, and the factory readers of the sound data.
#include "support/capture.h"

#include "synth/factorydata.h"
#include "synth/synthdata.h"
#include "synth/sysexloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace sx = tul::sysex;

// Builds a framed message: F0, manufacturer byte, instrument byte, device, type, the payload, a
// checksum over the payload alone, then F7. The result is always seven bytes longer than the
// payload, so a 226-byte payload gives the 233 bytes listed for 'C'. Tests that shorten or
// lengthen a payload call this again, so the checksum still matches and only the length is wrong.
Bytes message(std::uint8_t type, const Bytes& payload, std::uint8_t device = 0) {
    Bytes m(payload.size() + 7);
    m[0] = 0xF0;
    m[1] = 0x7D;
    m[2] = 0x00;
    m[3] = device;
    m[4] = type;
    std::copy(payload.begin(), payload.end(), m.begin() + 5);
    m[m.size() - 2] = sx::checksum(payload.data(), payload.size());
    m[m.size() - 1] = 0xF7;
    return m;
}

// Fills n bytes with (i * 7 + seed) masked to seven bits. No byte can be F0 or F7, so the stream
// walker never finds a false frame boundary inside a payload. With seed 2, byte 20 is 142 & 0x7F =
// 14. Different seeds keep the payloads of different messages distinguishable.
Bytes pattern(std::size_t n, int seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>((i * 7 + seed) & 0x7F);
    return b;
}

// Appends a wave id as four nibble bytes, high nibble first, so id 246 (0x00F6) becomes 0, 0, 0xF,
// 6.
void appendId(Bytes& b, std::uint16_t id) {
    std::uint8_t n[4];
    sx::encodeWaveId(id, n);
    b.insert(b.end(), n, n + 4);
}

// 61 ids and the 12 skipped bytes of one control-table block.
void appendBlock(Bytes& b, const std::vector<std::uint16_t>& ids) {
    // A block is 61 x 4 id bytes plus 12 filler bytes, 256 bytes in all, and the filler stays a
    // seven-bit data byte.
    for (std::uint16_t id : ids)
        appendId(b, id);
    b.insert(b.end(), 12, 0x7F);
}

// Only the first and last of the 61 positions get a chosen id. The rest keep the empty id, so a
// test can check both ends and an untouched middle position.
std::vector<std::uint16_t> ids(std::uint16_t first, std::uint16_t last) {
    std::vector<std::uint16_t> v(61, dsp::kEmptyWaveId);
    v[0] = first;
    v[60] = last;
    return v;
}

// Sample i is i * 4 + seed, wrapping in eight bits, so sample 1 is 4 + seed and sample 63 is 252 +
// seed. Encoding doubles the 64 samples to 128 nibble bytes.
void appendWave(Bytes& b, int seed) {
    std::uint8_t w[64], n[128];
    for (int i = 0; i < 64; ++i)
        w[i] = static_cast<std::uint8_t>(i * 4 + seed);
    sx::encodeWaveSamples(w, n);
    b.insert(b.end(), n, n + 128);
}

// Twelve control-table blocks (3072 bytes) come first, block t naming user wave 246 + t first and
// built-in wave t last. Then come 61 waves seeded 0 to 60 (7808 bytes). The total is 10880 bytes,
// which framed gives the 10887 listed for 'S'.
Bytes waveDumpPayload() {
    Bytes p;
    for (int t = 0; t < 12; ++t)
        appendBlock(p, ids(static_cast<std::uint16_t>(246 + t), static_cast<std::uint16_t>(t)));
    for (int w = 0; w < 61; ++w)
        appendWave(p, w);
    return p;
}

// Fields of the sound data a message may write (the struct has padding).
bool sameData(const tul::SynthData& a, const tul::SynthData& b) {
    // Compares member by member rather than the whole struct, because a memcmp over padding bytes
    // could differ between two objects holding the same values.
    const dsp::SV1Wavetable &x = a.wavetable, &y = b.wavetable;
    return std::memcmp(a.userTunings, b.userTunings, sizeof a.userTunings) == 0 &&
           std::memcmp(a.userVelocities, b.userVelocities, sizeof a.userVelocities) == 0 &&
           std::memcmp(x.waveData, y.waveData, sizeof x.waveData) == 0 &&
           std::memcmp(x.present, y.present, sizeof x.present) == 0 &&
           std::memcmp(x.userControlTables, y.userControlTables, sizeof x.userControlTables) == 0 &&
           std::memcmp(x.dirty, y.dirty, sizeof x.dirty) == 0 &&
           std::memcmp(x.userWaves, y.userWaves, sizeof x.userWaves) == 0 &&
           std::memcmp(a.programs, b.programs, sizeof a.programs) == 0 &&
           std::memcmp(a.multis, b.multis, sizeof a.multis) == 0 && a.loadedFactoryBank == b.loadedFactoryBank &&
           a.multiCount == b.multiCount;
}

// tempMulti is compared too, so a multi held from a 'C' counts as a loader change unless the twin
// received that 'C' as well.
bool sameLoader(const tul::SysexLoader& a, const tul::SysexLoader& b) {
    return a.programsLoaded == b.programsLoaded && a.multisLoaded == b.multisLoaded &&
           a.tempMultiValid == b.tempMultiValid && a.highestMultiSlot == b.highestMultiSlot &&
           std::memcmp(a.tempMulti, b.tempMulti, sizeof a.tempMulti) == 0;
}

// A loader over fresh sound data; `reference` is an untouched twin that had
// the same messages, to compare against after a message that must change
// nothing.
struct Reader {
    // Each loader is bound to its own sound data by pointer, so the data members are declared
    // first and are built before the loaders that use them.
    std::unique_ptr<tul::SynthData> data = std::make_unique<tul::SynthData>();
    std::unique_ptr<tul::SynthData> reference = std::make_unique<tul::SynthData>();
    tul::SysexLoader loader{data.get()};
    tul::SysexLoader referenceLoader{reference.get()};

    // Sends one message to both loaders. Setup sent this way is not a difference when unchanged()
    // is checked later.
    void both(const Bytes& m) {
        loader.processSysex(m.data(), static_cast<int>(m.size()));
        referenceLoader.processSysex(m.data(), static_cast<int>(m.size()));
    }
    // Sends to the tested loader only, so unchanged() then tells whether this message altered
    // anything.
    void feed(const Bytes& m) { loader.processSysex(m.data(), static_cast<int>(m.size())); }
    bool unchanged() const { return sameData(*data, *reference) && sameLoader(loader, referenceLoader); }
};

struct TypeCase {
    const char* name;
    std::uint8_t type;
    Bytes payload;
};

// One valid payload per stored type. Each payload differs from a fresh object's content, so a
// message that applies always leaves unchanged() false.
std::vector<TypeCase> typeCases() {
    Bytes d;
    appendId(d, 251);
    appendWave(d, 3);
    // 'E' payload: table number 40, then one 256-byte block, 257 bytes in all.
    Bytes e{40};
    appendBlock(e, ids(12, 101));
    // 'F' payload: table number 1, then 256 tuning bytes.
    Bytes f{1};
    const Bytes tuning = pattern(256, 5);
    f.insert(f.end(), tuning.begin(), tuning.end());
    // 'G' payload: table number 0, then 128 velocity bytes.
    Bytes g{0};
    const Bytes velocity = pattern(128, 9);
    g.insert(g.end(), velocity.begin(), velocity.end());
    // 'T' payload: the program, multi and table areas plus the gap, all filled from the pattern,
    // followed by a full wave dump. With the sizes checked elsewhere this is 11520 + 14464 + 1024
    // + 128 + 10880 = 38016 bytes.
    Bytes t = pattern(sx::kProgramsPayload + sx::kMultisPayload + sx::kTablesPayload + sx::kCompleteGap, 11);
    const Bytes s = waveDumpPayload();
    t.insert(t.end(), s.begin(), s.end());
    return {
        {"C", 'C', pattern(226, 1)},
        {"D", 'D', d},
        {"E", 'E', e},
        {"F", 'F', f},
        {"G", 'G', g},
        {"P", 'P', pattern(11520, 2)},
        {"Q", 'Q', pattern(14464, 3)},
        {"R", 'R', pattern(1024, 4)},
        {"S", 'S', s},
        {"T", 'T', t},
        {"p", 'p', Bytes{5}},
    };
}

} // namespace

// The full message length per type includes the framing, so it is the payload plus seven. For
// example, 'B' carries 180 payload bytes and 'p' carries one.
TEST(SysexFamily, LengthsOfEveryType) {
    const struct {
        std::uint8_t type;
        int length;
    } lengths[] = {{'B', 187},   {'C', 233},  {'D', 139},   {'E', 264},   {'F', 264}, {'G', 136}, {'P', 11527},
                   {'Q', 14471}, {'R', 1031}, {'S', 10887}, {'T', 38023}, {0x60, 11}, {0x62, 9},  {'p', 8}};
    for (const auto& l : lengths)
        EXPECT_EQ(sx::messageLength(l.type), l.length) << l.type;
    // A type without a known layout reports length 0, including the close neighbours of the known
    // ones.
    for (int type : {0, int{'A'}, int{'H'}, int{'O'}, int{'U'}, 0x61, int{'o'}, int{'q'}, 0x7F, 0x80, 0xFF})
        EXPECT_EQ(sx::messageLength(static_cast<std::uint8_t>(type)), 0) << type;
}

TEST(SysexFamily, NibbleEncodings) {
    std::uint8_t n[4];
    // 0x1A2F is split into nibbles, high first, and decoding the four bytes gives the same id
    // back.
    sx::encodeWaveId(0x1A2F, n);
    EXPECT_EQ(Bytes(n, n + 4), (Bytes{0x1, 0xA, 0x2, 0xF}));
    EXPECT_EQ(sx::decodeWaveId(n), 0x1A2F);
    // A reader keeps only the low four bits of each byte.
    const std::uint8_t high[4] = {0xF1, 0x72, 0x83, 0x44};
    EXPECT_EQ(sx::decodeWaveId(high), 0x1234);
    std::uint8_t w[64], enc[128], dec[64];
    for (int i = 0; i < 64; ++i)
        w[i] = static_cast<std::uint8_t>(255 - 3 * i);
    // Each sample becomes two nibble bytes, high first. Sample 0 is 255, so both of its bytes are
    // 0xF.
    sx::encodeWaveSamples(w, enc);
    EXPECT_EQ(enc[0], 0xF);
    EXPECT_EQ(enc[1], 0xF);
    sx::decodeWaveSamples(enc, dec);
    EXPECT_EQ(std::memcmp(w, dec, 64), 0);
    // A payload whose bytes add up to 0x100 yields checksum 0.
    EXPECT_EQ(sx::checksum(std::vector<std::uint8_t>{0x7F, 0x7F, 0x02}.data(), 3), 0x00);
}

// Every stored type: the exact message applies; one byte short or long, a
// checksum off by one and a wrong device, manufacturer or instrument byte
// are ignored and change nothing.
TEST(SysexReader, EveryTypeChecksLengthChecksumAndHeader) {
    // For each type, six damaged copies are each fed to a fresh Reader, and then the valid message
    // is fed to another fresh Reader. Each feed must count exactly once, as ignored or as applied,
    // under its own type.
    for (const TypeCase& c : typeCases()) {
        SCOPED_TRACE(c.name);
        const Bytes valid = message(c.type, c.payload);
        // message() rewraps the short and long payloads, so their checksums are correct and only
        // the length differs.
        Bytes shortPayload(c.payload.begin(), c.payload.end() - 1);
        Bytes longPayload = c.payload;
        longPayload.push_back(0);
        Bytes badSum = valid;
        // Adding one and masking keeps the checksum a seven-bit data byte. The frame still parses,
        // and only the sum is wrong.
        badSum[badSum.size() - 2] = static_cast<std::uint8_t>((badSum[badSum.size() - 2] + 1) & 0x7F);
        Bytes badMaker = valid, badInstrument = valid;
        badMaker[1] = 0x7E;
        badInstrument[2] = 0x01;
        const Bytes bad[] = {message(c.type, shortPayload),
                             message(c.type, longPayload),
                             badSum,
                             message(c.type, c.payload, 1),
                             badMaker,
                             badInstrument};
        for (const Bytes& m : bad) {
            Reader r;
            // A 'p' stores the multi that a 'C' left held, and without one even the valid 'p'
            // would change nothing. The 'C' goes to both loaders so it is not itself a difference.
            // It counts under 'C', so the counts for 'p' stay 0 applied and 1 ignored.
            if (c.type == 'p')
                r.both(message('C', pattern(226, 1))); // something to store
            r.feed(m);
            EXPECT_TRUE(r.unchanged()) << "length " << m.size();
            EXPECT_EQ(r.loader.appliedCount(c.type), 0);
            EXPECT_EQ(r.loader.ignoredCount(c.type), 1);
        }
        Reader r;
        if (c.type == 'p')
            r.both(message('C', pattern(226, 1)));
        r.feed(valid);
        // Here the valid message must have written something the twin lacks.
        EXPECT_FALSE(r.unchanged());
        EXPECT_EQ(r.loader.appliedCount(c.type), 1);
        EXPECT_EQ(r.loader.ignoredCount(c.type), 0);
    }
}

TEST(SysexReader, ProgramsMultisAndTables) {
    Reader r;
    const Bytes programs = pattern(11520, 2), multis = pattern(14464, 3), tables = pattern(1024, 4);
    // The 11520 bytes land in programs unchanged. The multi flag stays false because each area has
    // its own flag.
    r.feed(message('P', programs));
    EXPECT_TRUE(r.loader.programsLoaded);
    EXPECT_FALSE(r.loader.multisLoaded);
    EXPECT_EQ(std::memcmp(r.data->programs, programs.data(), 11520), 0);
    r.feed(message('Q', multis));
    EXPECT_TRUE(r.loader.multisLoaded);
    // A full multi dump sets the highest slot to 63, and multiCount is the highest slot plus one,
    // 64.
    EXPECT_EQ(r.loader.highestMultiSlot, 63);
    EXPECT_EQ(r.loader.multiCount(), 64);
    EXPECT_EQ(std::memcmp(r.data->multis, multis.data(), 14464), 0);
    // 'R' layout: tunings 0 and 1 at offsets 0 and 256, velocities 0 and 1 at offsets 512 and 640.
    // Bytes 768 to 1023 are not read.
    r.feed(message('R', tables));
    EXPECT_EQ(std::memcmp(r.data->userTunings[0], tables.data(), 256), 0);
    EXPECT_EQ(std::memcmp(r.data->userTunings[1], tables.data() + 256, 256), 0);
    EXPECT_EQ(std::memcmp(r.data->userVelocities[0], tables.data() + 512, 128), 0);
    EXPECT_EQ(std::memcmp(r.data->userVelocities[1], tables.data() + 640, 128), 0);
    // Tables 2 and 3 have no message; the last 256 bytes of the block are not read.
    EXPECT_EQ(std::memcmp(r.data->userTunings[2], r.reference->userTunings[2], 512), 0);
    // This one 256-byte compare covers velocity tables 2 and 3 together, two 128-byte tables side
    // by side.
    EXPECT_EQ(std::memcmp(r.data->userVelocities[2], r.reference->userVelocities[2], 256), 0);
}

TEST(SysexReader, SingleTuningAndVelocityTables) {
    Reader r;
    // The first payload byte selects the table, here tuning table 1, and table 0 must stay as it
    // was.
    Bytes f{1};
    const Bytes tuning = pattern(256, 6);
    f.insert(f.end(), tuning.begin(), tuning.end());
    r.feed(message('F', f));
    EXPECT_EQ(std::memcmp(r.data->userTunings[1], tuning.data(), 256), 0);
    EXPECT_EQ(std::memcmp(r.data->userTunings[0], r.reference->userTunings[0], 256), 0);
    Bytes g{0};
    const Bytes velocity = pattern(128, 8);
    g.insert(g.end(), velocity.begin(), velocity.end());
    r.feed(message('G', g));
    EXPECT_EQ(std::memcmp(r.data->userVelocities[0], velocity.data(), 128), 0);
    EXPECT_EQ(std::memcmp(r.data->userVelocities[1], r.reference->userVelocities[1], 128), 0);

    // Tables 2 and 3 have no message.
    Reader s;
    // Tables 2, 3 and 0x7F are rejected for both 'F' and 'G', giving three ignored messages of
    // each type and no change.
    for (std::uint8_t table : {2, 3, 0x7F}) {
        f[0] = g[0] = table;
        s.feed(message('F', f));
        s.feed(message('G', g));
    }
    EXPECT_TRUE(s.unchanged());
    EXPECT_EQ(s.loader.ignoredCount('F'), 3);
    EXPECT_EQ(s.loader.ignoredCount('G'), 3);
}

TEST(SysexReader, StoreMultiNeedsAHeldMultiAndASlot) {
    Reader r;
    // A slot number alone is not enough: with no multi held the store is ignored and the count
    // stays 0.
    r.feed(message('p', Bytes{5})); // nothing held yet
    EXPECT_TRUE(r.unchanged());
    EXPECT_FALSE(r.loader.multisLoaded);
    EXPECT_EQ(r.loader.multiCount(), 0);

    const Bytes multi = pattern(226, 21);
    // Sent to both loaders, so the held multi alone is no difference.
    r.both(message('C', multi));
    EXPECT_TRUE(r.loader.tempMultiValid);
    EXPECT_TRUE(r.unchanged()); // held, not yet stored
    // Slots 64 and 0x7F lie past slots 0 to 63 and are ignored even with a multi held.
    for (std::uint8_t slot : {64, 0x7F}) {
        r.feed(message('p', Bytes{slot}));
        EXPECT_TRUE(r.unchanged()) << int(slot);
    }
    // Storing into slot 5 makes 5 the highest slot, so the count becomes 5 + 1 = 6.
    r.feed(message('p', Bytes{5}));
    EXPECT_EQ(std::memcmp(r.data->multis[5], multi.data(), 226), 0);
    EXPECT_TRUE(r.loader.multisLoaded);
    EXPECT_EQ(r.loader.highestMultiSlot, 5);
    EXPECT_EQ(r.loader.multiCount(), 6);
    // The held multi stays valid: one 'C' may fill several slots; a lower
    // slot does not lower the count.
    r.feed(message('p', Bytes{2}));
    EXPECT_EQ(std::memcmp(r.data->multis[2], multi.data(), 226), 0);
    EXPECT_EQ(r.loader.multiCount(), 6);
    // Slot 63 raises the highest slot, giving a count of 64. The program flag stays false because
    // only multis were written.
    r.feed(message('p', Bytes{63}));
    EXPECT_EQ(r.loader.multiCount(), 64);
    EXPECT_FALSE(r.loader.programsLoaded);
}

TEST(SysexReader, ControlTableValidation) {
    Reader r;
    // Table numbers outside 32 to 55 are rejected: 31 and 56 are the neighbours of that range, and
    // 0 and 0x7F are its extremes.
    for (std::uint8_t table : {31, 56, 0, 0x7F}) {
        Bytes e{table};
        appendBlock(e, ids(12, 101));
        r.feed(message('E', e));
    }
    EXPECT_TRUE(r.unchanged());

    // This block mixes invalid ids at position 0 (500) and at later positions (7: 500, 9: 422, 10:
    // 65534) with valid ones (8: 421, and 300 last). An invalid id is replaced differently by
    // position.
    std::vector<std::uint16_t> v = ids(500, 300);
    v[7] = 500;
    v[8] = 421;
    v[9] = 422;
    v[10] = 65534;
    Bytes e{40};
    appendBlock(e, v);
    r.feed(message('E', e));
    const std::uint16_t* stored = r.data->wavetable.userControlTables[40 - 32];
    EXPECT_EQ(stored[0], 101);   // an invalid first id becomes the sine
    EXPECT_EQ(stored[7], 65535); // an invalid later id becomes undefined
    EXPECT_EQ(stored[8], 421);
    EXPECT_EQ(stored[9], 65535);
    EXPECT_EQ(stored[10], 65535);
    EXPECT_EQ(stored[60], 300);
    EXPECT_EQ(stored[1], 65535);
    // Table 40 is user table 40 - 32 = 8, and its dirty flag is set.
    EXPECT_EQ(r.data->wavetable.dirty[8], 1);
    // Stored, not rebuilt: the caller rebuilds dirty tables after the read.
    EXPECT_EQ(std::memcmp(r.data->wavetable.waveData[40], r.reference->wavetable.waveData[40], 61 * 64), 0);
    EXPECT_FALSE(r.data->wavetable.isPresent(40, 0));

    // 65535 at position 0 is a valid id and stays.
    Bytes empty{32};
    // Table number 32, the lowest valid one, with 65535 at both ends.
    appendBlock(empty, ids(65535, 65535));
    r.feed(message('E', empty));
    EXPECT_EQ(r.data->wavetable.userControlTables[0][0], 65535);
}

TEST(SysexReader, UserWaveIdsInRange) {
    Reader r;
    // The ids just outside the user range 246 to 367, plus 0 and 65535, are each ignored, four in
    // all.
    for (std::uint16_t id : {245, 368, 0, 65535}) {
        Bytes d;
        appendId(d, id);
        appendWave(d, 1);
        r.feed(message('D', d));
    }
    EXPECT_TRUE(r.unchanged());
    EXPECT_EQ(r.loader.ignoredCount('D'), 4);

    // The two ends of the range land at userWaves[0] and userWaves[121]. Id 367 seeds its wave
    // with 15, so w[0] is 15 and w[63] is (252 + 15) in eight bits, which is 11.
    for (std::uint16_t id : {246, 367}) {
        Bytes d;
        appendId(d, id);
        appendWave(d, id & 0xF);
        r.feed(message('D', d));
        const std::uint8_t* w = r.data->wavetable.userWaves[id - 246];
        EXPECT_EQ(w[0], id & 0xF);
        EXPECT_EQ(w[63], static_cast<std::uint8_t>(252 + (id & 0xF)));
    }
    // No dirty flag and no rebuild.
    EXPECT_EQ(std::memcmp(r.data->wavetable.dirty, r.reference->wavetable.dirty, 24), 0);
    // A user wave message leaves every built wavetable as the fresh object has it.
    EXPECT_EQ(
        std::memcmp(r.data->wavetable.waveData, r.reference->wavetable.waveData, sizeof r.data->wavetable.waveData), 0);
}

TEST(SysexReader, WaveDumpStoresAndRebuildsTables32To43) {
    Reader r;
    // A wave dump writes user tables 0 to 11, that is wavetables 32 to 43, and user waves 0 to 60.
    r.feed(message('S', waveDumpPayload()));
    const dsp::SV1Wavetable& m = r.data->wavetable;
    for (int t = 0; t < 12; ++t) {
        EXPECT_EQ(m.userControlTables[t][0], 246 + t);
        EXPECT_EQ(m.userControlTables[t][60], t);
        EXPECT_EQ(m.dirty[t], 1) << t; // until the caller's rebuild
        EXPECT_TRUE(m.isPresent(32 + t, 30)) << t;
        // Wavetable 32 + t takes position 0 from user wave t (id 246 + t) and position 60 from
        // built-in wave t, so both id kinds are resolved.
        EXPECT_EQ(m.sample(32 + t, 0, 10), m.userWaves[t][10]);
        EXPECT_EQ(m.sample(32 + t, 60, 10), dsp::WAVE_SAMPLES[t][10]);
    }
    for (int t = 12; t < 24; ++t) {
        EXPECT_EQ(m.dirty[t], 0);
        EXPECT_FALSE(m.isPresent(32 + t, 0));
    }
    for (int w = 0; w < 61; ++w)
        EXPECT_EQ(m.userWaves[w][1], static_cast<std::uint8_t>(4 + w)) << w;
    // A dump carries 61 waves, so user wave 61 keeps its fresh value.
    EXPECT_EQ(m.userWaves[61][1], 0);
    EXPECT_FALSE(r.loader.programsLoaded);
    EXPECT_FALSE(r.loader.multisLoaded);
}

TEST(SysexReader, CompleteDumpHasEveryPart) {
    Reader r;
    Bytes t;
    const Bytes programs = pattern(11520, 2), multis = pattern(14464, 3), tables = pattern(1024, 4);
    t.insert(t.end(), programs.begin(), programs.end());
    t.insert(t.end(), multis.begin(), multis.end());
    t.insert(t.end(), tables.begin(), tables.end());
    // The 128-byte gap between the tables and the wave dump is skipped, and its contents are
    // checked nowhere.
    t.insert(t.end(), 128, 0x55);
    const Bytes s = waveDumpPayload();
    t.insert(t.end(), s.begin(), s.end());
    r.feed(message('T', t));
    EXPECT_TRUE(r.loader.programsLoaded);
    EXPECT_TRUE(r.loader.multisLoaded);
    EXPECT_EQ(r.loader.multiCount(), 64);
    EXPECT_EQ(std::memcmp(r.data->programs, programs.data(), 11520), 0);
    EXPECT_EQ(std::memcmp(r.data->multis, multis.data(), 14464), 0);
    EXPECT_EQ(std::memcmp(r.data->userVelocities[1], tables.data() + 640, 128), 0);
    // User table 11 starts with id 246 + 11 = 257. Wave 60 has sample 1 = 4 + 60 = 64. Wavetable
    // 43 = 32 + 11 was built.
    EXPECT_EQ(r.data->wavetable.userControlTables[11][0], 257);
    EXPECT_EQ(r.data->wavetable.userWaves[60][1], 64);
    EXPECT_TRUE(r.data->wavetable.isPresent(43, 0));
}

TEST(SysexReader, ShortAndForeignMessages) {
    Reader r;
    // Six and seven bytes: the checksum must be 0; no type has these lengths.
    for (int type = 0; type < 256; ++type) {
        // The six-byte frames have no payload and no checksum byte. The seven-byte frames have a
        // single zero byte, read as the checksum of an empty payload. Every type value from 0 to
        // 255 is tried.
        const Bytes six = {0xF0, 0x7D, 0x00, 0x00, static_cast<std::uint8_t>(type), 0xF7};
        const Bytes seven = {0xF0, 0x7D, 0x00, 0x00, static_cast<std::uint8_t>(type), 0x00, 0xF7};
        r.feed(six);
        r.feed(seven);
    }
    // These frames are too short to hold the header and a type.
    const Bytes tiny[] = {{}, {0xF0}, {0xF0, 0xF7}, {0xF0, 0x7D, 0x00, 0x00, 0xF7}};
    for (const Bytes& m : tiny)
        r.feed(m);
    // A null buffer with a nonzero size must be ignored.
    r.loader.processSysex(nullptr, 100);
    // The live parameter messages are sent, never read; a program dump is
    // not read either.
    r.feed(message(0x60, Bytes{0x00, 0x09, 0x06, 0x40}));
    r.feed(message(0x62, Bytes{0x03, 0x64}));
    r.feed(message('B', pattern(180, 7)));
    EXPECT_TRUE(r.unchanged());
    // 0x60 and 'B' are each ignored three times: once as a six-byte frame from the loop, once as a
    // seven-byte frame, and once as the full message.
    EXPECT_EQ(r.loader.ignoredCount(0x60), 3);
    EXPECT_EQ(r.loader.ignoredCount('B'), 3);

    // Nothing bound: nothing happens.
    tul::SysexLoader unbound;
    // A default-constructed loader has no sound data. processSysex, processWCOD and processUWVD
    // must then do nothing. processWCOD takes an 'E' payload and processUWVD an 'S' payload
    // directly, without framing.
    const Bytes p = message('P', pattern(11520, 2));
    unbound.processSysex(p.data(), static_cast<int>(p.size()));
    EXPECT_FALSE(unbound.programsLoaded);
    Bytes e{40};
    appendBlock(e, ids(12, 101));
    unbound.processWCOD(e.data());
    unbound.processUWVD(waveDumpPayload().data());
}

TEST(SysexStream, WalksRunsFromF0ToF7) {
    Reader r;
    const Bytes multi = pattern(226, 30);
    // A stray F7 before any F0 counts as junk, not as a message end.
    Bytes stream = {0x00, 0x42, 0xF7}; // junk before the first message
    const Bytes c = message('C', multi), p = message('p', Bytes{3});
    stream.insert(stream.end(), c.begin(), c.end());
    stream.insert(stream.end(), {0x12, 0x34});
    stream.insert(stream.end(), p.begin(), p.end());
    // The walker takes each F0-to-F7 run as one message and skips the bytes between runs. The 'C'
    // then 'p' with slot 3 store the held multi in slot 3, giving a count of 4.
    r.loader.processStream(stream.data(), stream.size());
    EXPECT_EQ(std::memcmp(r.data->multis[3], multi.data(), 226), 0);
    EXPECT_EQ(r.loader.multiCount(), 4);
}

// A message cut short by the next F0 is dropped and the next one is read.
TEST(SysexStream, TruncatedMessageDoesNotSwallowTheNext) {
    Reader r;
    const Bytes c = message('C', pattern(226, 31)), p = message('p', Bytes{7});
    // The first 100 bytes of a 'C', with no F7, are directly followed by a full 'C'. The cut run
    // ends at the next F0, and because it holds a type byte it counts as one ignored 'C'.
    Bytes stream(c.begin(), c.begin() + 100);
    stream.insert(stream.end(), c.begin(), c.end());
    stream.insert(stream.end(), p.begin(), p.end());
    r.loader.processStream(stream.data(), stream.size());
    // The 'p' with slot 7 stores the second 'C's multi, giving a count of 7 + 1 = 8.
    EXPECT_EQ(r.loader.multiCount(), 8);
    EXPECT_EQ(r.loader.appliedCount('C'), 1);
    EXPECT_EQ(r.loader.ignoredCount('C'), 1);
}

// An F0 with no F7 before the end is dropped, and nothing past the end is
// read: the byte after the given size would complete the message.
TEST(SysexStream, UnterminatedFinalMessageIsDropped) {
    Reader r;
    const Bytes programs = message('P', pattern(11520, 2));
    // Without its final F7 the run reaches the end of the given size and is dropped. It is counted
    // as an ignored 'P' because its type byte lies inside the size.
    r.loader.processStream(programs.data(), programs.size() - 1);
    EXPECT_FALSE(r.loader.programsLoaded);
    EXPECT_TRUE(r.unchanged());
    EXPECT_EQ(r.loader.ignoredCount('P'), 1);
    // Only F0 and the two header bytes are given, with no type byte, so the run counts as untyped.
    r.loader.processStream(programs.data(), 3); // too short to have a type
    EXPECT_EQ(r.loader.ignoredUntyped(), 1);
    // A zero size and a null buffer both return without reading.
    r.loader.processStream(programs.data(), 0);
    r.loader.processStream(nullptr, 10);
    EXPECT_TRUE(r.unchanged());
}

// A walked file is complete when it is empty or its last byte closes a run:
// junk before and between messages is skipped, junk after the last one, a
// file without any message and a message that never ends are not complete.
TEST(SysexStream, TellsWhetherTheStreamEndedWithAMessage) {
    const Bytes p = message('p', Bytes{5});
    const Bytes junk = {0x12, 0x34};
    struct Case {
        const char* what;
        std::vector<Bytes> pieces;
        bool complete;
    };
    // Each stream is built by joining the pieces, and the expected value is what processStream
    // returns for it.
    const Case cases[] = {
        {"empty", {}, true},
        {"one message", {p}, true},
        {"junk before and between", {junk, p, junk, p}, true},
        {"junk after", {p, junk}, false},
        {"a stray F7 after", {p, Bytes{0xF7}}, false},
        {"no message at all", {junk}, false},
        {"unterminated", {p, Bytes(p.begin(), p.end() - 1)}, false},
        {"cut short, then a message", {Bytes(p.begin(), p.begin() + 3), p}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes stream;
        for (const Bytes& piece : c.pieces)
            stream.insert(stream.end(), piece.begin(), piece.end());
        Reader r;
        // The return value reports only how the walk ended. Messages applied along the way do not
        // affect it.
        EXPECT_EQ(r.loader.processStream(stream.data(), stream.size()), c.complete);
    }
    tul::SysexLoader unbound;
    // An unbound loader reports false.
    EXPECT_FALSE(unbound.processStream(nullptr, 3));
}

// A message whose length is wrong for its type is never partly applied: a
// complete dump one byte short leaves programs, multis and tables alone.
TEST(SysexStream, WrongLengthIsIgnoredWhole) {
    Reader r;
    // A 'T' payload of 38015 bytes, one short of 38016, must change no area at all.
    Bytes t = pattern(38015, 12);
    r.feed(message('T', t));
    // An 'S' payload of 10881 bytes is one byte longer than 10880. Sent through the walker, it is
    // ignored as well.
    Bytes stream = message('S', Bytes(10881, 1));
    r.loader.processStream(stream.data(), stream.size());
    EXPECT_TRUE(r.unchanged());
    EXPECT_FALSE(r.loader.programsLoaded);
}

// ------------------------------------------------------------ factory readers

TEST(FactoryReaders, OutOfRangeGivesNullAndChangesNothing) {
    auto data = std::make_unique<tul::SynthData>();
    auto reference = std::make_unique<tul::SynthData>();
    // Set 6 and slot 64 are one past the last set and slot. The negative and very large values are
    // out of range too.
    const int bad[][2] = {{6, 0}, {0, 64}, {-1, 0}, {0, -1}, {100000, 3}};
    for (const auto& b : bad) {
        EXPECT_EQ(data->getFactoryProgramData(b[0], b[1], true), nullptr) << b[0] << " " << b[1];
        EXPECT_EQ(data->getFactoryMultiData(b[0], b[1], true), nullptr) << b[0] << " " << b[1];
    }
    EXPECT_TRUE(sameData(*data, *reference));
    // loadedFactoryBank keeps the fresh object's -1, showing that no set was read.
    EXPECT_EQ(data->loadedFactoryBank, -1);
}

TEST(FactoryReaders, ReadsOnceUnlessForced) {
    auto data = std::make_unique<tul::SynthData>();
    // Reading one program loads the whole of set 4 and returns a pointer into programs rather than
    // a separate buffer.
    const std::uint8_t* p = data->getFactoryProgramData(4, 3, false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, data->programs[3]);
    EXPECT_EQ(data->loadedFactoryBank, 4);
    EXPECT_EQ(data->multiCount, 32);
    const std::uint8_t original = data->wavetable.userWaves[0][5];
    // These edits, made after the load, show whether a later call reads the set again.
    data->wavetable.userWaves[0][5] = static_cast<std::uint8_t>(original + 1); // an edit
    data->programs[3][0] ^= 1;

    EXPECT_EQ(data->getFactoryMultiData(4, 7, false), data->multis[7]);
    EXPECT_EQ(data->wavetable.userWaves[0][5], original + 1); // not read again
    // force true reads set 4 again even though it is the loaded set, so both edits are undone.
    EXPECT_EQ(data->getFactoryProgramData(4, 3, true), data->programs[3]);
    EXPECT_EQ(data->wavetable.userWaves[0][5], original); // forced: read again
    // In the set's bytes, program p starts at 5 + p * 180: 180-byte images follow the five header
    // bytes of a message. Sixty-four of them fill the 11520-byte program area.
    EXPECT_EQ(data->programs[3][0], tul::FactorySyx[4][5 + 3 * 180]);
}

TEST(FactoryReaders, MultiCountsAndBankPerSet) {
    auto data = std::make_unique<tul::SynthData>();
    // Multis per set, the same counts the name test expects.
    const int counts[6] = {64, 32, 32, 32, 32, 0};
    for (int b = 0; b < 6; ++b) {
        ASSERT_NE(data->getFactoryMultiData(b, 0, false), nullptr);
        EXPECT_EQ(data->multiCount, counts[b]) << b;
        EXPECT_EQ(data->loadedFactoryBank, b);
        // Byte 179, the last byte of program 0's image, is checked for each set.
        EXPECT_EQ(data->programs[0][179], 0x55) << b;
    }
}

// A set without user data leaves the user data cleared; the present flags
// of the user tables keep what the earlier set left.
TEST(FactoryReaders, SetWithoutUserDataClearsIt) {
    auto data = std::make_unique<tul::SynthData>();
    // Set 0 carries user tables and waves, which the asserts below confirm before set 2 replaces
    // them.
    data->getFactoryProgramData(0, 0, false);
    const dsp::SV1Wavetable& m = data->wavetable;
    ASSERT_TRUE(m.isPresent(32, 30));
    ASSERT_NE(m.userWaves[10][20], 0);
    std::uint8_t present[24][61];
    // Saves the present flags of wavetables 32 to 55, 24 x 61 bytes, to compare after set 2 is
    // loaded.
    std::memcpy(present, m.present[32], sizeof present);

    // Loading set 2 with force zeroes the user control tables, all 122 user waves and the sample
    // data of wavetables 32 to 55.
    data->getFactoryProgramData(2, 0, true);
    for (int u = 0; u < 24; ++u)
        for (int w = 0; w < 61; ++w)
            ASSERT_EQ(m.userControlTables[u][w], 0) << u << " " << w;
    for (int w = 0; w < 122; ++w)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(m.userWaves[w][i], 0);
    for (int t = 32; t <= 55; ++t)
        for (int w = 0; w < 61; ++w)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ(m.sample(t, w, i), 0) << t;
    EXPECT_EQ(std::memcmp(present, m.present[32], sizeof present), 0);
    EXPECT_EQ(data->multiCount, 32);
}

TEST(FactoryReaders, SetFiveBringsTablesAndWaves) {
    auto data = std::make_unique<tul::SynthData>();
    // Set 5 has no multis, yet reading one of its programs must still succeed.
    ASSERT_NE(data->getFactoryProgramData(5, 0, true), nullptr);
    const dsp::SV1Wavetable& m = data->wavetable;
    EXPECT_EQ(data->multiCount, 0);
    for (int t = 32; t <= 36; ++t) {
        EXPECT_EQ(m.dirty[t - 32], 0) << t; // rebuilt
        for (int w = 0; w < 61; ++w)
            EXPECT_TRUE(m.isPresent(t, w)) << t << " " << w;
        // waveForId resolves the first id of each table. Position 0 of the built table must equal
        // that wave, showing that the reader built the table from the control table.
        const std::uint8_t* first = m.waveForId(m.userControlTables[t - 32][0]);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(std::memcmp(m.waveData[t][0], first, 64), 0) << t;
    }
    EXPECT_FALSE(m.isPresent(37, 0));
    // User waves 0 to 55 each have a nonzero sample sum, and wave 56 is all zero.
    for (int w = 0; w < 56; ++w) {
        int sum = 0;
        for (int i = 0; i < 64; ++i)
            sum += m.userWaves[w][i];
        EXPECT_GT(sum, 0) << w;
    }
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(m.userWaves[56][i], 0);
}

TEST(FactoryReaders, SetsBringTheirTuningAndVelocityTables) {
    auto data = std::make_unique<tul::SynthData>();
    auto fresh = std::make_unique<tul::SynthData>();
    // Set 0 replaces tuning and velocity tables 0 and 1. Tables 2 and 3, 512 bytes of tunings,
    // keep their fresh content.
    data->getFactoryProgramData(0, 0, true);
    for (int t = 0; t < 2; ++t) {
        EXPECT_NE(std::memcmp(data->userTunings[t], fresh->userTunings[t], 256), 0) << t;
        EXPECT_NE(std::memcmp(data->userVelocities[t], fresh->userVelocities[t], 128), 0) << t;
    }
    EXPECT_EQ(std::memcmp(data->userTunings[2], fresh->userTunings[2], 512), 0);
    const tul::UserTuningEntry set0Table0 = data->userTunings[0][64];
    data->getFactoryProgramData(1, 0, true);
    // After set 1 loads, entry 64 of tuning table 0 differs in note or fine, so each set writes
    // its own values.
    EXPECT_FALSE(data->userTunings[0][64].note == set0Table0.note && data->userTunings[0][64].fine == set0Table0.fine);
}

// ------------------------------------------------------------ name tables

// The tables are filled once per process. When an earlier test of this
// process has filled them (the suites also run shuffled in one process), the
// test runs again in a process of its own, where they are not filled yet.
TEST(FactoryNames, FilledOnceFromTheSixSets) {
    // If the tables are already filled here, the test reruns itself in a fresh process and passes
    // only if that run reports exactly one passed test.
    if (tul::FactoryData_didInit.load() && !sv1test::inAFreshProcess()) {
        const sv1test::ToolResult fresh = sv1test::runThisTestInAFreshProcess();
        EXPECT_EQ(fresh.status, 0) << fresh.out;
        EXPECT_NE(fresh.out.find("[  PASSED  ] 1 test."), std::string::npos) << fresh.out;
        return;
    }
    ASSERT_FALSE(tul::FactoryData_didInit.load());
    // Two instances constructed at once: both wait for the complete tables.
    bool seen[2] = {false, false};
    // Two threads call the initializer at once. Each must find didInit set as soon as its own call
    // returns.
    std::thread a([&] {
        tul::initFactoryNames();
        seen[0] = tul::FactoryData_didInit.load();
    });
    std::thread b([&] {
        tul::initFactoryNames();
        seen[1] = tul::FactoryData_didInit.load();
    });
    a.join();
    b.join();
    EXPECT_TRUE(seen[0]);
    EXPECT_TRUE(seen[1]);

    const int counts[6] = {64, 32, 32, 32, 32, 0};
    auto data = std::make_unique<tul::SynthData>();
    for (int s = 0; s < 6; ++s) {
        EXPECT_EQ(tul::FactoryMultiCounts[s], counts[s]);
        for (int p = 0; p < 64; ++p) {
            const std::uint8_t* image = data->getFactoryProgramData(s, p, false);
            // The program name is up to 16 bytes at offset 148 of the 180-byte image, ending at
            // the first zero. Name entries are 17 bytes long, with byte 16 zero.
            const std::string name(reinterpret_cast<const char*>(image + 148),
                                   strnlen(reinterpret_cast<const char*>(image + 148), 16));
            EXPECT_EQ(tul::FactoryProgramNames[s][p], name) << s << " " << p;
            EXPECT_EQ(tul::FactoryProgramNames[s][p][16], 0);
        }
        for (int m = 0; m < 64; ++m) {
            // Slots at or past a set's multi count hold names that are all zero bytes.
            if (m >= counts[s]) {
                for (int i = 0; i < tul::kFactoryNameBytes; ++i)
                    EXPECT_EQ(tul::FactoryMultiNames[s][m][i], 0);
                continue;
            }
            const std::uint8_t* image = data->getFactoryMultiData(s, m, false);
            // The multi name is up to 16 bytes at offset 10 of the 226-byte multi image.
            const std::string name(reinterpret_cast<const char*>(image + 10),
                                   strnlen(reinterpret_cast<const char*>(image + 10), 16));
            EXPECT_EQ(tul::FactoryMultiNames[s][m], name) << s << " " << m;
        }
    }
    EXPECT_STREQ(tul::FactoryProgramNames[0][0], "First Light");
    EXPECT_STREQ(tul::FactoryBankNames[5], "SoundSet 5");
    // Later callers return at once and change nothing.
    char before[64 * 17];
    // 64 x 17 bytes is set 3's whole program name table, saved to show that a later call changes
    // nothing.
    std::memcpy(before, tul::FactoryProgramNames[3], sizeof before);
    tul::initFactoryNames();
    EXPECT_EQ(std::memcmp(before, tul::FactoryProgramNames[3], sizeof before), 0);
}

// ------------------------------------------------------------ sv1tool syx

TEST(Sv1toolSyx, ReportsMessagesCountsAndNames) {
    tul::initFactoryNames();
    // Runs the tool on set 1's factory file. It prints applied and ignored counts per type in
    // type-byte order ('C', 'F', 'P', 'p'), then the program and multi counts, then one line per
    // program name.
    const auto r = sv1test::runSv1tool(std::string("syx '") + SV1_SOURCE_DIR + "/resources/factory/set1.syx'");
    EXPECT_EQ(r.status, 0);
    std::string expected = "C applied 32 ignored 0\nF applied 1 ignored 0\nP applied 1 ignored 0\n"
                           "p applied 32 ignored 0\nprograms 64\nmultis 32\n";
    for (int p = 0; p < 64; ++p)
        expected += "program " + std::to_string(p) + " " + tul::FactoryProgramNames[1][p] + "\n";
    EXPECT_EQ(r.out.substr(0, expected.size()), expected);
    // Multi lines go up to slot 31 only, matching set 1's count of 32.
    EXPECT_NE(r.out.find("\nmulti 31 "), std::string::npos);
    EXPECT_EQ(r.out.find("\nmulti 32 "), std::string::npos);
}

TEST(Sv1toolSyx, DamagedAndMissingFiles) {
    // mkstemp replaces the X's with a unique name and opens the file.
    char path[] = "/tmp/sv1-syx-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // A 'p' before any 'C', a message with device byte 1, a cut-off 'P'.
    Bytes bytes = message('p', Bytes{0});
    // The file holds three damaged items: a 'p' before any 'C', a 'C' with device byte 1, and the
    // first 500 bytes of a 'P' with no F7 before the end of the file.
    const Bytes device = message('C', pattern(226, 1), 1);
    bytes.insert(bytes.end(), device.begin(), device.end());
    const Bytes p = message('P', pattern(11520, 2));
    bytes.insert(bytes.end(), p.begin(), p.begin() + 500);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    const auto r = sv1test::runSv1tool(std::string("syx ") + path);
    EXPECT_EQ(r.status, 0);
    // Each damaged item is ignored once and nothing loads, yet the exit status is 0.
    EXPECT_EQ(r.out, "C applied 0 ignored 1\nP applied 0 ignored 1\np applied 0 ignored 1\nprograms 0\nmultis 0\n");
    unlink(path);

    // A missing path and a directory each give status 1, and no argument gives status 2.
    EXPECT_EQ(sv1test::runSv1tool("syx /nonexistent/file.syx").status, 1);
    EXPECT_EQ(sv1test::runSv1tool("syx /tmp").status, 1);
    EXPECT_EQ(sv1test::runSv1tool("syx").status, 2);
}

// The messages of a set file, in the order each set has them:
//   0 "Factory":    'P', 'Q', 'R', 'S', 'T'
//   1 "SoundSet 1": 'P', 32 x ('C', 'p' slot 0-31), 'F' table 0
//   2 "SoundSet 2": 'P', 32 x ('C', 'p')
//   3 "SoundSet 3": 'P', 'C' (the first multi), 32 x ('C', 'p'), 'B' (the first program)
//   4 "SoundSet 4": 'P', 'S', 'C' (the first multi), 32 x ('C', 'p')
//   5 "SoundSet 5": 'P', 5 x 'E' (tables 32-36), 56 x 'D' (waves 246-301)
// Device byte 0 throughout; bytes the reader skips are 7F after control-table
// blocks and 0 elsewhere.
#include "soundgen.h"

#include "synth/sysexloader.h"

namespace soundgen {

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace sx = tul::sysex;

void message(Bytes& out, std::uint8_t type, const Bytes& payload) {
    out.push_back(sx::kStart);
    out.push_back(sx::kManufacturer);
    out.push_back(sx::kInstrument);
    out.push_back(0); // device
    out.push_back(type);
    out.insert(out.end(), payload.begin(), payload.end());
    out.push_back(sx::checksum(payload.data(), payload.size()));
    out.push_back(sx::kEnd);
}

Bytes programsPayload(const SoundSet& s) {
    Bytes p;
    for (const Image& img : s.programs)
        p.insert(p.end(), img.begin(), img.end());
    return p;
}

Bytes multisPayload(const SoundSet& s) {
    Bytes p;
    for (const Image& img : s.multis)
        p.insert(p.end(), img.begin(), img.end());
    return p;
}

Bytes tablesPayload(const SoundSet& s) {
    Bytes p;
    for (int t = 0; t < 2; ++t)
        p.insert(p.end(), s.tunings[t].pairs.begin(), s.tunings[t].pairs.end());
    for (int t = 0; t < 2; ++t)
        p.insert(p.end(), s.velocities[t].begin(), s.velocities[t].end());
    p.resize(sx::kTablesPayload, 0);
    return p;
}

void tableBlock(Bytes& p, const std::array<std::uint16_t, 61>& ids) {
    for (std::uint16_t id : ids) {
        std::uint8_t n[4];
        sx::encodeWaveId(id, n);
        p.insert(p.end(), n, n + 4);
    }
    p.insert(p.end(), sx::kTableBlockBytes - sx::kTableIdBytes, 0x7F);
}

void waveSamples(Bytes& p, const Wave& w) {
    std::uint8_t n[sx::kWaveSampleBytes];
    sx::encodeWaveSamples(w.data(), n);
    p.insert(p.end(), n, n + sx::kWaveSampleBytes);
}

Bytes waveDumpPayload(const SoundSet& s) {
    Bytes p;
    for (int t = 0; t < sx::kWaveDumpTables; ++t)
        tableBlock(p, s.userTables.at(t));
    for (int w = 0; w < sx::kWaveDumpWaves; ++w)
        waveSamples(p, s.userWaves.at(w));
    return p;
}

void multiPairs(Bytes& out, const SoundSet& s) {
    for (std::size_t m = 0; m < s.multis.size(); ++m) {
        message(out, sx::kMulti, s.multis[m]);
        message(out, sx::kStoreMulti, Bytes{static_cast<std::uint8_t>(m)});
    }
}

} // namespace

std::vector<std::uint8_t> assembleSet(const SoundSet& s) {
    Bytes out;
    message(out, sx::kPrograms, programsPayload(s));
    switch (s.index) {
    case 0: {
        message(out, sx::kMultis, multisPayload(s));
        message(out, sx::kTables, tablesPayload(s));
        message(out, sx::kWaveDump, waveDumpPayload(s));
        Bytes all = programsPayload(s);
        const Bytes q = multisPayload(s), r = tablesPayload(s), w = waveDumpPayload(s);
        all.insert(all.end(), q.begin(), q.end());
        all.insert(all.end(), r.begin(), r.end());
        all.insert(all.end(), sx::kCompleteGap, 0);
        all.insert(all.end(), w.begin(), w.end());
        message(out, sx::kCompleteDump, all);
        break;
    }
    case 1: {
        multiPairs(out, s);
        Bytes f{0};
        f.insert(f.end(), s.tunings[0].pairs.begin(), s.tunings[0].pairs.end());
        message(out, sx::kTuning, f);
        break;
    }
    case 2: multiPairs(out, s); break;
    case 3:
        message(out, sx::kMulti, s.multis.at(0));
        multiPairs(out, s);
        message(out, sx::kProgramDump, s.programs.at(0));
        break;
    case 4:
        message(out, sx::kWaveDump, waveDumpPayload(s));
        message(out, sx::kMulti, s.multis.at(0));
        multiPairs(out, s);
        break;
    case 5:
        for (std::size_t t = 0; t < s.userTables.size(); ++t) {
            Bytes e{static_cast<std::uint8_t>(32 + t)};
            tableBlock(e, s.userTables[t]);
            message(out, sx::kControlTable, e);
        }
        for (std::size_t w = 0; w < s.userWaves.size(); ++w) {
            Bytes d(4);
            sx::encodeWaveId(static_cast<std::uint16_t>(246 + w), d.data());
            waveSamples(d, s.userWaves[w]);
            message(out, sx::kUserWave, d);
        }
        break;
    default: break;
    }
    return out;
}

} // namespace soundgen

// sv1soundgen SOURCEDIR OUTDIR: builds the six factory sound sets from
// SOURCEDIR/set*.txt and writes OUTDIR/set0.syx .. set5.syx. The committed
// files live in resources/factory/; `ninja regen-soundsets` refreshes them and
// a test checks that this program reproduces them byte for byte.
//
// Before writing, every set is read back through the plug-in's own sysex
// reader, which must deliver exactly the programs, multis and tables built.
#include "soundgen.h"

#include "synth/synthdata.h"
#include "synth/sysexloader.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

using namespace soundgen;

// Parses the bytes with the plug-in's sysex loader into a fresh `SynthData` and compares every
// built block byte for byte. The first mismatch throws an `Error` naming the file and the kind of
// block.
void readBack(const SoundSet& set, const std::vector<std::uint8_t>& bytes, const std::string& name) {
    auto data = std::make_unique<tul::SynthData>();
    tul::SysexLoader loader(data.get());
    // The user wave data is cleared first, so the comparisons see only what the stream wrote.
    data->wavetable.clearUserData();
    loader.processStream(bytes.data(), bytes.size());
    auto check = [&name](bool ok, const char* what) {
        if (!ok)
            throw Error(name + ": read back, " + what + " differ");
    };
    check(loader.programsLoaded, "programs");
    for (int p = 0; p < 64; ++p)
        check(std::memcmp(data->programs[p], set.programs[p].data(), tul::kProgramBytes) == 0, "programs");
    // The loader must count exactly the multis this set is meant to hold.
    check(loader.multiCount() == kSetMultiCount[set.index], "multi counts");
    for (std::size_t m = 0; m < set.multis.size(); ++m)
        check(std::memcmp(data->multis[m], set.multis[m].data(), tul::kMultiBytes) == 0, "multis");
    // There are two tuning slots and two velocity slots; only the ones the set defines are
    // checked. A tuning is 128 note/fine pairs (256 bytes) and a velocity table is 128 bytes.
    for (int t = 0; t < 2; ++t) {
        if (set.hasTuning[t])
            check(std::memcmp(data->userTunings[t], set.tunings[t].pairs.data(), 256) == 0, "tunings");
        if (set.hasVelocity[t])
            check(std::memcmp(data->userVelocities[t], set.velocities[t].data(), 128) == 0, "velocity tables");
    }
    for (std::size_t u = 0; u < set.userTables.size(); ++u)
        check(std::memcmp(data->wavetable.userControlTables[u], set.userTables[u].data(), 122) == 0, "user tables");
    for (std::size_t w = 0; w < set.userWaves.size(); ++w)
        check(std::memcmp(data->wavetable.userWaves[w], set.userWaves[w].data(), 64) == 0, "user waves");
    int ignored = 0;
    // Program dumps are left out of this sum, so ignored program dumps are tolerated, but every
    // other message type and any untyped message must have been taken up.
    for (int type = 0; type < 256; ++type)
        ignored += type == tul::sysex::kProgramDump ? 0 : loader.ignoredCount(static_cast<std::uint8_t>(type));
    check(ignored == 0 && loader.ignoredUntyped() == 0, "message counts");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sv1soundgen SOURCEDIR OUTDIR\n");
        return 2;
    }
    const std::string srcDir = argv[1], outDir = argv[2];
    try {
        // Sets are built and written one at a time, so a failure in a later set leaves the earlier
        // files already written.
        for (int s = 0; s < 6; ++s) {
            const SoundSet set = buildSet(readSource(srcDir, s));
            const std::vector<std::uint8_t> bytes = assembleSet(set);
            const std::string name = "set" + std::to_string(s) + ".syx";
            // A wrong size stops the set before read-back.
            if (static_cast<int>(bytes.size()) != kSetFileSize[s])
                throw Error(name + ": " + std::to_string(bytes.size()) + " bytes instead of " +
                            std::to_string(kSetFileSize[s]));
            readBack(set, bytes, name);
            // The file is opened only after read-back passes; a failed write shows in the stream
            // state.
            std::ofstream out(outDir + "/" + name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out)
                throw Error("cannot write " + outDir + "/" + name);
        }
    } catch (const std::exception& e) {
        // Failures in building, size, read-back or writing exit with 1; wrong arguments exit with
        // 2.
        std::fprintf(stderr, "sv1soundgen: %s\n", e.what());
        return 1;
    }
    return 0;
}

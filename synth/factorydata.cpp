// Factory sound sets: the two readers of the sound data and the name tables.
#include "synth/factorydata.h"

#include "synth/synthdata.h"
#include "synth/sysexloader.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace tul {

const char* const FactoryBankNames[kNumFactorySets] = {
    "Factory", "SoundSet 1", "SoundSet 2", "SoundSet 3", "SoundSet 4", "SoundSet 5",
};

char FactoryProgramNames[kNumFactorySets][64][kFactoryNameBytes];
char FactoryMultiNames[kNumFactorySets][64][kFactoryNameBytes];
int FactoryMultiCounts[kNumFactorySets];
std::atomic<bool> FactoryData_didInit{false};

namespace {

// Reads the whole set into the sound data: the set's user waves and tables
// replace the user data, its programs, multis and tables overwrite those of
// the data, and what the set does not hold stays cleared.
void readFactorySet(SynthData& d, int bank) {
    SysexLoader loader(&d);
    d.wavetable.clearUserData();
    loader.processStream(FactorySyx[bank], static_cast<std::size_t>(FactorySyxSize[bank]));
    d.wavetable.generateAllUserWavetables(false);
    d.multiCount = loader.multiCount();
    d.loadedFactoryBank = bank;
}

// Copies a name field up to its first zero byte; the rest of the entry,
// its last byte included, becomes zero.
void copyName(char* dst, const std::uint8_t* src) {
    std::memset(dst, 0, kFactoryNameBytes);
    if (src == nullptr)
        return;
    for (int i = 0; i < kImageNameBytes && src[i] != 0; ++i)
        dst[i] = static_cast<char>(src[i]);
}

void fillNames() {
    // About 380 KB: not for the stack.
    const auto scratch = std::make_unique<SynthData>();
    for (int b = 0; b < kNumFactorySets; ++b) {
        for (int p = 0; p < kNumPrograms; ++p) {
            const std::uint8_t* image = scratch->getFactoryProgramData(b, p, false);
            copyName(FactoryProgramNames[b][p], image != nullptr ? image + kProgramNameOffset : nullptr);
        }
        FactoryMultiCounts[b] = scratch->multiCount;
        for (int m = 0; m < kNumMultis; ++m) {
            const std::uint8_t* image = m < scratch->multiCount ? scratch->getFactoryMultiData(b, m, false) : nullptr;
            copyName(FactoryMultiNames[b][m], image != nullptr ? image + kMultiNameOffset : nullptr);
        }
    }
}

} // namespace

// Sets 0-5, programs and multis 0-63; the numbers are compared as unsigned so
// a negative one is out of range too.
const std::uint8_t* SynthData::getFactoryProgramData(int bank, int program, bool force) {
    if (static_cast<unsigned>(bank) >= kNumFactorySets || static_cast<unsigned>(program) >= kNumPrograms)
        return nullptr;
    if (bank != loadedFactoryBank || force)
        readFactorySet(*this, bank);
    return programs[program];
}

const std::uint8_t* SynthData::getFactoryMultiData(int bank, int multi, bool force) {
    if (static_cast<unsigned>(bank) >= kNumFactorySets || static_cast<unsigned>(multi) >= kNumMultis)
        return nullptr;
    if (bank != loadedFactoryBank || force)
        readFactorySet(*this, bank);
    return multis[multi];
}

void initFactoryNames() {
    static std::once_flag once;
    std::call_once(once, [] {
        fillNames();
        FactoryData_didInit.store(true, std::memory_order_release);
    });
}

} // namespace tul

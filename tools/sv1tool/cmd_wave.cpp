// wave, present: the wave memory of a freshly constructed sound data object.
#include "command.h"

#include "synth/synthdata.h"

#include <cstdio>
#include <memory>

namespace sv1tool {
namespace {

// Parses with parseInt, which prints its own error, then requires lo <= out <= hi and prints the
// range otherwise. out is written even when it is out of range, so callers use it only after true:
// with lo 0 and hi 88, "89" prints "table 89 out of range 0-88".
bool parseInRange(const std::string& text, const char* what, int lo, int hi, int& out) {
    if (!parseInt(text, out))
        return false;
    if (out < lo || out > hi) {
        std::fprintf(stderr, "sv1tool: %s %d out of range %d-%d\n", what, out, lo, hi);
        return false;
    }
    return true;
}

// clang-format off
const Command kWave = {"wave", "wave TABLE POS   (TABLE 0-88, POS 0-60)", [](const Args& args) -> int {
    int table, pos;
    if (args.size() != 2)
        return usageError(kWave);
    // Both failures exit with 2, the same status usageError returns, so every bad argument gives
    // one exit code.
    if (!parseInRange(args[0], "table", 0, dsp::kNumWavetables - 1, table) ||
        !parseInRange(args[1], "position", 0, dsp::kTablePositions - 1, pos))
        return 2;
    // A fresh object, so the samples are those its construction sets up, not those of any loaded
    // sound.
    const auto data = std::make_unique<tul::SynthData>();
    for (int i = 0; i < dsp::kWaveBytes; ++i)
        std::printf(i == 0 ? "%d" : " %d", data->wavetable.sample(table, pos, i));
    std::printf("\n");
    return 0;
}};

const Command kPresent = {"present", "present TABLE   (TABLE 0-88)", [](const Args& args) -> int {
    int table;
    if (args.size() != 1)
        return usageError(kPresent);
    if (!parseInRange(args[0], "table", 0, dsp::kNumWavetables - 1, table))
        return 2;
    const auto data = std::make_unique<tul::SynthData>();
    // One 0 or 1 per table position, space-separated on a single line.
    for (int w = 0; w < dsp::kTablePositions; ++w)
        std::printf(w == 0 ? "%d" : " %d", data->wavetable.isPresent(table, w) ? 1 : 0);
    std::printf("\n");
    return 0;
}};
// clang-format on

const bool registered = registerCommand(kWave) && registerCommand(kPresent);

} // namespace
} // namespace sv1tool

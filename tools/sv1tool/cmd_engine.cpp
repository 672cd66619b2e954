// engine-text, engine-params: the engine parameter table.
#include "command.h"

#include "engine/params.h"

#include <cstdio>

namespace sv1tool {
namespace {

// clang-format off
const Command kEngineText = {"engine-text", "engine-text PID VALUE", [](const Args& args) -> int {
    int pid;
    float value;
    if (args.size() != 2)
        return usageError(kEngineText);
    if (!parseInt(args[0], pid) || !parseFloat(args[1], value))
        return 2;
    // The table has to be set up before a value can be printed.
    tul::Param::Init();
    char text[32];
    // The result is cut to fit the 32-byte buffer.
    tul::Param::PrintValue(pid, text, sizeof text, value, nullptr);
    std::printf("%s\n", text);
    return 0;
}};

const Command kEngineParams = {"engine-params", "engine-params", [](const Args& args) -> int {
    if (!args.empty())
        return usageError(kEngineParams);
    tul::Param::Init();
    for (const tul::Param& p : tul::Param::infos) {
        // Entries with a negative pid are left out of the listing.
        if (p.pid < 0)
            continue;
        // One tab-separated line per entry; %g prints the default with six significant digits.
        std::printf("%d\t%s\t%d\t%d\t%g\n", p.pid, p.name, p.type, p.numValues, static_cast<double>(p.defaultValue));
    }
    return 0;
}};
// clang-format on

const bool registered = registerCommand(kEngineText) && registerCommand(kEngineParams);

} // namespace
} // namespace sv1tool

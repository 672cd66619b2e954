// records, text, tohw, fromhw: the plug-in parameter table and its
// conversions.
#include "command.h"

#include "synth/DSPParams.h"

#include <cstdio>

namespace sv1tool {
namespace {

// Accepts only indexes 0 to kNumInfos - 1, so every caller can index the table directly; an
// out-of-range index is reported here.
bool parseRecord(const std::string& text, int& index) {
    if (!parseInt(text, index))
        return false;
    if (index < 0 || index >= DSPParams::kNumInfos) {
        std::fprintf(stderr, "sv1tool: no record %d (records are 0 to %d)\n", index, DSPParams::kNumInfos - 1);
        return false;
    }
    return true;
}

// Floats print with nine significant digits so that every value reads back
// exactly.
// clang-format off
const Command kRecords = {"records", "records", [](const Args& args) -> int {
    if (!args.empty())
        return usageError(kRecords);
    for (int i = 0; i < DSPParams::kNumInfos; ++i) {
        const DSPParams::Info& r = DSPParams::Infos[i];
        // The bipolar flag prints as 1 or 0 so that every column is a number.
        std::printf("%d\t%s\t%s\t%.9g\t%d\t%d\t%d\t%d\t%.9g\n", i, r.id, r.name, static_cast<double>(r.defaultValue),
                    r.pid, r.numValues, r.bipolar ? 1 : 0, r.hwNumber, static_cast<double>(r.initValue));
    }
    return 0;
}};

const Command kText = {"text", "text RECORD VALUE", [](const Args& args) -> int {
    int index;
    float value;
    if (args.size() != 2)
        return usageError(kText);
    // A bad record or value ends the command with status 2, the same status as a usage error.
    if (!parseRecord(args[0], index) || !parseFloat(args[1], value))
        return 2;
    char text[DSPParams::kTextSize];
    DSPParams::PrintParam(index, value, text);
    std::printf("%s\n", text);
    return 0;
}};

const Command kToHw = {"tohw", "tohw RECORD VALUE", [](const Args& args) -> int {
    int index;
    float value;
    if (args.size() != 2)
        return usageError(kToHw);
    if (!parseRecord(args[0], index) || !parseFloat(args[1], value))
        return 2;
    unsigned short number = 0;
    unsigned char byte = 0;
    // A kind of 0 means the value is not sent to the hardware, and only that 0 is printed; any
    // other kind is printed with the number and byte that were filled in.
    const unsigned char kind = DSPParams::CanSendToHW(index, value, number, byte);
    if (kind == 0)
        std::printf("0\n");
    else
        std::printf("%d %d %d\n", kind, number, byte);
    return 0;
}};

const Command kFromHw = {"fromhw", "fromhw RECORD BYTE", [](const Args& args) -> int {
    int index;
    int byte;
    if (args.size() != 2)
        return usageError(kFromHw);
    if (!parseRecord(args[0], index) || !parseInt(args[1], byte))
        return 2;
    // The range check comes before the narrowing cast, so 256 is rejected rather than wrapping to
    // 0.
    if (byte < 0 || byte > 255) {
        std::fprintf(stderr, "sv1tool: not a byte: %d\n", byte);
        return 2;
    }
    std::printf("%.9g\n", static_cast<double>(DSPParams::ConvertFromHW(index, static_cast<unsigned char>(byte))));
    return 0;
}};
// clang-format on

const bool registered =
    registerCommand(kRecords) && registerCommand(kText) && registerCommand(kToHw) && registerCommand(kFromHw);

} // namespace
} // namespace sv1tool

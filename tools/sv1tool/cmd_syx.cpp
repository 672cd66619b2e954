// syx FILE: reads a sysex file into a fresh sound data object, as an import
// does, and reports what the reader made of it: the messages applied and
// ignored per type, then "programs N", "multis N" and the names.
#include "command.h"

#include "synth/synthdata.h"
#include "synth/sysexloader.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

namespace sv1tool {
namespace {

// Far beyond any sound set; a file this large is not one.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

// The family's types in table order; the types without a letter print as hex.
const std::uint8_t kFamily[] = {'B', 'C', 'D', 'E', 'F', 'G', 'P', 'Q', 'R', 'S', 'T', 0x60, 0x62, 'p'};

bool inFamily(int type) {
    for (std::uint8_t t : kFamily)
        if (t == type)
            return true;
    return false;
}

void printType(const tul::SysexLoader& loader, int type) {
    const int applied = loader.appliedCount(static_cast<std::uint8_t>(type));
    const int ignored = loader.ignoredCount(static_cast<std::uint8_t>(type));
    if (applied == 0 && ignored == 0)
        return;
    if (type >= 'A' && type <= 'z')
        std::printf("%c applied %d ignored %d\n", type, applied, ignored);
    else
        std::printf("0x%02X applied %d ignored %d\n", type, applied, ignored);
}

// Names come from files: anything but printable 7-bit text shows as '?'.
void printName(const char* what, int number, const std::uint8_t* field) {
    char name[tul::kImageNameBytes + 1];
    int n = 0;
    for (; n < tul::kImageNameBytes && field[n] != 0; ++n)
        name[n] = field[n] >= 0x20 && field[n] < 0x7F ? static_cast<char>(field[n]) : '?';
    name[n] = 0;
    std::printf("%s %d %s\n", what, number, name);
}

bool readFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        std::fprintf(stderr, "sv1tool: %s is not a readable file\n", path.c_str());
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFileBytes) {
        std::fprintf(stderr, "sv1tool: %s is too large for a sysex file\n", path.c_str());
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        std::fprintf(stderr, "sv1tool: cannot read %s\n", path.c_str());
        return false;
    }
    return true;
}

// clang-format off
const Command kSyx = {"syx", "syx FILE", [](const Args& args) -> int {
    if (args.size() != 1)
        return usageError(kSyx);
    std::vector<std::uint8_t> bytes;
    if (!readFile(args[0], bytes))
        return 1;
    const auto data = std::make_unique<tul::SynthData>();
    tul::SysexLoader loader(data.get());
    data->wavetable.clearUserData();
    loader.processStream(bytes.data(), bytes.size());
    data->wavetable.generateAllUserWavetables(false);

    for (std::uint8_t type : kFamily)
        printType(loader, type);
    for (int type = 0; type < 256; ++type)
        if (!inFamily(type))
            printType(loader, type);
    if (loader.ignoredUntyped() > 0)
        std::printf("short applied 0 ignored %d\n", loader.ignoredUntyped());

    const int programs = loader.programsLoaded ? tul::kNumPrograms : 0;
    std::printf("programs %d\n", programs);
    std::printf("multis %d\n", loader.multiCount());
    for (int p = 0; p < programs; ++p)
        printName("program", p, data->programs[p] + tul::kProgramNameOffset);
    for (int m = 0; m < loader.multiCount(); ++m)
        printName("multi", m, data->multis[m] + tul::kMultiNameOffset);
    return 0;
}};
// clang-format on

const bool registered = registerCommand(kSyx);

} // namespace
} // namespace sv1tool

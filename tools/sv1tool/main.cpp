/*
 * Keeps the tool's command table and runs it. Each command file calls registerCommand from a
 * static initialiser. main looks up argv[1] by name and hands the remaining arguments to that
 * command's handler, whose return value becomes the exit status. The table is a function-local
 * static, so it exists before the first registration, whatever order the other files' initialisers
 * run in.
 */
#include "command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace sv1tool {

namespace {
std::map<std::string, Command>& registry() {
    static std::map<std::string, Command> commands;
    return commands;
}
} // namespace

bool registerCommand(const Command& command) {
    // operator[] replaces an existing entry, so a second command of the same name overwrites the
    // first.
    registry()[command.name] = command;
    return true;
}

bool parseInt(const std::string& text, int& out) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Rejects empty text, trailing characters such as "12x", and strtol range errors; the bounds
    // accept -2147483647 to 2147483647.
    if (text.empty() || *end != 0 || errno != 0 || v < -2147483647L || v > 2147483647L) {
        std::fprintf(stderr, "sv1tool: not an integer: %s\n", text.c_str());
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

bool parseFloat(const std::string& text, float& out) {
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (text.empty() || *end != 0 || errno != 0) {
        std::fprintf(stderr, "sv1tool: not a number: %s\n", text.c_str());
        return false;
    }
    out = v;
    return true;
}

int usageError(const Command& command) {
    std::fprintf(stderr, "usage: sv1tool %s\n", command.usage);
    return 2;
}

} // namespace sv1tool

int main(int argc, char** argv) {
    using namespace sv1tool;
    // No command prints the list to stderr and returns 2; an asked-for help prints it to stdout
    // and returns 0.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
        std::fprintf(argc < 2 ? stderr : stdout, "usage: sv1tool COMMAND [ARGS]\ncommands:\n");
        for (const auto& entry : registry())
            std::fprintf(argc < 2 ? stderr : stdout, "  %s\n", entry.second.usage);
        return argc < 2 ? 2 : 0;
    }
    const auto it = registry().find(argv[1]);
    if (it == registry().end()) {
        std::fprintf(stderr, "sv1tool: unknown command '%s' (try sv1tool help)\n", argv[1]);
        return 2;
    }
    Args args(argv + 2, argv + argc);
    return it->second.run(args);
}

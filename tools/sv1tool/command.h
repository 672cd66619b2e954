// sv1tool: developer command line over the engine. Each subcommand lives in
// a file of its own and registers itself here.
#pragma once

#include <string>
#include <vector>

namespace sv1tool {

using Args = std::vector<std::string>;
using Handler = int (*)(const Args& args);

struct Command {
    const char* name;
    const char* usage;
    Handler run;
};

// Registers a command at static initialisation; returns true.
bool registerCommand(const Command& command);

// Parses a whole decimal or float argument; prints an error and returns false
// when the text is not a number.
bool parseInt(const std::string& text, int& out);
bool parseFloat(const std::string& text, float& out);

// Prints "usage: sv1tool <usage>" to standard error and returns 2.
int usageError(const Command& command);

} // namespace sv1tool

// Strict command-line parsing for sv1host: every malformed or out-of-range
// value is an error that names the argument.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace sv1host {

struct OptionSpec {
    const char* name;  // "--rate", "-o"
    bool repeatable;   // may be given more than once
    bool flag = false; // takes no value (recorded with an empty value)
};

struct ParsedArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::vector<std::string>> values; // one value per option, empty for a flag

    bool has(const std::string& name) const { return values.count(name) != 0; }
    const std::string& value(const std::string& name) const { return values.at(name).front(); }
};

// Splits args into positional arguments and option values; on failure sets
// error and returns false.
bool parseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs, ParsedArgs& out,
               std::string& error);

// Whole-text decimal numbers within [min, max].
bool parseInt(const std::string& text, long min, long max, const char* what, long& out, std::string& error);
// Plain decimal notation only (no hex, inf or nan), within [min, max]; with
// minExclusive the value must be above min.
bool parseSeconds(const std::string& text, double min, bool minExclusive, double max, const char* what, double& out,
                  std::string& error);

// The host's own block loop: --rate HZ (8,000 to 384,000, default 44,100)
// and --block N (1 to 65,536, default 512).
bool parseRateAndBlock(const ParsedArgs& p, long& rate, long& block, std::string& error);

struct NoteSpec {
    int note;     // 0..127
    int velocity; // 1..127
    double start; // seconds
    double end;   // seconds, above start
};

// NOTE:VEL:START:END
bool parseNote(const std::string& text, NoteSpec& out, std::string& error);

} // namespace sv1host

/*
 * Turns command-line words into positional arguments and option values, then validates single
 * values: integers, plain decimals and note descriptions. Each function returns false and fills
 * error with text that names the argument, and the commands pass that text to usageError.
 * parseArgs runs first; the value parsers then read from the ParsedArgs it filled.
 */
#include "options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sv1host {

bool parseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs, ParsedArgs& out,
               std::string& error) {
    // Resets out first, so a reused ParsedArgs keeps nothing from an earlier call.
    out = ParsedArgs{};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and any word not starting with '-' are positional. Any other dash word must
        // be a known option, so "-5" given as a bundle path is rejected as an unknown option.
        if (arg.size() < 2 || arg[0] != '-') {
            out.positional.push_back(arg);
            continue;
        }
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& s : specs)
            if (arg == s.name)
                spec = &s;
        if (spec == nullptr) {
            error = "unknown option " + arg;
            return false;
        }
        // A valuing option always takes the next word, even one starting with '-': "--set --rate"
        // gives --set the value "--rate".
        if (!spec->flag && i + 1 >= args.size()) {
            error = "missing value after " + arg;
            return false;
        }
        // operator[] creates the entry, so has() is true once the option appears. A flag is
        // recorded as one empty string per use.
        auto& slot = out.values[arg];
        if (!slot.empty() && !spec->repeatable) {
            error = arg + " given more than once";
            return false;
        }
        slot.push_back(spec->flag ? std::string() : args[++i]);
    }
    return true;
}

// strtol skips leading blanks and stops at junk, so the checks reject " 5" (the blank search),
// "5x" (end not at the terminator), "" and values overflowing long (errno). For example, --block 0
// yields "--block must be from 1 to 65536: '0'".
bool parseInt(const std::string& text, long min, long max, const char* what, long& out, std::string& error) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != 0 || errno != 0 || text.find_first_of(" \t\n") != std::string::npos) {
        error = std::string(what) + " is not an integer: '" + text + "'";
        return false;
    }
    if (v < min || v > max) {
        error = std::string(what) + " must be from " + std::to_string(min) + " to " + std::to_string(max) + ": '" +
                text + "'";
        return false;
    }
    out = v;
    return true;
}

// The defaults are set first so an absent option keeps them. The && stops at the first bad value,
// so error names that one.
bool parseRateAndBlock(const ParsedArgs& p, long& rate, long& block, std::string& error) {
    rate = 44100;
    block = 512;
    return (!p.has("--rate") || parseInt(p.value("--rate"), 8000, 384000, "--rate", rate, error)) &&
           (!p.has("--block") || parseInt(p.value("--block"), 1, 65536, "--block", block, error));
}

bool parseSeconds(const std::string& text, double min, bool minExclusive, double max, const char* what, double& out,
                  std::string& error) {
    // strtod alone would also take hex, "inf", "nan" and leading blanks.
    const bool plain = !text.empty() && text.find_first_not_of("0123456789.+-eE") == std::string::npos;
    errno = 0;
    char* end = nullptr;
    const double v = plain ? std::strtod(text.c_str(), &end) : 0.0;
    if (!plain || *end != 0 || errno != 0 || !std::isfinite(v)) {
        error = std::string(what) + " is not a number: '" + text + "'";
        return false;
    }
    // With minExclusive, min itself fails too: --seconds 0 gives "must be above 0 and at most
    // 3600".
    if (v < min || (minExclusive && v == min) || v > max) {
        char range[96];
        std::snprintf(range, sizeof range, " must be %s %g and at most %g: '", minExclusive ? "above" : "at least", min,
                      max);
        error = std::string(what) + range + text + "'";
        return false;
    }
    out = v;
    return true;
}

// Splits on every colon, and substr with npos takes the rest of the text. "60:100:0.5:1.5" yields
// note 60, velocity 100, 0.5 s to 1.5 s; "60:100:0" has three fields and fails.
bool parseNote(const std::string& text, NoteSpec& out, std::string& error) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = text.find(':', from);
        fields.push_back(text.substr(from, colon - from));
        if (colon == std::string::npos)
            break;
        from = colon + 1;
    }
    if (fields.size() != 4) {
        error = "--note wants NOTE:VEL:START:END, got '" + text + "'";
        return false;
    }
    long note = 0, velocity = 0;
    double start = 0, end = 0;
    if (!parseInt(fields[0], 0, 127, "note number", note, error) ||
        !parseInt(fields[1], 1, 127, "note velocity", velocity, error) ||
        !parseSeconds(fields[2], 0.0, false, 1e6, "note start", start, error) ||
        !parseSeconds(fields[3], 0.0, false, 1e6, "note end", end, error))
        return false;
    // A note of zero length is refused, so its note-on and note-off never fall at one time.
    if (end <= start) {
        error = "note end must be after its start: '" + text + "'";
        return false;
    }
    out = NoteSpec{static_cast<int>(note), static_cast<int>(velocity), start, end};
    return true;
}

} // namespace sv1host

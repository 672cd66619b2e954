// Reading a sound-set source.
//
//   # comment (a whole line)
//   set 0 "Factory"                      (6-8: a built-in preset bank, tools/presets)
//   tuning 0 "Label" RECIPE ...          (tables 0 and 1: temperaments User 1, User 2)
//   velocity 0 "Label" RECIPE ...        (velocity curves User 1, User 2)
//   wave 0 "Label" RECIPE ...            (user wave 0 = wave id 246)
//   table 1 "Label" POS:WAVE ...         (user table 1 = table 32; WAVE uK or fK)
//   patch "Name" [from "Base"]           (a shared starting point, not stored)
//   program "Name" [from "Base"]         (programs 0-63 in order)
//   multi "Name"                         (multis in order)
//
// After a patch, program or multi header come assignment lines, several to a
// line separated by ';':  Key = value; Key = value. In a multi a line
// "N: "Program name"; Key = value" sets instrument N (1-8). In a patch or
// program "Play = STYLE [KEY]" says how the sound is meant to be played
// (soundgen.h); every program has one, its own or its patch's.
#include "soundgen.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace soundgen {

void fail(const std::string& file, int line, const std::string& what) {
    std::ostringstream s;
    s << file << ":" << line << ": " << what;
    throw Error(s.str());
}

namespace {

std::string trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// A line whose first character (after indentation) is '#' is a comment;
// a '#' elsewhere belongs to the text ("Pluck #1").
std::string stripComment(const std::string& line) {
    for (char c : line) {
        if (c == '#')
            return std::string();
        if (!std::isspace(static_cast<unsigned char>(c)))
            break;
    }
    return line;
}

// Splits at a separator outside quotes.
std::vector<std::string> splitOutsideQuotes(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    bool inQuotes = false;
    for (char c : s) {
        if (c == '"')
            inQuotes = !inQuotes;
        if (c == sep && !inQuotes) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

struct Token {
    std::string text;
    bool quoted;
};

std::vector<Token> tokenize(const std::string& s, const std::string& file, int line) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        if (std::isspace(static_cast<unsigned char>(s[i]))) {
            ++i;
            continue;
        }
        if (s[i] == '"') {
            const std::size_t end = s.find('"', i + 1);
            if (end == std::string::npos)
                fail(file, line, "unterminated quote");
            out.push_back({s.substr(i + 1, end - i - 1), true});
            i = end + 1;
            continue;
        }
        std::size_t end = i;
        while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end])) && s[end] != '"')
            ++end;
        out.push_back({s.substr(i, end - i), false});
        i = end;
    }
    return out;
}

std::string unquote(const std::string& s, const std::string& file, int line) {
    const std::string t = trim(s);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"')
        return t.substr(1, t.size() - 2);
    if (t.find('"') != std::string::npos)
        fail(file, line, "stray quote in '" + t + "'");
    return t;
}

bool isHeader(const std::string& word) {
    static const char* const kinds[] = {"set", "tuning", "velocity", "wave", "table", "patch", "program", "multi"};
    for (const char* k : kinds)
        if (word == k)
            return true;
    return false;
}

void parseAssignments(const std::string& text, Block& block, const std::string& prefix, const std::string& file,
                      int line) {
    for (const std::string& part : splitOutsideQuotes(text, ';')) {
        if (trim(part).empty())
            continue;
        const std::size_t eq = part.find('=');
        if (eq == std::string::npos)
            fail(file, line, "expected 'Key = value', got '" + trim(part) + "'");
        Assign a;
        a.key = prefix + trim(part.substr(0, eq));
        a.value = unquote(part.substr(eq + 1), file, line);
        a.line = line;
        if (trim(part.substr(0, eq)).empty() || a.value.empty())
            fail(file, line, "empty key or value in '" + trim(part) + "'");
        block.assigns.push_back(a);
    }
}

} // namespace

Source parseSource(const std::string& file, const std::string& text) {
    Source src;
    src.file = file;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        const std::string s = trim(stripComment(raw));
        if (s.empty())
            continue;
        const std::vector<Token> tokens = tokenize(s, file, line);
        const bool header = !tokens.front().quoted && isHeader(tokens.front().text) && s.find('=') == std::string::npos;
        if (header && tokens.front().text == "set") {
            if (tokens.size() != 3 || !tokens[2].quoted)
                fail(file, line, "expected: set NUMBER \"Name\"");
            src.setIndex = std::atoi(tokens[1].text.c_str());
            src.setName = tokens[2].text;
            continue;
        }
        if (header) {
            Block b;
            b.kind = tokens.front().text;
            b.line = line;
            for (std::size_t i = 1; i < tokens.size(); ++i) {
                if (!tokens[i].quoted && tokens[i].text == "from" && (b.kind == "patch" || b.kind == "program")) {
                    if (i + 2 != tokens.size() || !tokens[i + 1].quoted)
                        fail(file, line, "expected: from \"Base\" at the end of the header");
                    b.base = tokens[i + 1].text;
                    break;
                }
                b.args.push_back(tokens[i].text);
                b.quoted.push_back(tokens[i].quoted);
            }
            src.blocks.push_back(b);
            continue;
        }
        if (src.blocks.empty())
            fail(file, line, "assignment before any block");
        Block& b = src.blocks.back();
        if (b.kind != "patch" && b.kind != "program" && b.kind != "multi")
            fail(file, line, "a " + b.kind + " block takes no assignments");
        // Instrument line of a multi: "N: "Program"; Key = value ..."
        const std::size_t colon = s.find(':');
        if (b.kind == "multi" && colon != std::string::npos && colon > 0 &&
            std::isdigit(static_cast<unsigned char>(s[0])) && s.find('=') > colon) {
            const std::string inst = trim(s.substr(0, colon));
            for (char c : inst)
                if (!std::isdigit(static_cast<unsigned char>(c)))
                    fail(file, line, "bad instrument number '" + inst + "'");
            const std::vector<std::string> parts = splitOutsideQuotes(s.substr(colon + 1), ';');
            Assign prog;
            prog.key = inst + ":program";
            prog.value = unquote(parts.front(), file, line);
            prog.line = line;
            b.assigns.push_back(prog);
            std::string rest;
            for (std::size_t i = 1; i < parts.size(); ++i)
                rest += parts[i] + ";";
            parseAssignments(rest, b, inst + ":", file, line);
            continue;
        }
        parseAssignments(s, b, "", file, line);
    }
    // Sets 0-5 are the instrument's sound sets, 6-8 the built-in preset banks.
    if (src.setIndex < 0 || src.setIndex > 8)
        fail(file, line, "missing or bad 'set NUMBER \"Name\"' line");
    return src;
}

const char* const kSourceFiles[6] = {
    "set0-factory.txt",    "set1-pads.txt",     "set2-basses-leads.txt",
    "set3-keys-bells.txt", "set4-evolving.txt", "set5-effects.txt",
};

Source readSourceFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return parseSource(path, text.str());
}

Source readSource(const std::string& dir, int set) {
    const std::string path = dir + "/" + kSourceFiles[set];
    Source src = readSourceFile(path);
    if (src.setIndex != set)
        throw Error(path + ": holds set " + std::to_string(src.setIndex) + ", expected " + std::to_string(set));
    return src;
}

} // namespace soundgen

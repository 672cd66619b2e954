// What the component and its edit controller take from a host written
// against the VST3 interfaces (sv1host direct-state, direct-values): states
// handed over through streams that read in pieces or declare other sizes,
// states the plug-in refuses, states saved back and reopened, and parameter
// values that are no numbers.
#include "hostrun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace sv1test;

namespace {

// A state with settings a fresh instance does not have (some 106 KB).
std::string savedState() {
    const std::string file = tempPath("given.state");
    const HostResult r = runHost({"save-state", bundle(), file, "--set", "Osc1Detune=0.8", "--set", "FilterFreq=0.3"});
    return r.status == 0 ? file : std::string();
}

std::string line(const std::string& out, const std::string& key) {
    const auto at = out.find(key);
    if (at == std::string::npos)
        return "(missing)";
    const auto from = at + key.size();
    return out.substr(from, out.find('\n', from) - from);
}

// What direct-state reports of its case k (from 1).
std::string caseLine(const std::string& out, std::size_t k) { return line(out, "case " + std::to_string(k) + ": "); }

long long bytesRead(const std::string& caseText) {
    const std::string key = "bytes read ";
    const auto at = caseText.find(key);
    return at == std::string::npos ? -1 : std::stoll(caseText.substr(at + key.size()));
}

// The length of a stored state's text, from its container's header ("VC2!",
// then the length, 32-bit little-endian).
std::uint32_t textLength(const std::string& state) {
    return static_cast<std::uint8_t>(state[4]) | static_cast<std::uint8_t>(state[5]) << 8 |
           static_cast<std::uint8_t>(state[6]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(state[7])) << 24;
}

} // namespace

// IBStream::read may hand over fewer bytes than asked for, and a stream may
// declare a size other than what it holds: the whole state is taken all the
// same.
TEST(HostDirectState, AStateHandedOverInPiecesIsTakenWhole) {
    const std::string file = savedState();
    ASSERT_FALSE(file.empty());
    const std::size_t size = readBytes(file).size();
    ASSERT_GT(size, 65536u);
    const std::vector<std::string> streams = {
        "",
        "piece=65536",
        "piece=4096",
        "piece=100",
        "piece=1",
        "piece=4096,no-size",
        "size=65536",
        "size=100,piece=100",
        "size=" + std::to_string(size - 1),
        "size=0",
        "size=-5",
        "size=1000000000",
    };
    std::vector<std::string> args = {"direct-state", bundle()};
    for (const std::string& how : streams)
        args.insert(args.end(), {"--case", file + "@" + how});
    const HostResult r = runHost(args);
    ASSERT_EQ(r.status, 0) << r.err;
    for (std::size_t k = 0; k < streams.size(); ++k)
        EXPECT_EQ(caseLine(r.out, k + 1), "setState taken; bytes read " + std::to_string(size) +
                                              "; state changed: yes; equals the one given: yes")
            << streams[k];
}

// What the plug-in's reader refuses changes nothing, the wrapper's bypass
// included, and setState says so (a host can then keep its own copy). A
// stream that never ends is read no further than a state may be (16 MB and
// the wrapper's own part).
TEST(HostDirectState, ARefusedStateIsReportedAndChangesNothing) {
    const std::string file = savedState();
    ASSERT_FALSE(file.empty());
    const std::string state = readBytes(file);
    const std::uint32_t length = textLength(state);
    // The wrapper's trailer after the container, with the bypass switched on.
    std::string trailer = state.substr(8 + length + 1);
    const std::string bypassOff = std::string("Bypass\0\x01\x01\x03", 10);
    const auto at = trailer.find(bypassOff);
    ASSERT_NE(at, std::string::npos);
    trailer[at + 9] = '\x02';
    std::string junk;
    for (int i = 0; i < 4096; ++i)
        junk.push_back(static_cast<char>((i * 7919) >> 3));

    struct Case {
        const char* name;
        std::string bytes;
        const char* how;
    };
    const std::vector<Case> cases = {
        {"foreign bytes", junk, ""},
        {"no bytes", "", ""},
        {"the first half of a state", state.substr(0, state.size() / 2), "piece=4096"},
        {"a container of damaged text", state.substr(0, 200) + std::string(length, '\xFF'), ""},
        {"foreign bytes with a trailer that switches bypass on", junk + trailer, ""},
        {"a state followed by bytes without end", state, "endless,piece=65536"},
    };
    std::vector<std::string> args = {"direct-state", bundle()};
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const std::string given = tempPath("refused-" + std::to_string(k) + ".state");
        writeBytes(given, cases[k].bytes);
        args.insert(args.end(), {"--case", given + "@" + cases[k].how});
    }
    const HostResult r = runHost(args);
    ASSERT_EQ(r.status, 0) << r.err;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        const std::string text = caseLine(r.out, k + 1);
        EXPECT_EQ(text.substr(0, 17), "setState refused;") << text;
        EXPECT_NE(text.find("; state changed: no;"), std::string::npos) << text;
        EXPECT_LE(bytesRead(text), (16ll << 20) + 9 + 4096 + 65536);
    }
}

namespace {

// A stored state's container around a text: "VC2!", its length (32-bit
// little-endian), the text, a zero byte.
std::string containerOf(const std::string& text) {
    std::string c = "VC2!";
    for (int shift = 0; shift < 32; shift += 8)
        c.push_back(static_cast<char>((text.size() >> shift) & 0xFF));
    return c + text + '\0';
}

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

} // namespace

// A state the plug-in takes, saved back, is taken again when the project
// reopens, and saved again the same: also the worst the text gate lets
// through, whose foreign content the plug-in keeps only as far as a save
// stays within the same bounds.
TEST(HostDirectState, AStateItTookItSavesInAFormItTakesAgain) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Sorvane1><state>";
    const std::string filter = "<PARAM id=\"FilterFreq\" value=\"0.3\"/>";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a saved state", readBytes(savedState())},
        {"4,094 children naming no parameter",
         containerOf(head + filter + repeated("<PARAM id=\"NoSuchParameter\" value=\"1\"/>", 4093) +
                     "</state></Sorvane1>")},
        {"values the writer makes six times as long",
         containerOf("<Sorvane1><state q='" + std::string(3u << 20, '"') + "'>" + filter + "</state></Sorvane1>")},
    };
    std::vector<std::string> args = {"direct-state", bundle()};
    for (std::size_t k = 0; k < cases.size(); ++k) {
        ASSERT_GT(cases[k].second.size(), 1000u) << cases[k].first;
        const std::string given = tempPath("reopened-" + std::to_string(k) + ".state");
        writeBytes(given, cases[k].second);
        args.insert(args.end(), {"--case", given});
    }
    const HostResult r = runHost(args);
    ASSERT_EQ(r.status, 0) << r.err;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].first);
        EXPECT_EQ(caseLine(r.out, k + 1).substr(0, 15), "setState taken;");
        EXPECT_EQ(line(r.out, "case " + std::to_string(k + 1) + " reopened: "),
                  "setState taken; its save equals the one reopened: yes");
    }
}

namespace {

// The framework's binary form of a value tree, written by hand: compressed
// integers (a head byte of sign and length, then the bytes, lowest first),
// zero-terminated names, values as size, kind and contents.
std::string number(long long n) {
    std::string bytes;
    for (unsigned long long m = n < 0 ? -static_cast<unsigned long long>(n) : n; m > 0; m >>= 8)
        bytes.push_back(static_cast<char>(m & 0xFF));
    return static_cast<char>(bytes.size() | (n < 0 ? 0x80 : 0)) + bytes;
}

std::string name(const std::string& text) { return text + '\0'; }

std::string value(char kind, const std::string& contents) {
    return number(static_cast<long long>(contents.size()) + 1) + kind + contents;
}

const std::string kOff = value('\x03', "");
const std::string kInt = value('\x01', std::string(4, '\x07'));

std::string array(const std::vector<std::string>& elements) {
    std::string contents = number(static_cast<long long>(elements.size()));
    for (const std::string& e : elements)
        contents += e;
    return value('\x07', contents);
}

std::string tree(const std::string& type, const std::vector<std::pair<std::string, std::string>>& properties,
                 const std::vector<std::string>& children = {}) {
    std::string bytes = name(type) + number(static_cast<long long>(properties.size()));
    for (const auto& [n, v] : properties)
        bytes += name(n) + v;
    bytes += number(static_cast<long long>(children.size()));
    for (const std::string& c : children)
        bytes += c;
    return bytes;
}

const std::string kType = "JUCEPrivateData";

std::string little64(unsigned long long n) {
    std::string bytes;
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<char>(n >> (8 * i) & 0xFF));
    return bytes;
}

// The wrapper's trailer around a part: [int64 0] part [int64 size] identifier.
std::string trailer(const std::string& part) { return little64(0) + part + little64(part.size()) + kType; }

// Trees of the given type nested `levels` deep (the outermost is level 1),
// the innermost holding the bypass switched off.
std::string nestedTrees(int levels, const std::string& type) {
    std::string bytes;
    for (int level = 1; level < levels; ++level)
        bytes += name(type) + number(0) + number(1);
    return bytes + tree(type, {{"Bypass", kOff}});
}

// A value of `arrays` arrays nested around an integer (built from the
// inside out, each array's head written once).
std::string nestedArrayValue(int arrays) {
    std::vector<std::string> heads;
    std::size_t inner = kInt.size();
    for (int k = 0; k < arrays; ++k) {
        const std::string contentsHead = number(1);
        heads.push_back(number(static_cast<long long>(1 + contentsHead.size() + inner)) + '\x07' + contentsHead);
        inner += heads.back().size();
    }
    std::string bytes;
    for (auto h = heads.rbegin(); h != heads.rend(); ++h)
        bytes += *h;
    return bytes + kInt;
}

// The wrapper's tree with a property of `arrays` arrays nested.
std::string nestedArrays(int arrays) { return tree(kType, {{"Bypass", kOff}, {"a", nestedArrayValue(arrays)}}); }

// The wrapper's tree with a string property that makes it `bytes` long.
std::string partOfBytes(std::size_t bytes) {
    const std::string bare = tree(kType, {{"Bypass", kOff}, {"s", value('\x05', "")}});
    std::string padding(bytes - bare.size() - 1, 'x');
    std::string part = tree(kType, {{"Bypass", kOff}, {"s", value('\x05', padding)}});
    // The padding's size may take a byte more to write than none did.
    if (part.size() > bytes)
        part = tree(kType, {{"Bypass", kOff}, {"s", value('\x05', padding.substr(part.size() - bytes))}});
    return part;
}

} // namespace

// The wrapper's own part of a state (its tree after the processor's, which
// holds the bypass) is read within bounds a few times what the wrapper
// writes: 4,096 bytes, 16 properties, children or array elements, 8 levels.
// A part past a bound refuses the state whole (it froze, exhausted or
// crashed the host before); one damaged inside them (ending early, not the
// framework's form) is a read error: the sound is taken, the bypass stays
// as it was (on here). Every case starts with the bypass switched on.
TEST(HostDirectState, TheWrappersOwnPartIsReadWithinItsBounds) {
    const std::string file = savedState();
    ASSERT_FALSE(file.empty());
    const std::string state = readBytes(file);
    const std::uint32_t length = textLength(state);
    const std::string container = state.substr(0, 8 + length + 1);

    std::vector<std::pair<std::string, std::string>> sixteen = {{"Bypass", kOff}};
    for (int i = 1; i < 16; ++i)
        sixteen.emplace_back("p" + std::to_string(i), kInt);
    std::vector<std::string> children(15, tree("c", {}));
    children.insert(children.begin(), nestedTrees(7, "c"));
    std::vector<std::pair<std::string, std::string>> fullest = sixteen;
    fullest.back().second = array(std::vector<std::string>(16, kInt));
    fullest[fullest.size() - 2].second = nestedArrayValue(7);

    struct Case {
        const char* name;
        std::string trailer;
        const char* verdict;
        const char* bypass;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"the wrapper's own part, the bypass off", trailer(tree(kType, {{"Bypass", kOff}})), "taken", "off"},
        {"16 properties, 16 children, 8 levels of trees and of arrays", trailer(tree(kType, fullest, children)), "taken", "off"},
        {"a part of 4,096 bytes", trailer(partOfBytes(4096)), "taken", "off"},
        {"a part of 4,097 bytes", trailer(partOfBytes(4097)), "refused", "on"},
        {"2^31-1 properties announced, none there", trailer(name(kType) + number(0x7FFFFFFF)), "refused", "on"},
        {"17 properties", trailer(tree(kType, [&] { auto p = sixteen; p.emplace_back("q", kInt); return p; }())), "refused", "on"},
        {"17 children", trailer(tree(kType, {{"Bypass", kOff}}, std::vector<std::string>(17, tree("c", {})))), "refused", "on"},
        {"a count below zero", trailer(name(kType) + number(-1)), "refused", "on"},
        {"an array announcing 2^31-1 elements", trailer(tree(kType, {{"Bypass", kOff}, {"a", value('\x07', number(0x7FFFFFFF))}})), "refused", "on"},
        {"an array of 17 elements", trailer(tree(kType, {{"Bypass", kOff}, {"a", array(std::vector<std::string>(17, kInt))}})), "refused", "on"},
        {"trees 9 levels deep", trailer(nestedTrees(9, kType)), "refused", "on"},
        {"arrays 9 levels deep", trailer(nestedArrays(8)), "refused", "on"},
        {"trees 60,000 levels deep", trailer(nestedTrees(60000, "t")), "refused", "on"},
        {"arrays 60,000 levels deep", trailer(nestedArrays(60000)), "refused", "on"},
        {"no part", trailer(""), "taken", "on"},
        {"a size that does not fit", little64(0) + tree(kType, {{"Bypass", kOff}}) + little64(1ull << 40) + kType, "taken", "on"},
        {"a tree that ends after its type", trailer(name(kType)), "taken", "on"},
        {"a name without its end", trailer(name(kType) + number(1) + "Bypa"), "taken", "on"},
        {"an empty type", trailer(tree("", {{"Bypass", kOff}})), "taken", "on"},
        {"an empty name", trailer(tree(kType, {{"", kOff}})), "taken", "on"},
        {"a name that starts with a stray continuation byte", trailer(tree(kType, {{"\x80" "Bypass", kOff}})), "taken", "on"},
        {"a compressed number of five bytes", trailer(name(kType) + "\x05" + std::string(5, '\0') + number(0)), "taken", "on"},
        {"a bool of two bytes", trailer(tree(kType, {{"Bypass", number(2) + "\x03" + "\x03"}})), "taken", "on"},
        {"a value past the part's end", trailer(name(kType) + number(1) + name("s") + number(100) + "\x05" + "abc"), "taken", "on"},
        {"an array whose size is not its elements'", trailer(tree(kType, {{"Bypass", kOff}, {"a", number(9) + "\x07" + number(1) + kInt}})), "taken", "on"},
        {"three children announced, none there", trailer(name(kType) + number(1) + name("Bypass") + kOff + number(3)), "taken", "on"},
    };
    // clang-format on
    std::vector<std::string> args = {"direct-state", bundle()};
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const std::string given = tempPath("wrapper-part-" + std::to_string(k) + ".state");
        writeBytes(given, container + cases[k].trailer);
        args.insert(args.end(), {"--case", given + "@bypass-on"});
    }
    const HostResult r = runHost(args);
    ASSERT_EQ(r.status, 0) << r.err;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        const std::string text = caseLine(r.out, k + 1);
        EXPECT_EQ(text.substr(0, text.find(';')), std::string("setState ") + cases[k].verdict) << text;
        EXPECT_NE(text.find(std::string("; state changed: ") + (cases[k].verdict[0] == 't' ? "yes;" : "no;")),
                  std::string::npos)
            << text;
        EXPECT_EQ(line(r.out, "case " + std::to_string(k + 1) + " bypass: "), cases[k].bypass);
    }
}

// Values that are no numbers (NaN, infinities) from a host change nothing:
// the edit controller refuses them, as values and as texts; a process
// call's points of them are skipped, so no state ever holds one, and of a
// parameter's points in one call the last that is a number counts.
TEST(HostDirectState, ValuesOfNoNumberFromTheHostChangeNothing) {
    const HostResult r = runHost({"direct-values", bundle(), "--probe", "FilterFreq"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(line(r.out, "parameters: "), "(missing)");
    EXPECT_EQ(line(r.out, "setParamNormalized with NaN or an infinity: "),
              "taken 0, read back as no number 0, values moved 0");
    EXPECT_EQ(line(r.out, "getParamValueByString with texts of no number: values of no number given ").substr(0, 2),
              "0 ");
    EXPECT_EQ(line(r.out, "a process call with a point of no number for every parameter: "),
              "state changed: no, values of no number in it: 0");
    EXPECT_EQ(line(r.out, "FilterFreq after 0.25 and then NaN in one call: "), "0.25");
}

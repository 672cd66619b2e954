// What the component and its edit controller take from a host written
// against the VST3 interfaces (sv1host direct-state, direct-values): states
// handed over through streams that read in pieces or declare other sizes,
// states the plug-in refuses, and parameter values that are no numbers.
#include "hostrun.h"

#include <gtest/gtest.h>

#include <string>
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

} // namespace

// IBStream::read may hand over fewer bytes than asked for, and a stream may
// declare a size other than what it holds: the whole state is taken all the
// same.
TEST(HostDirectState, AStateHandedOverInPiecesIsTakenWhole) {
    const std::string file = savedState();
    ASSERT_FALSE(file.empty());
    const std::string size = std::to_string(readBytes(file).size());
    ASSERT_GT(readBytes(file).size(), 65536u);
    const std::vector<std::vector<std::string>> streams = {
        {},
        {"--piece", "65536"},
        {"--piece", "4096"},
        {"--piece", "100"},
        {"--piece", "1"},
        {"--piece", "4096", "--no-size"},
        {"--declared-size", "65536"},
        {"--declared-size", "100", "--piece", "100"},
        {"--declared-size", std::to_string(readBytes(file).size() - 1)},
        {"--declared-size", "0"},
        {"--declared-size", "-5"},
        {"--declared-size", "1000000000"},
    };
    for (const auto& how : streams) {
        std::vector<std::string> args = {"direct-state", bundle(), "--state", file};
        args.insert(args.end(), how.begin(), how.end());
        std::string trace;
        for (const auto& a : how)
            trace += a + " ";
        SCOPED_TRACE(trace + "(" + size + " bytes)");
        const HostResult r = runHost(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(line(r.out, "setState: "), "taken");
        EXPECT_EQ(line(r.out, "state now equals the one given: "), "yes") << r.out;
    }
}

// What the plug-in's reader refuses changes nothing, the wrapper's bypass
// included, and setState says so (a host can then keep its own copy). A
// stream that never ends is read no further than a state may be (16 MB and
// the wrapper's own part).
TEST(HostDirectState, ARefusedStateIsReportedAndChangesNothing) {
    const std::string file = savedState();
    ASSERT_FALSE(file.empty());
    const std::string state = readBytes(file);
    const std::uint32_t length = static_cast<std::uint8_t>(state[4]) | static_cast<std::uint8_t>(state[5]) << 8 |
                                 static_cast<std::uint8_t>(state[6]) << 16 |
                                 static_cast<std::uint32_t>(static_cast<std::uint8_t>(state[7])) << 24;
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
        std::vector<std::string> stream;
    };
    const std::vector<Case> cases = {
        {"foreign bytes", junk, {}},
        {"no bytes", "", {}},
        {"the first half of a state", state.substr(0, state.size() / 2), {"--piece", "4096"}},
        {"a container of damaged text", state.substr(0, 200) + std::string(length, '\xFF'), {}},
        {"foreign bytes with a trailer that switches bypass on", junk + trailer, {}},
        {"a state followed by bytes without end", state, {"--endless", "--piece", "65536"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string given = tempPath("refused.state");
        writeBytes(given, c.bytes);
        std::vector<std::string> args = {"direct-state", bundle(), "--state", given};
        args.insert(args.end(), c.stream.begin(), c.stream.end());
        const HostResult r = runHost(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(line(r.out, "setState: "), "refused");
        EXPECT_EQ(line(r.out, "state changed: "), "no");
        EXPECT_LE(std::stoll(line(r.out, "bytes the plug-in read: ")), (16ll << 20) + 9 + 4096 + 65536);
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

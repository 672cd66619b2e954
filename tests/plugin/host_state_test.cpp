// Saving and restoring the plug-in's component state through the host.
#include "hostrun.h"

#include <gtest/gtest.h>

using namespace sv1test;

namespace {

// The VST3 wrapper appends its own private data to the processor's state;
// that data holds the bypass switch, so a state with bypass on is the
// processor's state with one byte changed.
const std::string kBypassOff = std::string("Bypass\0\x01\x01\x03", 10);
const std::string kBypassOn = std::string("Bypass\0\x01\x01\x02", 10);

std::string paramText(const std::string& paramsOutput, const std::string& name) {
    const std::string key = "\t" + name + "\t";
    const auto at = paramsOutput.find(key);
    if (at == std::string::npos)
        return "";
    // index, id, name, value, text, automatable
    const auto textStart = paramsOutput.find('\t', at + key.size()) + 1;
    return paramsOutput.substr(textStart, paramsOutput.find('\t', textStart) - textStart);
}

} // namespace

TEST(HostState, SavedStateRestoresToTheSameBytes) {
    const std::string first = tempPath("first.state");
    const std::string second = tempPath("second.state");
    HostResult r = runHost({"save-state", bundle(), first});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fileExists(first));
    r = runHost({"save-state", bundle(), second, "--state", first});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readBytes(second), readBytes(first));
}

TEST(HostState, RestoredStateReachesThePlugin) {
    const std::string saved = tempPath("default.state");
    ASSERT_EQ(runHost({"save-state", bundle(), saved}).status, 0);
    std::string bytes = readBytes(saved);
    const auto at = bytes.find(kBypassOff);
    ASSERT_NE(at, std::string::npos) << "no bypass entry in the saved state";
    bytes.replace(at, kBypassOn.size(), kBypassOn);
    const std::string bypassed = tempPath("bypassed.state");
    writeBytes(bypassed, bytes);

    const HostResult params = runHost({"params", bundle(), "--state", bypassed});
    ASSERT_EQ(params.status, 0) << params.err;
    EXPECT_EQ(paramText(params.out, "Bypass"), "On");

    const std::string again = tempPath("again.state");
    ASSERT_EQ(runHost({"save-state", bundle(), again, "--state", bypassed}).status, 0);
    EXPECT_EQ(readBytes(again), bytes);

    const std::string out = tempPath("bypassed.wav");
    const HostResult render = runHost({"render", bundle(), "-o", out, "--seconds", "0.2", "--state", bypassed});
    EXPECT_EQ(render.status, 0) << render.err;
    EXPECT_EQ(readWav(out).error, "");
}

TEST(HostState, ForeignBytesAsStateDoNotBreakThePlugin) {
    const std::string junk = tempPath("junk.state");
    std::string bytes;
    for (int i = 0; i < 4096; ++i)
        bytes.push_back(static_cast<char>((i * 7919) >> 3));
    writeBytes(junk, bytes);
    const std::string empty = tempPath("empty.state");
    writeBytes(empty, "");
    for (const std::string& state : {junk, empty}) {
        SCOPED_TRACE(state);
        const std::string out = tempPath("after-junk.state");
        const HostResult r = runHost({"save-state", bundle(), out, "--state", state});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fileExists(out));
    }
}

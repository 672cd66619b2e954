// Without an editor the plug-in never touches a display: the host runs with
// DISPLAY unset and a preloaded guard that records and refuses every
// connection to an X server (tests/plugin/display_guard.c). (`info` is left
// out: JUCE's host asks for an editor view to learn whether there is one.)
#include "hostrun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace sv1test;

namespace {

HostResult runGuarded(const std::vector<std::string>& args, const std::string& log, bool withDisplay) {
    HostEnv env;
    env.unsetDisplay = !withDisplay;
    if (withDisplay)
        env.display = ":0";
    env.variables = {"LD_PRELOAD=" SV1_DISPLAY_GUARD, "SV1_DISPLAY_CONNECT_LOG=" + log};
    // Under AddressSanitizer the preloaded guard comes before its run-time,
    // which the run-time would otherwise refuse.
    if (const char* asan = std::getenv("ASAN_OPTIONS"))
        env.variables.push_back(std::string("ASAN_OPTIONS=") + asan + ":verify_asan_link_order=0");
    return runHost(args, env);
}

} // namespace

TEST(HostHeadless, CreatingSavingAndRenderingNeverConnectToADisplay) {
    const std::string state = tempPath("headless.sv1");
    const std::vector<std::vector<std::string>> runs = {
        {"params", bundle()},
        {"save-state", bundle(), state, "--set", "FilterFreq=0.25"},
        {"render", bundle(), "-o", tempPath("headless.wav"), "--seconds", "1.5", "--state", state, "--note",
         "60:100:0:0.5"},
        {"direct-render", bundle(), "-o", tempPath("headless-direct.wav"), "--seconds", "0.5"},
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(args[0]);
        const std::string log = tempPath("display-connections-" + args[0]);
        const HostResult r = runGuarded(args, log, false);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readBytes(log), "");
    }
}

// The guard itself: the host's own window does connect, and is refused.
TEST(HostHeadless, TheGuardRecordsAnEditorsConnection) {
    const std::string log = tempPath("display-connections-editor");
    const HostResult r = runGuarded({"editor", bundle(), "--seconds", "0.1"}, log, true);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(readBytes(log).find(".X11-unix/X0"), std::string::npos) << readBytes(log);
}

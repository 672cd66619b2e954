// The bundle under a minimal host written against the VST3 interfaces
// (sv1host direct-render): what it must do for hosts that rely on the
// defaults the plug-in announces, and for hosts that send events in calls of
// no frames.
#include "hostrun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sv1test;

namespace {

long long untouchedSamples(const std::string& out) {
    const std::string key = "samples left as the host filled them: ";
    const auto at = out.find(key);
    return at == std::string::npos ? -1 : std::stoll(out.substr(at + key.size()));
}

} // namespace

// The output bus is announced active by default: a host that never calls
// activateBus gets it written from the first call, as one that does.
TEST(HostDirect, TheDefaultActiveOutputIsWrittenWhetherOrNotTheHostActivatesIt) {
    for (const bool activate : {true, false}) {
        SCOPED_TRACE(activate ? "buses activated" : "no bus activated");
        const std::string out = tempPath("direct-buses.wav");
        std::vector<std::string> args = {"direct-render", bundle(), "-o",     out,
                                         "--seconds",     "1",      "--note", "60:100:0.25:0.75"};
        if (!activate)
            args.push_back("--skip-bus-activation");
        const HostResult r = runHost(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(untouchedSamples(r.out), 0) << r.out;
        const Wav w = readWav(out);
        ASSERT_EQ(w.error, "");
        ASSERT_EQ(w.frames, 44100u);
        EXPECT_EQ(peak(w, 0, 11025), 0.0f);
        EXPECT_GT(peak(w, 11025, 33075), 0.05f);
    }
}

// A note-on in a call of no frames sounds from the start of the next block
// (the note lies at sample 4410, in the block from 4096), and its note-off,
// also sent so, ends it.
TEST(HostDirect, EventsOfACallWithNoFramesTakeEffectAtTheNextBlock) {
    for (const char* how : {"flush", "buffers"}) {
        SCOPED_TRACE(how);
        const std::string out = tempPath("direct-empty-calls.wav");
        const HostResult r = runHost({"direct-render", bundle(), "-o", out, "--seconds", "5", "--block", "512",
                                      "--note", "60:100:0.1:0.5", "--events-in-empty-calls", how});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(untouchedSamples(r.out), 0) << r.out;
        const Wav w = readWav(out);
        ASSERT_EQ(w.error, "");
        EXPECT_GT(peak(w, 4410, 22050), 0.05f);
        const std::uint64_t first = firstSoundingFrame(w);
        EXPECT_GE(first, 4096u);
        EXPECT_LE(first, 4096u + 176u);
        // Released: below -120 dB four seconds after the note-off.
        EXPECT_LT(peak(w, 198450, 220500), 1e-6f);
    }
}

// The bundle under a minimal host written against the VST3 interfaces
// (sv1host direct-render, direct-calls, direct-race): what it must do for
// hosts that rely on the defaults the plug-in announces, for hosts that send
// events in calls of no frames, for hosts that send longer calls than they
// announced (or announce no sane maximum, or never set processing up), and
// for calls no host should make but some do.
#include "hostrun.h"

#include <gtest/gtest.h>

#include <algorithm>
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

namespace {

const std::string kRefusedCalls = "process calls refused: ";

long long refusedCalls(const std::string& out) {
    const auto at = out.find(kRefusedCalls);
    return at == std::string::npos ? -1 : std::stoll(out.substr(at + kRefusedCalls.size()));
}

// The plug-in's output events, "output event SAMPLE ..." lines in order.
std::vector<std::string> outputEvents(const std::string& out) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while ((at = out.find("output event ", at)) != std::string::npos) {
        const auto end = out.find('\n', at);
        lines.push_back(out.substr(at, end - at));
        at = end;
    }
    return lines;
}

// A phrase for calls longer than the maximum the host announces: parameter
// points while a note sounds, each beyond the first 512 frames of its call
// in one of the call lengths the test sends (600, 1,024 and 4,096 frames):
// the filter at samples 3550 and 5098, the pitch bend at 2999; a point of no
// number after the first, which must change nothing; the output events the
// plug-in gives back, with their samples.
std::vector<std::string> longCallArgs(const std::string& out, const std::string& setupBlock, const std::string& block) {
    return {"direct-render",
            bundle(),
            "-o",
            out,
            "--seconds",
            "0.6",
            "--setup-block",
            setupBlock,
            "--block",
            block,
            "--note",
            "60:100:0.013:0.3",
            "--note",
            "67:90:0.05:0.45",
            "--param",
            "FilterFreq=0.2@0.0805",
            "--param",
            "FilterFreq=nan@0.09",
            "--param",
            "MIDI CC 0|129=0.8@0.068",
            "--param",
            "FilterFreq=0.7@0.1156",
            "--with-controller",
            "--print-events"};
}

} // namespace

// Hosts send longer calls than the maximum they announced: the plug-in
// processes such a call in slices of that maximum, each exactly as if the
// host had sent it on its own (its events and points, shifted), and hands
// the output events back in their places. The reference is the host cutting
// its calls into the same slices itself.
TEST(HostDirect, ACallLongerThanTheAnnouncedMaximumPlaysAsItsSlices) {
    for (const char* block : {"600", "1024", "4096"}) {
        SCOPED_TRACE(std::string("calls of ") + block + " frames after a maximum of 512");
        const std::string longCalls = tempPath("long-calls.wav");
        const std::string slices = tempPath("host-slices.wav");
        const HostResult a = runHost(longCallArgs(longCalls, "512", block));
        std::vector<std::string> sliced = longCallArgs(slices, "512", block);
        sliced.insert(sliced.end(), {"--host-slices", "512"});
        const HostResult b = runHost(sliced);
        ASSERT_EQ(a.status, 0) << a.err;
        ASSERT_EQ(b.status, 0) << b.err;
        EXPECT_EQ(refusedCalls(a.out), 0) << a.out;
        EXPECT_EQ(untouchedSamples(a.out), 0) << a.out;
        const Wav wa = readWav(longCalls);
        const Wav wb = readWav(slices);
        ASSERT_EQ(wa.error, "");
        ASSERT_EQ(wb.error, "");
        EXPECT_GT(peak(wa, 573, 13230), 0.05f);
        EXPECT_TRUE(wa.samples == wb.samples) << "the long calls sound other than their slices";
        const std::vector<std::string> events = outputEvents(a.out);
        EXPECT_EQ(events, outputEvents(b.out));
        // The notes come back at their samples (and the bend as a controller).
        EXPECT_NE(std::find(events.begin(), events.end(), "output event 573 note-on 60 100"), events.end()) << a.out;
        EXPECT_NE(std::find(events.begin(), events.end(), "output event 2205 note-on 67 90"), events.end()) << a.out;
    }
}

// A maximum no block can have is refused (the set-up in force, 1,024 frames
// at 44.1 kHz after loading, stays); one above 65,536 is taken as 65,536.
// Either way the instrument plays what the host sends, in blocks of any
// length, and nothing is thrown out of the plug-in.
TEST(HostDirect, AnnouncedMaximumsOutsideTheSaneRange) {
    struct Case {
        const char* setupBlock;
        const char* block;
        bool accepted;
    };
    for (const Case& c : {Case{"0", "512", false}, Case{"-1", "512", false}, Case{"-512", "2048", false},
                          Case{"2147483647", "70000", true}, Case{"65537", "512", true}, Case{"1", "64", true}}) {
        SCOPED_TRACE(std::string("maximum ") + c.setupBlock + ", calls of " + c.block);
        const std::string out = tempPath("odd-maximum.wav");
        const HostResult r = runHost({"direct-render", bundle(), "-o", out, "--seconds", "2", "--setup-block",
                                      c.setupBlock, "--block", c.block, "--note", "60:100:0.25:1"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(
            r.out.find(std::string("maximum block of ") + c.setupBlock + ": " + (c.accepted ? "accepted" : "refused")),
            std::string::npos)
            << r.out;
        EXPECT_EQ(refusedCalls(r.out), 0) << r.out;
        EXPECT_EQ(untouchedSamples(r.out), 0) << r.out;
        const Wav w = readWav(out);
        ASSERT_EQ(w.error, "");
        EXPECT_EQ(peak(w, 0, 11025), 0.0f);
        EXPECT_GT(peak(w, 11025, 44100), 0.05f);
    }
}

// A host that processes straight after loading, with no set-up and no
// activation, gets silence written into its buffers, whatever their length.
TEST(HostDirect, ProcessingBeforeAnySetUpIsSilent) {
    for (const char* block : {"512", "4096"}) {
        SCOPED_TRACE(std::string("calls of ") + block);
        const std::string out = tempPath("no-setup.wav");
        const HostResult r = runHost({"direct-render", bundle(), "-o", out, "--seconds", "0.5", "--block", block,
                                      "--skip-setup", "--note", "60:100:0:0.4"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(untouchedSamples(r.out), 0) << r.out;
        const Wav w = readWav(out);
        ASSERT_EQ(w.error, "");
        EXPECT_EQ(peak(w, 0, w.frames), 0.0f);
    }
}

// The events of calls with no frames wait for the next block in room kept
// for them: 2,048 bytes as the framework's MIDI buffer stores events, 227
// note events. A note-on that still finds room plays; one beyond it is
// dropped, however the events before it were spread over calls, and the room
// is free again once a block has taken them (the second note plays).
TEST(HostDirect, EventsOfCallsWithNoFramesKeepToTheirRoom) {
    struct Case {
        const char* filler; // calls x note-offs before the first note-on's call
        bool firstNotePlays;
    };
    for (const Case& c : {Case{"1x226", true}, Case{"113x2", true}, Case{"1x227", false}, Case{"2x114", false},
                          Case{"200x100", false}}) {
        SCOPED_TRACE(c.filler);
        const std::string out = tempPath("room.wav");
        const HostResult r = runHost({"direct-render", bundle(), "-o", out, "--seconds", "2", "--block", "512",
                                      "--note", "60:100:0.1:0.5", "--note", "64:100:1:1.5", "--events-in-empty-calls",
                                      "flush", "--filler", c.filler});
        ASSERT_EQ(r.status, 0) << r.err;
        const Wav w = readWav(out);
        ASSERT_EQ(w.error, "");
        if (c.firstNotePlays)
            EXPECT_GT(peak(w, 4410, 22050), 0.05f);
        else
            EXPECT_EQ(peak(w, 0, 44100), 0.0f);
        EXPECT_GT(peak(w, 44100, 66150), 0.05f);
    }
}

namespace {

// What direct-calls printed for one call.
std::string callLine(const std::string& out, const std::string& call) {
    const auto at = out.find(call + ": ");
    if (at == std::string::npos)
        return "(missing)";
    const auto from = at + call.size() + 2;
    return out.substr(from, out.find('\n', from) - from);
}

} // namespace

// Calls a careless host makes, each answered without harm to the host: a
// process call whose bus arrays are not there or whose counts are below zero
// is left as it is (it crashed the host), parameter indices outside the list
// are invalid arguments (an exception aborted the host), bus arrangements
// the instrument cannot take are refused and change nothing (more buses than
// it has were answered as taken), a 64-bit call after 64-bit processing was
// refused is refused untouched (floats went into its doubles), and a
// system-exclusive event without bytes is dropped. Set-up calls made on two
// threads at once, while a third processes, come one after the other (run
// together, setupProcessing beside itself or setActive freed buffers twice,
// setActive beside setBusArrangements corrupted the heap): each answers as it
// does alone, and the instance plays on. Under the sanitizers the
// all-speakers arrangement and that event also show no undefined behaviour,
// and the pairs no heap error.
TEST(HostDirect, CallsNoHostShouldMakeAreAnsweredWithoutHarm) {
    struct Case {
        const char* call;
        const char* result;
    };
    static const char* const kPairHolds =
        "every answer as alone; process answered ok or false; output stereo; plays on afterwards";
    // clang-format off
    const std::vector<Case> cases = {
        {"process 1 output bus, no array", "answer invalid argument; buffers changed: no"},
        {"process -1 output buses, no array", "answer invalid argument; buffers changed: no"},
        {"process -1 output buses, an array", "answer invalid argument; buffers changed: no"},
        {"process 2 input buses, no array", "answer invalid argument; buffers changed: no"},
        {"process 1 output bus of -2 channels", "answer invalid argument; buffers changed: no"},
        {"getParameterInfo -1", "answer invalid argument"},
        {"getParameterInfo count", "answer invalid argument"},
        {"getParameterInfo INT_MAX", "answer invalid argument"},
        {"getParameterInfo last", "answer ok"},
        {"setBusArrangements 5 stereo outputs", "answer false; output now stereo"},
        {"setBusArrangements a stereo input", "answer false; output now stereo"},
        {"setBusArrangements all 64 speakers", "answer false; output now stereo"},
        {"setBusArrangements 5.1", "answer false; output now stereo"},
        {"setBusArrangements stereo", "answer ok; output now stereo"},
        {"process 64-bit after 64-bit was refused", "set-up false; answer false; buffers changed: no"},
        {"process a system-exclusive event of size 0 without bytes", "answer ok"},
        {"setupProcessing on two threads at once", kPairHolds},
        {"setupProcessing and setActive on two threads at once", kPairHolds},
        {"setActive and setBusArrangements on two threads at once", kPairHolds},
        {"activateBus and setupProcessing on two threads at once", kPairHolds},
        {"setState and getState on two threads at once", kPairHolds},
        {"setState and setActive on two threads at once", kPairHolds},
        {"setComponentState and setState on two threads at once", kPairHolds},
    };
    // clang-format on
    std::vector<std::string> args = {"direct-calls", bundle()};
    for (const Case& c : cases)
        args.insert(args.end(), {"--call", c.call});
    const HostResult r = runHost(args);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    for (const Case& c : cases)
        EXPECT_EQ(callLine(r.out, c.call), c.result) << c.call;
}

// A host that processes on one thread while another deactivates the
// instance, sets up another maximum block and rate and activates it again,
// 300 times over, with calls running into every step: each call renders with
// the set-up before or after the change, or silence while it happens; none
// writes into freed buffers (heap corruption, a crash, or a report under the
// address sanitizer before), and the instance plays on afterwards.
TEST(HostDirect, ProcessingWhileAnotherThreadChangesTheSetUpSeesOneSetUpOrSilence) {
    const HostResult r = runHost({"direct-race", bundle(), "--rounds", "300"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("rounds 300;"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", other answers 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("samples left as the host filled them: 0; samples of no number or beyond 8: 0\n"),
              std::string::npos)
        << r.out;
    const std::string key = "a note after the rounds peaks at ";
    const auto at = r.out.find(key);
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_GT(std::stod(r.out.substr(at + key.size())), 0.05) << r.out;
}

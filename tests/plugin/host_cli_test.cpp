// sv1host's command line: strict parsing (exit 2) and clear failures (exit 1).
#include "hostrun.h"

#include <gtest/gtest.h>

using namespace sv1test;

// Each argument list below must make sv1host exit with 2, print nothing on standard output, and
// start its error text with "sv1host: " or "usage: ". The lists cover a missing or extra operand,
// an option given twice, a rate, block or seconds value out of range or not a plain number, a note
// without exactly four fields or with a field out of range, and an unknown option.
TEST(HostCommandLine, BadArgumentsExitWithTwo) {
    // Every render case names this one output path, so the check after the loop covers all of them
    // at once.
    const std::string out = tempPath("bad.wav");
    const std::string b = bundle();
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"play", b},
        {"info"},
        {"info", b, "extra"},
        {"info", b, "--state", "x"},
        {"params"},
        {"render", b},
        {"render", b, "-o"},
        {"render", b, "-o", out, "-o", out},
        {"render", b, out},
        {"render", b, "-o", out, "--rate", "abc"},
        {"render", b, "-o", out, "--rate", "44100.5"},
        {"render", b, "-o", out, "--rate", "100"},
        {"render", b, "-o", out, "--rate", "48000", "--rate", "44100"},
        {"render", b, "-o", out, "--block", "0"},
        {"render", b, "-o", out, "--block", "65537"},
        {"render", b, "-o", out, "--block", " 20"},
        {"render", b, "-o", out, "--seconds", "0"},
        {"render", b, "-o", out, "--seconds", "-1"},
        {"render", b, "-o", out, "--seconds", "nan"},
        {"render", b, "-o", out, "--seconds", "inf"},
        {"render", b, "-o", out, "--seconds", "0x10"},
        {"render", b, "-o", out, "--seconds", "3601"},
        {"render", b, "-o", out, "--seconds", "0.00001"},
        {"render", b, "-o", out, "--note", "60:100:0"},
        {"render", b, "-o", out, "--note", "60:100:0:1:2"},
        {"render", b, "-o", out, "--note", "128:100:0:1"},
        {"render", b, "-o", out, "--note", "60:0:0:1"},
        {"render", b, "-o", out, "--note", "60:128:0:1"},
        {"render", b, "-o", out, "--note", "60:100:1:0.5"},
        {"render", b, "-o", out, "--note", "60:100:-1:0.5"},
        {"render", b, "-o", out, "--note", "C4:100:0:1"},
        {"render", b, "-o", out, "--midi", "a.mid", "--midi", "b.mid"},
        {"render", b, "-o", out, "--frobnicate", "1"},
        {"save-state", b},
        {"save-state", b, "x", "y"},
        {"editor", b},
        {"editor", b, "--seconds", "0"},
        {"editor", b, "--seconds", "soon"},
    };
    // The cases have no names, so the joined arguments, each followed by a space, label a failing
    // case in the trace.
    for (const auto& args : cases) {
        std::string line;
        for (const auto& a : args)
            line += a + " ";
        SCOPED_TRACE(line);
        const HostResult r = runHost(args);
        EXPECT_EQ(r.status, 2);
        // rfind from position 0 can match only at the very start, so this is a prefix test for
        // either form of message.
        EXPECT_EQ(r.err.rfind("sv1host: ", 0) == 0 || r.err.rfind("usage: ", 0) == 0, true) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // A case may parse "-o OUT" before it meets a bad argument; rejecting it must still happen
    // before any file is made.
    EXPECT_FALSE(fileExists(out));
}

// Help exits with 0 and prints each command's synopsis on standard output, not on the error
// stream.
TEST(HostCommandLine, HelpListsEveryCommand) {
    const HostResult r = runHost({"help"});
    EXPECT_EQ(r.status, 0);
    for (const char* command : {"info BUNDLE", "params BUNDLE", "render BUNDLE -o OUT.wav", "save-state BUNDLE FILE",
                                "editor BUNDLE --seconds S"})
        EXPECT_NE(r.out.find(command), std::string::npos) << command;
}

// These arguments parse, so the host exits with 1, and the error text must hold the message given
// with each case.
TEST(HostCommandLine, FailuresExitWithOneAndSayWhy) {
    const std::string out = tempPath("fail.wav");
    const std::string notMidi = tempPath("not.mid");
    writeBytes(notMidi, "this is not a MIDI file");
    // A plain file with the bundle's suffix is refused in the same way as a missing path or an
    // empty name.
    const std::string plainFile = tempPath("plain.vst3");
    writeBytes(plainFile, "not a bundle");
    const std::string b = bundle();
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The render into a folder that does not exist gets a short length, so parsing passes and only
    // creating the file can fail.
    const Case cases[] = {
        {{"info", tempPath("missing.vst3")}, "not a VST3 bundle"},
        {{"info", plainFile}, "not a VST3 bundle"},
        {{"info", tempPath("")}, "not a VST3 bundle"},
        {{"render", b, "-o", out, "--state", tempPath("missing.state")}, "no such file"},
        {{"render", b, "-o", out, "--midi", tempPath("missing.mid")}, "no such file"},
        {{"render", b, "-o", out, "--midi", notMidi}, "not a standard MIDI file"},
        {{"render", b, "-o", tempPath("no/such/folder/x.wav"), "--seconds", "0.1"}, "cannot create"},
        {{"params", b, "--state", tempPath("missing.state")}, "no such file"},
        {{"save-state", b, tempPath("no/such/folder/x.state")}, "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.message);
        const HostResult r = runHost(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // No failing render leaves its output file behind.
    EXPECT_FALSE(fileExists(out));
}

// The editor command fails with 1 in both cases here, and each failure is reported by its own
// message.
TEST(HostEditor, WithoutADisplayTheEditorFails) {
    HostEnv noDisplay;
    // With no display set at all, the host reports "no display" before it tries to open any
    // window.
    noDisplay.unsetDisplay = true;
    HostResult r = runHost({"editor", bundle(), "--seconds", "0.1"}, noDisplay);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;

    // A display name with no server behind it: JUCE still makes a window
    // object, but it has no native handle.
    HostEnv deadDisplay;
    deadDisplay.display = ":59999";
    r = runHost({"editor", bundle(), "--seconds", "0.1"}, deadDisplay);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no native window"), std::string::npos) << r.err;
}

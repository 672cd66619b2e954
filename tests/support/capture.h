// Helpers for tests that look at what the engine printed or logged.
#pragma once

#include "engine/debug.h"

#include <cstdio>
#include <string>

namespace sv1test {

// Captures what is written to standard output while alive.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    std::string text(); // stops capturing and returns what was written

private:
    int savedFd_ = -1;
    std::FILE* file_ = nullptr;
    bool done_ = false;
    std::string text_;
};

// Everything stored in the log ring so far (reads it without consuming: the
// engine never reads it back).
std::string logRingContents();

} // namespace sv1test

namespace sv1test {

struct ToolResult {
    int status;
    std::string out;
};

// Runs a shell command line and returns its exit status and standard output.
ToolResult runCommand(const std::string& command);

// Runs the built sv1tool with the given argument string (shell-quoted by the
// caller) and returns its exit status and standard output.
ToolResult runSv1tool(const std::string& args);

// Runs the test that calls it once more, alone, in a new process of this
// test program (with SV1_FRESH_PROCESS=1 in its environment): for a test of
// what happens once per process, when an earlier test of this process has
// made it happen already.
ToolResult runThisTestInAFreshProcess();

// Whether this process was started by runThisTestInAFreshProcess.
bool inAFreshProcess();

} // namespace sv1test

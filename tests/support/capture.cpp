/*
 * StdoutCapture points descriptor 1 at a temporary file from construction until the first text()
 * call, which also runs from the destructor, puts the saved descriptor back and caches what was
 * written. logRingContents reads the engine's log queue empty and refills it in the same order.
 * The rest runs shell commands through popen, among them this test program rerun on the current
 * test alone with SV1_FRESH_PROCESS set, which inAFreshProcess detects.
 */
#include "support/capture.h"

#include <unistd.h>

namespace sv1test {

StdoutCapture::StdoutCapture() {
    // Flushing first keeps earlier buffered output out of the capture.
    std::fflush(stdout);
    savedFd_ = dup(fileno(stdout));
    file_ = std::tmpfile();
    // Swapping the descriptor also catches writes that bypass stdio.
    dup2(fileno(file_), fileno(stdout));
}

StdoutCapture::~StdoutCapture() { text(); }

std::string StdoutCapture::text() {
    // done_ makes later calls, the destructor's included, return the cached text.
    if (!done_) {
        std::fflush(stdout);
        dup2(savedFd_, fileno(stdout));
        close(savedFd_);
        std::rewind(file_);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0)
            text_.append(buf, n);
        std::fclose(file_);
        done_ = true;
    }
    return text_;
}

std::string logRingContents() {
    // Nothing else reads the ring: take every character and put it back.
    std::string s;
    char c;
    auto& q = tul::sLogQueue;
    // The size is read once, so only characters already there are taken.
    const int n = q.size();
    for (int i = 0; i < n; ++i) {
        if (!q.get(c))
            break;
        s.push_back(c);
    }
    for (char ch : s)
        q.tryPut(ch);
    return s;
}

} // namespace sv1test

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

namespace sv1test {

ToolResult runSv1tool(const std::string& args) {
    // Standard error is discarded, so out holds standard output only.
    return runCommand(std::string("'") + SV1TOOL_PATH + "' " + args + " 2>/dev/null");
}

ToolResult runThisTestInAFreshProcess() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (n <= 0 || test == nullptr)
        return {-1, "no path of this program, or no test running"};
    self[n] = 0;
    // Standard error is merged, so the child's failure messages reach out.
    return runCommand(std::string("SV1_FRESH_PROCESS=1 '") + self + "' '--gtest_filter=" + test->test_suite_name() +
                      "." + test->name() + "' 2>&1");
}

bool inAFreshProcess() { return std::getenv("SV1_FRESH_PROCESS") != nullptr; }

ToolResult runCommand(const std::string& cmd) {
    ToolResult r{-1, {}};
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int st = pclose(p);
    // A child ended by a signal yields status -1, as does a failed popen.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

} // namespace sv1test

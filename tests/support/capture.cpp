#include "support/capture.h"

#include <unistd.h>

namespace sv1test {

StdoutCapture::StdoutCapture() {
    std::fflush(stdout);
    savedFd_ = dup(fileno(stdout));
    file_ = std::tmpfile();
    dup2(fileno(file_), fileno(stdout));
}

StdoutCapture::~StdoutCapture() { text(); }

std::string StdoutCapture::text() {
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

#include <sys/wait.h>

namespace sv1test {

ToolResult runSv1tool(const std::string& args) {
    const std::string cmd = std::string("'") + SV1TOOL_PATH + "' " + args + " 2>/dev/null";
    ToolResult r{-1, {}};
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

} // namespace sv1test

/*
 * Helpers for tests that drive the host executable and inspect what it leaves on disk. runHost
 * forks, points the child's stdout and stderr at scratch files made by tempPath, applies any
 * environment and file-size settings, execs the host at SV1HOST_PATH, then waits, reads both files
 * back and deletes them. readBytes and writeBytes move whole files as binary strings. readWav
 * checks a rendered RIFF/WAVE file chunk by chunk and keeps its 32-bit float samples; peak and
 * firstSoundingFrame then index those samples as two interleaved channels.
 */
#include "hostrun.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sv1test {

std::string bundle() { return SV1_VST3_BUNDLE; }

// Falls back to /tmp when HOME is unset; no unique suffix is added, so tests reusing a name
// overwrite the earlier file.
std::string tempPath(const std::string& name) {
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "/tmp") + "/" + name;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// A file that cannot be opened yields an empty string rather than an error.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

HostResult runHost(const std::vector<std::string>& args, const HostEnv& env) {
    // Each call gets its own numbered pair of capture files, so successive calls in one process
    // never read each other's output.
    static int counter = 0;
    const std::string outPath = tempPath("host-out-" + std::to_string(counter));
    const std::string errPath = tempPath("host-err-" + std::to_string(counter++));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(SV1HOST_PATH));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    HostResult r;
    const pid_t pid = fork();
    // Child only: descriptors 1 and 2 are replaced before exec; if either file cannot be opened or
    // exec fails, the child exits with 127, which the parent reports as status 127.
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0)
            _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        if (env.unsetDisplay)
            unsetenv("DISPLAY");
        if (!env.display.empty())
            setenv("DISPLAY", env.display.c_str(), 1);
        for (const std::string& v : env.variables)
            putenv(const_cast<char*>(v.c_str()));
        // A negative limit leaves the inherited file-size limit untouched.
        if (env.fileSizeLimit >= 0) {
            // Writes past the limit then fail with EFBIG instead of killing the child.
            std::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limits are set to the same value.
            const rlimit limit{static_cast<rlim_t>(env.fileSizeLimit), static_cast<rlim_t>(env.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int st = 0;
    // A child killed by a signal gives -1; if fork or waitpid fails, status keeps the default from
    // HostResult.
    if (pid > 0 && waitpid(pid, &st, 0) == pid)
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = readBytes(outPath);
    r.err = readBytes(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return r;
}

// Each line is split at its first ": "; lines without one are skipped and a repeated key keeps its
// last value.
std::map<std::string, std::string> parseInfo(const std::string& text) {
    std::map<std::string, std::string> info;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(": ");
        if (colon != std::string::npos)
            info[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return info;
}

namespace {

std::uint32_t le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

} // namespace

Wav readWav(const std::string& path) {
    Wav w;
    const std::string b = readBytes(path);
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        w.error = "not a RIFF/WAVE file";
        return w;
    }
    // The RIFF size counts everything after its first 8 bytes, so a 1044-byte file must declare
    // 1036.
    if (le32(b, 4) != b.size() - 8) {
        w.error = "RIFF size " + std::to_string(le32(b, 4)) + " but file holds " + std::to_string(b.size() - 8);
        return w;
    }
    bool haveFmt = false, haveData = false;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string id = b.substr(at, 4);
        const std::uint32_t size = le32(b, at + 4);
        const std::size_t body = at + 8;
        if (body + size > b.size()) {
            w.error = "chunk '" + id + "' runs past the end of the file";
            return w;
        }
        if (id == "fmt ") {
            if (size < 16) {
                w.error = "short fmt chunk";
                return w;
            }
            w.formatTag = le16(b, body);
            w.channels = le16(b, body + 2);
            w.sampleRate = static_cast<int>(le32(b, body + 4));
            const std::uint32_t byteRate = le32(b, body + 8);
            w.blockAlign = le16(b, body + 12);
            w.bitsPerSample = le16(b, body + 14);
            w.isFloat = w.formatTag == 3;
            // For example 48000 Hz stereo float: blockAlign = 2 * 32 / 8 = 8 and byteRate must be
            // 48000 * 8 = 384000.
            if (byteRate != static_cast<std::uint32_t>(w.sampleRate) * static_cast<std::uint32_t>(w.blockAlign) ||
                w.blockAlign != w.channels * w.bitsPerSample / 8) {
                w.error = "inconsistent fmt chunk";
                return w;
            }
            haveFmt = true;
        } else if (id == "data") {
            // A data chunk met before any fmt chunk is refused, as is one that is not a whole
            // number of frames.
            if (!haveFmt || w.blockAlign == 0 || size % static_cast<std::uint32_t>(w.blockAlign) != 0) {
                w.error = "data chunk without a matching fmt chunk";
                return w;
            }
            w.frames = size / static_cast<std::uint32_t>(w.blockAlign);
            // Other sample formats still set frames but leave samples empty.
            if (w.isFloat && w.bitsPerSample == 32) {
                w.samples.resize(size / 4);
                std::memcpy(w.samples.data(), b.data() + body, size);
            }
            haveData = true;
        }
        // Chunk bodies are padded to even length: a 7-byte chunk at 12 moves the cursor to 12 + 8
        // + 7 + 1 = 28.
        at = body + size + (size & 1u);
    }
    if (at != b.size() || !haveData)
        w.error = haveData ? "trailing bytes after the last chunk" : "no data chunk";
    return w;
}

// from and to are frames; samples 2*from up to 2*to are scanned, clipped to the samples present.
float peak(const Wav& w, std::uint64_t from, std::uint64_t to) {
    float m = 0.0f;
    for (std::uint64_t i = 2 * from; i < 2 * to && i < w.samples.size(); ++i)
        m = std::max(m, std::fabs(w.samples[i]));
    return m;
}

// Returns the frame of the first nonzero sample, e.g. sample index 5 gives frame 2; an all-silent
// file gives its frame count.
std::uint64_t firstSoundingFrame(const Wav& w) {
    std::size_t i = 0;
    while (i < w.samples.size() && w.samples[i] == 0.0f)
        ++i;
    return i / 2;
}

} // namespace sv1test

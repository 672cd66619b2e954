// Running the built sv1host on the built bundle, and reading what it wrote.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sv1test {

struct HostResult {
    int status = -1; // exit status, or -1 when killed by a signal
    std::string out;
    std::string err;
};

struct HostEnv {
    bool unsetDisplay = false;
    std::string display;                // set DISPLAY to this when not empty
    long long fileSizeLimit = -1;       // RLIMIT_FSIZE for the child, in bytes
    std::vector<std::string> variables; // NAME=VALUE, set in the child
};

// Runs sv1host with these arguments (no shell) and the test's HOME.
HostResult runHost(const std::vector<std::string>& args, const HostEnv& env = {});

// The freshly built bundle.
std::string bundle();

// A path in this test process's own temporary HOME.
std::string tempPath(const std::string& name);

bool fileExists(const std::string& path);
std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);

// "key: value" lines of sv1host info.
std::map<std::string, std::string> parseInfo(const std::string& text);

struct Wav {
    std::string error; // empty when the file is a well-formed WAV
    int formatTag = 0;
    bool isFloat = false;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int blockAlign = 0;
    std::uint64_t frames = 0;
    std::vector<float> samples; // interleaved, float files only
};

// Parses a RIFF/WAVE file chunk by chunk, checking every size it states.
Wav readWav(const std::string& path);

// Largest magnitude over both channels of stereo frames [from, to).
float peak(const Wav& w, std::uint64_t from, std::uint64_t to);

// The first stereo frame that is not silent in either channel (frames when
// none sounds).
std::uint64_t firstSoundingFrame(const Wav& w);

} // namespace sv1test

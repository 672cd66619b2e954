// sv1host commands. Exit codes: 0 success, 1 the work failed (bundle, file,
// plug-in or display), 2 bad command line.
#pragma once

#include <string>
#include <vector>

namespace sv1host {

using Args = std::vector<std::string>;

int runInfo(const Args& args);
int runParams(const Args& args);
int runRender(const Args& args);
int runSaveState(const Args& args);
int runEditor(const Args& args);
int runController(const Args& args);
int runSnapshot(const Args& args);
int runDirectRender(const Args& args);
int runDirectState(const Args& args);
int runDirectValues(const Args& args);
int runDirectCalls(const Args& args);
int runDirectRace(const Args& args);
int runStateRound(const Args& args);
int runIdle(const Args& args);

// Prints "sv1host: message" and the command's usage to standard error; 2.
int usageError(const char* command, const std::string& message);
// Prints "sv1host: message" to standard error; 1.
int failure(const std::string& message);

// What a DAW would use when it only scans, saves or holds an instance ready.
constexpr double kIdleRate = 44100.0;
constexpr int kIdleBlock = 512;

// Size caps for files the host reads.
constexpr std::size_t kMaxStateBytes = 256u << 20;
constexpr std::size_t kMaxMidiBytes = 64u << 20;

} // namespace sv1host

// Process-wide state of the engine and the synth that tests change: the log
// ring, the engine rate, the limiter's clip statistics, the random
// generators, the configuration store and the data folder. Test support
// only: the shipped code never resets any of it.
//
// The engine and synth test program puts it all back before every test
// (installProcessStateReset), so its tests pass in one process in any order
// as they do one per process.
#pragma once

#include <memory>

namespace sv1test {

// Puts every item above back as a fresh process has it: the log ring empty
// with no drops counted, the engine rate 44,100 Hz, no clips counted, the
// generators at their start seeds, the store unbound with its groups empty
// and unread, and the data folder the default one below $HOME. Call it only
// while no other thread runs engine code.
void resetProcessState();

// Calls resetProcessState before every test of this program.
void installProcessStateReset();

// Keeps a copy of the engine parameter table and its name hash and puts
// them back when it goes: for a test that registers parameters of its own.
class ParamTableRestorer {
public:
    ParamTableRestorer();
    ~ParamTableRestorer();
    ParamTableRestorer(const ParamTableRestorer&) = delete;
    ParamTableRestorer& operator=(const ParamTableRestorer&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved;
};

} // namespace sv1test

// state-round: the randomised state round a host's quality check runs, over
// every parameter the plug-in lists: set each to a random value, save the
// state, read every value, set each to another random value, restore the
// state and read every value again. Whatever reads differently moved across
// the save and restore. Checks look at the automatable ones: a fixed one may
// be no part of the state (the wrapper's MIDI controller parameters) or be
// reset by a restore on purpose.
#include "commands.h"
#include "host.h"
#include "options.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace sv1host {

namespace {

// Values are floats passed through the plug-in's normalised doubles and back:
// anything further apart has moved.
constexpr float kTolerance = 1e-6f;

} // namespace

int runStateRound(const Args& args) {
    static const char* kName = "state-round";
    ParsedArgs p;
    std::string error;
    if (!parseArgs(args, {{"--seed", true}}, p, error))
        return usageError(kName, error);
    if (p.positional.size() != 1)
        return usageError(kName, "state-round takes one bundle path");
    if (!p.has("--seed"))
        return usageError(kName, "state-round needs at least one --seed N");
    std::vector<long> seeds;
    for (const std::string& text : p.values.at("--seed")) {
        long seed = 0;
        if (!parseInt(text, 0, 0x7fffffffL, "--seed", seed, error))
            return usageError(kName, error);
        seeds.push_back(seed);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    LoadedPlugin plugin;
    if (!loadPlugin(p.positional[0], kIdleRate, kIdleBlock, plugin, error))
        return failure(error);
    const juce::Array<juce::AudioProcessorParameter*>& params = plugin.instance->getParameters();
    long totalMoved = 0, totalFixedMoved = 0;
    for (const long seed : seeds) {
        juce::Random random(seed);
        for (auto* param : params)
            param->setValue(random.nextFloat());
        juce::MemoryBlock state;
        plugin.instance->getStateInformation(state);
        std::vector<float> saved;
        for (auto* param : params)
            saved.push_back(param->getValue());
        for (auto* param : params)
            param->setValue(random.nextFloat());
        plugin.instance->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        long moved = 0, fixedMoved = 0;
        for (int i = 0; i < params.size(); ++i) {
            const float now = params[i]->getValue();
            const float before = saved[static_cast<std::size_t>(i)];
            if (std::fabs(now - before) <= kTolerance)
                continue;
            const bool automatable = params[i]->isAutomatable();
            ++(automatable ? moved : fixedMoved);
            std::printf("moved\t%ld\t%s\t%.6f\t%.6f\t%s\n", seed, params[i]->getName(64).toRawUTF8(),
                        static_cast<double>(before), static_cast<double>(now), automatable ? "automatable" : "fixed");
        }
        std::printf("seed %ld: %ld automatable parameters moved, %ld fixed ones\n", seed, moved, fixedMoved);
        totalMoved += moved;
        totalFixedMoved += fixedMoved;
    }
    std::printf("automatable parameters moved in all rounds: %ld (fixed ones: %ld)\n", totalMoved, totalFixedMoved);
    return 0;
}

} // namespace sv1host

// The main of the processor benchmarks: the processor makes its data folder
// and settings below HOME, so the benchmarks run with HOME pointed at a
// scratch folder of their own (removed afterwards) and one JUCE
// initialiser alive throughout.
#pragma once

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace sv1bench {

inline int runWithScratchHome(int argc, char** argv) {
    char home[] = "/tmp/sv1-bench-home-XXXXXX";
    if (mkdtemp(home) == nullptr)
        return 1;
    setenv("HOME", home, 1);
    int rc = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            rc = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    std::system((std::string("rm -rf '") + home + "'").c_str());
    return rc;
}

} // namespace sv1bench

// Entry point of the benchmarks that run the plug-in's code: HOME points at
// a fresh temporary folder for the run (the processor creates its data
// folder and settings there) and one JUCE GUI initialiser lives as long as
// the benchmarks run.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace sv1bench {

inline int runWithTemporaryHome(int argc, char** argv) {
    char home[] = "/tmp/sv1-bench-home-XXXXXX";
    if (mkdtemp(home) == nullptr)
        return 1;
    setenv("HOME", home, 1);
    int rc = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
            rc = 1;
        } else {
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
    }
    std::system((std::string("rm -rf '") + home + "'").c_str());
    return rc;
}

} // namespace sv1bench

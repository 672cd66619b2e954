// The product synth: registers the emulation's engine parameters.
#pragma once

namespace tul {

class Param;

class Synth {
public:
    // Called once per process by Param::Init, after the framework's own
    // parameters. Writes straight into Param::infos; the argument is unused.
    static void InitParams(Param* params);

    // Beats per cycle of the tempo-clocked LFO ratios (index 11 is 0).
    static const double SyncRatios[12];
};

} // namespace tul

// What the displays cases with and without a window share.
#pragma once

#include "rig.h"
#include "synth/dsp.h"
#include "ui/editor/DisplayPreviewPane.h"
#include "ui/editor/EditorViewRequest.h"
#include "ui/toolkit/Analyzer.h"
#include "ui/toolkit/Displays.h"
#include "ui/toolkit/SV1LookAndFeel.h"
#include "viewrig.h"

#include <algorithm>
#include <cmath>

namespace sv1test {
namespace {

const juce::Colour kBlack(0xFF000000);

// The engine rate for the analyzer's axes, restored afterwards.
struct EngineRate {
    explicit EngineRate(double rate) : saved(dsp::dsp_sample_rate.load()) { dsp::dsp_sample_rate = rate; }
    ~EngineRate() { dsp::dsp_sample_rate = saved; }
    double saved;
};

} // namespace
} // namespace sv1test

// The graphic views' work per editor tick while their page is on screen, at
// scale 1 and their pages' sizes: the filter view's response (2048 points)
// and paint; the envelope view's paint from its column cache with eight
// markers, and after a value change (the model run across the width again);
// the wavetable stack, with its waves unchanged and changed at every paint;
// the wave-envelope preview at its longest and the
// paint of that preview (whose cost must not grow with the preview).
//
// Paints into an image, so it needs no display.
#include "paint_bench.h"
#include "plugin/PluginProcessor.h"
#include "ui/editors/EnvelopeView.h"
#include "ui/editors/FilterView.h"
#include "ui/editors/WaveEnvelopeView.h"
#include "ui/editors/WavetableView.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using sv1bench::imageFor;
using sv1bench::paintOnce;

void BM_FilterViewTick(benchmark::State& state) {
    auto processor = std::make_unique<PluginProcessor>();
    FilterView view(processor->kernel, 0);
    view.attachFilterParams(processor->parameters, 132, 133, 239, {});
    view.setScaledBounds(0, 0, 482, 255, 1.0f);
    juce::Image image = imageFor(view);
    for (auto _ : state) {
        view.update();
        paintOnce(view, image);
    }
}
BENCHMARK(BM_FilterViewTick)->Unit(benchmark::kMicrosecond);

void BM_EnvelopeViewPaint(benchmark::State& state) {
    const bool changed = state.range(0) != 0;
    auto processor = std::make_unique<PluginProcessor>();
    EnvelopeView view;
    view.attachEnvelopeParams(processor->parameters, 146, 147, 148, 149, 145, {});
    for (const char* id : {"FilterEnvAttack", "FilterEnvDecay", "FilterEnvRelease", "FilterEnvDelay"})
        processor->parameters.getParameter(id)->setValueNotifyingHost(1.0f); // the longest curve
    view.setScaledBounds(0, 0, 405, 150, 1.0f);
    view.playPositionFunction = [&view](int voice) -> DSPKernel::Part::PlayPos {
        return {view.decayEnd + voice * 50, dsp::kEnvSustain, 0, 0.5f, 0.0f};
    };
    juce::Image image = imageFor(view);
    paintOnce(view, image);
    for (auto _ : state) {
        if (changed)
            view.setScaledBounds(0, 0, 405, 150, 1.0f); // marks the cache for rebuilding
        paintOnce(view, image);
    }
}
BENCHMARK(BM_EnvelopeViewPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_WavetableViewStackPaint(benchmark::State& state) {
    auto processor = std::make_unique<PluginProcessor>();
    WavetableView view(*processor);
    view.waveMemory = &processor->kernel.synthData.wavetable;
    view.wavetable = 10;
    for (int v = 0; v < WavetableView::kVoices; ++v) {
        view.voicePos[v] = 5 * v;
        view.voiceLevel[v] = 1.0f;
    }
    view.setScaledBounds(0, 0, 262, 175, 1.0f);
    juce::Image image = imageFor(view);
    const bool changed = state.range(0) != 0;
    for (auto _ : state) {
        if (changed)
            view.wavetable = view.wavetable == 10 ? 11 : 10; // the waves behind the markers drawn again
        paintOnce(view, image);
    }
}
BENCHMARK(BM_WavetableViewStackPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Full-range segments at the slowest time in the longest layout (a release
// loop shown three times): some 330,000 steps.
WaveEnvelopeView::Settings longestPreview() {
    WaveEnvelopeView::Settings s;
    for (int k = 0; k < WaveEnvelopeView::kPoints; ++k) {
        s.levels[k] = k % 2 == 0 ? 1.0f : 0.0f;
        s.times[k] = 1.0f;
    }
    s.keyOffPoint = 0;
    s.loopPoint = 7;
    s.loopOn = true;
    return s;
}

void BM_WaveEnvelopeLongestPreview(benchmark::State& state) {
    auto processor = std::make_unique<PluginProcessor>();
    WaveEnvelopeView view(*processor, 0);
    const WaveEnvelopeView::Settings s = longestPreview();
    for (auto _ : state)
        view.loadPreview(s);
    state.counters["steps"] = view.sampleCount;
}
BENCHMARK(BM_WaveEnvelopeLongestPreview)->Unit(benchmark::kMillisecond);

void BM_WaveEnvelopeViewPaint(benchmark::State& state) {
    auto processor = std::make_unique<PluginProcessor>();
    WaveEnvelopeView view(*processor, 0);
    WaveEnvelopeView::Settings s = longestPreview();
    if (state.range(0) == 0)
        for (float& t : s.times)
            t = 0.1f; // a short preview
    view.loadPreview(s);
    view.setBounds(0, 0, 405, 80);
    juce::Image image = imageFor(view);
    for (auto _ : state)
        paintOnce(view, image);
    state.counters["steps"] = view.sampleCount;
}
BENCHMARK(BM_WaveEnvelopeViewPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

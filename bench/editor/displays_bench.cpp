// The displays the editor's timer repaints: one paint of the spectrum
// display (a full curve over the grid, as the analyzer page asks for every
// 5 ms while it is shown) and of the playing surface with a field played,
// at the page's size times 1 and 4. Paints into an image: no display needed.
#include "paint_bench.h"
#include "plugin/PluginProcessor.h"
#include "synth/dsp.h"
#include "ui/editors/PlayingSurface.h"
#include "ui/toolkit/Analyzer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using sv1bench::imageFor;
using sv1bench::paintOnce;

void BM_SpectrumDisplayPaint(benchmark::State& state) {
    const double savedRate = dsp::dsp_sample_rate.load();
    dsp::dsp_sample_rate = 250000.0;
    const int scale = static_cast<int>(state.range(0));
    auto display = std::make_unique<AnalyzerDisplay>();
    display->logScale = state.range(1) != 0;
    display->windowChanged = false;
    for (int k = 0; k < AnalyzerDisplay::kMaxBins; ++k)
        display->spectrum[k] = 6.0f + 2.0f * std::sin(static_cast<float>(k) * 0.05f);
    display->setBounds(0, 0, 830 * scale, 170 * scale);
    juce::Image image = imageFor(*display);
    for (auto _ : state)
        paintOnce(*display, image);
    dsp::dsp_sample_rate = savedRate;
}
BENCHMARK(BM_SpectrumDisplayPaint)->Args({1, 1})->Args({1, 0})->Args({4, 1})->Unit(benchmark::kMicrosecond);

void BM_PlayingSurfacePaint(benchmark::State& state) {
    auto processor = std::make_unique<PluginProcessor>();
    const float scale = static_cast<float>(state.range(0));
    auto surface = std::make_unique<PlayingSurface>(*processor);
    surface->setScale(static_cast<int>(state.range(1)), 0);
    surface->polyPressure = true;
    surface->setScaledBounds(0, 0, 570, 170, scale);
    surface->press(0, {surface->getWidth() / 3, surface->getHeight() / 2});
    surface->drag(0, {surface->getWidth() / 3, surface->getHeight() / 3});
    juce::Image image = imageFor(*surface);
    for (auto _ : state)
        paintOnce(*surface, image);
    surface->release(0);
}
BENCHMARK(BM_PlayingSurfacePaint)->Args({1, 5})->Args({1, 0})->Args({4, 0})->Unit(benchmark::kMicrosecond);

} // namespace

// The work the analyzer page does every 5 ms while it is shown: the newest
// FFT-size samples gathered from the output capture, windowed, transformed,
// smoothed into the running spectrum (4096, 8192 and 16384 points); and a
// paint of the global page with its three tables, as a skin switch or a
// table edit asks for. Paints into an image: no display needed.
#include "paint_bench.h"
#include "plugin/PluginProcessor.h"
#include "ui/pages/AnalyzerPane.h"
#include "ui/pages/GlobalPane.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

void BM_AnalyzerUpdate(benchmark::State& state) {
    auto processor = std::make_unique<PluginProcessor>();
    std::vector<float> block(16);
    for (int b = 0; b < 65536 / 16; ++b) {
        for (int i = 0; i < 16; ++i)
            block[static_cast<std::size_t>(i)] = 0.3f * std::sin(0.01f * static_cast<float>(16 * b + i));
        processor->analyzerCapture.run16(block.data(), block.data(), 60.0f, 2);
    }
    auto page = std::make_unique<AnalyzerPane>(*processor);
    const int ids[] = {AnalyzerDisplay::kMenuFft4096, AnalyzerDisplay::kMenuFft8192, AnalyzerDisplay::kMenuFft16384};
    page->display.menuItemChosen(ids[state.range(0)]);
    for (auto _ : state)
        page->updateSpectrum();
}
BENCHMARK(BM_AnalyzerUpdate)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_GlobalPagePaint(benchmark::State& state) {
    auto processor = std::make_unique<PluginProcessor>();
    auto page = std::make_unique<GlobalPane>(*processor);
    const float scale = static_cast<float>(state.range(0));
    page->setBounds(0, 0, static_cast<int>(static_cast<float>(page->designWidth) * scale),
                    static_cast<int>(450.0f * scale));
    juce::Image image = sv1bench::imageFor(*page);
    for (auto _ : state)
        sv1bench::paintOnce(*page, image);
}
BENCHMARK(BM_GlobalPagePaint)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

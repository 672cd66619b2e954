// The live work of the multi and LFO pages on the editor's 5 ms tick: the
// multi page with eight instruments steps sixteen meters and eight voice
// LEDs (peaks raised before every tick, as a playing instrument raises
// them); the LFO page reads the part's LFO outputs into its two LEDs. Both
// pages on screen in an editor that is not painted, so the figures are the
// pages' own.
#include "plugin/PluginProcessor.h"
#include "ui/editor/VelmoraASICEditor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct EditorWithPages {
    EditorWithPages()
        : processor(std::make_unique<PluginProcessor>()),
          editor(dynamic_cast<VelmoraASICEditor*>(processor->createEditorIfNeeded())) {
        editor->stopTimer(); // ticks come from the benchmark only
        processor->parameters.getParameter("MultiInstCount")->setValueNotifyingHost(1.0f);
        processor->parameters.getParameter("MultiMode")->setValueNotifyingHost(1.0f);
        editor->timerCallback();
        editor->showInUpperArea(editor->multiPane);
        editor->showInLowerArea(editor->lfosPanes[1]);
    }
    ~EditorWithPages() { processor->editorBeingDeleted(editor.get()); }

    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<VelmoraASICEditor> editor;
};

void BM_MultiPageTick(benchmark::State& state) {
    EditorWithPages rig;
    MultiPane& page = rig.editor->multiPane;
    float level = 0.5f;
    for (auto _ : state) {
        for (int part = 1; part < DSPKernel::kNumParts; ++part) {
            rig.processor->kernel.parts[part].meterLeft.peak.store(level);
            rig.processor->kernel.parts[part].meterRight.peak.store(level);
        }
        level = level > 0.9f ? 0.1f : level + 0.01f;
        page.timerUpdate();
        benchmark::DoNotOptimize(page.columns[7].meter.levelL);
    }
}
BENCHMARK(BM_MultiPageTick)->Unit(benchmark::kMicrosecond);

void BM_LfoPageTick(benchmark::State& state) {
    EditorWithPages rig;
    LfosPane& page = rig.editor->lfosPanes[1];
    std::int16_t value = 0;
    for (auto _ : state) {
        value = static_cast<std::int16_t>(value + 97);
        rig.processor->kernel.parts[1].synthTimbre.sharedLfo1.store(value);
        page.timerUpdate();
        benchmark::DoNotOptimize(page.led1.brightness);
    }
}
BENCHMARK(BM_LfoPageTick)->Unit(benchmark::kMicrosecond);

} // namespace

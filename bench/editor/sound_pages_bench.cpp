// The sound pages at work: one tick of the editor's timer with the main page
// (and the filter-envelope page below it) on screen while eight voices
// sound (goal: under 1 ms), the same with an oscillator page on screen, and
// a full repaint of the main page at scale 1 with its caches warm.
//
// The voices are started and rendered before the measurement and hold their
// notes. A tick reads their published values (wave positions, amplifier
// stages, envelope positions, the newest voice's filter); with argument 1
// the audio renders a block between ticks (not timed) while the cutoff
// alternates, so every tick finds the filter moved and recomputes its curve
// and asks the views to repaint; with 0 nothing moves between ticks. Paints
// into an image, so it needs no display.
#include "plugin/PluginProcessor.h"
#include "ui/editor/VelmoraASICEditor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;

// A prepared processor with eight notes held, and its editor open.
struct Playing {
    Playing() : processor(std::make_unique<PluginProcessor>()) {
        processor->prepareToPlay(kRate, kBlock);
        juce::AudioBuffer<float> buffer(2, kBlock);
        juce::MidiBuffer midi;
        for (int n = 0; n < 8; ++n)
            midi.addEvent(juce::MidiMessage::noteOn(1, 48 + 3 * n, static_cast<juce::uint8>(100)), 0);
        for (int b = 0; b < 40; ++b) {
            buffer.clear();
            processor->processBlock(buffer, midi);
            midi.clear();
        }
        editor.reset(dynamic_cast<VelmoraASICEditor*>(processor->createEditorIfNeeded()));
        editor->stopTimer();     // ticks come from the benchmark only
        editor->timerCallback(); // delivers what the editor posted when it opened
    }
    ~Playing() {
        processor->editorBeingDeleted(editor.get());
        editor.reset();
    }
    int sounding() const {
        int n = 0;
        for (const tul::Voice& v : processor->kernel.parts[0].ensemble.voices)
            n += v.state.load() != tul::kVoiceIdle && !v.silenced.load();
        return n;
    }

    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<VelmoraASICEditor> editor;
};

// One tick per iteration with the page on screen; moving: a block rendered
// between ticks with the cutoff changed.
void tickWithPage(benchmark::State& state, Playing& playing, EditorPane& page) {
    playing.editor->showInUpperArea(page);
    const bool moving = state.range(0) != 0;
    juce::RangedAudioParameter* cutoff = playing.processor->parameters.getParameter("FilterFreq");
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    bool high = false;
    for (auto _ : state) {
        if (moving) {
            state.PauseTiming();
            high = !high;
            cutoff->setValueNotifyingHost(high ? 0.6f : 0.5f);
            buffer.clear();
            playing.processor->processBlock(buffer, midi);
            state.ResumeTiming();
        }
        playing.editor->timerCallback();
    }
    state.counters["voices"] = playing.sounding();
}

void BM_TimerTickMainPageEightVoices(benchmark::State& state) {
    Playing playing;
    tickWithPage(state, playing, playing.editor->mainPanes[0]);
}
BENCHMARK(BM_TimerTickMainPageEightVoices)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TimerTickOscillatorPageEightVoices(benchmark::State& state) {
    Playing playing;
    tickWithPage(state, playing, playing.editor->osc1Panes[0]);
}
BENCHMARK(BM_TimerTickOscillatorPageEightVoices)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MainPageFullRepaint(benchmark::State& state) {
    Playing playing;
    MainPane& page = playing.editor->mainPanes[0];
    playing.editor->timerCallback();
    juce::Image image(juce::Image::ARGB, page.getWidth(), page.getHeight(), true);
    {
        juce::Graphics g(image); // the first paint decodes the strips
        page.paintEntireComponent(g, false);
    }
    for (auto _ : state) {
        juce::Graphics g(image);
        page.paintEntireComponent(g, false);
    }
    state.counters["width"] = page.getWidth();
}
BENCHMARK(BM_MainPageFullRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

// The editor as a host opens it: from the host's request (createEditor) to
// the end of the first paint of the whole window, with its typeface and
// images loaded (goal: under 300 ms); and the cost of the 5 ms timer while
// the editor is idle, as a share of one core (goal: under 2 %); and the
// delivery of the messages that openings post.
//
// The first opening in the process also makes the skin typeface; it is
// reported on its own. Later openings find the typeface made, but every one
// decodes its small images again: the image cache is emptied after each
// close. The filmstrips (knobs, big knob, wheels) are decoded a row of
// frames at a time, as paints need them, once per process: the opening with
// the developer's pane of every widget on screen reports its first opening
// (which decodes the frames it shows) and the later ones apart.
//
// Runs with HOME pointed at a temporary folder; paints into an image, so it
// needs no display.
#include "bench/editor/message_loop.h"
#include "bench/processor/bench_main.h"
#include "plugin/PluginProcessor.h"
#include "ui/editor/EditorViewRequest.h"
#include "ui/editor/VelmoraASICEditor.h"
#include "ui/toolkit/StripBands.h"

#include "BinaryData.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Opens the processor's editor, paints the whole window once, and returns
// the time that took; then closes it as a host does.
double openAndPaint(PluginProcessor& processor) {
    const auto start = Clock::now();
    juce::AudioProcessorEditor* editor = processor.createEditorIfNeeded();
    const juce::Image firstPaint = editor->createComponentSnapshot(editor->getLocalBounds());
    benchmark::DoNotOptimize(firstPaint.getPixelAt(0, 0));
    const double ms = msSince(start);
    processor.editorBeingDeleted(editor);
    delete editor;
    juce::ImageCache::releaseUnusedImages();
    return ms;
}

// Registered first: the first opening in the process.
void BM_EditorFirstOpening(benchmark::State& state) {
    auto processor = std::make_unique<PluginProcessor>();
    for (auto _ : state) {
        const double ms = openAndPaint(*processor);
        state.SetIterationTime(ms / 1000.0);
        state.counters["ms"] = ms;
    }
}
BENCHMARK(BM_EditorFirstOpening)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EditorOpening(benchmark::State& state) {
    auto processor = std::make_unique<PluginProcessor>();
    double worst = 0.0;
    for (auto _ : state) {
        const double ms = openAndPaint(*processor);
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_EditorOpening)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// The messages that editor openings post (each label of the editor's
// controls posts one, some 9,000 an opening), delivered as a host's run loop
// delivers them: after one opening, and after ten (as when a session reopens
// with ten editors shown before the loop runs). Only the delivery is timed.
void deliverPostedMessages() {
    // Bounded: the loop stays busy while a timer is due.
    for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue(true); ++i) {
    }
}

void BM_MessagesOfEditorOpeningsDelivered(benchmark::State& state) {
    auto processor = std::make_unique<PluginProcessor>();
    deliverPostedMessages();
    for (auto _ : state) {
        for (int64_t i = 0; i < state.range(0); ++i) {
            juce::AudioProcessorEditor* editor = processor->createEditorIfNeeded();
            processor->editorBeingDeleted(editor);
            delete editor;
        }
        const auto start = Clock::now();
        deliverPostedMessages();
        state.SetIterationTime(msSince(start) / 1000.0);
    }
}
BENCHMARK(BM_MessagesOfEditorOpeningsDelivered)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same with the pane of every widget shown (through the developer view
// request), so every control, strip and image is built and painted.
void BM_EditorOpeningWithEveryWidget(benchmark::State& state) {
    setenv(EditorViewRequest::kEnvironmentVariable, "upper=widgets", 1);
    auto processor = std::make_unique<PluginProcessor>();
    double first = -1.0, worst = 0.0;
    for (auto _ : state) {
        const double ms = openAndPaint(*processor);
        if (first < 0.0)
            first = ms;
        else
            worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["first_ms"] = first;
    state.counters["worst_later_ms"] = worst;
    unsetenv(EditorViewRequest::kEnvironmentVariable);
}
BENCHMARK(BM_EditorOpeningWithEveryWidget)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// What a paint pays on the message thread the first time a control shows a
// frame whose row of frames no paint has needed yet: decoding that band of
// the big knob's strip (the largest) and of a parameter knob's.
void BM_FilmstripBandDecode(benchmark::State& state) {
    const bool big = state.range(0) == 1;
    const StripBands bands(big ? BinaryData::temp_binary_data_90
                               : BinaryData::regular_gray_knob_280degree_incl_shade_png,
                           static_cast<std::size_t>(big ? BinaryData::temp_binary_data_90Size
                                                        : BinaryData::regular_gray_knob_280degree_incl_shade_pngSize));
    int band = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bands.decode(band).getPixelAt(0, 0));
        band = (band + 37) % bands.bandCount();
    }
}
BENCHMARK(BM_FilmstripBandDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One tick of the editor's timer with nothing to deliver and no new state.
void BM_EditorIdleTimerTick(benchmark::State& state) {
    auto processor = std::make_unique<PluginProcessor>();
    std::unique_ptr<VelmoraASICEditor> editor(dynamic_cast<VelmoraASICEditor*>(processor->createEditorIfNeeded()));
    editor->stopTimer();     // ticks come from this loop only
    editor->timerCallback(); // delivers what the editor posted when it opened
    const auto start = Clock::now();
    for (auto _ : state)
        editor->timerCallback();
    const double secondsPerTick =
        std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(state.iterations());
    state.counters["core_percent"] = 100.0 * secondsPerTick / (VelmoraASICEditor::kTimerMs / 1000.0);
    processor->editorBeingDeleted(editor.get());
}
BENCHMARK(BM_EditorIdleTimerTick)->Unit(benchmark::kNanosecond);

// The whole process while the message loop runs with the editor open and
// idle: the timer thread, the message dispatch and the ticks themselves,
// as a share of one core.
void BM_EditorIdleMessageLoop(benchmark::State& state) {
    auto processor = std::make_unique<PluginProcessor>();
    auto* editor = dynamic_cast<VelmoraASICEditor*>(processor->createEditorIfNeeded());
    if (state.range(0) == 0)
        editor->stopTimer();
    constexpr double kSeconds = 2.0;
    // Earlier benchmarks of this process leave their messages queued (their
    // editors never ran a loop), and the new editor's first tick delivers
    // every value once: let all that pass before measuring the idle loop.
    sv1bench::runMessageLoopFor(1.0);
    for (auto _ : state) {
        const double cpuStart = sv1bench::processCpuSeconds();
        const auto start = Clock::now();
        sv1bench::runMessageLoopFor(kSeconds);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(wall);
        state.counters["core_percent"] = 100.0 * (sv1bench::processCpuSeconds() - cpuStart) / wall;
    }
    processor->editorBeingDeleted(editor);
    delete editor;
}
BENCHMARK(BM_EditorIdleMessageLoop)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) { return sv1bench::runWithScratchHome(argc, argv); }

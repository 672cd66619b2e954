// What the open editor costs the process at rest, in a real window: the
// editor on the desktop of an X server (run under xvfb-run), its 5 ms timer
// running, the message loop blocking between messages as a host's own loop
// does, for some seconds; the process's CPU time over that, as a share of
// one core. Goals: at most 2 % with nothing sounding, at most 4 % with
// eight voices sounding and the main page showing.
//
// With voices, a thread of the bench renders blocks in real time (eight
// notes held); its own CPU time is the sound's, not the editor's, and is
// taken out of the figure (reported apart as audio_core_percent).
//
// Argument 2 stops the editor's timer: what the window costs without it
// (the framework's own repaint timer and X traffic), for comparison.
//
// Without a display the benchmarks report an error and measure nothing.
#include "bench/editor/message_loop.h"
#include "plugin/PluginProcessor.h"
#include "ui/editor/VelmoraASICEditor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kIdleRate = 48000.0;
constexpr int kIdleBlock = 256;
constexpr double kSettleSeconds = 1.5;
constexpr double kMeasureSeconds = 5.0;

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A program that is not a JUCE application dies in Xlib's default error
// handler on the atoms JUCE asks a bare X server for: replace the handler.
bool haveDisplay() {
    static const bool ok = [] {
        if (std::getenv("DISPLAY") == nullptr)
            return false;
        using Handler = int (*)(void*, void*);
        using SetHandler = Handler (*)(Handler);
        void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
        auto set = x11 != nullptr ? reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")) : nullptr;
        if (set == nullptr)
            return false;
        set([](void*, void*) { return 0; });
        return true;
    }();
    return ok;
}

// Renders blocks at the pace of real time, eight notes held, until stopped;
// cpuSeconds is its own CPU time from the first block on.
struct RealTimeAudio {
    explicit RealTimeAudio(PluginProcessor& p) : processor(p), thread([this] { run(); }) {}
    ~RealTimeAudio() {
        stop = true;
        thread.join();
    }
    void run() {
        const double start = threadCpuSeconds();
        juce::AudioBuffer<float> buffer(2, kIdleBlock);
        juce::MidiBuffer midi;
        for (int n = 0; n < 8; ++n)
            midi.addEvent(juce::MidiMessage::noteOn(1, 48 + 3 * n, static_cast<juce::uint8>(100)), 0);
        const auto period = std::chrono::duration<double>(kIdleBlock / kIdleRate);
        auto next = Clock::now();
        while (!stop) {
            buffer.clear();
            processor.processBlock(buffer, midi);
            midi.clear();
            cpuSeconds.store(threadCpuSeconds() - start);
            next += std::chrono::duration_cast<Clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
    }
    PluginProcessor& processor;
    std::atomic<bool> stop{false};
    std::atomic<double> cpuSeconds{0.0};
    std::thread thread;
};

// Argument 0: nothing sounds; 1: eight voices sound; 2: nothing sounds and
// the editor's timer is stopped.
void BM_EditorWindowAtRest(benchmark::State& state) {
    if (!haveDisplay()) {
        state.SkipWithError("needs an X display (run under xvfb-run)");
        for (auto _ : state) {
        }
        return;
    }
    const bool voices = state.range(0) == 1;
    auto processor = std::make_unique<PluginProcessor>();
    processor->prepareToPlay(kIdleRate, kIdleBlock);
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditorIfNeeded());
    if (state.range(0) == 2)
        if (auto* timed = dynamic_cast<juce::Timer*>(editor.get()))
            timed->stopTimer();
    editor->setVisible(true);
    editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    std::unique_ptr<RealTimeAudio> audio;
    if (voices)
        audio = std::make_unique<RealTimeAudio>(*processor);
    // The first paints, the first tick's delivery of every value and the
    // notes' attacks pass before the measurement.
    sv1bench::runMessageLoopFor(kSettleSeconds);
    for (auto _ : state) {
        const double audioStart = audio != nullptr ? audio->cpuSeconds.load() : 0.0;
        const double cpuStart = sv1bench::processCpuSeconds();
        const auto start = Clock::now();
        sv1bench::runMessageLoopFor(kMeasureSeconds);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double audioSeconds = audio != nullptr ? audio->cpuSeconds.load() - audioStart : 0.0;
        state.SetIterationTime(wall);
        state.counters["core_percent"] = 100.0 * (sv1bench::processCpuSeconds() - cpuStart - audioSeconds) / wall;
        state.counters["audio_core_percent"] = 100.0 * audioSeconds / wall;
    }
    audio.reset();
    editor->removeFromDesktop();
    processor->editorBeingDeleted(editor.get());
    editor.reset();
    processor->releaseResources();
}
BENCHMARK(BM_EditorWindowAtRest)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

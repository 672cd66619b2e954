// libFuzzer target: arbitrary MIDI events through the processor's audio
// callback, as a host hands them in. The bytes are read as events: a sample
// position byte, a length byte, then that many bytes of the event; every
// 64 events or at the end a block is played. The output must stay finite.
#include "fuzz/fuzz_home.h"

#include <cmath>

namespace {
constexpr int kBlock = 256;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sv1fuzz::startInScratchHome();
    sv1fuzz::processor().prepareToPlay(48000.0, kBlock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PluginProcessor& p = sv1fuzz::processor();
    juce::AudioBuffer<float> audio(2, kBlock);
    juce::MidiBuffer midi;
    auto play = [&] {
        p.processBlock(audio, midi);
        midi.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlock; ++i)
                if (!std::isfinite(audio.getSample(ch, i)))
                    __builtin_trap();
    };
    std::size_t i = 0;
    int events = 0;
    while (i + 2 <= size) {
        const int position = data[i] % kBlock;
        const std::size_t length = std::min<std::size_t>(data[i + 1], size - i - 2);
        if (length > 0)
            midi.addEvent(data + i + 2, static_cast<int>(length), position);
        i += 2 + length;
        if (++events % 64 == 0)
            play();
    }
    play();
    return 0;
}

#include "ui/pages/SoundPageSupport.h"

#include "plugin/PluginProcessor.h"
#include "synth/synthdata.h"
#include "ui/editors/WavetableView.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>

namespace soundpage {

namespace {

// SoloOsc's three values: 0 none, 0.5 oscillator 1, 1.0 oscillator 2.
constexpr float kSoloStep = 0.5f;
// Positions of the wave and start-wave records (0 to 1) in waves.
constexpr float kWavesPerUnit = 64.0f;
constexpr int kLastWave = 63;

juce::RangedAudioParameter* soloParameter(PluginProcessor& processor) {
    return processor.parameters.getParameter(hostParameterId(kSoloOsc, {}));
}

} // namespace

void bind(EditorPane& page, const Binding& b) {
    page.addComponent(b.control, b.record, -1);
    int* rect = page.elements.back()->designRect;
    rect[0] = b.x;
    rect[1] = b.y;
    rect[2] = b.width;
    rect[3] = b.height;
}

int topForBottom(const SV1LEDSelector& selector, int w, int bottom) { return bottom - selector.naturalHeight(w); }

int partRecord(const EditorPane& page, int singleRecord, int instrumentRecord) {
    return page.idSuffix.isEmpty() ? singleRecord : instrumentRecord;
}

int soloState(PluginProcessor& processor) {
    const juce::RangedAudioParameter* solo = soloParameter(processor);
    if (solo == nullptr)
        return 0;
    return static_cast<int>(2.0 * static_cast<double>(solo->getValue()) + 0.0001);
}

void toggleSolo(PluginProcessor& processor, int oscillator) {
    juce::RangedAudioParameter* solo = soloParameter(processor);
    if (solo == nullptr)
        return;
    const float value = soloState(processor) == oscillator ? 0.0f : static_cast<float>(oscillator) * kSoloStep;
    solo->setValue(value);
    solo->sendValueChangedMessageToListeners(value);
}

tul::UXColor headerColour(const juce::Component& page, bool highlighted) {
    tul::UXColor c = skinTable(&page)[highlighted ? 4 : 1];
    c.a = kHeaderAlpha;
    return c;
}

void drawSection(ParameterPane& page, tul::UXDrawContext& ctx, const char* title, int x, int y, int width,
                 const char* rightText, bool highlighted) {
    page.drawHeader(ctx, title, {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), 0.0f},
                    rightText, headerColour(page, highlighted));
}

void fillWavetableBand(ParameterPane& page, tul::UXDrawContext& ctx, int areaX, int areaWidth) {
    constexpr int kBandInset = 20;
    tul::UXColor band = skinTable(&page)[1];
    band.a = kBandAlpha;
    const float s = page.scale;
    ctx.fillRect({static_cast<float>(areaX + kBandInset) * s, 0.0f, static_cast<float>(areaWidth - 2 * kBandInset) * s,
                  static_cast<float>(page.getHeight())},
                 band);
}

bool isWaveViewId(const juce::String& id, const juce::String& suffix, int waveRecord, int startRecord) {
    return id == hostParameterId(kOsc1Wavetable, suffix) || id == hostParameterId(waveRecord, suffix) ||
           id == hostParameterId(startRecord, suffix);
}

bool isSoloId(const juce::String& id) { return id == hostParameterId(kSoloOsc, {}); }

WaveState readWaveState(PluginProcessor& processor, const juce::String& suffix, int waveRecord, int startRecord) {
    auto valueOf = [&](int record) {
        const juce::RangedAudioParameter* p = processor.parameters.getParameter(hostParameterId(record, suffix));
        return p != nullptr ? p->getValue() : 0.0f;
    };
    // The wavetable's step index as the engine takes it: value x (values - 1)
    // in single precision, plus 0.0001 in double.
    const float steps = valueOf(kOsc1Wavetable) * static_cast<float>(dsp::kSelectableTables - 1);
    const int wavetable = std::clamp(static_cast<int>(static_cast<double>(steps) + 0.0001), 0, dsp::kSelectableTables - 1);
    const int wave = std::clamp(static_cast<int>(valueOf(waveRecord) * kWavesPerUnit), 0, kLastWave);
    const int start = std::clamp(static_cast<int>(valueOf(startRecord) * kWavesPerUnit), 0, kLastWave);
    return {wavetable, wave, start};
}

void pushWaveState(PluginProcessor& processor, int part, int oscillator, const WaveState& state, WavetableView& view) {
    // Repainted only when something it shows changed: an idle editor does
    // not redraw the stack at every tick.
    bool changed = view.wavetable != state.wavetable || view.wave != state.wave || view.start != state.start;
    view.wavetable = state.wavetable;
    view.wave = state.wave;
    view.start = state.start;
    const bool known = part >= 0 && part < DSPKernel::kNumParts;
    for (int v = 0; v < WavetableView::kVoices; ++v) {
        const DSPKernel::Part::WaveMarker m =
            known ? processor.kernel.parts[part].waveMarker(v, oscillator) : DSPKernel::Part::WaveMarker{-1, 0.0f};
        changed = changed || view.voicePos[v] != m.position || view.voiceLevel[v] != m.level;
        view.voicePos[v] = m.position;
        view.voiceLevel[v] = m.level;
    }
    if (changed)
        view.repaint();
}

} // namespace soundpage

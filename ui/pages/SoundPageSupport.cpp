/*
 * Helpers for a part's sound pages. Solo switching reads and writes the shared SoloOsc host
 * parameter. Headers and the wavetable band take their colours from skin table entries. The id
 * tests tell a page which parameter changes touch its wave views. For those views, WaveStateSource
 * looks up three parameters once, read() turns their values into indices at each tick, and
 * pushWaveState copies the indices and per-voice markers from the kernel into a WavetableView,
 * repainting it only on a change.
 */
#include "ui/pages/SoundPageSupport.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"
#include "synth/synthdata.h"
#include "ui/editors/WavetableView.h"
#include "ui/pages/PagePlacement.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>

namespace soundpage {

namespace {

// SoloOsc's three values: 0 none, 0.5 oscillator 1, 1.0 oscillator 2.
constexpr float kSoloStep = 0.5f;
// Positions of the wave and start-wave records (0 to 1) in waves.
constexpr float kWavesPerUnit = 64.0f;
// Indices stop at 63 because a value of 1.0 times 64 would give 64.
constexpr int kLastWave = 63;

// A header switch: this far in from the header's end, this wide and high.
constexpr int kHeaderSwitchInset = 60;
constexpr int kHeaderSwitchWidth = 65;
constexpr int kHeaderSwitchHeight = 25;

// The id has an empty suffix, so every page finds the same solo parameter.
juce::RangedAudioParameter* soloParameter(PluginProcessor& processor) {
    return processor.parameters.getParameter(hostParameterId(DSPParams::kSoloOsc, {}));
}

} // namespace

void placeHeaderSwitch(GenEmptyButton& button, int x, int y, int width, float scale) {
    // The switch's left edge sits 60 units before the header's right end. For x 100 and width 300
    // it is at 340, 65 by 25 units, and setScaledBounds applies the scale.
    button.setScaledBounds(x + width - kHeaderSwitchInset, y, kHeaderSwitchWidth, kHeaderSwitchHeight, scale);
}

int partRecord(const EditorPane& page, int singleRecord, int instrumentRecord) {
    // An empty idSuffix marks the single-part page.
    return page.idSuffix.isEmpty() ? singleRecord : instrumentRecord;
}

int soloState(PluginProcessor& processor) {
    const juce::RangedAudioParameter* solo = soloParameter(processor);
    if (solo == nullptr)
        return 0;
    // Values 0, 0.5 and 1.0 map to 0, 1 and 2. The 0.0001 keeps a value just under a step on that
    // step: 0.49999 gives 0.99998 + 0.0001, which is 1.
    return static_cast<int>(2.0 * static_cast<double>(solo->getValue()) + 0.0001);
}

void toggleSolo(PluginProcessor& processor, int oscillator) {
    juce::RangedAudioParameter* solo = soloParameter(processor);
    if (solo == nullptr)
        return;
    // Pressing the switch of the oscillator already in solo clears it. Otherwise the value becomes
    // oscillator x 0.5, so oscillator 2 sets 1.0 and replaces a solo on oscillator 1.
    const float value = soloState(processor) == oscillator ? 0.0f : static_cast<float>(oscillator) * kSoloStep;
    solo->setValue(value);
    // setValue alone does not tell the parameter's listeners, so the same value is sent to them
    // here.
    solo->sendValueChangedMessageToListeners(value);
}

tul::UXColor soloHeaderColour(const juce::Component& page, tul::UXColor header) {
    tul::UXColor c = skinTable(&page)[4];
    // The header's alpha is kept, so a solo header stays as translucent as the others.
    c.a = header.a;
    return c;
}

void drawSection(ParameterPane& page, tul::UXDrawContext& ctx, tul::UXColor colour, const char* title, int x, int y,
                 int width, const char* rightText) {
    page.drawHeader(ctx, title, {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), 0.0f},
                    rightText, colour);
}

void fillWavetableBand(ParameterPane& page, tul::UXDrawContext& ctx, int areaX, int areaWidth) {
    constexpr int kBandInset = 20;
    tul::UXColor band = skinTable(&page)[1];
    band.a = kBandAlpha;
    const float s = page.scale;
    // The inset and width are in design units and are multiplied by the scale. The height comes
    // from getHeight, which is already in pixels. For areaX 400, width 300 and scale 2, the band
    // starts at x 840 and is 520 wide.
    ctx.fillRect({static_cast<float>(areaX + kBandInset) * s, 0.0f, static_cast<float>(areaWidth - 2 * kBandInset) * s,
                  static_cast<float>(page.getHeight())},
                 band);
}

bool isWaveViewId(const juce::String& id, const juce::String& suffix, int waveRecord, int startRecord) {
    // The wavetable id is always the kOsc1Wavetable record, whichever oscillator the page shows;
    // only the wave and start ids come from the page's records.
    return id == hostParameterId(DSPParams::kOsc1Wavetable, suffix) || id == hostParameterId(waveRecord, suffix) ||
           id == hostParameterId(startRecord, suffix);
}

bool isSoloId(const juce::String& id) { return id == hostParameterId(DSPParams::kSoloOsc, {}); }

// Each pointer is null when the tree has no such parameter; read() then takes 0 for it.
WaveStateSource::WaveStateSource(PluginProcessor& processor, int part, int waveRecord, int startRecord)
    : wavetable(processor.parameters.getParameter(PluginProcessor::getFullParamName(DSPParams::kOsc1Wavetable, part))),
      wave(processor.parameters.getParameter(PluginProcessor::getFullParamName(waveRecord, part))),
      start(processor.parameters.getParameter(PluginProcessor::getFullParamName(startRecord, part))) {}

WaveState WaveStateSource::read() const {
    auto valueOf = [](const juce::RangedAudioParameter* p) { return p != nullptr ? p->getValue() : 0.0f; };
    // The wavetable's step index as the engine takes it.
    const int table = pageplacement::stepOf(valueOf(wavetable), dsp::kSelectableTables);
    // The value 0 to 1 is scaled to 64 waves and truncated: 0.5 gives 32, and 1.0 gives 64, which
    // is held to 63.
    const int waveIndex = std::clamp(static_cast<int>(valueOf(wave) * kWavesPerUnit), 0, kLastWave);
    const int startIndex = std::clamp(static_cast<int>(valueOf(start) * kWavesPerUnit), 0, kLastWave);
    return {table, waveIndex, startIndex};
}

void pushWaveState(PluginProcessor& processor, int part, int oscillator, const WaveState& state, WavetableView& view) {
    // Repainted only when something it shows changed: an idle editor does
    // not redraw the stack at every tick.
    bool changed = view.wavetable != state.wavetable || view.wave != state.wave || view.start != state.start;
    view.wavetable = state.wavetable;
    view.wave = state.wave;
    view.start = state.start;
    // A part outside the kernel's range gets the marker {-1, 0} for every voice, so no voice is
    // read from it.
    const bool known = part >= 0 && part < DSPKernel::kNumParts;
    for (int v = 0; v < WavetableView::kVoices; ++v) {
        const DSPKernel::Part::WaveMarker m =
            known ? processor.kernel.parts[part].waveMarker(v, oscillator) : DSPKernel::Part::WaveMarker{-1, 0.0f};
        // Once changed is true it stays true; each voice is compared before its fields are
        // written.
        changed = changed || view.voicePos[v] != m.position || view.voiceLevel[v] != m.level;
        view.voicePos[v] = m.position;
        view.voiceLevel[v] = m.level;
    }
    if (changed)
        view.repaint();
}

} // namespace soundpage

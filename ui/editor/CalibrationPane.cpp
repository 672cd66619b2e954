#include "ui/editor/CalibrationPane.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"
#include "ui/editor/ParameterWrites.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The preset menus' items: each spreads the eight values of its row around
// the neutral middle by a draw of the random generator.
struct PresetItem {
    const char* text;
    CalibrationPane::Preset preset;
    double spread; // per step of the draw around its middle
};
constexpr PresetItem kPresetItems[] = {
    {"Clean", CalibrationPane::Preset::kClean, 0.0},
    {"Subtle", CalibrationPane::Preset::kSubtle, 0.00005},
    {"Random", CalibrationPane::Preset::kRandom, 0.0002},
    {"Whacky", CalibrationPane::Preset::kWhacky, 0.0005},
};
constexpr int kDrawRange = 2000;
constexpr int kDrawMiddle = 1000;

// Layout on the design grid: resonance knobs on the upper row under the
// header, cutoff knobs one cell below, one cell apart; each row's preset
// menu in the ninth cell.
constexpr int kMenuColumn = 8;
constexpr int kMenuWidth = 45;

} // namespace

CalibrationPane::CalibrationPane(PluginProcessor& processor) : ParameterPane(processor, 0) {
    headerWidth = 9 * cellWidth - gap;
    designWidth = headerWidth + 35;
    designHeight = headerHeight + 2 * cellHeight + 30;

    for (int i = 0; i < kNumVoices; ++i) {
        addComponent(&cutoffKnobs[i], DSPParams::kCutoffCalib1 + i, -1);
        addComponent(&resoKnobs[i], DSPParams::kResoCalib1 + i, -1);
    }
    auto fill = [this](SV1MenuButton& menu, int firstRecord) {
        for (const PresetItem& item : kPresetItems)
            menu.addItem(item.text, [this, firstRecord, preset = item.preset] { applyPreset(firstRecord, preset); });
    };
    addAndMakeVisible(cutoffMenu);
    fill(cutoffMenu, DSPParams::kCutoffCalib1);
    addAndMakeVisible(resoMenu);
    fill(resoMenu, DSPParams::kResoCalib1);
}

void CalibrationPane::paint(juce::Graphics& g) {
    const SectionHeader header{"FILTER CALIBRATION", headerX, headerY, headerWidth};
    paintPage(g, &header, 1);
}

void CalibrationPane::resized() {
    scale = scaleForWidth();
    const int upperRowY = headerY + headerHeight;
    const int lowerRowY = upperRowY + cellHeight;
    for (int i = 0; i < kNumVoices; ++i) {
        const int x = margin + cellWidth * i;
        resoKnobs[i].setScaledBounds(x, upperRowY, knobWidth, cellHeight, scale);
        cutoffKnobs[i].setScaledBounds(x, lowerRowY, knobWidth, cellHeight, scale);
    }
    const int menuX = margin + cellWidth * kMenuColumn;
    resoMenu.setScaledBounds(menuX, upperRowY, kMenuWidth, cellHeight, scale);
    cutoffMenu.setScaledBounds(menuX, lowerRowY, kMenuWidth, cellHeight, scale);
}

float CalibrationPane::presetValue(Preset preset, int r) {
    const PresetItem* item = std::find_if(std::begin(kPresetItems), std::end(kPresetItems),
                                          [preset](const PresetItem& i) { return i.preset == preset; });
    const double spread = item != std::end(kPresetItems) ? item->spread : 0.0;
    const int k = std::max(r, 0) % kDrawRange;
    return static_cast<float>(std::clamp(0.5 + static_cast<double>(k - kDrawMiddle) * spread, 0.0, 1.0));
}

void CalibrationPane::applyPreset(int firstRecord, Preset preset) {
    for (int i = 0; i < kNumVoices; ++i)
        if (juce::RangedAudioParameter* p = parameterwrites::find(processor, firstRecord + i, 0))
            p->setValueNotifyingHost(presetValue(preset, std::rand()));
}

#include "ui/pages/FilterPane.h"

#include "plugin/PluginProcessor.h"
#include "ui/editor/VelmoraASICEditor.h"
#include "ui/pages/PagePlacement.h"
#include "ui/pages/SoundPageSupport.h"

using namespace soundpage;
using pageplacement::Binding;

namespace {

// The response view between the resonance and cutoff knobs and the amount
// knobs of the filter section.
constexpr int kViewX = 430;
constexpr int kViewWidth = 482;
constexpr int kViewHeight = 255;

} // namespace

FilterPane::FilterPane(PluginProcessor& processor, int part)
    : ParameterPane(processor, part),
      lowerY(headerHeight + 3 * cellHeight + margin + 20),
      filterX(3 * cellWidth - gap + 55),
      modulationX(12 * cellWidth + 20),
      extrasX(gap + 10 * cellWidth - 15),
      sectionWidth(3 * cellWidth - gap),
      filterWidth(gap + 9 * cellWidth - 70),
      volumeWidth(19 * cellWidth / 2 - gap + 15),
      extrasWidth(2 * cellWidth - gap),
      filterView(processor.kernel, part) {
    designWidth = 15 * cellWidth - gap + 35;
    designHeight = headerHeight + 4 * cellHeight + 30;

    const int row[3] = {upperY + headerHeight, upperY + headerHeight + cellHeight,
                        upperY + headerHeight + 2 * cellHeight};
    const int lowerRow = lowerY + headerHeight;
    const int dac[3] = {leftX, leftX + cellWidth, leftX + 2 * cellWidth};
    const int mod[3] = {modulationX, modulationX + cellWidth, modulationX + 2 * cellWidth};
    const int amountX = filterX + filterWidth - knobWidth;
    // The volume section's columns: sound volume, then the envelope amounts
    // and key tracking, then the two modulations.
    const int volumeColumn[9] = {20, 132, 217, 302, 417, 502, 587, 672, 757};
    const int k = knobWidth, c = cellHeight;

    const Binding bindings[] = {
        // DAC MIX
        {&osc1Volume, 21, dac[0], row[0], k, c},
        {&osc1VolumeMod, 23, dac[1], row[0], k, c},
        {&osc1VolumeModSource, 22, dac[2], row[0], k, c},
        {&osc2Volume, 73, dac[0], row[1], k, c},
        {&osc2VolumeMod, 75, dac[1], row[1], k, c},
        {&osc2VolumeModSource, 74, dac[2], row[1], k, c},
        {&noiseVolume, 127, dac[0], row[2], k, c},
        {&noiseVolumeMod, 129, dac[1], row[2], k, c},
        {&noiseVolumeModSource, 128, dac[2], row[2], k, c},
        // FILTER
        {&cutoff, kFilterFreq, filterX, static_cast<int>(row[1] + c * 0.25f), static_cast<int>(k * 1.75f),
         static_cast<int>(c * 1.75f)},
        {&resonance, kFilterReso, static_cast<int>(filterX + k * 0.375f), row[0], k, c},
        {&keyTrack, 142, amountX, row[2], k, c},
        {&envAmount, 143, amountX, row[0], k, c},
        {&envVelocity, 144, amountX, row[1], k, c},
        // FILTER MODULATION
        {&cutoffMod1, 137, mod[0], row[0], k, c},
        {&cutoffMod1Source, 135, mod[1], row[0], k, c},
        {&cutoffMod1Control, 136, mod[2], row[0], k, c},
        {&cutoffMod2, 139, mod[0], row[1], k, c},
        {&cutoffMod2Source, 138, mod[1], row[1], k, c},
        {&resonanceMod, 141, mod[0], row[2], k, c},
        {&resonanceModSource, 140, mod[1], row[2], k, c},
        // VOLUME
        {&soundVolume, 180, volumeColumn[0], lowerRow, k, c},
        {&ampKeyTrack, 160, volumeColumn[3], lowerRow, k, c},
        {&ampEnvAmount, 161, volumeColumn[1], lowerRow, k, c},
        {&ampEnvVelocity, 162, volumeColumn[2], lowerRow, k, c},
        {&volumeMod1, 177, volumeColumn[4], lowerRow, k, c},
        {&volumeMod1Source, 175, volumeColumn[5], lowerRow, k, c},
        {&volumeMod1Control, 176, volumeColumn[6], lowerRow, k, c},
        {&volumeMod2, 179, volumeColumn[7], lowerRow, k, c},
        {&volumeMod2Source, 178, volumeColumn[8], lowerRow, k, c},
        // PAN
        {&pan, partRecord(*this, kPanning, kInstPan), mod[0], lowerRow, k, c},
        {&panMod, 183, mod[1], lowerRow, k, c},
        {&panModSource, 182, mod[2], lowerRow, k, c},
    };
    pageplacement::placeAll(*this, bindings);

    filterView.attachFilterParams(processor.parameters, kFilterFreq, kFilterReso, kRevision, idSuffix);
    addAndMakeVisible(filterView);
    calibrateButton.setLabel("Calibrate");
    calibrateButton.onClick = whileAlive(*this, [this] { calibrateClicked(); });
    addAndMakeVisible(calibrateButton);

    // EXTRAS
    pageplacement::placeAt(*this, revision, kRevision, -1, {extrasX + cellWidth, lowerRow, k, c});
}

// --- Layout --------------------------------------------------------------------------

void FilterPane::resized() {
    EditorPane::resized();
    filterView.setScaledBounds(kViewX, upperY + headerHeight, kViewWidth, kViewHeight, scale);
    calibrateButton.setScaledBounds(extrasX, lowerY + headerHeight, knobWidth, cellHeight, scale);
}

// --- Painting ------------------------------------------------------------------------

void FilterPane::paint(juce::Graphics& g) {
    const SectionHeader headers[] = {
        {"DAC MIX", leftX, upperY, sectionWidth},       {"FILTER", filterX, upperY, filterWidth},
        {"FILTER MODULATION", modulationX, upperY, sectionWidth}, {"VOLUME", leftX, lowerY, volumeWidth},
        {"EXTRAS", extrasX, lowerY, extrasWidth},       {"PAN", modulationX, lowerY, sectionWidth},
    };
    paintPage(g, headers);
}

// --- Hooks -----------------------------------------------------------------------------

void FilterPane::timerUpdate() {
    if (getParentComponent() != nullptr)
        filterView.update();
}

void FilterPane::calibrateClicked() {
    if (VelmoraASICEditor* editor = VelmoraASICEditor::activeEditorOf(processor))
        editor->showCalibrationPane();
}

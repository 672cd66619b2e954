/*
 * Builds the filter page of one part. The constructor derives the section geometry, binds every
 * knob and button to its record in one table, binds the response view to the cutoff, resonance and
 * revision records, and wires the Calibrate button. resized places the view and the button, the
 * only children that are not placed through the table. On each editor tick timerUpdate refreshes
 * the view while the page is on screen, and paint draws the six section headers from the same
 * geometry.
 */
#include "ui/pages/FilterPane.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"
#include "ui/editor/VelmoraASICEditor.h"
#include "ui/pages/PagePlacement.h"
#include "ui/pages/SoundPageSupport.h"

using namespace soundpage;
using pageplacement::Binding;

namespace {

// The response view between the resonance and cutoff knobs and the amount
// knobs of the filter section.
constexpr int kFilterViewX = 430;
constexpr int kFilterViewWidth = 482;
constexpr int kFilterViewHeight = 255;

} // namespace

// The initializers run in the header's declaration order, which matches this list, so each layout
// value is ready before the body uses it.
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
    // The page is fifteen cells wide less a gap plus 35, and four rows high below the header plus
    // 30.
    designWidth = 15 * cellWidth - gap + 35;
    designHeight = headerHeight + 4 * cellHeight + 30;

    // The three control rows of the upper sections, one cell apart, start just below their
    // headers.
    const int row[3] = {upperY + headerHeight, upperY + headerHeight + cellHeight,
                        upperY + headerHeight + 2 * cellHeight};
    const int lowerRow = lowerY + headerHeight;
    // The DAC mix columns hold the volume knob, its modulation amount and its source, one cell
    // apart.
    const int dac[3] = {leftX, leftX + cellWidth, leftX + 2 * cellWidth};
    const int mod[3] = {modulationX, modulationX + cellWidth, modulationX + 2 * cellWidth};
    // The amount knobs are right-aligned inside the filter section, so their right edge is the
    // section's right edge.
    const int amountX = filterX + filterWidth - knobWidth;
    // The volume section's columns: sound volume, then the envelope amounts
    // and key tracking, then the two modulations.
    const int volumeColumn[9] = {20, 132, 217, 302, 417, 502, 587, 672, 757};
    // Short aliases that keep the table rows to one standard knob cell.
    const int k = knobWidth, c = cellHeight;

    // The cutoff knob is 1.75 knobs wide and tall and sits a quarter cell below the second row.
    // Resonance is shifted 0.375 knobs right, which centres it over cutoff: both centres land at
    // filterX + 0.875 knobs.
    const Binding bindings[] = {
        // DAC MIX
        {&osc1Volume, DSPParams::kOsc1Volume, dac[0], row[0], k, c},
        {&osc1VolumeMod, DSPParams::kOsc1VolModAmount, dac[1], row[0], k, c},
        {&osc1VolumeModSource, DSPParams::kOsc1VolModSource, dac[2], row[0], k, c},
        {&osc2Volume, DSPParams::kOsc2Volume, dac[0], row[1], k, c},
        {&osc2VolumeMod, DSPParams::kOsc2VolModAmount, dac[1], row[1], k, c},
        {&osc2VolumeModSource, DSPParams::kOsc2VolModSource, dac[2], row[1], k, c},
        {&noiseVolume, DSPParams::kNoiseVolume, dac[0], row[2], k, c},
        {&noiseVolumeMod, DSPParams::kNoiseVolModAmount, dac[1], row[2], k, c},
        {&noiseVolumeModSource, DSPParams::kNoiseVolModSource, dac[2], row[2], k, c},
        // FILTER
        {&cutoff, DSPParams::kFilterFreq, filterX, static_cast<int>(row[1] + c * 0.25f), static_cast<int>(k * 1.75f),
         static_cast<int>(c * 1.75f)},
        {&resonance, DSPParams::kFilterReso, static_cast<int>(filterX + k * 0.375f), row[0], k, c},
        {&keyTrack, DSPParams::kFilterKeytrkAmnt, amountX, row[2], k, c},
        {&envAmount, DSPParams::kFilterEnvAmnt, amountX, row[0], k, c},
        {&envVelocity, DSPParams::kFilterEnvVelAmnt, amountX, row[1], k, c},
        // FILTER MODULATION
        {&cutoffMod1, DSPParams::kCutoffMod1Amount, mod[0], row[0], k, c},
        {&cutoffMod1Source, DSPParams::kCutoffMod1Source, mod[1], row[0], k, c},
        {&cutoffMod1Control, DSPParams::kCutoffMod1Control, mod[2], row[0], k, c},
        {&cutoffMod2, DSPParams::kCutoffMod2Amount, mod[0], row[1], k, c},
        {&cutoffMod2Source, DSPParams::kCutoffMod2Source, mod[1], row[1], k, c},
        {&resonanceMod, DSPParams::kResoModAmount, mod[0], row[2], k, c},
        {&resonanceModSource, DSPParams::kResoModSource, mod[1], row[2], k, c},
        // VOLUME
        {&soundVolume, DSPParams::kSoundVolume, volumeColumn[0], lowerRow, k, c},
        {&ampKeyTrack, DSPParams::kAmpKeytrkAmnt, volumeColumn[3], lowerRow, k, c},
        {&ampEnvAmount, DSPParams::kAmpEnvAmnt, volumeColumn[1], lowerRow, k, c},
        {&ampEnvVelocity, DSPParams::kAmpEnvVelAmnt, volumeColumn[2], lowerRow, k, c},
        {&volumeMod1, DSPParams::kVolumeMod1Amount, volumeColumn[4], lowerRow, k, c},
        {&volumeMod1Source, DSPParams::kVolumeMod1Source, volumeColumn[5], lowerRow, k, c},
        {&volumeMod1Control, DSPParams::kVolumeMod1Control, volumeColumn[6], lowerRow, k, c},
        {&volumeMod2, DSPParams::kVolumeMod2Amount, volumeColumn[7], lowerRow, k, c},
        {&volumeMod2Source, DSPParams::kVolumeMod2Source, volumeColumn[8], lowerRow, k, c},
        // PAN
        {&pan, partRecord(*this, DSPParams::kPanning, DSPParams::kInstPan), mod[0], lowerRow, k, c},
        {&panMod, DSPParams::kPanModAmount, mod[1], lowerRow, k, c},
        {&panModSource, DSPParams::kPanModSource, mod[2], lowerRow, k, c},
    };
    // Binds and places every row of the table in one call.
    pageplacement::placeAll(*this, bindings);

    // The view follows the cutoff, resonance and revision records, so its curve follows those
    // three settings.
    filterView.attachFilterParams(processor.parameters, DSPParams::kFilterFreq, DSPParams::kFilterReso,
                                  DSPParams::kSV1Revision, idSuffix);
    // Calibrate gets its label and its click handler here; resized gives it the first extras cell,
    // one cell left of the revision button.
    addAndMakeVisible(filterView);
    calibrateButton.setLabel("Calibrate");
    calibrateButton.onClick = whileAlive(*this, [this] { calibrateClicked(); });
    addAndMakeVisible(calibrateButton);

    // EXTRAS
    pageplacement::placeAt(*this, revision, DSPParams::kSV1Revision, -1, {extrasX + cellWidth, lowerRow, k, c});
}

// --- Layout --------------------------------------------------------------------------

void FilterPane::resized() {
    // The base layout runs first, then the two children that are outside the binding table get
    // their design rectangles at the current scale.
    EditorPane::resized();
    filterView.setScaledBounds(kFilterViewX, upperY + headerHeight, kFilterViewWidth, kFilterViewHeight, scale);
    // The button takes the first cell of the extras row below its header.
    calibrateButton.setScaledBounds(extrasX, lowerY + headerHeight, knobWidth, cellHeight, scale);
}

// --- Painting ------------------------------------------------------------------------

void FilterPane::paint(juce::Graphics& g) {
    // VOLUME shares leftX with DAC MIX, and PAN shares modulationX with FILTER MODULATION, so each
    // lower section lines up under an upper one.
    const SectionHeader headers[] = {
        {"DAC MIX", leftX, upperY, sectionWidth},
        {"FILTER", filterX, upperY, filterWidth},
        {"FILTER MODULATION", modulationX, upperY, sectionWidth},
        {"VOLUME", leftX, lowerY, volumeWidth},
        {"EXTRAS", extrasX, lowerY, extrasWidth},
        {"PAN", modulationX, lowerY, sectionWidth},
    };
    paintPage(g, headers);
}

// --- Hooks -----------------------------------------------------------------------------

void FilterPane::timerUpdate() {
    // With no parent the page is off screen, and the view is not recomputed.
    if (getParentComponent() != nullptr)
        filterView.update();
}

void FilterPane::calibrateClicked() {
    // When the processor has no active editor nothing happens.
    if (VelmoraASICEditor* editor = VelmoraASICEditor::activeEditorOf(processor))
        editor->showCalibrationPane();
}

/*
 * Builds the overview page of one part. The constructor fixes the layout values in its initializer
 * list, places the controls from a table of bindings, wires the two solo header switches, and
 * attaches the wavetable and filter views to this part's parameters through idSuffix. resized
 * places the switches and views by the scale. paint draws the section headers, with an
 * oscillator's header coloured while it is soloed. updateViews runs when the page is shown, when a
 * state is loaded, on each timer tick while on screen, and when an oscillator 1 wave or start
 * parameter changes.
 */
#include "ui/pages/MainPane.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"
#include "ui/pages/PagePlacement.h"
#include "ui/pages/SoundPageSupport.h"

using namespace soundpage;
using pageplacement::Binding;
using pageplacement::kAutoHeight;
using pageplacement::topForBottom;

namespace {

// The tuning popup sits 8 units right of the TUNING header's left edge.
constexpr int kTuningInset = 8;

} // namespace

// Members are initialised in the header's declaration order. wavetableWidth reads filterX and
// wavetableX, tuningX reads glideX and tuningWidth reads tuningX, so those members must stay
// declared before the ones that use them.
MainPane::MainPane(PluginProcessor& processor, int part)
    : ParameterPane(processor, part),
      osc2Y(headerHeight + margin + 2 * cellHeight + 20),
      bottomY(3 * cellHeight + headerHeight + margin + 20),
      oscHeaderWidth(4 * cellWidth - gap),
      filterX(8 * cellWidth - 8),
      filterWidth(7 * cellWidth - gap + 28),
      wavetableX(oscHeaderWidth + 20),
      wavetableY(20),
      wavetableWidth(filterX - wavetableX),
      wavetableHeight(headerHeight + margin + 2 * cellHeight - 5),
      noiseWidth(knobWidth),
      volumeX(gap + 8 * cellWidth - 8 + knobWidth + 5),
      volumeWidth(2 * cellWidth - gap),
      glideX(gap + 8 * cellWidth - 8 + knobWidth + 2 * cellWidth + 10),
      glideWidth(3 * cellWidth - gap),
      tuningX(glideX + 3 * cellWidth + 5),
      tuningWidth(15 * cellWidth - (gap + tuningX) + 20),
      wavetableView(processor),
      filterView(processor.kernel, part),
      waveSource(processor, part, DSPParams::kOsc1Wave, DSPParams::kOsc1Start) {
    // 7 cells + 8 cells gives 15 cells - gap + 35, the same width as the LFO page. The height ends
    // 10 units below the bottom of the oscillator 2 block.
    designWidth = 7 * cellWidth - gap + 8 * cellWidth + 35;
    designHeight = headerHeight + 2 * cellHeight + osc2Y + 10;

    // Rows of the oscillator blocks, the filter and the bottom sections.
    const int row1 = topY + headerHeight;
    const int row2 = row1 + cellHeight;
    const int osc2Row1 = osc2Y + headerHeight;
    const int osc2Row2 = osc2Row1 + cellHeight;
    const int bottomRow = bottomY + headerHeight;
    const int col[4] = {oscX, oscX + cellWidth, oscX + 2 * cellWidth, oscX + 3 * cellWidth};
    const int amountX = filterX + filterWidth - knobWidth;
    // The wavetable selector and its list are indented by the same amount inside the wavetable
    // band.
    const int selectorX = wavetableX + kSelectorInset;

    // Each entry pairs a control with its record and design rectangle. Both octave selectors have
    // their bottoms aligned with the bottom of their block's second row. The list and the big
    // selector share kOsc1Wavetable, with the list above the selector. Cutoff is 1.75 times a knob
    // in each direction and dropped a quarter cell. Pan and tuning take whichever of two records
    // partRecord picks for this page.
    const Binding bindings[] = {
        // OSCILLATOR 1
        {&osc1Octave, DSPParams::kOsc1Octave, oscX, topForBottom(osc1Octave, knobWidth, row2 + cellHeight), knobWidth,
         kAutoHeight},
        {&osc1Semitone, DSPParams::kOsc1Semitone, col[1], row2, knobWidth, cellHeight},
        {&osc1Detune, DSPParams::kOsc1Detune, col[1], row1, knobWidth, cellHeight},
        {&osc1Wave, DSPParams::kOsc1Wave, col[3], row2, knobWidth, cellHeight},
        {&osc1WaveEnvAmount, DSPParams::kOsc1WaveEnvAmnt, col[2], row2, knobWidth, cellHeight},
        {&osc1Volume, DSPParams::kOsc1Volume, col[3], row1, knobWidth, cellHeight},
        // OSCILLATOR 2
        {&osc2Octave, DSPParams::kOsc2Octave, oscX, topForBottom(osc2Octave, knobWidth, osc2Row2 + cellHeight),
         knobWidth, kAutoHeight},
        {&osc2Semitone, DSPParams::kOsc2Semitone, col[1], osc2Row2, knobWidth, cellHeight},
        {&osc2Detune, DSPParams::kOsc2Detune, col[1], osc2Row1, knobWidth, cellHeight},
        {&osc2Wave, DSPParams::kOsc2Wave, col[3], osc2Row2, knobWidth, cellHeight},
        {&osc2WaveEnvAmount, DSPParams::kOsc2WaveEnvAmnt, col[2], osc2Row2, knobWidth, cellHeight},
        {&osc2Volume, DSPParams::kOsc2Volume, col[3], osc2Row1, knobWidth, cellHeight},
        // WAVETABLE
        {&wavetableSelector, DSPParams::kOsc1Wavetable, selectorX, osc2Y + headerHeight, kSelectorWidth,
         kSelectorHeight},
        {&wavetableList, DSPParams::kOsc1Wavetable, selectorX, osc2Y, kSelectorWidth, kListHeight},
        // FILTER
        {&cutoff, DSPParams::kFilterFreq, filterX, static_cast<int>(row2 + cellHeight * 0.25f),
         static_cast<int>(knobWidth * 1.75f), static_cast<int>(cellHeight * 1.75f)},
        {&resonance, DSPParams::kFilterReso, static_cast<int>(filterX + knobWidth * 0.375f), row1, knobWidth,
         cellHeight},
        {&filterKeyTrack, DSPParams::kFilterKeytrkAmnt, amountX, row2 + cellHeight, knobWidth, cellHeight},
        {&filterEnvAmount, DSPParams::kFilterEnvAmnt, amountX, row1, knobWidth, cellHeight},
        {&filterEnvVelocity, DSPParams::kFilterEnvVelAmnt, amountX, row2, knobWidth, cellHeight},
        // NOISE, VOLUME & PAN, GLIDE, TUNING
        {&noiseVolume, DSPParams::kNoiseVolume, filterX, bottomRow, knobWidth, cellHeight},
        {&soundVolume, DSPParams::kSoundVolume, volumeX, bottomRow, knobWidth, cellHeight},
        {&pan, partRecord(*this, DSPParams::kPanning, DSPParams::kInstPan), volumeX + cellWidth, bottomRow, knobWidth,
         cellHeight},
        {&glideRate, DSPParams::kGlideRate, glideX + cellWidth, bottomRow, knobWidth, cellHeight},
        {&glideMode, DSPParams::kGlideMode, glideX + 2 * cellWidth, bottomRow, knobWidth, cellHeight},
        {&glideType, DSPParams::kGlideType, glideX, bottomRow, knobWidth, cellHeight},
        {&tuning, partRecord(*this, DSPParams::kTemperament, DSPParams::kInstTemperament), tuningX + kTuningInset,
         bottomRow, knobWidth, cellHeight},
    };
    // placeAll binds and places every entry of the table above.
    pageplacement::placeAll(*this, bindings);
    wavetableList.setLabel({});

    // The constructor parameter named processor shadows the member and is not captured, so the
    // lambda names the member through this. The repaint is needed because paint reads the solo
    // state afresh to colour the headers.
    osc1Solo.button.onClick = whileAlive(*this, [this] {
        toggleSolo(this->processor, 1);
        repaint();
    });
    osc2Solo.button.onClick = whileAlive(*this, [this] {
        toggleSolo(this->processor, 2);
        repaint();
    });
    addAndMakeVisible(osc1Solo);
    addAndMakeVisible(osc2Solo);

    // The view reads the waves straight from the engine's wavetable memory and follows this part's
    // oscillator 1 wave parameter.
    wavetableView.waveMemory = &processor.kernel.synthData.wavetable;
    wavetableView.mode = WavetableView::kModeStack;
    wavetableView.attachWaveParam(processor.parameters, DSPParams::kOsc1Wave, idSuffix);
    addAndMakeVisible(wavetableView);
    // The filter curve follows this part's cutoff and resonance and the revision record.
    filterView.attachFilterParams(processor.parameters, DSPParams::kFilterFreq, DSPParams::kFilterReso,
                                  DSPParams::kSV1Revision, idSuffix);
    addAndMakeVisible(filterView);
}

// --- Layout --------------------------------------------------------------------------

void MainPane::resized() {
    EditorPane::resized();
    // The solo switches cover the two oscillator headers, so a click on a header toggles that
    // oscillator's solo.
    placeHeaderSwitch(osc1Solo, oscX, topY, oscHeaderWidth, scale);
    placeHeaderSwitch(osc2Solo, oscX, osc2Y, oscHeaderWidth, scale);
    // The 35-unit inset on each side matches the WAVETABLE header drawn in paint. The view starts
    // below that header and stops 10 units short of the band's bottom.
    wavetableView.setScaledBounds(wavetableX + 35, wavetableY + headerHeight, wavetableWidth - 70,
                                  wavetableHeight - 10 - headerHeight, scale);
    // The response view spans the filter section between the resonance and
    // cutoff knobs and the amount knobs.
    const float k = static_cast<float>(knobWidth), g = static_cast<float>(gap), c = static_cast<float>(cellHeight);
    // x is filterX - 20 + 2 knobs + 1.5 gaps - 12, which clears the resonance and cutoff knobs.
    // The width loses 2.5 knobs and 3.5 gaps, which keeps the view left of the amount knobs. The
    // view is 2.5 rows + 30 tall.
    filterView.setScaledBounds(static_cast<int>(static_cast<float>(filterX - 20) + 2.0f * k + g * 1.5f - 12.0f),
                               static_cast<int>(static_cast<float>(topY + headerHeight - 20) + c * 0.25f),
                               static_cast<int>(static_cast<float>(filterWidth + 20) - 2.5f * k - 3.5f * g),
                               static_cast<int>(2.5f * c + 30.0f), scale);
}

// --- Painting ------------------------------------------------------------------------

void MainPane::paint(juce::Graphics& g) {
    paintPageBackground(g);
    tul::UXDrawContext ctx(g, *this);
    // 1 or 2 names the soloed oscillator. Any other value leaves both headers in the normal colour
    // with the text Solo Off.
    const int solo = soloState(processor);
    const tul::UXColor header = headerColour();
    const tul::UXColor soloHeader = soloHeaderColour(*this, header);
    drawSection(*this, ctx, solo == 1 ? soloHeader : header, "OSCILLATOR 1", oscX, topY, oscHeaderWidth,
                solo == 1 ? "Solo On" : "Solo Off");
    drawSection(*this, ctx, solo == 2 ? soloHeader : header, "OSCILLATOR 2", oscX, osc2Y, oscHeaderWidth,
                solo == 2 ? "Solo On" : "Solo Off");
    // The band is filled before its header so the header is drawn on top of it.
    fillWavetableBand(*this, ctx, wavetableX, wavetableWidth);
    drawSection(*this, ctx, header, "WAVETABLE", wavetableX + 35, wavetableY, wavetableWidth - 70);
    drawSection(*this, ctx, header, "FILTER", filterX, topY, filterWidth, "");
    drawSection(*this, ctx, header, "NOISE", filterX, bottomY, noiseWidth, "");
    drawSection(*this, ctx, header, "VOLUME & PAN", volumeX, bottomY, volumeWidth, "");
    drawSection(*this, ctx, header, "GLIDE", glideX, bottomY, glideWidth, "");
    drawSection(*this, ctx, header, "TUNING", tuningX, bottomY, tuningWidth, "");
}

// --- Hooks -----------------------------------------------------------------------------

void MainPane::willShow() { updateViews(); }

void MainPane::newStateLoaded() { updateViews(); }

void MainPane::timerUpdate() {
    // Off screen the views are not refreshed, so the engine is not read for a page nobody sees.
    if (getParentComponent() != nullptr)
        updateViews();
}

void MainPane::parameterChanged(const juce::String& id, float) {
    // Wave and start changes change what the wavetable view shows. A solo change only needs a
    // repaint, since paint reads the solo state itself.
    if (isWaveViewId(id, idSuffix, DSPParams::kOsc1Wave, DSPParams::kOsc1Start))
        updateViews();
    else if (isSoloId(id))
        repaint();
}

void MainPane::setClassicMode(bool classic) { wavetableSelector.setClassicLook(classic); }

void MainPane::updateViews() {
    // waveSource reads this part's oscillator 1 wave and start parameters, which were looked up
    // once in the constructor, and hands them on with the voice markers.
    pushWaveState(processor, part, 1, waveSource.read(), wavetableView);
    filterView.update();
}

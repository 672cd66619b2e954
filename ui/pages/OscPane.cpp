/*
 * Builds one oscillator page of a part and keeps its two wavetable views and its control-table
 * editor in step with the wave state. The constructor places every control from a table of rows,
 * taking each row's record for this oscillator and skipping rows that have none, then gives the
 * views and the table one shared wave memory. paint and resized reuse the layout values the
 * initializer list fixes. updateViews is the one path that refreshes views and table. It runs on
 * show, on state load, on each timer tick while the page has a parent, and on wave-view parameter
 * changes.
 */
#include "ui/pages/OscPane.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"
#include "ui/pages/PagePlacement.h"
#include "ui/pages/SoundPageSupport.h"

using namespace soundpage;
using pageplacement::kAutoHeight;
using pageplacement::topForBottom;

namespace {

// Only the two link selectors use it, as oscillator 1's record: pitchLink and waveLink exist for
// oscillator 2 alone.
constexpr int kNone = -1; // no record: the control is neither bound nor shown

// The control table starts this far below its header's top.
constexpr int kControlTableDrop = 24;

// The help text's lines; each ends in a line feed, after a leading one.
const char* const kHelpLines[] = {
    "Control Tables",
    "",
    "Wavetables are stored in the Sorvane using Control Tables. Each Wavetable",
    "has 64 positions for waves. But not all positions are defined. Only a few",
    "positions are typically defined with waveforms. The other ones are interpolated.",
    "The first position 0 needs always to be defined.",
    "",
    "In the user tables you can add, remove and specify freely those positions with waves.",
    "The waveforms itself are taken from a catalogue of 300 factory waves and 122 user",
    "definable waves.",
    "",
    "A few factory wavetables are special and are not using control tables. These",
    "wavetables are called 'algorithmic' as they are computed by code.",
    "",
    "User Wavetables are stored in each program and can be sent to the Sorvane hardware.",
    "",
    "You can copy & paste wavetables using the 'Edit' menu. This also works between programs.",
    "",
    "Please also try the various modes from the 'Create' menu esp. the 'lucky' ones",
    "can give surpising results.",
};

} // namespace

// Each layout value is computed from ones declared before it in the header (modulationWidth from
// headerWidth, wavetableWidth from modulationX and wavetableX), so the declarations must keep this
// order. controlTableX is the middle of the wavetable band moved 10 right: with wavetableX 300 and
// wavetableWidth 400 it is 310 + 200 = 510. waveSource is built from waveRecord and startRecord,
// which are declared before it.
OscPane::OscPane(PluginProcessor& processor, int part, int oscillatorNumber)
    : ParameterPane(processor, part),
      oscillator(oscillatorNumber),
      lowerY(margin + 2 * cellHeight + headerHeight + 20),
      headerWidth(4 * cellWidth - gap),
      modulationX(15 * cellWidth + 20 - 4 * cellWidth),
      modulationWidth(headerWidth),
      wavetableX(4 * cellWidth - gap + 20),
      wavetableY(20),
      wavetableWidth(modulationX - wavetableX),
      wavetableHeight(margin + 2 * cellHeight + headerHeight - 5),
      controlTableX(static_cast<int>(static_cast<float>(wavetableX + 10) + static_cast<float>(wavetableWidth) * 0.5f)),
      controlTableHeaderWidth(wavetableX - 35 + wavetableWidth - controlTableX),
      stackView(processor),
      singleView(processor),
      controlTable(processor),
      helpDialog(processor),
      waveRecord(oscillatorNumber == 1 ? DSPParams::kOsc1Wave : DSPParams::kOsc2Wave),
      startRecord(oscillatorNumber == 1 ? DSPParams::kOsc1Start : DSPParams::kOsc2Start),
      waveSource(processor, part, waveRecord, startRecord) {
    designWidth = 15 * cellWidth + 20 - gap + 15;
    // lowerY already spans the upper block, so this adds the lower block's two rows, its header
    // and 10 units of bottom space.
    designHeight = 2 * cellHeight + headerHeight + lowerY + 10;

    // The first control row starts one header below the section's top, and the second starts one
    // cell lower.
    const int row1 = topY + headerHeight;
    const int row2 = row1 + cellHeight;
    const int lowerRow1 = lowerY + headerHeight;
    const int lowerRow2 = lowerRow1 + cellHeight;
    const int col[4] = {leftX, leftX + cellWidth, leftX + 2 * cellWidth, leftX + 3 * cellWidth};
    const int mod[4] = {modulationX, modulationX + cellWidth, modulationX + 2 * cellWidth, modulationX + 3 * cellWidth};
    const int selectorX = wavetableX + kSelectorInset;
    // Bottom edges for topForBottom: controls of automatic height in the first and last columns
    // are aligned to end with the second row.
    const int upperBottom = row2 + cellHeight;
    const int lowerBottom = lowerRow2 + cellHeight;

    // Each control with oscillator 1's and oscillator 2's record.
    struct Row {
        GenComponent* control;
        // Index 0 holds oscillator 1's record and index 1 holds oscillator 2's. The wavetable
        // selector, the wavetable list and the wave mode name oscillator 1's record in both slots,
        // so the two pages edit one value.
        int record[2];
        pageplacement::DesignRect rect;
    };
    // clang-format off
    const Row rows[] = {
        // OSCILLATOR
        {&octave, {DSPParams::kOsc1Octave, DSPParams::kOsc2Octave},
         col[0], topForBottom(octave, knobWidth, upperBottom), knobWidth, kAutoHeight},
        {&semitone, {DSPParams::kOsc1Semitone, DSPParams::kOsc2Semitone}, col[1], row2, knobWidth, cellHeight},
        {&detune, {DSPParams::kOsc1Detune, DSPParams::kOsc2Detune}, col[1], row1, knobWidth, cellHeight},
        {&pitchMode, {DSPParams::kOsc1PitchMode, DSPParams::kOsc2PitchMode},
         col[2], topForBottom(pitchMode, knobWidth, upperBottom), knobWidth, kAutoHeight},
        {&pitchBendRange, {DSPParams::kOsc1PBRange, DSPParams::kOsc2PBRange}, col[3], row2, knobWidth, cellHeight},
        {&volume, {DSPParams::kOsc1Volume, DSPParams::kOsc2Volume}, col[3], row1, knobWidth, cellHeight},
        // PITCH MODULATION
        {&pitchMod1Amount, {DSPParams::kOsc1Mod1Amount, DSPParams::kOsc2Mod1Amount},
         mod[0], row1, knobWidth, cellHeight},
        {&pitchMod1Source, {DSPParams::kOsc1Mod1Source, DSPParams::kOsc2Mod1Source},
         mod[1], row1, knobWidth, cellHeight},
        {&pitchMod1Control, {DSPParams::kOsc1Mod1Control, DSPParams::kOsc2Mod1Control},
         mod[2], row1, knobWidth, cellHeight},
        {&pitchMod2Amount, {DSPParams::kOsc1Mod2Amount, DSPParams::kOsc2Mod2Amount},
         mod[0], row2, knobWidth, cellHeight},
        {&pitchMod2Source, {DSPParams::kOsc1Mod2Source, DSPParams::kOsc2Mod2Source},
         mod[1], row2, knobWidth, cellHeight},
        {&pitchMod2Quantize, {DSPParams::kOsc1Mod2Quantize, DSPParams::kOsc2Mod2Quantize},
         mod[2], row2, knobWidth, cellHeight},
        {&pitchLink, {kNone, DSPParams::kOsc2LinkMode},
         mod[3], topForBottom(pitchLink, knobWidth, upperBottom), knobWidth, kAutoHeight},
        // WAVETABLE
        {&wavetableSelector, {DSPParams::kOsc1Wavetable, DSPParams::kOsc1Wavetable},
         selectorX, lowerY + headerHeight, kSelectorWidth, kSelectorHeight},
        {&wavetableList, {DSPParams::kOsc1Wavetable, DSPParams::kOsc1Wavetable},
         selectorX, lowerY, kSelectorWidth, kListHeight},
        // WAVE
        {&wave, {DSPParams::kOsc1Wave, DSPParams::kOsc2Wave}, col[3], lowerRow2, knobWidth, cellHeight},
        {&startWave, {DSPParams::kOsc1Start, DSPParams::kOsc2Start}, col[3], lowerRow1, knobWidth, cellHeight},
        {&waveMode, {DSPParams::kOsc1WaveMode, DSPParams::kOsc1WaveMode},
         col[0], topForBottom(waveMode, knobWidth, lowerBottom), knobWidth, kAutoHeight},
        {&waveEnvAmount, {DSPParams::kOsc1WaveEnvAmnt, DSPParams::kOsc2WaveEnvAmnt},
         col[1], lowerRow2, knobWidth, cellHeight},
        {&waveEnvVelocity, {DSPParams::kOsc1WaveEnvVelAmnt, DSPParams::kOsc2WaveEnvVelAmnt},
         col[1], lowerRow1, knobWidth, cellHeight},
        {&waveKeyTrack, {DSPParams::kOsc1WaveKeytrkAmnt, DSPParams::kOsc2WaveKeytrkAmnt},
         col[2], lowerRow2, knobWidth, cellHeight},
        // WAVE MODULATION
        {&waveMod1Amount, {DSPParams::kOsc1WaveMod1Amount, DSPParams::kOsc2WaveMod1Amount},
         mod[0], lowerRow1, knobWidth, cellHeight},
        {&waveMod1Source, {DSPParams::kOsc1WaveMod1Source, DSPParams::kOsc2WaveMod1Source},
         mod[1], lowerRow1, knobWidth, cellHeight},
        {&waveMod1Control, {DSPParams::kOsc1WaveMod1Control, DSPParams::kOsc2WaveMod1Control},
         mod[2], lowerRow1, knobWidth, cellHeight},
        {&waveMod2Amount, {DSPParams::kOsc1WaveMod2Amount, DSPParams::kOsc2WaveMod2Amount},
         mod[0], lowerRow2, knobWidth, cellHeight},
        {&waveMod2Source, {DSPParams::kOsc1WaveMod2Source, DSPParams::kOsc2WaveMod2Source},
         mod[1], lowerRow2, knobWidth, cellHeight},
        {&waveLink, {kNone, DSPParams::kOsc2WaveLinkMode},
         mod[3], topForBottom(waveLink, knobWidth, lowerBottom), knobWidth, kAutoHeight},
    };
    // clang-format on
    for (const Row& r : rows) {
        // Any oscillator number other than 2 takes oscillator 1's record.
        const int record = r.record[oscillator == 2 ? 1 : 0];
        // A control with no record here is never placed or bound and stays off the page.
        if (record != kNone)
            pageplacement::placeAt(*this, *r.control, record, -1, r.rect);
    }
    wavetableList.setLabel({});

    // The views and the control table point at one wave memory, so edits made in the table are
    // seen by both views.
    dsp::SV1Wavetable* waveMemory = &processor.kernel.synthData.wavetable;
    stackView.mode = WavetableView::kModeStack;
    singleView.mode = WavetableView::kModeSingleWave;
    for (WavetableView* view : {&stackView, &singleView}) {
        view->waveMemory = waveMemory;
        // Each view follows this page's wave record, oscillator 1's or oscillator 2's.
        view->attachWaveParam(processor.parameters, waveRecord, idSuffix);
        addAndMakeVisible(*view);
    }
    controlTable.waveMemory = waveMemory;
    // The table is given both views, in addition to the wave memory, before it becomes visible.
    controlTable.setWaveViews(&stackView, &singleView);
    addAndMakeVisible(controlTable);

    // The repaint redraws the oscillator header, because paint reads the solo state afresh each
    // time.
    soloSwitch.button.onClick = whileAlive(*this, [this] {
        toggleSolo(this->processor, oscillator);
        repaint();
    });
    // The help text is built again on each press.
    helpSwitch.button.onClick = whileAlive(*this, [this] { helpDialog.show(helpText()); });
    addAndMakeVisible(soloSwitch);
    addAndMakeVisible(helpSwitch);
}

juce::String OscPane::helpText() {
    // The first two entries give "\nControl Tables\n\n": the leading line feed, then a line feed
    // after each line, including the empty one.
    juce::String text("\n");
    for (const char* line : kHelpLines)
        text << line << "\n";
    return text;
}

// --- Layout --------------------------------------------------------------------------

void OscPane::resized() {
    // The base class places the bound controls first; only the views, the table and the header
    // switches are placed here.
    EditorPane::resized();
    const int viewY = wavetableY + headerHeight;
    // Each view takes half the band minus 45 units: a band 400 wide gives 200 − 45 = 155.
    const int viewWidth = static_cast<int>(static_cast<float>(wavetableWidth) * 0.5f - 45.0f);
    const int viewHeight = wavetableHeight - 10 - headerHeight;
    stackView.setScaledBounds(wavetableX + 35, viewY, viewWidth, viewHeight, scale);
    singleView.setScaledBounds(controlTableX, viewY, viewWidth, viewHeight, scale);
    // The control table has the views' size and sits kControlTableDrop below the lower header row,
    // under the single-wave view.
    controlTable.setScaledBounds(controlTableX, lowerY + kControlTableDrop, viewWidth, viewHeight, scale);
    // Both switches sit over headers that paint draws at the same origin and width, so a click on
    // the header text reaches them.
    placeHeaderSwitch(soloSwitch, leftX, topY, headerWidth, scale);
    placeHeaderSwitch(helpSwitch, controlTableX, lowerY, controlTableHeaderWidth, scale);
}

// --- Painting ------------------------------------------------------------------------

void OscPane::paint(juce::Graphics& g) {
    paintPageBackground(g);
    tul::UXDrawContext ctx(g, *this);
    // This page is soloed only when the part's solo state names this oscillator. The header then
    // takes the solo colour and reads "Solo On".
    const bool solo = soloState(processor) == oscillator;
    const bool second = oscillator == 2;
    const tul::UXColor header = headerColour();
    drawSection(*this, ctx, solo ? soloHeaderColour(*this, header) : header, second ? "OSCILLATOR 2" : "OSCILLATOR 1",
                leftX, topY, headerWidth, solo ? "Solo On" : "Solo Off");
    drawSection(*this, ctx, header, second ? "PITCH 2 MODULATION" : "PITCH 1 MODULATION", modulationX, topY,
                modulationWidth);
    drawSection(*this, ctx, header, second ? "WAVE 2" : "WAVE 1", leftX, lowerY, headerWidth);
    drawSection(*this, ctx, header, second ? "WAVE 2 MODULATION" : "WAVE 1 MODULATION", modulationX, lowerY,
                modulationWidth);
    // The band is filled before the two headers on it are drawn, so the headers stay on top.
    fillWavetableBand(*this, ctx, wavetableX, wavetableWidth);
    drawSection(*this, ctx, header, "CONTROL TABLE", controlTableX, lowerY, controlTableHeaderWidth, "Help");
    drawSection(*this, ctx, header, "WAVETABLE", wavetableX + 35, wavetableY, wavetableWidth - 70);
}

// --- Hooks -----------------------------------------------------------------------------

void OscPane::willShow() {
    // The views are refreshed before the row is copied, so the table shows the current wavetable
    // before a row is selected in it.
    updateViews();
    if (sibling == nullptr)
        return;
    const int row = sibling->controlTable.table.getSelectedRow(0);
    // A negative row means the other page has no selection, and this table keeps its own.
    if (row >= 0)
        controlTable.table.selectRow(row, true, false);
}

void OscPane::newStateLoaded() { updateViews(); }

void OscPane::timerUpdate() {
    // Only a page that has a parent, that is one on screen, keeps reading the voices each tick.
    if (getParentComponent() != nullptr)
        updateViews();
}

// The value is not used: the id alone decides between a full refresh and a header repaint.
void OscPane::parameterChanged(const juce::String& id, float) {
    if (isWaveViewId(id, idSuffix, waveRecord, startRecord))
        updateViews();
    else if (isSoloId(id))
        repaint();
}

// Classic mode changes only the wavetable selector's look.
void OscPane::setClassicMode(bool classic) { wavetableSelector.setClassicLook(classic); }

void OscPane::updateViews() {
    // The state is read once, so both views and the table are fed the same snapshot.
    const WaveState state = waveSource.read();
    pushWaveState(processor, part, oscillator, state, stackView);
    pushWaveState(processor, part, oscillator, state, singleView);
    controlTable.update(state.wavetable);
}

/*
 * Builds the multi page: the MULTI controls (mode, instrument count, volume) and one column of
 * controls for each of the instruments 1 to 8. The constructor binds each column's knobs and
 * popups to that instrument's records and stores design rectangles for the unbound widgets;
 * resized scales those rectangles. updateControls shows the count and volume only in multi mode,
 * and only the first instrument-count columns. The timer drives the level meters and voice LEDs
 * through per-part engine flags that watchMeters keeps in step. A settings button opens that
 * instrument's page in the editor, selects the instrument and lights its LED; key or velocity
 * window changes refresh the button's range summary.
 */
#include "ui/pages/MultiPane.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"
#include "ui/editor/ParameterWrites.h"
#include "ui/editor/VelmoraASICEditor.h"
#include "ui/pages/PagePlacement.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <cmath>
#include <utility>

using pageplacement::bindAt;

namespace {

// stepOf maps the normalised count to one of these steps, and instrumentCount adds 1, so the
// result runs from 1 to 8.
constexpr int kInstrumentCounts = 8;

// The small widgets of the columns: label column 60 units wide with 17-unit
// text in a 10-unit band; the popups' image inside these insets, their value
// text 16 units high from y 3 to 20.
constexpr int kSmallLabelMode = 3;
constexpr float kSmallLabelFontSize = 17.0f;
constexpr float kSmallLabelHeight = 10.0f;
constexpr float kSmallLabelOffset = 60.0f;
constexpr GenImageButton::Insets kSmallPopupInsets{56, 2, 4, -7};
constexpr float kSmallValueFontSize = 16.0f;
constexpr int kSmallValueTop = 3;
constexpr int kSmallValueBottom = 20;

// A column's layout, as fractions of the column width W and rows from the
// top (design units).
constexpr float kControlInset = 0.05f; // x = X + 0.05 W
constexpr float kControlShare = 0.7f;  // width 0.7 W
constexpr float kBoxShare = 0.9f;      // the preset boxes 0.9 W
constexpr float kMeterLeftOfBoxEnd = 10.0f;
constexpr int kMeterWidth = 15;
constexpr int kMeterHeight = 220;
constexpr int kLedWidth = 19;
constexpr int kSettingsLedWidth = 20;
constexpr float kFirstRow = 44.0f;
// With these values: the enable row is at 44, the bank box at 44 + 52.5 = 96.5, truncated to 96,
// the program box at 131, transpose at 96 + 72 = 168 and the meter at 173.
constexpr float kToBankBox = 52.5f;
constexpr float kToProgramBox = 35.0f;
constexpr float kBankToTranspose = 72.0f;
constexpr float kBankToMeter = 77.0f;
constexpr float kRowStep = 47.5f;
constexpr int kVoiceLedDrop = 18;    // below the enable button's top
constexpr int kSettingsLedDrop = 19; // below the settings button's top
constexpr int kRowHeight = 50;
constexpr int kBoxHeight = 28;

// The order matches the labelled array in the constructor: volume, pan, pan mod, detune,
// transpose.
const char* const kColumnLabels[] = {"Volume", "Pan", "PanMod", "Detune", "Transp"};

void setUpSmall(GenComponent& widget) {
    widget.labelMode = kSmallLabelMode;
    widget.labelFontSize = kSmallLabelFontSize;
    widget.labelHeight = kSmallLabelHeight;
    widget.labelOffset = kSmallLabelOffset;
}

// A plain cast truncates toward zero, so 96.5 gives 96 and -1.5 gives -1.
int truncated(float v) { return static_cast<int>(v); }

} // namespace

// --- The columns' small widgets ---------------------------------------------------

InstSmallKnob::InstSmallKnob() : SV1Knob(0, 0, 1) { setUpSmall(*this); }

InstSmallPopupButton::InstSmallPopupButton(int colour) : SV1PopupButton(colour) {
    setUpSmall(*this);
    insets = kSmallPopupInsets;
    valueFontSize = kSmallValueFontSize;
    valueTop = kSmallValueTop;
    valueBottom = kSmallValueBottom;
}

// The inner button is laid inside the insets: 56 units from the left, 2 from the top, 4 from the
// right, and -7 at the bottom. The negative bottom inset makes it reach 7 units below the widget,
// so a 50-unit row gives a button 55 units tall. Each term is scaled and truncated on its own.
void InstSmallPopupButton::setScaledBounds(int x, int y, int w, int h, float s) {
    GenImageButton::setScaledBounds(x, y, w, h, s);
    button.setBounds(truncated(static_cast<float>(insets.left) * s), truncated(static_cast<float>(insets.top) * s),
                     truncated(static_cast<float>(w - insets.left - insets.right) * s),
                     truncated(static_cast<float>(h - insets.top - insets.bottom) * s));
}

InstSettingsButton::InstSettingsButton() : InstSmallPopupButton(0) {}

// The label takes skin colour 0 before the base paint draws it. When the range summary is empty
// (full key and velocity ranges), no value text is drawn. Otherwise the summary is drawn in skin
// colour 1 at the value alpha, inset by the right inset on both sides, in the 17-unit band from y
// 3 to 20.
void InstSettingsButton::paint(juce::Graphics& g) {
    labelColour = skinTable(this)[0];
    GenComponent::paint(g);
    if (valueString.isEmpty())
        return;
    const float s = layoutScale;
    tul::UXDrawContext ctx(g, *this);
    tul::UXColor colour = skinTable(this)[1];
    colour.a = kValueAlpha;
    font.size = static_cast<int>(valueFontSize * s);
    const float inset = static_cast<float>(insets.right) * s;
    ctx.drawText(valueString,
                 {inset, static_cast<float>(valueTop) * s, static_cast<float>(getWidth()) - 2.0f * inset,
                  static_cast<float>(valueBottom - valueTop) * s},
                 &font, colour, 1);
}

// --- Construction -------------------------------------------------------------------

MultiPane::MultiPane(PluginProcessor& p)
    : ParameterPane(p, 0),
      modeSelector(DSPParams::kMultiMode, true),
      columns{{InstControls(p, 1), InstControls(p, 2), InstControls(p, 3), InstControls(p, 4), InstControls(p, 5),
               InstControls(p, 6), InstControls(p, 7), InstControls(p, 8)}} {
    // The columns start one knob and a gap right of the margin, past the MULTI controls. The 14
    // cells minus a gap are split into 8 equal columns.
    instrumentsX = knobWidth + gap + margin;
    columnWidth = static_cast<float>(14 * cellWidth - gap) * 0.125f;
    designWidth = 14 * cellWidth + knobWidth + 35;
    designHeight = static_cast<int>(static_cast<float>(headerHeight + 20 + 10) + static_cast<float>(cellHeight) * 4.5f);

    const int headerX = margin; // the multi controls stand under the MULTI header
    const int w = knobWidth;
    const int lowerRow = headerHeight + 20 + cellHeight; // the mode selector stands on it
    // The mode selector's bottom meets the lower row, the count box stands on that row, and the
    // volume knob sits one row below.
    bindAt(*this, modeSelector, DSPParams::kMultiMode, -1,
           {headerX, pageplacement::topForBottom(modeSelector, w, lowerRow), w, -1});
    bindAt(*this, countBox, DSPParams::kMultiInstCount, -1, {headerX, lowerRow, w, cellHeight});
    bindAt(*this, volumeKnob, DSPParams::kMultiVolume, -1, {headerX, lowerRow + cellHeight, w, cellHeight});

    // Column k starts at X(k) = X(k - 1) + W, truncated at each step.
    const float colW = columnWidth;
    // These offsets are computed once from the column width and added to each column's own x.
    const int controlX = truncated(kControlInset * colW);
    const int controlWidth = truncated(kControlShare * colW);
    // The LEDs stand 1 unit left of the control's right edge.
    const int ledX = truncated(kControlInset * colW + kControlShare * colW - 1.0f);
    const int meterX = truncated(kBoxShare * colW - kMeterLeftOfBoxEnd);
    const int enableY = truncated(kFirstRow);
    const int bankY = truncated(kFirstRow + kToBankBox);
    const int transposeY = truncated(static_cast<float>(bankY) + kBankToTranspose);
    const int meterY = truncated(static_cast<float>(bankY) + kBankToMeter);
    // Each row is truncated before the next step is added: 168 + 47.5 = 215.5 gives 215, then 262,
    // 309 and 356 for detune, pan mod, pan and volume. Settings follows at 356 + 47.5, truncated
    // to 403. Without the per-step truncation the last row would land at 358.
    int rows[4];
    float row = static_cast<float>(transposeY);
    for (int& r : rows) {
        row = static_cast<float>(truncated(row + kRowStep));
        r = static_cast<int>(row);
    }
    const int detuneY = rows[0], panModY = rows[1], panY = rows[2], volumeY = rows[3];
    const int settingsY = truncated(static_cast<float>(volumeY) + kRowStep);
    const int boxWidth = truncated(kBoxShare * colW);
    const int programY = truncated(static_cast<float>(bankY) + kToProgramBox);

    // x is truncated after each step, so with W = 100.6 and a start of 0 the columns begin at 0,
    // 100, 200, 300, and so on.
    int x = instrumentsX;
    for (int k = 0; k < kColumns; ++k) {
        InstControls& c = columns[static_cast<std::size_t>(k)];
        const int n = c.part;
        const int cx = x + controlX;
        // n is the column's part, 1 to 8, so each control binds the record of its own instrument.
        bindAt(*this, c.enableButton, DSPParams::kInstEnable, n, {cx, enableY, controlWidth, kRowHeight});
        c.enableButton.setLabel("Inst " + juce::String(n));
        // The preset boxes are not bound to a record; their rectangles go into placements and are
        // set in resized.
        addAndMakeVisible(c.presetSelector.bankBox);
        addAndMakeVisible(c.presetSelector.programBox);
        bindAt(*this, c.volumeKnob, DSPParams::kInstVolume, n, {cx, volumeY, controlWidth, kRowHeight});
        bindAt(*this, c.panKnob, DSPParams::kInstPan, n, {cx, panY, controlWidth, kRowHeight});
        bindAt(*this, c.panModButton, DSPParams::kInstPanMod, n, {cx, panModY, controlWidth, kRowHeight});
        bindAt(*this, c.detuneKnob, DSPParams::kInstDetune, n, {cx, detuneY, controlWidth, kRowHeight});
        bindAt(*this, c.transposeButton, DSPParams::kInstTranspose, n, {cx, transposeY, controlWidth, kRowHeight});
        GenComponent* labelled[] = {&c.volumeKnob, &c.panKnob, &c.panModButton, &c.detuneKnob, &c.transposeButton};
        for (int i = 0; i < 5; ++i)
            labelled[i]->setLabel(kColumnLabels[i]);

        c.settingsButton.setLabel("Settings");
        // k is the column index 0 to 7, not the part number.
        c.settingsButton.onClick = [this, k] { settingsClicked(k); };
        addAndMakeVisible(c.settingsButton);
        for (juce::Component* widget : std::initializer_list<juce::Component*>{&c.voiceLed, &c.settingsLed, &c.meter})
            addAndMakeVisible(widget);

        // resized walks entries 0 to kMeter - 1 in the order of its placed array (bank box,
        // program box, settings button, voice LED, settings LED) and handles the meter last, so
        // these indices and that array must stay in the same order.
        placements[k][kBankBox] = {cx, bankY, boxWidth, kBoxHeight};
        placements[k][kProgramBox] = {cx, programY, boxWidth, kBoxHeight};
        placements[k][kSettingsButton] = {cx, settingsY, controlWidth, kRowHeight};
        placements[k][kVoiceLed] = {x + ledX, enableY + kVoiceLedDrop, kLedWidth, -1};
        placements[k][kSettingsLed] = {x + ledX, settingsY + kSettingsLedDrop, kSettingsLedWidth, -1};
        placements[k][kMeter] = {x + meterX, meterY, kMeterWidth, kMeterHeight};

        // The four records from kInstKeyLimitLow on are taken as key low, key high, velocity low
        // and velocity high, in that order; updateRangeSummary and rangeSummary rely on it.
        for (int i = 0; i < 4; ++i)
            windowIds[k][i] = PluginProcessor::getFullParamName(DSPParams::kInstKeyLimitLow + i, n);
        x = truncated(static_cast<float>(x) + colW);
    }

    // Both are looked up once under their part-0 full names. If a lookup fails, multiModeOn reads
    // false and the count is read as value 0.
    multiModeParameter = p.parameters.getParameter(PluginProcessor::getFullParamName(DSPParams::kMultiMode, 0));
    countParameter = p.parameters.getParameter(PluginProcessor::getFullParamName(DSPParams::kMultiInstCount, 0));
}

// Turning the flags off stops the engine from metering for a page that no longer exists.
MultiPane::~MultiPane() { watchMeters(false); }

// --- Layout and painting ------------------------------------------------------------

void MultiPane::resized() {
    EditorPane::resized();
    const float s = scale;
    auto scaled = [s](int v) { return truncated(static_cast<float>(v) * s); };
    // The meter is not a GenComponent, so its rectangle is scaled and truncated here instead of
    // through setScaledBounds.
    for (int k = 0; k < kColumns; ++k) {
        InstControls& c = columns[static_cast<std::size_t>(k)];
        const pageplacement::DesignRect* place = placements[k];
        GenComponent* const placed[kMeter] = {&c.presetSelector.bankBox, &c.presetSelector.programBox,
                                              &c.settingsButton, &c.voiceLed, &c.settingsLed};
        for (int i = 0; i < kMeter; ++i)
            placed[i]->setScaledBounds(place[i].x, place[i].y, place[i].width, place[i].height, s);
        const pageplacement::DesignRect& m = place[kMeter];
        c.meter.setBounds(scaled(m.x), scaled(m.y), scaled(m.width), scaled(m.height));
    }
}

void MultiPane::paint(juce::Graphics& g) {
    paintPageBackground(g);
    tul::UXDrawContext ctx(g, *this);
    const tul::UXColor colour = headerColour();
    const float inset = static_cast<float>(margin); // both headers stand this far down, MULTI this far in
    drawHeader(ctx, "MULTI", {inset, inset, static_cast<float>(knobWidth), 0.0f}, nullptr, colour);
    // The INSTRUMENTS header spans only the shown columns, so 3 instruments give a width of 3 W.
    if (multiModeOn())
        drawHeader(ctx, "INSTRUMENTS",
                   {static_cast<float>(instrumentsX), inset, static_cast<float>(instrumentCount()) * columnWidth, 0.0f},
                   nullptr, colour);
}

// --- Hooks the editor calls ------------------------------------------------------------

bool MultiPane::multiModeOn() const { return multiModeParameter != nullptr && multiModeParameter->getValue() == 1.0f; }

int MultiPane::instrumentCount() const {
    const float v = countParameter != nullptr ? countParameter->getValue() : 0.0f;
    return pageplacement::stepOf(v, kInstrumentCounts) + 1;
}

void MultiPane::updateControls() {
    const bool multi = multiModeOn();
    // With multi mode off the count is 0, which hides every column.
    const int count = multi ? instrumentCount() : 0;
    pageplacement::showChild(*this, countBox, multi);
    pageplacement::showChild(*this, volumeKnob, multi);
    for (int k = 0; k < kColumns; ++k)
        showColumn(columns[static_cast<std::size_t>(k)], k < count);
    repaint();
}

void MultiPane::showColumn(InstControls& c, bool shown) {
    for (juce::Component* widget : std::initializer_list<juce::Component*>{
             &c.presetSelector.bankBox, &c.presetSelector.programBox, &c.volumeKnob, &c.panKnob, &c.detuneKnob,
             &c.panModButton, &c.transposeButton, &c.enableButton, &c.settingsButton, &c.voiceLed, &c.settingsLed,
             &c.meter})
        pageplacement::showChild(*this, *widget, shown);
}

// Visibility is set first, then metering is switched on for multi mode. Every column's meter is
// cleared so no stale peak shows, and the layout is redone last.
void MultiPane::willShow() {
    updateControls();
    watchMeters(multiModeOn());
    for (int k = 0; k < kColumns; ++k)
        stepMeters(k, true);
    resized();
}

void MultiPane::newStateLoaded() {
    for (InstControls& c : columns)
        c.presetSelector.newStateLoaded();
}

void MultiPane::timerUpdate() {
    // The meters are read only while the page is on screen in multi mode. Otherwise watchMeters
    // turns the engine flags off and the columns are left as they were.
    const bool reading = getParentComponent() != nullptr && multiModeOn();
    watchMeters(reading);
    if (!reading)
        return;
    const int count = instrumentCount();
    for (int k = 0; k < count; ++k) {
        stepMeters(k, false);
        // Active and not released, as the voice allocator counts a voice.
        const DSPKernel::Part& engine = processor.kernel.parts[columns[static_cast<std::size_t>(k)].part];
        bool playing = false;
        // A column's LED lights when any voice of its part is playing.
        for (const tul::Voice& v : engine.ensemble.voices)
            playing = playing || v.isPlaying();
        columns[static_cast<std::size_t>(k)].voiceLed.button.setToggleState(playing, juce::dontSendNotification);
    }
}

void MultiPane::parameterChanged(const juce::String& id, float value) {
    if (id == DSPParams::Infos[DSPParams::kMultiMode].id || id == DSPParams::Infos[DSPParams::kMultiInstCount].id) {
        updateControls();
        return;
    }
    if (id == DSPParams::Infos[DSPParams::kSelectedInstrument].id) {
        // The small offset before truncation keeps a value just under a whole number, such as
        // 2.9999, from dropping to 2.
        setSettingsLed(static_cast<int>(static_cast<double>(value) + 0.0001));
        return;
    }
    // A match on one of a column's four window ids refreshes only that column's summary.
    for (int k = 0; k < kColumns; ++k)
        for (const juce::String& windowId : windowIds[k])
            if (id == windowId) {
                updateRangeSummary(k);
                return;
            }
}

// --- Meters -------------------------------------------------------------------------------

void MultiPane::watchMeters(bool on) {
    // The flags are written only on a change, so the timer's call on every tick costs nothing
    // while the state holds.
    if (on == metersWatched)
        return;
    metersWatched = on;
    for (const InstControls& c : columns)
        processor.kernel.parts[c.part].metersWatched.store(on, std::memory_order_relaxed);
}

void MultiPane::stepMeters(int column, bool clear) {
    InstControls& c = columns[static_cast<std::size_t>(column)];
    DSPKernel::Part& engine = processor.kernel.parts[c.part];
    showLevels(c.meter, engine.meterLeft, engine.meterRight);
    if (!clear)
        return;
    // The block peak was taken (and cleared) by the reading above; a peak
    // the audio thread raises after it belongs to the next reading, so it
    // is left alone.
    for (tul::VU* meter : {&engine.meterLeft, &engine.meterRight}) {
        // Hold, level and display are zeroed so the next reading starts from silence.
        meter->hold = 0.0f;
        meter->level = 0.0f;
        meter->display = 0.0f;
    }
}

// --- Settings buttons and LEDs ------------------------------------------------------------

juce::String MultiPane::rangeSummary(int keyLow, int keyHigh, int veloLow, int veloHigh) {
    // Full ranges (keys 0 to 127, velocities 1 to 127) add nothing. For example, keys 36 to 60
    // with velocities 20 to 127 give the two key names, a colon and v20-127. Full keys with
    // velocities 1 to 100 give Velo 1-100. Full ranges everywhere give an empty string.
    juce::String text;
    if (keyLow != 0 || keyHigh != 127)
        text << EditorPane::textFromValue(DSPParams::kInstKeyLimitLow, keyLow) << ":"
             << EditorPane::textFromValue(DSPParams::kInstKeyLimitHigh, keyHigh) << " ";
    if (veloLow != 1 || veloHigh != 127)
        text << (text.isEmpty() ? "Velo " : "v") << veloLow << "-" << veloHigh;
    return text;
}

void MultiPane::updateRangeSummary(int column) {
    InstControls& c = columns[static_cast<std::size_t>(column)];
    int v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = pageplacement::stepOf(pageplacement::normalisedValue(processor, DSPParams::kInstKeyLimitLow + i, c.part),
                                     128);
    c.settingsButton.valueString = rangeSummary(v[0], v[1], v[2], v[3]);
    c.settingsButton.repaint();
}

void MultiPane::setSettingsLed(int column) {
    // Only the matching column lights, so -1 or any value outside 0 to 7 turns every settings LED
    // off.
    for (int k = 0; k < kColumns; ++k)
        columns[static_cast<std::size_t>(k)].settingsLed.button.setToggleState(k == column, juce::dontSendNotification);
}

void MultiPane::deselectSettingsLEDs() { setSettingsLed(-1); }

void MultiPane::settingsClicked(int column) {
    if (column < 0 || column >= kColumns)
        return;
    // column + 1 is the column's part number, since the columns hold parts 1 to 8. Without an
    // active editor only the selection record and the LED change.
    if (VelmoraASICEditor* editor = VelmoraASICEditor::activeEditorOf(processor)) {
        editor->showInLowerArea(editor->instrumentPanes[static_cast<std::size_t>(column + 1)]);
        editor->lowerLeftPane.switchLedsOff();
    }
    // The column index 0 to 7 is converted to the selection record's normalised value before it is
    // written.
    if (juce::RangedAudioParameter* selected = parameterwrites::find(processor, DSPParams::kSelectedInstrument, 0))
        parameterwrites::set(processor, selected->paramID, selected->convertTo0to1(static_cast<float>(column)));
    // The LED is set here directly as well as through the selection record's change in
    // parameterChanged.
    setSettingsLed(column);
}

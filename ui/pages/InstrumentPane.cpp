/*
 * Builds the instrument page of parts 1 and up: key and velocity windows, velocity curve, voice
 * allocation, temperament and eight MIDI receive switches, all bound through bindAt. The single
 * part gets no controls, and paint draws only the background for it. The velocity limit buttons
 * replace the usual click with their own menu, which writes the chosen step through the button's
 * attachment.
 */
#include "ui/pages/InstrumentPane.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"
#include "ui/pages/PagePlacement.h"
#include "ui/toolkit/EditorPane.h"

using pageplacement::bindAt;
using pageplacement::topForBottom;

namespace {

// The point size of the value text in every instrument button.
constexpr float kInstrumentValueFontSize = 16.0f;

} // namespace

// --- Buttons -----------------------------------------------------------------------

InstrumentButton::InstrumentButton() : SV1PopupButton(0) { valueFontSize = kInstrumentValueFontSize; }

VeloLimitButton::VeloLimitButton() {
    // Each click opens this button's own step menu.
    onClick = [this] { showLimitMenu(); };
}

void VeloLimitButton::showLimitMenu() {
    juce::PopupMenu menu;
    // When the record index is out of range the menu still opens, but it is empty.
    const int r = paramIndex;
    if (r >= 0 && r < DSPParams::kNumInfos)
        for (int step = 1; step < DSPParams::Infos[r].numValues; ++step)
            menu.addItem(step + 1, EditorPane::textFromValue(r, step), true, step == currentIndex);
    // The weak reference drops the result if the button is gone before the menu closes.
    menu.showMenuAsync(getOptionsForPopupMenu(), [handler = juce::WeakReference<SV1ParamHandler>(this)](int result) {
        if (handler != nullptr && result > 0 && handler->attachment != nullptr)
            handler->attachment->setValueAsCompleteGesture(static_cast<float>(result - 1));
    });
}

// --- Page --------------------------------------------------------------------------

InstrumentPane::InstrumentPane(PluginProcessor& p, int partNumber)
    : ParameterPane(p, partNumber),
      progChangeSwitch(DSPParams::kInstProgChangeEnable, true),
      pitchBendSwitch(DSPParams::kInstPitchWheelEnable, true),
      modWheelSwitch(DSPParams::kInstModWheelEnable, true),
      chanPressSwitch(DSPParams::kInstChanPressEnable, true),
      polyPressSwitch(DSPParams::kInstAfterTouchEnable, true),
      volumeSwitch(DSPParams::kInstVolControlEnable, true),
      panSwitch(DSPParams::kInstPanControlEnable, true),
      sustainSwitch(DSPParams::kInstSusPedEnable, true) {
    // The single part and out-of-range parts stop here with no controls. paint then draws only the
    // background, because it tests headerWidth.
    if (part < 1 || part >= DSPKernel::kNumParts)
        return; // the single part has no instrument settings
    headerWidth = 15 * cellWidth - gap;
    designWidth = headerWidth + 35;
    designHeight = headerHeight + 2 * cellHeight + 30;
    title = "INSTRUMENT " + juce::String(part);

    // Columns: the key window (high above low), a wide step to the velocity
    // window, a narrow one to the curve, a wide one to voices over tuning, a
    // wide one to the first switch, then the switches a narrow step apart.
    const int wide = 3 * cellWidth / 2;
    const int narrow = cellWidth;
    const int keys = cellWidth / 2 + 20;
    const int velocities = keys + wide;
    const int curve = velocities + narrow;
    const int voices = curve + wide;
    const int firstSwitch = voices + wide;
    const int upperRow = margin + headerHeight;
    const int lowerRow = upperRow + cellHeight;
    // The switches are bottom-aligned to the lower row's bottom edge.
    const int rowsBottom = lowerRow + cellHeight;
    const int w = knobWidth, h = cellHeight;

    // Each window shows its high limit above its low limit in the same column.
    bindAt(*this, keyLowButton, DSPParams::kInstKeyLimitLow, -1, {keys, lowerRow, w, h});
    bindAt(*this, keyHighButton, DSPParams::kInstKeyLimitHigh, -1, {keys, upperRow, w, h});
    bindAt(*this, veloLowButton, DSPParams::kInstVeloLimitLow, -1, {velocities, lowerRow, w, h});
    bindAt(*this, veloHighButton, DSPParams::kInstVeloLimitHigh, -1, {velocities, upperRow, w, h});
    bindAt(*this, voicesButton, DSPParams::kInstVoiceAllocMode, -1, {voices, upperRow, w, h});
    bindAt(*this, veloCurveButton, DSPParams::kInstVeloCurve, -1, {curve, lowerRow, w, h});
    bindAt(*this, tuningButton, DSPParams::kInstTemperament, -1, {voices, lowerRow, w, h});

    // The switches left to right: pitch bend, wheel, channel pressure, poly
    // aftertouch, volume, pan, sustain pedal, and last program change.
    SV1LEDSelector* switches[] = {&progChangeSwitch, &pitchBendSwitch, &modWheelSwitch, &chanPressSwitch,
                                  &polyPressSwitch,  &volumeSwitch,    &panSwitch,      &sustainSwitch};
    // The records follow the array from kInstProgChangeEnable. Program change goes to column 7 and
    // the others move left by one, so pitch bend takes column 0 and sustain column 6.
    for (int i = 0; i < 8; ++i) {
        const int column = i == 0 ? 7 : i - 1;
        SV1LEDSelector& s = *switches[i];
        // topForBottom gives the top that puts the switch's bottom on rowsBottom.
        bindAt(*this, s, DSPParams::kInstProgChangeEnable + i, -1,
               {firstSwitch + narrow * column, topForBottom(s, w, rowsBottom), w, -1});
    }
}

InstrumentPane::~InstrumentPane() = default;

void InstrumentPane::paint(juce::Graphics& g) {
    // headerWidth is not positive only when the constructor stopped early.
    if (headerWidth <= 0) {
        paintPageBackground(g); // the single part's empty page
        return;
    }
    const SectionHeader headers[] = {{title.toRawUTF8(), margin, margin, headerWidth}};
    paintPage(g, headers);
}

// Any parameter change repaints the whole page.
void InstrumentPane::parameterChanged(const juce::String&, float) { repaint(); }

/*
 * Builds and drives one part's wave-envelope page. The constructor places a time and a level knob
 * per point in grid columns, puts the key-off, loop and modulation controls to their right, and
 * collects the full parameter ids of the part's envelope records. parameterChanged uses those ids
 * to decide when the preview must be rebuilt. updateEnvelope reads the settings back as normalised
 * values, hands them to the view's loadPreview and hides the knobs that cannot be reached. paint
 * draws the loop band and the key-off marker from the same readLoop, and the view reads live voice
 * positions through playPosition.
 */
#include "ui/editors/WaveEnvPane.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"
#include "ui/pages/PagePlacement.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>
#include <cstdlib>

using pageplacement::DesignRect;

namespace {

// Layout, design units: the rows and the columns right of the point knobs
// (the point columns follow the grid).
constexpr int kUpperRow = 50;
constexpr int kLowerRow = 135;
constexpr int kRowsBottom = 220;
constexpr DesignRect kViewRect{700, 50, 405, 80};
constexpr int kKeyOffX = 785;
constexpr int kLoopModeX = 870;
constexpr int kLoopPointX = 955;
constexpr int kModAmountX = 1125;
constexpr int kModSourceX = 1210;

// The loop band under the knob columns from the loop point to the key-off
// point (3 high, 5 above the rows' bottom plus 2), and the key-off marker
// in the gap right of the key-off point's column.
constexpr float kBandY = 215.0f;
constexpr float kBandHeight = 3.0f;
constexpr float kBandAlpha = 0.8f;
constexpr int kBandStartBefore = 14; // x = 85 x first column + this
constexpr int kBandStartAfter = 12;  // the same when the loop lies in the release
constexpr int kBandShorter = 10;
constexpr float kMarkerX = 92.0f; // x = 85 K + this
constexpr float kMarkerY = 70.0f;
constexpr float kMarkerWidth = 3.0f;
constexpr float kMarkerHeight = 110.5f; // 1.3 cell heights
constexpr float kMarkerAlpha = 0.6f;

// The key-off and loop-point values are read as steps of this count, so both come out as point
// numbers.
constexpr int kLoopValues = 8;

} // namespace

WaveEnvPane::WaveEnvPane(PluginProcessor& p, int partNumber)
    : ParameterPane(p, partNumber), view(p, partNumber), loopModeSelector(DSPParams::kOsc1WaveEnvLoopMode, true) {
    headerWidth = 15 * cellWidth - gap;
    designWidth = headerWidth + 35;
    designHeight = headerHeight + 2 * cellHeight + 30;
    const int w = knobWidth; // every control is knob-wide and a cell high
    const int h = cellHeight;

    for (int k = 0; k < kPoints; ++k) {
        const int x = margin + cellWidth * k;
        // A point's time and level records alternate, so point k's time is at Pt1Time + 2k and its
        // level at Pt1Val + 2k. For example, point 3 uses Pt1Time + 6 and Pt1Val + 6.
        pageplacement::bindAt(*this, timeKnobs[k], DSPParams::kOsc1WaveEnvPt1Time + 2 * k, -1, {x, kUpperRow, w, h});
        pageplacement::bindAt(*this, levelKnobs[k], DSPParams::kOsc1WaveEnvPt1Val + 2 * k, -1, {x, kLowerRow, w, h});
        for (SV1Knob* knob : {&timeKnobs[k], &levelKnobs[k]}) {
            // Holding either knob of a point highlights that point's segment in the view, and
            // releasing it clears the highlight with -1. Both go through highlight, so the preview
            // is rebuilt each time.
            knob->onMouseDown = [this, k] { highlight(k); };
            knob->onMouseUp = [this] { highlight(-1); };
        }
    }
    pageplacement::bindAt(*this, keyOffKnob, DSPParams::kOsc1WaveEnvKeyOffPt, -1, {kKeyOffX, kLowerRow, w, h});
    // The selector's top is computed from its height so that its bottom lines up with the knob
    // rows' bottom.
    pageplacement::bindAt(*this, loopModeSelector, DSPParams::kOsc1WaveEnvLoopMode, -1,
                          {kLoopModeX, pageplacement::topForBottom(loopModeSelector, w, kRowsBottom), w, -1});
    pageplacement::bindAt(*this, loopPointKnob, DSPParams::kOsc1WaveEnvLoopPt, -1, {kLoopPointX, kLowerRow, w, h});
    pageplacement::bindAt(*this, timeModSourceButton, DSPParams::kOsc1WaveEnvTimeModSource, -1,
                          {kModSourceX, kUpperRow, w, h});
    pageplacement::bindAt(*this, timeModKnob, DSPParams::kOsc1WaveEnvTimeModAmount, -1, {kModAmountX, kUpperRow, w, h});
    pageplacement::bindAt(*this, levelModSourceButton, DSPParams::kOsc1WaveEnvLevelModSource, -1,
                          {kModSourceX, kLowerRow, w, h});
    pageplacement::bindAt(*this, levelModKnob, DSPParams::kOsc1WaveEnvLevelModAmount, -1,
                          {kModAmountX, kLowerRow, w, h});

    // Every record from the key-off point through point 8's value counts as an envelope id, so
    // this loop relies on those records being consecutive.
    for (int record = DSPParams::kOsc1WaveEnvKeyOffPt; record <= DSPParams::kOsc1WaveEnvPt8Val; ++record)
        envelopeIds.add(PluginProcessor::getFullParamName(record, part));

    view.playPositionFunction = [this](int voice) { return playPosition(voice); };
    addAndMakeVisible(view);
}

// The view's function captures this page, so it is cleared before the page's members are
// destroyed.
WaveEnvPane::~WaveEnvPane() { view.playPositionFunction = nullptr; }

// --- Layout and painting ---------------------------------------------------------

void WaveEnvPane::resized() {
    EditorPane::resized();
    const float s = scale;
    view.layoutScale = s;
    // The design rectangle is scaled by the page's scale and truncated to whole pixels.
    view.setBounds(static_cast<int>(static_cast<float>(kViewRect.x) * s),
                   static_cast<int>(static_cast<float>(kViewRect.y) * s),
                   static_cast<int>(static_cast<float>(kViewRect.width) * s),
                   static_cast<int>(static_cast<float>(kViewRect.height) * s));
}

void WaveEnvPane::paint(juce::Graphics& g) {
    const SectionHeader headers[] = {{"WAVE ENVELOPE", margin, margin, headerWidth}};
    paintPage(g, headers);
    tul::UXDrawContext ctx(g, *this);

    const float s = scale;
    const Loop loop = readLoop();
    const int k = loop.keyOff, l = loop.loopPoint;
    // The band is drawn only with the loop on and the two points apart. For example, key-off 5 and
    // loop 2 give first = 2 and columns = 4, so the band starts at 2 x cellWidth + 14 and is 4 x
    // cellWidth - 10 wide. A release loop (loop after key-off) starts 12 in instead.
    if (loop.on && k != l) {
        const int first = std::min(k, l);
        const int columns = std::abs(k - l) + 1;
        const int start = cellWidth * first + (l < k ? kBandStartBefore : kBandStartAfter);
        tul::UXColor band = skinTable(this)[3];
        band.a = kBandAlpha;
        ctx.fillRect({static_cast<float>(start) * s, kBandY * s,
                      static_cast<float>(cellWidth * columns - kBandShorter) * s, kBandHeight * s},
                     band);
    }
    // The key-off marker is drawn even with the loop off, at x = cellWidth x k + 92.
    tul::UXColor marker = skinTable(this)[1];
    marker.a = kMarkerAlpha;
    ctx.fillRect(
        {(static_cast<float>(cellWidth * k) + kMarkerX) * s, kMarkerY * s, kMarkerWidth * s, kMarkerHeight * s},
        marker);
}

// --- Hooks the editor calls ------------------------------------------------------

void WaveEnvPane::timerUpdate() {
    // Refreshes only while the page has a parent, which saves the view's per-voice polling while
    // the page is off screen.
    if (getParentComponent() != nullptr)
        view.refreshMarkers();
}

void WaveEnvPane::parameterChanged(const juce::String& id, float) {
    // Only envelope records rebuild the preview; any other change just repaints the page.
    if (isEnvelopeId(id))
        updateEnvelope();
    repaint();
}

bool WaveEnvPane::isEnvelopeId(const juce::String& id) const {
    for (const juce::String& own : envelopeIds)
        if (id == own)
            return true;
    return false;
}

// --- The preview -------------------------------------------------------------------

WaveEnvPane::Loop WaveEnvPane::readLoop() const {
    Loop loop;
    loop.keyOff = pageplacement::stepOf(
        pageplacement::normalisedValue(processor, DSPParams::kOsc1WaveEnvKeyOffPt, part), kLoopValues);
    loop.loopPoint = pageplacement::stepOf(
        pageplacement::normalisedValue(processor, DSPParams::kOsc1WaveEnvLoopPt, part), kLoopValues);
    // Any nonzero normalised loop mode counts as loop on.
    loop.on = pageplacement::normalisedValue(processor, DSPParams::kOsc1WaveEnvLoopMode, part) != 0.0f;
    return loop;
}

void WaveEnvPane::updateEnvelope() {
    const Loop loop = readLoop();
    WaveEnvelopeView::Settings settings;
    settings.keyOffPoint = loop.keyOff;
    settings.loopPoint = loop.loopPoint;
    settings.loopOn = loop.on;
    for (int k = 0; k < kPoints; ++k) {
        settings.times[k] = pageplacement::normalisedValue(processor, DSPParams::kOsc1WaveEnvPt1Time + 2 * k, part);
        settings.levels[k] = pageplacement::normalisedValue(processor, DSPParams::kOsc1WaveEnvPt1Val + 2 * k, part);
    }
    view.loadPreview(settings);

    // With the loop in the release, the points after the loop point are
    // never reached.
    const int lastInUse = loop.on && loop.keyOff < loop.loopPoint ? loop.loopPoint : kPoints - 1;
    for (int k = 0; k < kPoints; ++k) {
        pageplacement::showChild(*this, levelKnobs[k], k <= lastInUse);
        pageplacement::showChild(*this, timeKnobs[k], k <= lastInUse);
    }
    pageplacement::showChild(*this, loopPointKnob, loop.on);
    repaint();
}

void WaveEnvPane::highlight(int point) {
    // The point is stored before the rebuild because loadPreview sets the hovered segment from
    // highlightPoint, unless a drag is in progress.
    view.highlightPoint = point;
    updateEnvelope();
}

DSPKernel::Part::PlayPos WaveEnvPane::playPosition(int voice) const {
    // A part index outside the kernel's parts gets the silent read-out instead of indexing
    // parts[].
    if (part < 0 || part >= DSPKernel::kNumParts)
        return {-1, -1, 0, 0.0f, 0.0f};
    return processor.kernel.parts[part].waveEnvPlayPos(voice);
}

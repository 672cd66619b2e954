/*
 * Builds a preview page that holds one part's filter, wavetable and envelope views, binds them to
 * that part's parameters through the pane's id suffix, and places them at fixed design rectangles
 * scaled to the pane's width. A timer calls refresh every few milliseconds. Refresh pushes the
 * wavetable selection, the wave and start positions and the per-voice markers into both wavetable
 * views, updates the filter view, and reloads the wave-envelope preview only when its settings
 * differ from the last ones loaded. Each tick first brings the pane in front of later siblings
 * that are not always-on-top. The constructor runs one refresh before starting the timer.
 */
#include "ui/editor/ViewPreviewPane.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"
#include "ui/pages/PagePlacement.h"

#include <algorithm>
#include <iterator>

namespace {

// Timer period in milliseconds; each tick both re-raises the pane and runs a full refresh, so this
// sets how often every view is updated.
constexpr int kTimerMs = 5;

using pageplacement::DesignRect;
// Design-space rectangles given as x, y, width and height, which resized multiplies by the current
// scale. The upper row starts at y 50, below its headers at y 20. The lower row starts at 355,
// below its headers at 325.
constexpr DesignRect kFilterPlace{20, 50, 482, 255};
constexpr DesignRect kStackPlace{522, 50, 262, 175};
constexpr DesignRect kSinglePlace{804, 50, 262, 175};
constexpr DesignRect kFilterEnvPlace{20, 355, 405, 150};
constexpr DesignRect kAmpEnvPlace{445, 355, 405, 150};
constexpr DesignRect kWaveEnvPlace{870, 355, 405, 80};

// The wavetable title's width of 544 ends at 1066, the right edge of the single-wave view (804 +
// 262), so it spans both wavetable views.
constexpr ParameterPane::SectionHeader kHeaders[] = {
    {"FILTER", 20, 20, 482},           {"WAVETABLE", 522, 20, 544},
    {"FILTER ENVELOPE", 20, 325, 405}, {"VOLUME ENVELOPE", 445, 325, 405},
    {"WAVE ENVELOPE", 870, 325, 405},
};

// Wave and start position: 64 steps over the continuous range.
int positionOf(float normalised) { return std::clamp(static_cast<int>(normalised * 64.0f), 0, 63); }

} // namespace

// The initializer list builds every view first; the body then wires parameters and play-position
// sources, adds the views, and refreshes once before the timer starts.
ViewPreviewPane::ViewPreviewPane(PluginProcessor& p, int partNumber, int width, int height)
    : ParameterPane(p, partNumber),
      filterView(p.kernel, partNumber),
      stackView(p),
      singleView(p),
      waveEnvelope(p, partNumber) {
    designWidth = width;
    designHeight = height;
    juce::AudioProcessorValueTreeState& tree = p.parameters;

    // idSuffix, inherited from the base pane, selects this part's copies of the cutoff, resonance
    // and revision records.
    filterView.attachFilterParams(tree, DSPParams::kFilterFreq, DSPParams::kFilterReso, DSPParams::kSV1Revision,
                                  idSuffix);
    // Both wavetable views share the kernel's wavetable memory and follow the same wave parameter;
    // only the mode set below tells them apart.
    for (WavetableView* view : {&stackView, &singleView}) {
        view->waveMemory = &p.kernel.synthData.wavetable;
        view->attachWaveParam(tree, DSPParams::kOsc1Wave, idSuffix);
    }
    stackView.mode = WavetableView::kModeStack;
    singleView.mode = WavetableView::kModeSingleWave;

    // The part number is captured by value, but the processor is captured by reference, so these
    // lambdas rely on the processor outliving the pane.
    const int n = partNumber;
    filterEnvelope.attachEnvelopeParams(tree, DSPParams::kFilterEnvAttack, DSPParams::kFilterEnvDecay,
                                        DSPParams::kFilterEnvSustain, DSPParams::kFilterEnvRelease,
                                        DSPParams::kFilterEnvDelay, idSuffix);
    filterEnvelope.playPositionFunction = [&p, n](int v) { return p.kernel.parts[n].filterEnvPlayPos(v); };
    // A delay record of -1 leaves the volume envelope without a delay binding, because
    // attachEnvelopeParams binds a delay only for records of 0 or above.
    ampEnvelope.attachEnvelopeParams(tree, DSPParams::kAmpEnvAttack, DSPParams::kAmpEnvDecay, DSPParams::kAmpEnvSustain,
                                     DSPParams::kAmpEnvRelease, -1, idSuffix);
    ampEnvelope.playPositionFunction = [&p, n](int v) { return p.kernel.parts[n].ampEnvPlayPos(v); };
    // Each play-position function maps a voice index to that voice's position in the matching
    // envelope of this part; EnvelopeView::paintMarkers calls it once per voice on every paint.
    waveEnvelope.playPositionFunction = [&p, n](int v) { return p.kernel.parts[n].waveEnvPlayPos(v); };

    for (juce::Component* view : std::initializer_list<juce::Component*>{&filterView, &stackView, &singleView,
                                                                         &filterEnvelope, &ampEnvelope, &waveEnvelope})
        addAndMakeVisible(view);
    // Refreshing before the timer starts means the first paint already has wavetable positions,
    // markers and a loaded wave-envelope preview.
    refresh();
    startTimer(kTimerMs);
}

// Stops ticks in the destructor body, before the member views are destroyed; the Timer base would
// only stop after them.
ViewPreviewPane::~ViewPreviewPane() { stopTimer(); }

void ViewPreviewPane::paint(juce::Graphics& g) { paintPage(g, kHeaders); }

void ViewPreviewPane::resized() {
    // The scale is recomputed before any view is placed, because every placement below multiplies
    // by it.
    scale = scaleForWidth();
    auto place = [this](GenComponent& view, const DesignRect& r) {
        view.setScaledBounds(r.x, r.y, r.width, r.height, scale);
    };
    place(filterView, kFilterPlace);
    place(stackView, kStackPlace);
    place(singleView, kSinglePlace);
    place(filterEnvelope, kFilterEnvPlace);
    place(ampEnvelope, kAmpEnvPlace);
    place(waveEnvelope, kWaveEnvPlace);
}

// Reads a record's normalised value for this pane's part through the shared placement helper.
float ViewPreviewPane::normalised(int record) const { return pageplacement::normalisedValue(processor, record, part); }

void ViewPreviewPane::refresh() {
    // This part's engine state, read below for the live voice markers.
    const DSPKernel::Part& engine = processor.kernel.parts[part];
    for (WavetableView* view : {&stackView, &singleView}) {
        // Both views receive identical state. The wavetable index is split into
        // dsp::kSelectableTables steps, and wave and start into 64 positions: 0.5 gives int(32.0)
        // = 32, while 1.0 gives 64 and is clamped to 63.
        view->wavetable = pageplacement::stepOf(normalised(DSPParams::kOsc1Wavetable), dsp::kSelectableTables);
        view->wave = positionOf(normalised(DSPParams::kOsc1Wave));
        view->start = positionOf(normalised(DSPParams::kOsc1Start));
        // For each voice, waveMarker(v, 1) supplies the position and level drawn as that voice's
        // marker.
        for (int v = 0; v < WavetableView::kVoices; ++v) {
            const DSPKernel::Part::WaveMarker marker = engine.waveMarker(v, 1);
            view->voicePos[v] = marker.position;
            view->voiceLevel[v] = marker.level;
        }
        view->repaint();
    }
    // The filter view recomputes its curve, while the two envelope views only repaint, since their
    // values already arrive through their own attachments.
    filterView.update();
    filterEnvelope.repaint();
    ampEnvelope.repaint();

    WaveEnvelopeView::Settings settings;
    // Key-off and loop points are split into WaveEnvelopeView::kPoints steps; any nonzero
    // normalised loop mode counts as on.
    settings.keyOffPoint =
        pageplacement::stepOf(normalised(DSPParams::kOsc1WaveEnvKeyOffPt), WaveEnvelopeView::kPoints);
    settings.loopPoint = pageplacement::stepOf(normalised(DSPParams::kOsc1WaveEnvLoopPt), WaveEnvelopeView::kPoints);
    settings.loopOn = normalised(DSPParams::kOsc1WaveEnvLoopMode) != 0.0f;
    // Times and levels are interleaved records: point k reads kOsc1WaveEnvPt1Time + 2k and
    // kOsc1WaveEnvPt1Val + 2k, so point 2 reads offsets of 4.
    for (int k = 0; k < WaveEnvelopeView::kPoints; ++k) {
        settings.times[k] = normalised(DSPParams::kOsc1WaveEnvPt1Time + 2 * k);
        settings.levels[k] = normalised(DSPParams::kOsc1WaveEnvPt1Val + 2 * k);
    }
    const WaveEnvelopeView::Settings& last = previewSettings;
    // Every field is compared with the last loaded settings. The first call always loads, because
    // havePreview starts false. Later calls skip loadPreview when nothing changed, but the view
    // still repaints so its markers move.
    const bool same = havePreview && settings.keyOffPoint == last.keyOffPoint && settings.loopPoint == last.loopPoint &&
                      settings.loopOn == last.loopOn &&
                      std::equal(std::begin(settings.times), std::end(settings.times), std::begin(last.times)) &&
                      std::equal(std::begin(settings.levels), std::end(settings.levels), std::begin(last.levels));
    if (!same) {
        waveEnvelope.loadPreview(settings);
        previewSettings = settings;
        havePreview = true;
    }
    waveEnvelope.repaint();
}

void ViewPreviewPane::timerCallback() {
    // With no parent the pane is in no editor yet, so the tick skips both raising and refreshing.
    juce::Component* parent = getParentComponent();
    if (parent == nullptr)
        return;
    // The editor puts pages it shows in front; this page stays above them
    // (below only what stays on top of everything).
    for (int i = parent->getIndexOfChildComponent(this) + 1; i < parent->getNumChildComponents(); ++i)
        if (!parent->getChildComponent(i)->isAlwaysOnTop()) {
            // One later sibling that is not always-on-top is enough to raise the pane.
            // toFront(false) does this without taking keyboard focus, and the loop stops there.
            toFront(false);
            break;
        }
    // Refresh runs on every tick that has a parent, whether or not the pane was raised.
    refresh();
}

/*
 * Draws a filter's magnitude response over a fixed grid and turns drags into cutoff and resonance
 * steps. The black background and the grid are painted into the still layer, which setScaledBounds
 * invalidates. The curve is painted over that layer from responseCurve, and only update() refills
 * responseCurve. paintOverChildren draws nothing until update() has filled it once. plotFor gives
 * the rectangle that both paths share, and the attachments' callbacks write the parameter mirrors
 * that update() and the drag read.
 */
#include "ui/editors/FilterView.h"

#include "ui/editors/ViewSupport.h"
#include "ui/toolkit/PlotStyle.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr float kFilterFillAlpha = 0.6f;

// Plot insets in design units: left, top, right, bottom.
constexpr float kPlotLeft = 45.0f, kPlotTop = 25.0f, kPlotRight = 10.0f, kPlotBottom = 15.0f;
// The axis spans 10 Hz x 6000.
const float kLogSpan = std::log(6000.0f);

// The frequency labels' boxes (PlotStyle.h) start this far down.
constexpr float kLabelTop = 10.0f;     // design units
constexpr float kDbLabelRight = 45.0f; // design units, less 6 pixels: the labels' right edge
constexpr float kGridDb[] = {-36.0f, -24.0f, -12.0f, 12.0f, 24.0f};

} // namespace

FilterView::Plot FilterView::plotFor(float width, float height, float s) {
    Plot p{};
    p.left = kPlotLeft * s;
    p.top = kPlotTop * s;
    p.width = width - (kPlotLeft + kPlotRight) * s;
    p.height = height - (kPlotTop + kPlotBottom) * s;
    // The grid width is the plot width truncated to whole pixels, less one, with 0.1 of slack so a
    // width a hair under an integer counts as that integer: 300.95 gives trunc(301.05) - 1 = 300.
    p.gridWidth = std::trunc(p.width + 0.1f) - 1.0f;
    return p;
}

// 10 Hz lands on left and 60 kHz on left + gridWidth; 774.6 Hz, the geometric middle (10 x
// sqrt(6000)), lands halfway across.
float FilterView::Plot::xOfHz(float hz) const { return left + gridWidth * std::log(hz / kLowestHz) / kLogSpan; }

// +24 dB maps to top, -36 dB to top + height, and 0 dB to 24 / 60 = 0.4 of the height down.
float FilterView::Plot::yOfDb(float db) const { return top + height * (kTopDb - db) / kRangeDb; }

FilterView::FilterView(DSPKernel& kernel, int partNumber) : engine(kernel), part(partNumber) {
    setUpSkinFont(12.0f); // the skin typeface stands for the view's "DINRegular"
    textName = "DINRegular";
    addAndMakeVisible(still);
}

FilterView::~FilterView() = default;

void FilterView::attachFilterParams(juce::AudioProcessorValueTreeState& tree, int cutoffRecord, int resonanceRecord,
                                    int revisionRecord, juce::String suffix) {
    // Each old attachment is destroyed before its replacement is made, so two attachments to one
    // stage are never alive together.
    cutoffAttachment.reset();
    cutoffAttachment = viewsupport::attachRecord(tree, cutoffRecord, suffix, [this](float v) { cutoff = v; });
    resonanceAttachment.reset();
    resonanceAttachment = viewsupport::attachRecord(tree, resonanceRecord, suffix, [this](float v) { resonance = v; });
    revisionAttachment.reset();
    revisionAttachment = viewsupport::attachRecord(tree, revisionRecord, {}, [this](float v) {
        // The small offset keeps a value stored a hair under a whole number from truncating to the
        // one below: 0.99999 gives 1. Negative values clamp to 0.
        revision = static_cast<int>(std::clamp(v + 0.0001f, 0.0f, 1.0e6f));
    });
}

void FilterView::update() {
    float pitch = dsp::filterPitchOfCutoff(cutoff);
    float mapped = dsp::mappedResonance(resonance, revision);
    if (part >= 0 && part < DSPKernel::kNumParts) {
        // The live voice's values are already in the model's units.
        const DSPKernel::Part& p = engine.parts[part];
        DSPKernel::Part::FilterReadout live{};
        if (p.filterReadout(p.newestVoiceInUse(), live)) {
            pitch = live.pitch;
            mapped = live.resonance;
        }
    }
    // curvePending starts true, so the first call always computes a curve; after that only a
    // change of pitch or mapped resonance does.
    if (!curvePending && pitch == shownPitch && mapped == shownResonance)
        return;
    filter.init();
    filter.setMidiPitchAndNormReso(pitch, mapped);
    filter.getLogResponseCurve(responseCurve, kCurvePoints, kLowestHz, kHighestHz);
    shownPitch = pitch;
    shownResonance = mapped;
    curvePending = false;
    repaint();
}

// --- Painting -----------------------------------------------------------------

void FilterView::resized() { still.setBounds(getLocalBounds()); }

void FilterView::setScaledBounds(int x, int y, int width, int height, float scale) {
    GenComponent::setScaledBounds(x, y, width, height, scale);
    still.invalidate();
}

void FilterView::paintStill(juce::Graphics& g) {
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    tul::UXDrawContext ctx(g, width, height);
    ctx.fillRect({0.0f, 0.0f, width, height}, viewsupport::kBlack);
    paintGrid(ctx, plotFor(width, height, layoutScale));
}

void FilterView::paintOverChildren(juce::Graphics& g) {
    // Nothing is drawn until update() has produced a first curve, so the zero-filled responseCurve
    // is never plotted.
    if (curvePending)
        return;
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const tul::UXColor curveColour = skinTable(this)[13];
    const tul::UXColor fillColour{curveColour.r, curveColour.g, curveColour.b, kFilterFillAlpha};
    tul::UXDrawContext ctx(g, width, height);
    paintCurve(ctx, plotFor(width, height, layoutScale), fillColour, curveColour);
}

void FilterView::paintGrid(tul::UXDrawContext& ctx, const Plot& plot) {
    const float s = layoutScale;
    const float bottom = plot.top + plot.height;
    const float right = plot.left + plot.width;

    // Every 1 to 10 of each decade, to 60 kHz, and the right edge.
    for (float decade = kLowestHz; decade < kHighestHz; decade *= 10.0f)
        for (int m = 1; m <= 10 && decade * static_cast<float>(m) <= kHighestHz; ++m) {
            const float x = plot.xOfHz(decade * static_cast<float>(m));
            ctx.moveTo(x, plot.top);
            ctx.lineTo(x, bottom);
        }
    // The right edge sits at left + width, a little beyond left + gridWidth where xOfHz puts 60
    // kHz.
    ctx.moveTo(right, plot.top);
    ctx.lineTo(right, bottom);
    ctx.drawPath(plotstyle::kGridColour);

    font.size = plotstyle::labelTextSize(plot.height);
    for (const plotstyle::DecadeLabel& label : plotstyle::kDecadeLabels)
        ctx.drawText(label.text,
                     {plot.xOfHz(label.hz) + plotstyle::kLabelInset, kLabelTop * s, plotstyle::kLabelBoxWidth,
                      plotstyle::kLabelBoxHeight},
                     &font, plotstyle::kLabelColour, 0);

    for (const float db : kGridDb) {
        ctx.moveTo(plot.left, plot.yOfDb(db));
        ctx.lineTo(right, plot.yOfDb(db));
    }
    ctx.drawPath(plotstyle::kGridColour);
    ctx.moveTo(plot.left, plot.yOfDb(0.0f));
    ctx.lineTo(right, plot.yOfDb(0.0f));
    ctx.drawPath(plotstyle::kZeroLineColour);

    // A plot under 100 pixels high labels -36, -12 and +12 dB; a taller one labels every 12 dB
    // from -36 to +24.
    const int dbStep = plot.height < 100.0f ? 24 : 12;
    for (int db = -36; db < 25; db += dbStep) {
        char text[16];
        // Only 0 gets the unit; other labels read like "-24 " with a trailing space.
        std::snprintf(text, sizeof text, "%+d %s", db, db == 0 ? "dB" : "");
        // Right-aligned, ending 6 pixels left of the plot; the box starts at
        // the view's left edge so that "+0 dB" is never cut at small scales.
        ctx.drawText(text,
                     {0.0f, plot.yOfDb(static_cast<float>(db)) - plotstyle::kLevelLabelRise, kDbLabelRight * s - 6.0f,
                      plotstyle::kLevelLabelHeight},
                     &font, plotstyle::kLabelColour, 2);
    }
}

void FilterView::addCurvePath(tul::UXDrawContext& ctx, const Plot& plot, bool closeAlongBottom) {
    // Column k of the plot stands for 10 x 6000^(k / width), point j of
    // the curve for 10 x 6000^(j / 2048): both compared by their exponents.
    const float startY = plot.yOfDb(responseCurve[0]);
    ctx.moveTo(plot.left, startY);
    float lastX = plot.left;
    int used = 0;
    for (int k = 1; static_cast<float>(k) < plot.width; ++k) {
        const float column = static_cast<float>(k) / plot.width;
        // A column is skipped when the point last used already lies past it, as when the plot is
        // wider than 2048 pixels, or once every point has been used.
        if (column < static_cast<float>(used) / kCurvePoints || used >= kCurvePoints - 1)
            continue;
        float loudest = -std::numeric_limits<float>::infinity();
        // Each drawn column takes the loudest point after the last used one, up to the first point
        // at or past the column, so a narrow resonance peak between columns is not lost. At a
        // width of 1024, column k takes points 2k - 1 and 2k.
        int j = used + 1;
        for (; j < kCurvePoints; ++j) {
            loudest = std::max(loudest, responseCurve[j]);
            if (static_cast<float>(j) / kCurvePoints >= column)
                break;
        }
        // If no point reaches the column, j ends at 2048 and is held to 2047, so every later
        // column is skipped.
        used = std::min(j, kCurvePoints - 1);
        lastX = plot.left + static_cast<float>(k);
        ctx.lineTo(lastX, plot.yOfDb(loudest));
    }
    // For the fill, the path goes down to the bottom, back to the left edge and up to the start,
    // enclosing the area under the curve.
    if (closeAlongBottom) {
        const float bottom = plot.top + plot.height;
        ctx.lineTo(lastX, bottom);
        ctx.lineTo(plot.left, bottom);
        ctx.lineTo(plot.left, startY);
    }
}

void FilterView::paintCurve(tul::UXDrawContext& ctx, const Plot& plot, tul::UXColor fill, tul::UXColor line) {
    ctx.pushClipRect({plot.left, plot.top, plot.width, plot.height});
    // The closed path is filled, then built again open and stroked, so the outline has no bottom
    // or side edges. The clip cuts off levels above +24 dB or below -36 dB.
    addCurvePath(ctx, plot, true);
    ctx.fillPath(fill);
    addCurvePath(ctx, plot, false);
    ctx.drawPath(line);
    ctx.popClipRect();
}

// --- Mouse --------------------------------------------------------------------

void FilterView::mouseDown(const juce::MouseEvent& e) { dragAnchor = e.position; }

void FilterView::mouseDrag(const juce::MouseEvent& e) {
    const float dx = e.position.x - dragAnchor.x;
    const float dy = e.position.y - dragAnchor.y;
    // The anchor moves with each event, so each step sends only the motion since the last one,
    // scaled by the view's size: a drag across the whole width adds kDragGain to the cutoff.
    dragAnchor = e.position;
    // The attachments call back at once: the mirrors hold each step's value
    // before the next event.
    viewsupport::sendDragStep(cutoffAttachment.get(),
                              cutoff + viewsupport::kDragGain * dx / static_cast<float>(getWidth()));
    // Screen y grows downward, so dragging up raises the resonance.
    viewsupport::sendDragStep(resonanceAttachment.get(),
                              resonance - viewsupport::kDragGain * dy / static_cast<float>(getHeight()));
}

void FilterView::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) {}

/*
 * Draws an envelope from its stored stage settings by running an envelope model tick by tick and
 * caching one curve height and tick count per pixel column. Live voice markers are overlaid by
 * matching each voice's step against those tick counts. A static table, filled on first
 * construction, gives the ticks an attack takes at each setting step; updateTimes uses it for the
 * stage boundaries and the horizontal scale. Parameter changes arrive through attachments, mark
 * the cache dirty and invalidate the still image, and layOut rebuilds the columns before the curve
 * or the markers paint. Dragging moves sustain vertically and the pressed stage horizontally.
 */
#include "ui/editors/EnvelopeView.h"

#include "ui/editors/ViewSupport.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>
#include <cmath>

int EnvelopeView::sTicksTable[kTicksTableSize] = {};
bool EnvelopeView::ticksTableInitialized = false;

namespace {

constexpr float kMargin = 8.0f;              // design units on every side of the curve area
constexpr float kSettingStep = 0.007874016f; // one of 127 steps of a setting
constexpr float kFillAlpha = 0.6f;           // delay to sustain
constexpr float kReleaseFillAlpha = 0.4f;    // release
constexpr float kAttackRegion = 0.1f;        // presses left of this share of the width move the attack
constexpr float kReleaseRegion = 0.9f;       // presses right of this share move the release

// A setting 0 to 1 as a table index 0 to 127 (the model's own rule).
int settingIndex(float v) {
    // Zero, negative and NaN settings all map to index 0, since each fails v > 0. A setting of 0.5
    // gives int(63.5) = 63, and 1.0 gives 127, capped at the table's last index.
    if (!(v > 0.0f))
        return 0;
    return std::min(static_cast<int>(v * 127.0f), EnvelopeView::kTicksTableSize - 1);
}

// For each index, runs a fresh model with only the attack varied and counts calc calls until the
// state reaches decay, so each entry is that attack's length in ticks.
void fillTicksTable() {
    dsp::SV1Env m;
    for (int i = 0; i < EnvelopeView::kTicksTableSize; ++i) {
        m.attack = static_cast<float>(i) * kSettingStep;
        m.decay = 0.1f;
        m.release = 0.1f;
        m.sustain = 1.0f;
        m.delay = 0.0f;
        m.start();
        int count = 0;
        do {
            m.calc();
            ++count;
        } while (m.state.load(std::memory_order_relaxed) < dsp::kEnvDecay);
        EnvelopeView::sTicksTable[i] = count;
    }
}

} // namespace

EnvelopeView::EnvelopeView() {
    // The table is shared by every view and filled only by the first constructor; later views
    // reuse it.
    if (!ticksTableInitialized) {
        fillTicksTable();
        ticksTableInitialized = true;
    }
    // Sets stage boundaries from the default cached values before any attachment has delivered
    // real ones.
    updateTimes();
    addAndMakeVisible(still);
}

EnvelopeView::~EnvelopeView() = default;

// --- Binding and values ------------------------------------------------------

void EnvelopeView::attachEnvelopeParams(juce::AudioProcessorValueTreeState& tree, int attack, int decay, int sustain,
                                        int release, int delay, juce::String suffix) {
    // Each binding replaces any earlier attachment and routes the parameter's value into one of
    // this view's cached members through setStage.
    auto bind = [&](std::unique_ptr<juce::ParameterAttachment>& attachment, int record, float& cached) {
        attachment.reset();
        attachment = viewsupport::attachRecord(tree, record, suffix, [this, &cached](float v) { setStage(cached, v); });
    };
    bind(attackAttachment, attack, attackValue);
    bind(decayAttachment, decay, decayValue);
    bind(sustainAttachment, sustain, sustainValue);
    bind(releaseAttachment, release, releaseValue);
    // With a negative delay record the delay stays unbound, so delayValue keeps its current value.
    if (delay >= 0)
        bind(delayAttachment, delay, delayValue);
}

// Marks the columns for rebuilding, recomputes the stage boundaries, and invalidates the still
// image so it repaints.
void EnvelopeView::setStage(float& cached, float value) {
    cached = value;
    dirty = true;
    updateTimes();
    still.invalidate();
}

void EnvelopeView::updateTimes() {
    model.attack = attackValue;
    model.decay = decayValue;
    model.sustain = sustainValue;
    model.release = releaseValue;
    // Delay ticks grow quadratically with the setting index as d*d/8 + d; index 16 gives 256/8 +
    // 16 = 48 ticks, and index 0 gives none.
    const int d = settingIndex(delayValue);
    const int delayTicks = d * d / 8 + d;
    model.delay = static_cast<float>(delayTicks);

    // Stage ends are cumulative tick counts: attack after delay, decay after attack, then
    // kSustainTicks of sustain before release begins.
    attackEnd = delayTicks + sTicksTable[settingIndex(attackValue)];
    decayEnd = attackEnd + sTicksTable[settingIndex(decayValue)];
    releaseStart = decayEnd + kSustainTicks;
    const int shown = releaseStart + sTicksTable[settingIndex(releaseValue)];
    // The shown span runs 1% past the release end, so 1000 ticks become 1010. An all-zero span
    // still gets 1, so pixelsPerTick never divides by zero.
    totalTicks = shown > 0 ? static_cast<int>(shown * 1.01) : 1;
    // The decay and release times above are measured with the attack's
    // table: they only set the scale and the stage lines; the curve comes
    // from the model.
}

void EnvelopeView::setScaledBounds(int x, int y, int width, int height, float scale) {
    // Marking dirty before the base call lets the next layOut rebuild the columns for the new
    // size.
    dirty = true;
    GenComponent::setScaledBounds(x, y, width, height, scale);
    still.invalidate();
}

void EnvelopeView::resized() { still.setBounds(getLocalBounds()); }

// --- Painting -----------------------------------------------------------------

EnvelopeView::Area EnvelopeView::layOut() {
    const float s = layoutScale;
    // Margins scale with layoutScale: 8 units at scale 1.5 give 12 pixels on each side.
    marginTop = marginBottom = marginLeft = marginRight = kMargin * s;
    Area a{};
    a.w = static_cast<float>(getWidth()) - marginLeft - marginRight;
    a.h = static_cast<float>(getHeight()) - marginTop - marginBottom;
    // Maps the whole shown span of ticks onto the inner width; buildColumns advances its running
    // position by this much per model tick.
    a.pixelsPerTick = a.w / static_cast<float>(totalTicks);
    // The cache belongs to one area size: a size set by any path other
    // than setScaledBounds rebuilds it too, so no column is read that it
    // does not hold.
    if (dirty || a.w != cacheWidth || a.h != cacheHeight)
        buildColumns(a.w, a.h, a.pixelsPerTick);
    return a;
}

void EnvelopeView::paintStill(juce::Graphics& g) {
    const float viewWidth = static_cast<float>(getWidth());
    const float viewHeight = static_cast<float>(getHeight());
    tul::UXDrawContext ctx(g, viewWidth, viewHeight);
    ctx.fillRect({0.0f, 0.0f, viewWidth, viewHeight}, viewsupport::kBlack);
    // layOut runs before drawing so the columns match the current size and settings.
    const Area a = layOut();
    ctx.originX = marginLeft;
    ctx.originY = marginTop;
    // Moving the origin into the margins lets the grid and the curve draw in inner-area
    // coordinates.
    viewsupport::drawTimeGrid(ctx, a.w, a.h, totalTicks, a.pixelsPerTick);
    paintCurve(ctx, a.w, a.h, skinTable(this)[13]);
}

void EnvelopeView::paintOverChildren(juce::Graphics& g) {
    // The markers read the column cache too, so layOut runs here as well; it rebuilds only when
    // dirty or resized.
    layOut();
    tul::UXDrawContext ctx(g, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
    ctx.originX = marginLeft;
    ctx.originY = marginTop;
    paintMarkers(ctx, skinTable(this)[13]);
}

void EnvelopeView::buildColumns(float w, float h, float pixelsPerTick) {
    // Makes one column per inner pixel plus 10 spare ones, at least 1 in all. Every column starts
    // at the bottom (height h) with zero ticks.
    columnCount = std::max(1, static_cast<int>(std::ceil(std::max(w, 0.0f))) + 10);
    columnY.assign(static_cast<std::size_t>(columnCount), h);
    columnTicks.assign(static_cast<std::size_t>(columnCount), 0);

    // The model restarts on every rebuild, so the curve always shows a fresh note under the
    // current settings.
    model.start();
    bool attackOver = false, attackSeen = false, decaySeen = false, releaseSeen = false;
    // The running position is kept in double: a float would stop moving on
    // wide areas with tiny steps.
    double x = 0.0;
    int n = 0;
    // Only columns inside the inner width are simulated, and column 0 keeps its starting values.
    // For example, a width of 300.6 computes columns 1 to 299.
    const int computed = w >= 2.0f ? static_cast<int>(w) : 1; // columns 0 to computed - 1
    for (int c = 1; c < computed; ++c) {
        // Runs ticks until the running position reaches this column, so a column may cover many
        // ticks. When pixelsPerTick exceeds 1, one tick spans several columns that repeat its
        // value.
        while (static_cast<int>(x) < c) {
            model.calc();
            ++n;
            // The peak gets a column of its own: the step that ends the
            // attack does not move on.
            if (!attackOver && model.state.load(std::memory_order_relaxed) >= dsp::kEnvDecay) {
                attackOver = true;
                break;
            }
            x += static_cast<double>(pixelsPerTick);
        }
        const auto i = static_cast<std::size_t>(c);
        // The value is flipped so that 1 sits at the top: 0.25 in a 100-pixel area lands at y 75.
        columnY[i] = (1.0f - model.value) * h;
        columnTicks[i] = n;
        const juce::Point<float> here(static_cast<float>(c), columnY[i]);
        // Each stage point is the first column whose tick count reaches that boundary, and each is
        // set once per rebuild.
        if (!attackSeen && n >= attackEnd) {
            attackPoint = here;
            attackSeen = true;
        }
        if (!decaySeen && n >= decayEnd) {
            decayPoint = here;
            decaySeen = true;
        }
        if (!releaseSeen && n >= releaseStart) {
            // The model enters release at this column, so the columns after it follow the release.
            model.startRelease();
            releasePoint = here;
            releaseSeen = true;
        }
    }
    // Spare columns copy the last computed column's height and tick count.
    for (int c = computed; c < columnCount; ++c) {
        columnY[static_cast<std::size_t>(c)] = columnY[static_cast<std::size_t>(computed - 1)];
        columnTicks[static_cast<std::size_t>(c)] = columnTicks[static_cast<std::size_t>(computed - 1)];
    }
    // Recording the size lets layOut notice a size change even when dirty was not set.
    cacheWidth = w;
    cacheHeight = h;
    dirty = false;
}

void EnvelopeView::paintCurve(tul::UXDrawContext& ctx, float w, float h, tul::UXColor colour) {
    const tul::UXColor fill{colour.r, colour.g, colour.b, kFillAlpha};
    const tul::UXColor releaseFill{colour.r, colour.g, colour.b, kReleaseFillAlpha};
    // The column where the fill switches from the main alpha to the release alpha, truncated from
    // the release point's x.
    const int split = static_cast<int>(releasePoint.x);
    auto columnsDrawn = [&](int c) { return c < columnCount && static_cast<float>(c) < w; };

    // Delay to sustain at 0.6, the release at 0.4.
    ctx.moveTo(0.0f, columnY[0]);
    // At the split column the path drops to the bottom and is filled at the main alpha. A new path
    // then runs from the bottom to the release point and continues, and the final fill uses the
    // release alpha. If the split is never reached, the whole area is filled once at the release
    // alpha.
    for (int c = 1; columnsDrawn(c); ++c) {
        const float x = static_cast<float>(c);
        ctx.lineTo(x, columnY[static_cast<std::size_t>(c)]);
        if (c == split) {
            ctx.lineTo(x, h);
            ctx.fillPath(fill);
            ctx.moveTo(x, h);
            ctx.lineTo(releasePoint.x, releasePoint.y);
        }
    }
    ctx.fillPath(releaseFill);

    // Outline and stage lines.
    ctx.moveTo(0.0f, columnY[0]);
    for (int c = 1; columnsDrawn(c); ++c)
        ctx.lineTo(static_cast<float>(c), columnY[static_cast<std::size_t>(c)]);
    // Vertical lines from each stage point down to the bottom mark the stage boundaries.
    for (const juce::Point<float>& p : {attackPoint, decayPoint, releasePoint}) {
        ctx.moveTo(p.x, p.y);
        ctx.lineTo(p.x, h);
    }
    ctx.drawPath(colour);
}

void EnvelopeView::paintMarkers(tul::UXDrawContext& ctx, tul::UXColor colour) {
    // With no play-position source there are no markers to draw.
    if (!playPositionFunction)
        return;
    constexpr int kVoices = tul::kNumVoices;
    DSPKernel::Part::PlayPos positions[kVoices];
    bool done[kVoices];
    for (int v = 0; v < kVoices; ++v) {
        positions[v] = playPositionFunction(v);
        const int stage = positions[v].stage;
        // A voice is skipped when its step is negative or its stage lies outside delay through
        // release.
        done[v] = positions[v].step < 0 || stage < dsp::kEnvDelay || stage > dsp::kEnvRelease;
    }
    const float s = layoutScale;
    // Columns are scanned from left to right, and each voice is drawn at the first column that
    // reaches its position and then marked done, so each voice gets at most one marker.
    for (int c = 0; c < columnCount; ++c) {
        const auto i = static_cast<std::size_t>(c);
        for (int v = 0; v < kVoices; ++v) {
            if (done[v])
                continue;
            const DSPKernel::Part::PlayPos& p = positions[v];
            const bool released = p.stage == dsp::kEnvRelease;
            // Ticks of the curve that the voice's step counter stands for.
            const int step = released ? p.step + releaseStart : p.step;
            // A voice not yet in release is also placed once the scan reaches the release point,
            // so a sustaining voice whose step runs past releaseStart stops there.
            const bool here = columnTicks[i] >= step || (!released && static_cast<float>(c) >= releasePoint.x);
            if (!here)
                continue;
            float x = 0.0f, y = columnY[0];
            if (c > 0) {
                const int before = columnTicks[i - 1];
                // Interpolates by where the step falls between the previous column's tick count
                // and this one's. With counts of 40 and 50 and a step of 45, t is 0.5, so the
                // marker sits half a pixel past column c - 1.
                const float f = columnTicks[i] > before
                                    ? static_cast<float>(step - before) / static_cast<float>(columnTicks[i] - before)
                                    : 0.0f;
                const float t = std::clamp(f, 0.0f, 1.0f);
                x = static_cast<float>(c - 1) + t;
                y = columnY[i - 1] + (columnY[i] - columnY[i - 1]) * t;
            }
            viewsupport::fillVoiceMarker(ctx, x, y, s, colour);
            done[v] = true;
        }
    }
}

// --- Mouse --------------------------------------------------------------------

float* EnvelopeView::cachedValueOf(int target) {
    // Any target other than attack or release maps to decay, matching the middle region in
    // mouseDown.
    switch (target) {
    case kDragAttack: return &attackValue;
    case kDragRelease: return &releaseValue;
    default: return &decayValue;
    }
}

juce::ParameterAttachment* EnvelopeView::attachmentOf(int target) const {
    switch (target) {
    case kDragAttack: return attackAttachment.get();
    case kDragRelease: return releaseAttachment.get();
    default: return decayAttachment.get();
    }
}

// The outer tenths of the width always pick attack or release. Between them, the press is compared
// with the stage points shifted by the left margin, since those points are in inner-area
// coordinates.
void EnvelopeView::mouseDown(const juce::MouseEvent& e) {
    lastMouse = e.position;
    const float x = e.position.x;
    const float width = static_cast<float>(getWidth());
    if (x < kAttackRegion * width)
        dragTarget = kDragAttack;
    else if (x > kReleaseRegion * width)
        dragTarget = kDragRelease;
    else if (x < marginLeft + attackPoint.x)
        dragTarget = kDragAttack;
    else if (x < marginLeft + releasePoint.x)
        dragTarget = kDragDecay; // the decay and the whole sustain plateau
    else
        dragTarget = kDragRelease;
}

void EnvelopeView::mouseDrag(const juce::MouseEvent& e) {
    const juce::Point<float> at = e.getPosition().toFloat();
    // Movement is scaled by the drag gain over the view's size, and vertical movement is inverted
    // so that moving up raises sustain.
    const float dx = (at.x - lastMouse.x) * viewsupport::kDragGain / static_cast<float>(getWidth());
    const float dy = (lastMouse.y - at.y) * viewsupport::kDragGain / static_cast<float>(getHeight());
    lastMouse = at;
    // Each step is relative to the values the attachments delivered last;
    // they call back at once, so consecutive steps add up.
    viewsupport::sendDragStep(sustainAttachment.get(), sustainValue + dy);
    // Every drag step sends sustain as well as the chosen stage, so one gesture can move both.
    viewsupport::sendDragStep(attachmentOf(dragTarget), *cachedValueOf(dragTarget) + dx);
}

// The empty override leaves wheel movement without effect on this view.
void EnvelopeView::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) {}

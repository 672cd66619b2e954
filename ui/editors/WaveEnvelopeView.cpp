#include "ui/editors/WaveEnvelopeView.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"
#include "ui/editors/ViewSupport.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kInset = 2.0f;          // design units around the inner area
constexpr float kKeyOffBarWidth = 3.0f; // pixels at every scale
constexpr float kHighlightAlpha = 0.7f;
constexpr float kKeyOffBarAlpha = 0.7f;
constexpr float kBeforeKeyOffAlpha = 0.6f;
constexpr float kAfterKeyOffAlpha = 0.4f;
constexpr float kTailShare = 1.02f; // the preview runs 2 % past its last segment
// Far more steps than any preview takes (25 segments of at most 13,107
// steps): a bound that no engine change can turn into a hang.
constexpr int kMaxPreviewSteps = 1 << 21;

int clampPoint(int p) { return std::clamp(p, 0, WaveEnvelopeView::kPoints - 1); }

} // namespace

WaveEnvelopeView::WaveEnvelopeView(PluginProcessor& owner, int partNumber) : processor(owner), part(partNumber) {}

WaveEnvelopeView::~WaveEnvelopeView() = default;

// --- Preview --------------------------------------------------------------------

void WaveEnvelopeView::loadPreview(const Settings& settings) {
    const int k = clampPoint(settings.keyOffPoint);
    const int l = clampPoint(settings.loopPoint);
    keyOffPoint = k;
    loopPoint = l;
    loopOn = settings.loopOn;

    for (int p = 0; p < kPoints; ++p) {
        envelope.pointValues[p] = settings.levels[p];
        const float t = settings.times[p] * 127.0f;
        envelope.pointTimes[p] = static_cast<std::uint8_t>(t > 0.0f ? static_cast<int>(std::min(t, 127.0f)) : 0);
    }
    envelope.keyOffPoint = k;
    envelope.loopPoint = l;
    envelope.loopMode = loopOn ? 1 : 0;

    // Segment layouts: the points in the envelope's own order, a sustain
    // loop (loop point before the key-off point) shown three times before
    // the release, a release loop shown three times after the key-off.
    const bool sustainLoop = loopOn && l < k;
    const bool releaseLoop = loopOn && l > k;
    std::fill(std::begin(repeatFlags), std::end(repeatFlags), false);
    markCount = kPoints;
    keyOffMark = k;
    if (sustainLoop) {
        markCount = 2 * (k - l) + 10;
        keyOffMark = 3 * k - 2 * l + 2;
        std::fill(repeatFlags + k + 1, repeatFlags + keyOffMark + 1, true);
    } else if (releaseLoop) {
        markCount = 3 * l - 2 * k + 4;
        std::fill(repeatFlags + k + 1, repeatFlags + markCount, true);
    }

    envelope.start();
    auto store = [this](int step) {
        if (step >= static_cast<int>(samples.size()))
            samples.resize(samples.size() + kSampleBlock);
        samples[static_cast<std::size_t>(step)] = envelope.value;
    };
    int j = 0;
    int lastSeen = 0;
    int step = 0;
    for (; j < markCount && step < kMaxPreviewSteps; ++step) {
        envelope.calc();
        store(step);
        if (!sustainLoop) {
            // Held at the key-off point with no loop to take: the key goes
            // up at once.
            if (envelope.holding)
                envelope.startRelease();
            const int current = envelope.currentPoint.load(std::memory_order_relaxed);
            if (current != lastSeen || envelope.finished) {
                marks[j++] = step;
                lastSeen = current;
            }
        } else {
            const int current = envelope.currentPoint.load(std::memory_order_relaxed);
            if (current != lastSeen || envelope.finished) {
                marks[j] = step;
                if (j == keyOffMark)
                    envelope.startRelease();
                lastSeen = envelope.currentPoint.load(std::memory_order_relaxed);
                ++j;
            }
        }
    }
    markCount = j; // all of them, unless the bound above cut the preview short
    sampleCount = step;

    // The walk above takes at least one step: every layout has segments.
    if (!releaseLoop) {
        const int end = static_cast<int>(static_cast<float>(sampleCount) * kTailShare);
        for (; sampleCount < end; ++sampleCount) {
            envelope.calc();
            store(sampleCount);
        }
    }

    if (dragPoint == -1)
        hoverMark = segmentOfPoint(highlightPoint);
}

int WaveEnvelopeView::segmentOfPoint(int point) const {
    if (point < 0 || point >= kPoints)
        return -1;
    if (loopOn && loopPoint < keyOffPoint && point > keyOffPoint)
        return point + keyOffMark - keyOffPoint;
    return point;
}

void WaveEnvelopeView::refreshMarkers() {
    bool moved = hoverMark != seenHoverMark || highlightPoint != seenHighlightPoint;
    seenHoverMark = hoverMark;
    seenHighlightPoint = highlightPoint;
    if (playPositionFunction)
        for (int v = 0; v < tul::kNumVoices; ++v) {
            const DSPKernel::Part::PlayPos p = playPositionFunction(v);
            DSPKernel::Part::PlayPos& seen = seenVoices[v];
            // Compared as stored: a NaN that stays a NaN is no movement.
            moved = moved || p.step != seen.step || p.stage != seen.stage || p.loopCount != seen.loopCount ||
                    std::memcmp(&p.level, &seen.level, sizeof p.level) != 0 ||
                    std::memcmp(&p.segmentPosition, &seen.segmentPosition, sizeof p.segmentPosition) != 0;
            seen = p;
        }
    if (moved)
        repaint();
}

int WaveEnvelopeView::segmentOfVoice(const DSPKernel::Part::PlayPos& p) const {
    const int k = keyOffPoint, l = loopPoint;
    const int loops = p.loopCount;
    int g = p.stage;
    if (loopOn && l < k) {
        if (p.stage > k)
            g = keyOffMark + (p.stage - k);
        else if (loops > 0)
            g = p.stage + std::min(loops, 2) * (k - l + 1);
    } else if (loopOn && l > k && loops > 0) {
        g = p.stage + std::min(loops, 2) * (l - k + 1);
        if (loops >= 3 && p.stage == k)
            g += l - k + 1;
    }
    // A voice need not play the preview's settings (they may have changed
    // since its note began): it is shown within the preview, never past it.
    return std::clamp(g, 0, markCount - 1);
}

// --- Painting -----------------------------------------------------------------

tul::UXColor WaveEnvelopeView::segmentColour(int m, const tul::UXColor* skin) const {
    if (m == hoverMark)
        return {skin[4].r, skin[4].g, skin[4].b, kHighlightAlpha};
    const tul::UXColor c = repeatFlags[m] ? skin[3] : skin[13];
    return {c.r, c.g, c.b, m <= keyOffMark ? kBeforeKeyOffAlpha : kAfterKeyOffAlpha};
}

void WaveEnvelopeView::walkColumns(float w) {
    const int columns = w > 1.0f ? static_cast<int>(std::ceil(w)) : 1; // pixel columns 1 to columns - 1
    if (static_cast<int>(columnSteps.size()) < columns) {
        columnSteps.resize(static_cast<std::size_t>(columns));
        columnLevels.resize(static_cast<std::size_t>(columns));
    }
    walkedColumns = columns;
    const int available = std::min(sampleCount, static_cast<int>(samples.size()));
    // Column px has consumed every step whose running position n x
    // pixelsPerStep lies below px: the smallest n with n x pixelsPerStep >=
    // px. Taken at once rather than summed step by step, so that a paint
    // costs the same for any preview length and the rounding of a long sum
    // cannot ask for steps past the preview's end; never more steps than the
    // preview holds.
    const double perStep = static_cast<double>(pixelsPerStep);
    for (int px = 1; px < columns; ++px) {
        const double wanted = perStep > 0.0 ? std::ceil(static_cast<double>(px) / perStep) : 0.0;
        const int n = wanted < static_cast<double>(available) ? static_cast<int>(wanted) : available;
        columnSteps[static_cast<std::size_t>(px)] = n;
        columnLevels[static_cast<std::size_t>(px)] = n > 0 ? samples[static_cast<std::size_t>(n - 1)] : 0.0f;
    }
}

void WaveEnvelopeView::paint(juce::Graphics& g) {
    if (markCount <= 0)
        return;
    const float viewWidth = static_cast<float>(getWidth());
    const float viewHeight = static_cast<float>(getHeight());
    tul::UXDrawContext ctx(g, viewWidth, viewHeight);
    ctx.fillRect({0.0f, 0.0f, viewWidth, viewHeight}, viewsupport::kBlack);
    const float s = layoutScale;
    ctx.originX = kInset * s;
    ctx.originY = kInset * s;
    const float w = viewWidth - 2.0f * kInset * s;
    const float h = viewHeight - 2.0f * kInset * s;

    const int steps = std::max(sampleCount, 1);
    pixelsPerStep = w / static_cast<float>(steps);
    viewsupport::drawTimeGrid(ctx, w, h, steps, pixelsPerStep);
    originX = kInset * s;

    const tul::UXColor* skin = skinTable(this);
    const tul::UXColor curve = skin[13];
    walkColumns(w);
    const int columns = walkedColumns;
    auto yOf = [&](int px) { return (1.0f - columnLevels[static_cast<std::size_t>(px)]) * h; };

    // Segment fills: each segment's area is filled where it ends (at most
    // one end per column).
    bool ended[kMaxSegments] = {};
    int m = 0;
    ctx.moveTo(0.0f, h);
    for (int px = 1; px < columns; ++px) {
        const float x = static_cast<float>(px);
        const float y = yOf(px);
        if (!ended[m] && columnSteps[static_cast<std::size_t>(px)] > marks[m]) {
            segmentEnds[m] = {x, y};
            ended[m] = true;
            ctx.lineTo(x, y);
            ctx.lineTo(x, h);
            ctx.fillPath(segmentColour(m, skin));
            ctx.moveTo(x, h);
            ctx.lineTo(x, y);
            if (m < markCount - 1)
                ++m;
        }
        ctx.lineTo(x, y);
    }
    ctx.lineTo(w, h);
    ctx.fillPath({curve.r, curve.g, curve.b, kAfterKeyOffAlpha});
    // Segments that end beyond the last column (a release loop has no tail)
    // end at the right edge.
    const float lastY = columns > 1 ? yOf(columns - 1) : h;
    for (int i = 0; i < markCount; ++i)
        if (!ended[i])
            segmentEnds[i] = {std::max(w, 0.0f), lastY};

    // Outline, then the lines down from every passed segment's end but the
    // last one's.
    ctx.moveTo(0.0f, h);
    for (int px = 1; px < columns; ++px)
        ctx.lineTo(static_cast<float>(px), yOf(px));
    ctx.drawPath(curve);
    for (int i = 0; i < m; ++i)
        if (ended[i]) {
            ctx.moveTo(segmentEnds[i].x, segmentEnds[i].y);
            ctx.lineTo(segmentEnds[i].x, h);
        }
    ctx.drawPath(curve);

    const juce::Point<float> keyOff = segmentEnds[std::clamp(keyOffMark, 0, markCount - 1)];
    ctx.fillRect({keyOff.x - 1.0f, 0.0f, kKeyOffBarWidth, h}, {curve.r, curve.g, curve.b, kKeyOffBarAlpha});

    if (!playPositionFunction)
        return;
    for (int v = 0; v < tul::kNumVoices; ++v) {
        const DSPKernel::Part::PlayPos p = playPositionFunction(v);
        if (p.stage < 0)
            continue;
        const int segment = segmentOfVoice(p);
        const juce::Point<float> a = segment > 0 ? segmentEnds[segment - 1] : juce::Point<float>(0.0f, h);
        const juce::Point<float> b = segmentEnds[segment];
        const float progress =
            p.segmentPosition == p.segmentPosition ? std::clamp(p.segmentPosition, 0.0f, 1.0f) : 0.0f;
        viewsupport::fillVoiceMarker(ctx, a.x + (b.x - a.x) * progress, (1.0f - p.level) * h, s, curve);
    }
}

// --- Mouse --------------------------------------------------------------------

void WaveEnvelopeView::hitTest(float x) {
    hoverMark = -1;
    if (markCount <= 0)
        return;
    const float t = (x - originX) / pixelsPerStep;
    const int step = t == t ? static_cast<int>(std::clamp(t, -1.0e9f, 1.0e9f)) : 0;
    for (int i = 0; i < markCount; ++i)
        if (marks[i] >= step) {
            hoverMark = i;
            return;
        }
}

void WaveEnvelopeView::mouseMove(const juce::MouseEvent& e) { hitTest(e.position.x); }
void WaveEnvelopeView::mouseEnter(const juce::MouseEvent& e) { hitTest(e.position.x); }
void WaveEnvelopeView::mouseExit(const juce::MouseEvent&) { hoverMark = -1; }

void WaveEnvelopeView::mouseDown(const juce::MouseEvent& e) {
    lastX = e.position.x;
    lastY = e.position.y;
    hitTest(e.position.x);
    const int b = hoverMark;
    const int c = keyOffMark;
    const int k = keyOffPoint, l = loopPoint;
    if (b < 0) {
        dragPoint = -1;
    } else if (b < c) {
        // A segment of a loop repetition stands for its point in L to K.
        dragPoint = b;
        if (loopOn && l < k && b > k)
            while (dragPoint > k)
                dragPoint -= k - l + 1;
    } else {
        dragPoint = b - c + k;
        if (loopOn && l > k)
            while (dragPoint > l)
                dragPoint -= l - k + 1;
    }
}

void WaveEnvelopeView::mouseDrag(const juce::MouseEvent& e) {
    if (hoverMark < 0 || hoverMark >= markCount || dragPoint < 0 || dragPoint >= kPoints)
        return;
    const float dx = e.position.x - lastX;
    const float dy = e.position.y - lastY;
    float timeChange = 0.0f, levelChange = 0.0f;
    // Across wins unless the movement is at least three times as much up or
    // down.
    if (std::fabs(dx) * 3.0f > std::fabs(dy))
        timeChange = dx * viewsupport::kDragGain / static_cast<float>(getWidth());
    else
        levelChange = -dy * viewsupport::kDragGain / static_cast<float>(getHeight());
    lastX = e.position.x;
    lastY = e.position.y;

    auto move = [this](int record, float change) {
        juce::RangedAudioParameter* parameter =
            processor.parameters.getParameter(PluginProcessor::getFullParamName(record, part));
        if (parameter == nullptr)
            return;
        const float sum = parameter->getValue() + change;
        const float value = sum == sum ? std::clamp(sum, 0.0f, 1.0f) : 0.0f;
        parameter->setValue(value);
        parameter->sendValueChangedMessageToListeners(value);
    };
    move(DSPParams::kOsc1WaveEnvPt1Val + 2 * dragPoint, levelChange);
    move(DSPParams::kOsc1WaveEnvPt1Time + 2 * dragPoint, timeChange);
}

void WaveEnvelopeView::mouseUp(const juce::MouseEvent&) { dragPoint = -1; }

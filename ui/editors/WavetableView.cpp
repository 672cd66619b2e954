/*
 * Draws waves read from the live wave memory in one of three modes, and turns presses, drags and
 * wheel turns into parameter steps, cursor moves or sample edits. paint stores the insets that the
 * mouse handlers later use to map pointer positions. It then moves the context's origin to the
 * inset corner and hands the remaining area to one painter. Wave bytes come through loadPosition
 * or loadWaveId, and sampleOf unfolds each 64-byte half wave into a 128-point cycle. The stack
 * keeps its back waves in an image keyed by a digest, so repaints on each tick only stroke the
 * markers on top. Drags and wheel turns share stepBy.
 */
#include "ui/editors/WavetableView.h"

#include "plugin/PluginProcessor.h"
#include "ui/editor/VelmoraASICEditor.h"
#include "ui/editors/ViewSupport.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Insets of the drawing area, as shares of the view's size.
constexpr float kInsetTopShare = 0.02f;
constexpr float kInsetBottomShare = 0.1f;
constexpr float kInsetSideShare = 0.02f;

constexpr int kLastPosition = dsp::kTablePositions - 1; // 60
constexpr int kFirstFixedWave = dsp::kTablePositions;   // 61: triangle, square, saw
constexpr int kLastFixedWave = 63;
constexpr int kLastTable = dsp::kSelectableTables - 1; // 87
constexpr int kPositions = dsp::kTablePositions;       // 61, also the cursor's span

// Caption: font 17 x scale in a box 15 x scale high one scale unit below
// the area, 200 x scale wide; "Edit" in a box 70 x scale wide.
constexpr float kCaptionFont = 17.0f;
constexpr float kCaptionHeight = 15.0f;
constexpr float kCaptionWidth = 200.0f;
constexpr float kEditWidth = 70.0f;
// The "Edit" corner: right of width - 50 and below height - 25 (design units).
constexpr float kEditCornerWidth = 50.0f;
constexpr float kEditCornerHeight = 25.0f;

// The stack, as shares of the drawing area: wave n's origin moves right by
// n/240 of the width and up by n/120 of the height from wave 0's at 3/4 of
// the height; each wave spans 3/4 of the width and a full-scale sample
// reaches 1/4 of the height (1/2 in the single-wave and sample modes).
constexpr float kStackShiftX = 1.0f / 240.0f;
constexpr float kStackShiftY = 1.0f / 120.0f;
constexpr float kStackFrontY = 0.75f;
constexpr float kStackWaveWidth = 0.75f;
constexpr float kStackSampleScale = 1.0f / 512.0f;
constexpr float kLargeSampleScale = 1.0f / 256.0f;
// Brightness of the stack's waves: 1 at the front (position 0), 0.3 at
// the back (position 60).
constexpr float kBackShade = 0.3f;

constexpr float kStepShare = 1.0f / 63.0f;  // one wave of 64 per 1/63 of the height
constexpr float kSmoothWheelGain = -15.0f;  // per view height
constexpr float kSteppedWheelGain = -20.0f; // per view height
constexpr float kSelectedWaveAlpha = 0.9f;
constexpr float kCrosshairAlpha = 0.4f;
constexpr tul::UXColor kWhite{1.0f, 1.0f, 1.0f, 1.0f};

const char* const kFixedWaveNames[] = {"Triangle 61", "Square 62", "Saw 63"};

bool isUserWaveId(int id) { return id >= dsp::kFirstUserWaveId && id < dsp::kFirstHighFactoryId; }

} // namespace

WavetableView::WavetableView(PluginProcessor& owner) : processor(owner) {}

WavetableView::~WavetableView() = default;

void WavetableView::attachWaveParam(juce::AudioProcessorValueTreeState& tree, int recordIndex, juce::String suffix) {
    attachment.reset();
    // The empty callback means parameter changes never redraw the view; the owner sets wave and
    // repaints.
    attachment = viewsupport::attachRecord(tree, recordIndex, suffix, [](float) {});
}

int WavetableView::sampleOf(const std::uint8_t* halfWave, int i) {
    // Point i below 64 reads byte i centred on 128, and later points read the half wave backwards
    // and negated. With byte 63 at 200, point 63 gives 200 - 128 = 72 and point 64 gives 127 - 200
    // = -73.
    return i < dsp::kWaveBytes ? halfWave[i] - 128 : 127 - halfWave[kCyclePoints - 1 - i];
}

// --- Wave memory ----------------------------------------------------------------

void WavetableView::loadPosition(int position, std::uint8_t* out) const {
    // A negative position reads position 0. Positions 61 to 63 read slots 0 to 2 of the
    // fixed-waves table, and higher ones are held to slot 2: position 70 gives min(70, 63) - 61 =
    // 2.
    int table = std::clamp(wavetable, 0, kLastTable);
    int p = std::max(position, 0);
    if (p > kLastPosition) {
        table = dsp::kFixedWavesTable;
        p = std::min(p, kLastFixedWave) - kFirstFixedWave;
    }
    for (int i = 0; i < dsp::kWaveBytes; ++i)
        out[i] = waveMemory->sample(table, p, i);
}

bool WavetableView::loadWaveId(int id, std::uint8_t* out) const {
    // Ids outside 0 to the last wave id are never looked up. Whatever the lookup gives, all 64
    // output bytes get written.
    const std::uint8_t* bytes =
        id >= 0 && id <= dsp::kLastWaveId ? waveMemory->waveForId(static_cast<std::uint16_t>(id)) : nullptr;
    for (int i = 0; i < dsp::kWaveBytes; ++i)
        out[i] = bytes != nullptr ? bytes[i] : 128;
    return bytes != nullptr;
}

const std::uint16_t* WavetableView::controlTable() const {
    const int t = std::clamp(wavetable, 0, kLastTable);
    // User tables read the wave memory's own control tables, tables below 28 read WAVE_IDS
    // directly, and later factory tables read WAVE_IDS shifted back by the row offset.
    if (t >= dsp::kFirstUserTable && t <= dsp::kLastUserTable)
        return waveMemory->userControlTables[t - dsp::kFirstUserTable];
    if (t < 28)
        return dsp::WAVE_IDS[t];
    if (t >= dsp::kFirstLateFactoryTable)
        return dsp::WAVE_IDS[t - dsp::kLateFactoryRowOffset];
    // A null control table leaves every stack position shown, even with an element selected.
    return nullptr; // computed tables
}

// --- Painting -----------------------------------------------------------------

void WavetableView::paint(juce::Graphics& g) {
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // Kept in members because sampleAt and the other mouse handlers use the insets of the last
    // paint.
    insetTop = kInsetTopShare * h;
    insetBottom = kInsetBottomShare * h;
    insetLeft = kInsetSideShare * w;
    insetRight = kInsetSideShare * w;

    tul::UXDrawContext ctx(g, w, h);
    // Filled before the null check, so a view without wave memory still shows its black
    // background.
    ctx.fillRect({0.0f, 0.0f, w, h}, viewsupport::kBlack);
    if (waveMemory == nullptr)
        return;
    ctx.originX = insetLeft;
    ctx.originY = insetTop;
    // Painters draw from 0,0 in this area: a 500 x 300 view gives insets of 10, 10, 6 and 30, so
    // the area is 480 x 264.
    const Area a{w - insetLeft - insetRight, h - insetTop - insetBottom};
    // The skin font is set up once, on the first paint that has wave memory.
    if (!font.valid)
        setUpSkinFont(kCaptionFont);
    switch (mode) {
    case kModeStack: paintStack(ctx, a); break;
    case kModeSingleWave: paintSingleWave(ctx, a); break;
    case kModeSamples: paintSamples(ctx, a); break;
    default: break;
    }
}

void WavetableView::strokeStackWave(tul::UXDrawContext& ctx, Area a, int n, const std::uint8_t* bytes,
                                    tul::UXColor colour) {
    const float x0 = static_cast<float>(n) * a.width * kStackShiftX;
    // In a 480 x 264 area, position 60 starts at x = 60 * 480 / 240 = 120 and y = 198 - 132 = 66.
    // A sample of 127 then rises 127 * 264 / 512, about 65.5, above that.
    const float y0 = kStackFrontY * a.height - static_cast<float>(n) * a.height * kStackShiftY;
    for (int i = 0; i < kCyclePoints; ++i) {
        const float x = x0 + static_cast<float>(i) * kStackWaveWidth * a.width / 127.0f;
        const float y = y0 - static_cast<float>(sampleOf(bytes, i)) * a.height * kStackSampleScale;
        if (i == 0)
            ctx.moveTo(x, y);
        else
            ctx.lineTo(x, y);
    }
    ctx.drawPath(colour);
}

std::uint64_t WavetableView::stackDigest(Area a, tul::UXColor colour, float pixelScale) const {
    // FNV-1a over everything the back waves are drawn from.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, std::size_t size) {
        const auto* b = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < size; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    };
    // clang-format off
    const float frame[] = {a.width,  a.height,   insetLeft,  insetTop, colour.r, colour.g,
                           colour.b, colour.a, pixelScale, static_cast<float>(getWidth()),
                           static_cast<float>(getHeight())};
    // clang-format on
    mix(frame, sizeof frame);
    const std::uint16_t* table = controlTable();
    std::uint8_t bytes[dsp::kWaveBytes];
    for (int n = 0; n <= kLastPosition; ++n) {
        // The shown flag is mixed in for every position, so hiding a wave changes the digest even
        // when the bytes do not. Hidden positions' bytes are skipped, just as drawStackWaves skips
        // them.
        const std::uint8_t shown = elementSelected && table != nullptr && table[n] == dsp::kEmptyWaveId ? 0 : 1;
        mix(&shown, 1);
        if (shown != 0) {
            loadPosition(n, bytes);
            mix(bytes, sizeof bytes);
        }
    }
    return h;
}

void WavetableView::drawStackWaves(tul::UXDrawContext& ctx, Area a, tul::UXColor colour) {
    const std::uint16_t* table = controlTable();
    std::uint8_t bytes[dsp::kWaveBytes];
    // Drawn from the back (60) to the front (0), so nearer waves are painted over farther ones.
    for (int n = kLastPosition; n >= 0; --n) {
        if (elementSelected && table != nullptr && table[n] == dsp::kEmptyWaveId)
            continue;
        // Shade runs linearly from 1 at position 0 to 0.3 at position 60; position 30 gets 30 *
        // 0.7 / 60 + 0.3 = 0.65. Only the colour is dimmed, not its alpha.
        const float shade = static_cast<float>(kLastPosition - n) * (1.0f - kBackShade) / kLastPosition + kBackShade;
        loadPosition(n, bytes);
        strokeStackWave(ctx, a, n, bytes, {colour.r * shade, colour.g * shade, colour.b * shade, colour.a});
    }
}

void WavetableView::paintStack(tul::UXDrawContext& ctx, Area a) {
    const tul::UXColor* skin = skinTable(this);
    std::uint8_t bytes[dsp::kWaveBytes];

    juce::Graphics& g = *ctx.graphics;
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The digest reads all 61 waves on every paint but saves stroking them. The image is redrawn
    // only when the digest differs or the image was released.
    const std::uint64_t digest = stackDigest(a, skin[13], pixelScale);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    if (stackImage.isNull() || digest != stackImageDigest) {
        // Sized in physical pixels, at least 1 x 1. The scale transform lets drawStackWaves keep
        // using logical coordinates, and the image context gets the same inset origin.
        stackImage = juce::Image(juce::Image::ARGB, std::max(1, static_cast<int>(std::ceil(w * pixelScale))),
                                 std::max(1, static_cast<int>(std::ceil(h * pixelScale))), true);
        juce::Graphics imageGraphics(stackImage);
        imageGraphics.addTransform(juce::AffineTransform::scale(pixelScale));
        tul::UXDrawContext imageContext(imageGraphics, w, h);
        imageContext.originX = ctx.originX;
        imageContext.originY = ctx.originY;
        drawStackWaves(imageContext, a, skin[13]);
        stackImageDigest = digest;
    }
    // The image spans the whole view, not just the area, because its waves were drawn with the
    // inset origin.
    g.drawImage(stackImage, juce::Rectangle<float>(0.0f, 0.0f, w, h));
    // The selected element is stroked over the cached stack in skin colour 4, but only for a
    // position from 0 to 60.
    if (elementSelected && selectedPos >= 0 && selectedPos <= kLastPosition) {
        loadPosition(selectedPos, bytes);
        strokeStackWave(ctx, a, selectedPos, bytes, skin[4]);
    }
    if (wave >= 0) {
        tul::UXColor c = skin[3];
        if (elementSelected)
            c.a = kSelectedWaveAlpha;
        loadPosition(wave, bytes);
        // The oscillator's wave is drawn over the selection; a place above 63 is held to 63.
        strokeStackWave(ctx, a, std::min(wave, kLastFixedWave), bytes, c);
    }
    for (int v = 0; v < kVoices; ++v) {
        // A voice is skipped when it has no position or a level that is not above zero; NaN fails
        // the test too. The level becomes the white marker's alpha.
        if (voicePos[v] < 0 || !(voiceLevel[v] > 0.0f))
            continue;
        loadPosition(voicePos[v], bytes);
        strokeStackWave(ctx, a, std::min(voicePos[v], kLastFixedWave), bytes,
                        {kWhite.r, kWhite.g, kWhite.b, voiceLevel[v]});
    }
    drawCaption(ctx, a, caption(), 0, kCaptionWidth);
}

void WavetableView::paintSingleWave(tul::UXDrawContext& ctx, Area a) {
    const tul::UXColor* skin = skinTable(this);
    std::uint8_t bytes[dsp::kWaveBytes];
    // With an element selected, the selected position is drawn unshifted. Otherwise the
    // oscillator's wave starts 2 * start points in, so start 10 begins at point 20 and start 63 at
    // point 126.
    loadPosition(elementSelected ? selectedPos : wave, bytes);
    addLargeWavePath(ctx, a, bytes, elementSelected ? 0 : 2 * std::clamp(start, 0, 63));
    tul::UXColor colour = elementSelected ? skin[4] : skin[3];
    // The oscillator's wave is always drawn opaque, whatever alpha the skin gives.
    if (!elementSelected)
        colour.a = 1.0f;
    ctx.drawPath(colour);

    drawCaption(ctx, a, caption(), 0, kCaptionWidth);
    if (showsEdit())
        drawCaption(ctx, a, "Edit", 2, kEditWidth);
}

void WavetableView::addLargeWavePath(tul::UXDrawContext& ctx, Area a, const std::uint8_t* bytes, int phase) {
    // Points span the truncated width, so for an area 480.7 wide, point 127 lands at x 480.
    const float iw = std::trunc(a.width);
    for (int k = 0; k < kCyclePoints; ++k) {
        const float x = static_cast<float>(k) * iw / 127.0f;
        // The phase wraps around the cycle: with phase 20, point k = 120 reads sample (140 % 128)
        // = 12.
        const int sample = bytes != nullptr ? sampleOf(bytes, (k + phase) % kCyclePoints) : 0;
        // Centred at half height: a sample of 127 rises 127 * 264 / 256, about 131, in a 264-high
        // area, close to its top.
        const float y = a.height / 2.0f - static_cast<float>(sample) * a.height * kLargeSampleScale;
        if (k == 0)
            ctx.moveTo(x, y);
        else
            ctx.lineTo(x, y);
    }
}

void WavetableView::paintSamples(tul::UXDrawContext& ctx, Area a) {
    // With no wave id, only the black background shows.
    if (selectedWave < 0)
        return;
    const tul::UXColor c = skinTable(this)[13];
    ctx.moveTo(0.0f, a.height / 2.0f);
    ctx.lineTo(a.width, a.height / 2.0f);
    ctx.moveTo(a.width / 2.0f, 0.0f);
    ctx.lineTo(a.width / 2.0f, a.height);
    ctx.drawPath({c.r, c.g, c.b, kCrosshairAlpha});

    std::uint8_t bytes[dsp::kWaveBytes];
    const bool known = loadWaveId(selectedWave, bytes); // an id that names no wave draws as silence
    addLargeWavePath(ctx, a, known ? bytes : nullptr, 0);
    ctx.drawPath(c);

    drawCaption(ctx, a, caption(), 0, kCaptionWidth);
}

juce::String WavetableView::caption() const {
    // Zeroed so that mode 2 returns an empty caption when nothing is pressed.
    char text[32] = {};
    switch (mode) {
    case kModeStack: return elementSelected ? "Control Table" : "Wavetable";
    case kModeSingleWave:
        // The fixed waves are named whether or not an element is selected.
        if (wave >= kFirstFixedWave && wave <= kLastFixedWave)
            return kFixedWaveNames[wave - kFirstFixedWave];
        if (elementSelected && selectedWave >= 0)
            std::snprintf(text, sizeof text, "Pos %d - Wave %d", selectedPos, selectedWave);
        else
            std::snprintf(text, sizeof text, "Pos %d", elementSelected ? selectedPos : wave);
        return text;
    case kModeSamples:
        // Shown only while pressed: mouseUp sets editIndex back to -1, which empties the caption.
        if (selectedWave >= 0 && editIndex >= 0)
            std::snprintf(text, sizeof text, "Sample %d Value %d", editIndex, editValue);
        return text;
    default: return {};
    }
}

bool WavetableView::showsEdit() const {
    return mode == kModeSingleWave && elementSelected && isUserWaveId(selectedWave);
}

void WavetableView::drawCaption(tul::UXDrawContext& ctx, Area a, const juce::String& text, int align, float boxWidth) {
    const float s = layoutScale;
    // The size is truncated: a scale of 1.5 gives 17 * 1.5 = 25.5, so 25.
    font.size = static_cast<int>(kCaptionFont * s);
    // Align 2 sets the box against the area's right edge; any other align starts it at the left.
    const float x = align == 2 ? a.width - boxWidth * s : 0.0f;
    // The box sits one scale unit below the area, inside the bottom inset.
    ctx.drawText(text, {x, a.height + s, boxWidth * s, kCaptionHeight * s}, &font, skinTable(this)[13], align);
}

// --- Mouse --------------------------------------------------------------------

void WavetableView::sampleAt(juce::Point<int> at) {
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float x = static_cast<float>(at.x);
    const float y = static_cast<float>(at.y);
    // In a 500 x 300 view, x = 250 gives (250 - 10) / (480 / 127) = 63.5, so index 63. A pointer
    // at the area's middle height gives 132 * 256 / 264 - 128 = 0. The 0.0001 nudges a result that
    // computes just below a whole number so it truncates up to it.
    const float index = (x - insetLeft) / ((w - insetLeft - insetRight) / 127.0f) + 0.0001f;
    const float value = (h - (y + insetBottom)) * 256.0f / (h - insetBottom - insetTop) - 128.0f + 0.0001f;
    // Limited before the conversions: a zero-sized view gives no number.
    editIndex = index == index ? static_cast<int>(std::clamp(index, 0.0f, 127.0f)) : 0;
    editValue = value == value ? static_cast<int>(std::clamp(value, -128.0f, 127.0f)) : 0;
}

void WavetableView::mouseDown(const juce::MouseEvent& e) {
    const juce::Point<int> at = e.getPosition();
    if (mode == kModeSamples) {
        // The press is reported at once. The code then falls through to set dragging, which
        // mouseDrag needs before it reports any moves.
        sampleAt(at);
        if (onSampleDown)
            onSampleDown(editIndex, editValue);
        repaint();
    } else if (showsEdit() &&
               static_cast<float>(at.x) > static_cast<float>(getWidth()) - kEditCornerWidth * layoutScale &&
               static_cast<float>(at.y) > static_cast<float>(getHeight()) - kEditCornerHeight * layoutScale) {
        if (VelmoraASICEditor* editor = VelmoraASICEditor::activeEditorOf(processor))
            editor->showWaveEditPane(selectedWave - dsp::kFirstUserWaveId);
        return;
    }
    dragging = true;
    dragStartY = static_cast<float>(at.y);
    // With no selection, the cursor starts at -1, and the first step's clamp lifts it to 0.
    dragPos = static_cast<float>(selectedPos);
}

void WavetableView::mouseDrag(const juce::MouseEvent& e) {
    if (!dragging)
        return;
    const juce::Point<int> at = e.getPosition();
    if (mode == kModeSamples) {
        sampleAt(at);
        if (onSampleDrag)
            onSampleDrag(editIndex, editValue);
        repaint();
        return;
    }
    const float h = static_cast<float>(getHeight());
    const float y = static_cast<float>(at.y);
    const float f = (dragStartY - y) / h;
    // Each step needs at least 1/63 of the view height, 10 px in a 630-high view. The negated test
    // also stops a zero-height view's NaN.
    if (!(std::fabs(f) >= kStepShare))
        return;
    // The start is reset to the pointer, so each step measures from the last one. A 25 px step in
    // a 630-high view moves the cursor 61 * 25 / 630, about 2.4 positions.
    dragStartY = y;
    // The reported height is the pointer's share of the view from its bottom, held to 0 to 1.
    stepBy(f, 1.0f - std::clamp(y / h, 0.0f, 1.0f));
}

void WavetableView::parentHierarchyChanged() {
    // Frees the image while hidden; paintStack rebuilds it when it is null.
    if (!isShowing())
        stackImage = {};
}

void WavetableView::mouseUp(const juce::MouseEvent&) {
    dragging = false;
    // Ends the sample readout that caption shows.
    editIndex = -1;
    if (mode == kModeSamples && onSampleUp)
        onSampleUp();
}

void WavetableView::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) {
    if (mode == kModeSamples)
        return;
    const float h = static_cast<float>(getHeight());
    float step;
    if (wheel.isSmooth) {
        wheelAccu += wheel.deltaY;
        // Smooth deltas add up until they make a step. The negative gain turns upward wheel turns
        // into downward steps: in a 300-high view, the sum must reach about 0.32 in size.
        step = wheelAccu * kSmoothWheelGain / h;
        if (!(std::fabs(step) >= kStepShare))
            return;
        wheelAccu = 0.0f;
    } else {
        // A stepped wheel moves at least one wave per event.
        step = wheel.deltaY * kSteppedWheelGain / h;
        // For example, a deltaY of 0.1 in a 300-high view gives -0.0067, which becomes -1/63. A
        // zero delta counts as a positive step.
        if (step >= 0.0f && step < kStepShare)
            step = kStepShare;
        else if (step < 0.0f && step > -kStepShare)
            step = -kStepShare;
    }
    stepBy(step, 0.0f);
}

void WavetableView::stepBy(float step, float reportedHeight) {
    if (elementSelected) {
        // A step's share of the height moves the cursor by that share of 61 positions, held to 0
        // to 60, and the cursor is reported truncated.
        dragPos = std::clamp(dragPos + static_cast<float>(kPositions) * step, 0.0f, static_cast<float>(kLastPosition));
        if (onPositionChanged)
            onPositionChanged(static_cast<int>(dragPos), reportedHeight);
    } else if (attachment != nullptr) {
        // Adds the step to the current wave as a share of 63, held to 0 to 1. Each step is sent as
        // its own complete gesture.
        attachment->setValueAsCompleteGesture(std::clamp(static_cast<float>(wave) / 63.0f + step, 0.0f, 1.0f));
    }
}

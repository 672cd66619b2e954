/*
 * Implements the rotary parameter knob and its oscillator-volume variant, the big multi-turn
 * wavetable knob and the pitch and modulation wheels, all as filmstrip sliders with a text band
 * below. Each knob is bound twice, once through the parameter handler for the context menu and
 * change callback and once through the filmstrip slider's own binding, which moves the slider.
 * SV1Knob::paint draws the ring, then the virtual value arc, then the end markers, and finally the
 * base class draws the strip and label on top. A hover listener on the knob sets or clears the
 * value text that valueChanged keeps current during a drag. The wheels bind to nothing and report
 * each value through their onValueChange callback.
 */
#include "ui/toolkit/SV1Knob.h"

#include "BinaryData.h"
#include "resources/ArtLayout.h"
#include "synth/DSPParams.h"
#include "ui/toolkit/EditorPane.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <cmath>

namespace {

constexpr float kPi = juce::MathConstants<float>::pi;

// The knobs' text band: label below, 20 units.
constexpr float kKnobLabelHeight = 20.0f;
constexpr float kKnobLabelOffset = 8.0f;
constexpr float kKnobFontSize = 20.0f;
// The strip's square lies this many units inside the widget.
constexpr float kKnobStripMargin = 7.0f;

// The ring (design units, scaled by the layout scale): its diameter is the
// widget's side less twice kRingMargin; it runs from -kRingEnd to kRingEnd
// (clockwise from 12 o'clock, in units of pi), with a gap of +-kBipolarGap
// around the top on a bipolar knob, where a small circle marks the centre.
constexpr float kRingMargin = 6.0f;
constexpr float kRingEnd = 0.68f;
constexpr float kBipolarGap = 0.075f;
constexpr float kRingAlpha = 0.35f;
constexpr float kRingThickness = 1.6f;
constexpr float kMarkRadius = 3.4f;         // the centre circle and an open end marker
constexpr float kEndDiscRadius = 4.4f;      // a filled end marker, and its sign
// Multiplied by the diameter d, this gives r times sin 45 degrees on each axis, so a marker's
// centre lies on the ring itself.
constexpr float kMarkerOffset = 0.3535534f; // sin 45 degrees / 2: end markers at +-0.75 pi
constexpr float kArcThickness = 2.5f;
constexpr float kArcOpacity = 0.9f;
// The oscillator volume knob turns red above this proportion.
constexpr float kOscVolRedFrom = 0.5875f;

// The angle of a position p (0 to 1) of the range: -0.75 pi to 0.75 pi,
// limited to the ring.
float angleOf(float p) { return juce::jlimit(-kRingEnd * kPi, kRingEnd * kPi, (1.5f * p - 0.75f) * kPi); }

// Butt caps end each arc exactly at its angle, so the arc meets the bipolar gap without
// overlapping it.
juce::PathStrokeType stroke(float thickness) {
    return juce::PathStrokeType(thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
}

// Angles run clockwise from 12 o'clock (JUCE's convention for addCentredArc), with 0 at the top of
// the ring.
void strokeArc(juce::Graphics& g, float cx, float cy, float r, float from, float to, float thickness) {
    juce::Path arc;
    arc.addCentredArc(cx, cy, r, r, 0.0f, from, to, true);
    g.strokePath(arc, stroke(thickness));
}

// The knob strips, by strip number.
struct StripData {
    const char* png;
    int size;
};
// Indexed by strip number, so gray is 0 and red is 1; the constructor range-checks the number
// before using it.
const StripData kKnobStrips[] = {
    {BinaryData::regular_gray_knob_280degree_incl_shade_png,
     BinaryData::regular_gray_knob_280degree_incl_shade_pngSize},
    {BinaryData::regular_red_knob_280degree_incl_shade_png, BinaryData::regular_red_knob_280degree_incl_shade_pngSize},
};

void setAllInsets(GenImageStripSlider::Slider& s, int inset) {
    s.insetLeft = inset;
    s.insetRight = inset;
    s.insetTop = inset;
    s.insetBottom = inset;
}

// A filmstrip control's face: no text box, values sent while dragging.
void setUpFace(GenImageStripSlider& control) {
    control.slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    control.slider.setChangeNotificationOnlyOnRelease(false);
}

} // namespace

// --- Knob --------------------------------------------------------------------

SV1Knob::SV1Knob(int stripNumber, int labelEntry, int valueEntry)
    : labelColourIndex(labelEntry), valueColourIndex(valueEntry), strip(stripNumber) {
    setLabelBelow(kKnobLabelHeight, kKnobLabelOffset, kKnobFontSize);
    setAllInsets(slider, sv1art::kKnobInset);
    setUpFace(*this);
    slider.onValueChange = [this] { valueChanged(); };
    if (strip >= 0 && strip < static_cast<int>(std::size(kKnobStrips)))
        setStrip(kKnobStrips[strip].png, kKnobStrips[strip].size, sv1art::kKnobStrip.frameHeight,
                 sv1art::kKnobStrip.columns);
    // The second argument also routes hover and press events from the inner slider child to the
    // listener.
    addMouseListener(&mouseListener, true);
}

// Dropping the attachment here, while the derived members still exist, means no parameter callback
// (which repaints this knob) can arrive during base-class destruction.
SV1Knob::~SV1Knob() {
    removeMouseListener(&mouseListener);
    attachment.reset();
}

void SV1Knob::attachParam(juce::AudioProcessorValueTreeState& tree, int recordIndex, juce::String idSuffix) {
    // idSuffix is copied rather than moved because the slider binding on the next line still needs
    // it.
    SV1ParamHandler::attachParam(tree, recordIndex, idSuffix, [this](float) { repaint(); });
    GenImageStripSlider::attachParam(tree, recordIndex, idSuffix);
}

void SV1Knob::setScaledBounds(int x, int y, int w, int h, float s) {
    GenComponent::setScaledBounds(x, y, w, h, s);
    const float m = static_cast<float>(std::min(w, h));
    // With a mode-3 label, the square is pushed to the right end; for example, w = 80, h = 60 and
    // s = 1.5 give m = 60 and left = 27 units (40 px), with a side of (60 - 14) * 1.5 = 69 px.
    const float left =
        labelMode == 3 && labelText.isNotEmpty() ? static_cast<float>(w) - m + kKnobStripMargin : kKnobStripMargin;
    const int side = std::max(0, static_cast<int>((m - 2.0f * kKnobStripMargin) * s));
    slider.setBounds(static_cast<int>(left * s), static_cast<int>(kKnobStripMargin * s), side, side);
}

void SV1Knob::showContextMenu() { SV1ParamHandler::showContextMenu(); }

void SV1Knob::showValueText(bool show) {
    // An empty valueText is also the signal that valueChanged reads as "pointer away", so an
    // invalid record never shows or follows a value.
    valueText = show && paramIndex >= 0 && paramIndex < DSPParams::kNumInfos
                    ? EditorPane::textFromValue(paramIndex, currentValue)
                    : juce::String();
    repaint();
}

void SV1Knob::valueChanged() {
    currentValue = static_cast<float>(slider.getValue());
    // The shown value follows a drag or automation while hovered.
    if (valueText.isNotEmpty() && paramIndex >= 0 && paramIndex < DSPParams::kNumInfos) {
        valueText = EditorPane::textFromValue(paramIndex, currentValue);
        repaint();
    }
}

float SV1Knob::proportion() const {
    const double end = slider.getMaximum();
    // This is the offset from the minimum divided by the maximum, so a 0-to-10 slider at 2.5 gives
    // 0.25; a maximum of 0 gives 0.
    return end != 0.0 ? static_cast<float>((slider.getValue() - slider.getMinimum()) / end) : 0.0f;
}

void SV1Knob::paint(juce::Graphics& g) {
    // The indices are clamped so any value passed to the constructor stays inside the skin table.
    labelColour = skinTable(this)[juce::jlimit(0, kSkinColourCount - 1, labelColourIndex)];
    valueColour = skinTable(this)[juce::jlimit(0, kSkinColourCount - 1, valueColourIndex)];

    const float s = layoutScale;
    const float width = static_cast<float>(getWidth());
    const float side = static_cast<float>(std::min(getWidth(), getHeight()));
    const float d = side - 2.0f * kRingMargin * s;
    const float r = d / 2.0f;
    const float top = kRingMargin * s;
    const float cy = top + r;
    // When a mode-3 label sits to the left, the circle is centred cy in from the right edge,
    // matching the square placed by setScaledBounds.
    const float cx = labelMode == 3 && labelText.isNotEmpty() ? width - cy : cy;
    const bool bipolar = slider.bipolar;

    // A widget no larger than twice the scaled margin has no positive diameter, so it draws no
    // ring, arc or markers, only the base paint.
    if (d > 0.0f) {
        const juce::Colour ring = skinColour(this, 2).overlaidWith(skinColour(this, 0).withAlpha(kRingAlpha));
        juce::Path path;
        if (bipolar) {
            // A bipolar ring has two arcs that leave a gap of 0.075 pi on each side of the top,
            // with the centre circle at the top of the ring.
            path.addCentredArc(cx, cy, r, r, 0.0f, -kRingEnd * kPi, -kBipolarGap * kPi, true);
            path.addEllipse(cx - kMarkRadius * s, top - kMarkRadius * s, 2.0f * kMarkRadius * s,
                            2.0f * kMarkRadius * s);
            path.addCentredArc(cx, cy, r, r, 0.0f, kBipolarGap * kPi, kRingEnd * kPi, true);
        } else {
            path.addCentredArc(cx, cy, r, r, 0.0f, -kRingEnd * kPi, kRingEnd * kPi, true);
        }
        g.setColour(ring);
        g.strokePath(path, stroke(kRingThickness * s));

        // The arc is drawn before the end markers so the markers cover its ends.
        drawValueIndicator(g, cx, d, top);

        // End markers at +-0.75 pi, drawn at the indicator's opacity.
        const float my = cy + kMarkerOffset * d;
        const float leftX = cx - kMarkerOffset * d;
        const float rightX = std::trunc(cx + kMarkerOffset * d);
        const float disc = kEndDiscRadius * s;
        g.setColour(ring.withAlpha(kArcOpacity));
        // A bipolar knob gets a filled disc at each end, carrying a minus sign and a plus sign; a
        // unipolar knob gets an open circle at the start and a filled disc at the end.
        if (bipolar) {
            g.fillEllipse(leftX - disc, my - disc, 2.0f * disc, 2.0f * disc);
        } else {
            const float mark = kMarkRadius * s;
            g.drawEllipse(leftX - mark, my - mark, 2.0f * mark, 2.0f * mark, kRingThickness * s);
        }
        g.fillEllipse(rightX - disc, my - disc, 2.0f * disc, 2.0f * disc);

        if (bipolar) {
            g.setColour(skinColour(this, 2));
            g.setOpacity(1.0f);
            juce::Path signs;
            signs.startNewSubPath(leftX - disc, my);
            signs.lineTo(leftX + disc, my);
            signs.startNewSubPath(rightX - disc, my);
            signs.lineTo(rightX + disc, my);
            signs.startNewSubPath(rightX, my - disc);
            signs.lineTo(rightX, my + disc);
            g.strokePath(signs, stroke(kRingThickness * s));
        }
    }
    GenComponent::paint(g);
}

void SV1Knob::drawValueIndicator(juce::Graphics& g, float cx, float d, float top) {
    g.setColour(skinColour(this, 4));
    g.setOpacity(kArcOpacity);
    const float p = proportion();
    const float a = angleOf(p);
    const float r = d / 2.0f;
    const float cy = top + r;
    const float thickness = kArcThickness * layoutScale;
    if (!slider.bipolar) {
        // No arc is drawn while the angle is still clamped to the start (p below about 0.047),
        // because an arc there would have zero length.
        if (a > -kRingEnd * kPi)
            strokeArc(g, cx, cy, r, -kRingEnd * kPi, a, thickness);
    } else if (p >= 0.5f) {
        if (a > kBipolarGap * kPi)
            strokeArc(g, cx, cy, r, kBipolarGap * kPi, a, thickness);
    } else if (a < -kBipolarGap * kPi) {
        strokeArc(g, cx, cy, r, a, -kBipolarGap * kPi, thickness);
    }
}

void SV1OscVolKnob::drawValueIndicator(juce::Graphics& g, float cx, float d, float top) {
    g.setColour(skinColour(this, 4));
    g.setOpacity(kArcOpacity);
    const float p = proportion();
    const float r = d / 2.0f;
    const float cy = top + r;
    const float thickness = kArcThickness * layoutScale;
    // The normal-coloured part stops at 0.5875, which angleOf maps to 0.13125 pi.
    const float a = angleOf(std::min(p, kOscVolRedFrom));
    if (a > -kRingEnd * kPi)
        strokeArc(g, cx, cy, r, -kRingEnd * kPi, a, thickness);
    // Past the threshold, a skin-entry-3 arc continues from 0.13125 pi to the value; p = 0.8
    // reaches 0.45 pi.
    if (p >= kOscVolRedFrom) {
        g.setColour(skinColour(this, 3));
        strokeArc(g, cx, cy, r, angleOf(kOscVolRedFrom), angleOf(p), thickness);
    }
}

// --- Big wavetable knob ------------------------------------------------------

void SV1BigRedKnob::paint(juce::Graphics& g) {
    labelColour = skinTable(this)[0];
    GenComponent::paint(g);
}

SV1WavetableSelector::SV1WavetableSelector() {
    setLabelBelow(kKnobLabelHeight, kKnobLabelOffset, kKnobFontSize);
    setAllInsets(slider, sv1art::kBigKnobInset);
    // The strip passes kTurns times over the range, and the drag sensitivity spreads the full
    // range over 2000 pixels.
    slider.frameOffset = sv1art::kBigKnobUpFrame;
    slider.turns = kTurns;
    slider.setMouseDragSensitivity(kDragPixels);
    setUpFace(*this);
    // This loads the default strip, so the knob has an image before any page calls setClassicLook.
    setClassicLook(false);
}

SV1WavetableSelector::~SV1WavetableSelector() { attachment.reset(); }

void SV1WavetableSelector::attachParam(juce::AudioProcessorValueTreeState& tree, int recordIndex,
                                       juce::String idSuffix) {
    // The callback does nothing because the slider's own binding already moves the filmstrip.
    SV1ParamHandler::attachParam(tree, recordIndex, idSuffix, [](float) {});
    GenImageStripSlider::attachParam(tree, recordIndex, idSuffix);
}

void SV1WavetableSelector::setLabel(juce::String text) { GenComponent::setLabel(std::move(text)); }

void SV1WavetableSelector::showContextMenu() { SV1ParamHandler::showContextMenu(); }

void SV1WavetableSelector::setClassicLook(bool classic) {
    if (classic)
        setStrip(BinaryData::temp_binary_data_89, BinaryData::temp_binary_data_89Size,
                 sv1art::kBigKnobStrip.frameHeight, sv1art::kBigKnobStrip.columns);
    else
        setStrip(BinaryData::temp_binary_data_90, BinaryData::temp_binary_data_90Size,
                 sv1art::kBigKnobStrip.frameHeight, sv1art::kBigKnobStrip.columns);
    repaint();
}

// --- Wheels ------------------------------------------------------------------

namespace {

constexpr float kWheelOpacity = 0.65f;
// The strip is never narrower than this for its height.
constexpr float kWheelMinAspect = 0.42f;
constexpr float kWheelHeightPerWidth = 2.3809524f; // 1 / 0.42
// The strip sits this fraction of the way down the free space.
constexpr float kWheelDrop = 0.33f;

} // namespace

SV1Wheel::SV1Wheel(juce::String label, bool spring) : springBack(spring) {
    // This is the default mouse-up action; a page can replace it, and then the wheel no longer
    // springs back unless its replacement does so.
    onMouseUp = [this] {
        if (springBack)
            slider.setValue(0.5, juce::sendNotificationAsync);
    };
    // labelOffset is passed as it stands, so the base class keeps its own offset.
    setLabelBelow(kKnobLabelHeight, labelOffset, kKnobFontSize); // the offset stays the base's
    labelText = std::move(label);
    slider.setRange(0.0, 1.0, 0.0);
    slider.setMouseDragSensitivity(kDragPixels);
    setUpFace(*this);
    setStrip(BinaryData::temp_binary_data_121, BinaryData::temp_binary_data_121Size, sv1art::kWheelStrip.frameHeight,
             sv1art::kWheelStrip.columns);
    slider.onValueChange = [this] {
        if (onValueChange)
            onValueChange(static_cast<float>(slider.getValue()));
    };
    // Because the report is asynchronous, an onValueChange assigned right after construction still
    // receives this initial 0.5.
    if (springBack)
        slider.setValue(0.5, juce::sendNotificationAsync);
    addMouseListener(&mouseListener, true);
    slider.opacity = kWheelOpacity;
}

SV1Wheel::~SV1Wheel() { removeMouseListener(&mouseListener); }

void SV1Wheel::paint(juce::Graphics& g) {
    labelColour = skinTable(this)[0];
    valueColour = skinTable(this)[1];
    GenComponent::paint(g);
}

void SV1Wheel::setScaledBounds(int x, int y, int w, int h, float s) {
    GenComponent::setScaledBounds(x, y, w, h, s);
    // The extra band applies only to a mode-1 label with text: 1.5 times the offset plus the label
    // height.
    const float band = labelText.isNotEmpty() && labelMode == 1 ? labelOffset * 1.5f + labelHeight : 0.0f;
    const float label = labelHeight;
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    const float free = fh - label;
    // A strip narrower than 0.42 of the free height is shortened to width / 0.42; for example, w =
    // 30 and h = 120 with a 20-unit label give free = 100, and since 30 / 100 < 0.42, f = 71.4.
    const float f = free > 0.0f && fw / free < kWheelMinAspect ? fw * kWheelHeightPerWidth : std::max(free, 0.0f);
    // A third of the leftover height goes above the strip; in the example above, (120 - 91.4) *
    // 0.33 is about 9.4 units, before scaling.
    slider.setBounds(0, static_cast<int>(((fh - (label + f)) * kWheelDrop + band) * s), static_cast<int>(fw * s),
                     static_cast<int>(f * s));
}

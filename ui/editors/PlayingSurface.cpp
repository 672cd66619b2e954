/*
 * Turns the scale, size and offset into a row of on-screen fields and turns pointer input on them
 * into MIDI for the processor. setScale builds one Field per scale note up to 127, layoutFields
 * gives each field pixels from `size` and `offset`, and findFieldIdx maps a point back to a field.
 * press, drag and release keep one Finger per input source, start and end notes through startNote
 * and endNote, and write scrolling back to the host through storeOffset. The notes go onto the
 * processor's playingSurfaceMidi queue. `fields`, `fingers`, `offset` and `size` are shared by
 * input, layout and paint.
 */
#include "ui/editors/PlayingSurface.h"

#include "engine/scale.h"
#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace {

// `size` is normalised × 10 + 12, so 12 to 22 plain fields fill the width; a normalised 0.3 gives
// 15, kStartSize.
constexpr float kSizeBase = 12.0f;
constexpr float kSizeSpan = 10.0f;

constexpr int kChromatic = 0;
constexpr int kOctave = 12;
constexpr int kHighestNote = 127;
// Counted in plain fields of the scale: a 7-note scale starts 35 fields in.
constexpr int kStartOctaves = 5; // the keyboard starts 5 octaves of the scale up

// MIDI messages, channel 1.
constexpr int kNoteOn = 0x90;
constexpr int kNoteOff = 0x80;
constexpr int kKeyPressure = 0xA0;

// Velocity and pressure.
constexpr float kPressVelocityGain = 1.25f; // full velocity from 80 % of the field down
// A press at the very top of a field still plays, at midiByte(0.05) = 6.
constexpr float kLowestVelocity = 0.05f;
// Negative because y grows downwards: a drag up by one full field height adds 1.2, clamped to 1.
constexpr float kPressureGain = -1.2f; // per field height, upwards raises
constexpr float kLowestPressure = 0.02f;

// Raised fields: width and height of a field, and the distance of each
// black key's left edge from the next plain field, in field widths.
constexpr float kRaisedWidth = 0.74f;
constexpr float kRaisedHeight = 0.70f;
// Per pitch class; 0 for the white keys.
constexpr float kRaisedShift[12] = {0.0f, 0.41f, 0.0f, 0.33f, 0.0f, 0.0f, 0.43f, 0.0f, 0.37f, 0.0f, 0.31f, 0.0f};
// The double modulo maps negative pitch classes into 0 to 11, e.g. -1 to 11.
float raisedShift(int pitchClass) { return kRaisedShift[((pitchClass % 12) + 12) % 12]; }
bool isBlackKey(int pitchClass) { return raisedShift(pitchClass) > 0.0f; }

// Painting, in design units times the layout scale.
struct Geometry {
    float trackY = 11.0f, trackHeight = 4.0f;
    float thumbY = 8.0f, thumbHeight = 10.0f;
    float fontHeight = 22.0f;
    float innerLeft = 4.0f, innerTop = 30.0f, innerShrinkW = 8.0f, innerShrinkH = 48.0f;
    float corner = 10.0f;
    // Pressure bar of a raised chromatic field, and of every other field.
    float raisedBarTop = 8.0f, raisedBarShrink = 18.0f, raisedBarInset = 6.0f;
    float barTop = 11.0f, barShrink = 51.0f, barInset = 10.0f;
    float labelRise = 30.0f, labelHeight = 20.0f;
};
constexpr Geometry kGeometry;

// Colours: (weight of skin entry 1, weight of skin entry 2) mixes.
struct Mix {
    float e1, e2;
};
constexpr Mix kPlainMix{0.1f, 0.9f}; // also the scroll track
constexpr Mix kThumbMix{0.5f, 0.5f};
constexpr Mix kRaisedMix{0.35f, 0.65f};
constexpr Mix kRootMix{0.3f, 0.7f};
constexpr float kOverlayAlphaBase = 0.4f, kOverlayAlphaPerVelocity = 0.6f;
constexpr float kOutlineAlpha = 0x33 / 255.0f;
constexpr float kLabelAlpha = 0xB2 / 255.0f;

juce::uint8 midiByte(float x) {
    // Rounds 0 to 1 onto 0 to 127 and clamps anything outside; 0.5 gives lround(63.5) = 64.
    return static_cast<juce::uint8>(std::clamp(static_cast<int>(std::lround(x * 127.0f)), 0, 127));
}

} // namespace

PlayingSurface::PlayingSurface(PluginProcessor& p) : processor(p) {
    // `scale` starts at -1, so this first call always builds the fields and sets notesPerOctave,
    // which the offset below needs.
    setScale(kStartScale, kStartRoot);
    offset = static_cast<float>(kStartOctaves * notesPerOctave);
}

// Sends the note-off of every note still sounding before the surface goes.
PlayingSurface::~PlayingSurface() { releaseAll(); }

// --- Fields ----------------------------------------------------------------

void PlayingSurface::setScale(int scaleType, int rootNote) {
    // The unchanged case returns before stopAllNotes, so a repeated call from
    // applyKeyboardParameters leaves playing fingers alone.
    if (scaleType < 0 || scaleType >= kNumScaleTypes || (scaleType == scale && rootNote == root))
        return;
    const int oldPlainCount = plainCount;
    scale = scaleType;
    root = rootNote;
    tul::Scale s;
    s.create(scaleType, rootNote);
    notesPerOctave = s.count;

    // The fingers' fields are about to change meaning: their notes stop
    // now, and they play nothing until they press or glide again.
    stopAllNotes();

    fields.clear();
    plainCount = 0;
    for (int note = 0; note <= kHighestNote;) {
        const int pitchClass = s.nextElementIdx(note % kOctave);
        // A negative index means no further pitch class was found, which ends the row.
        if (pitchClass < 0)
            break;
        // Advances to the found pitch class. When it lies below the current one, the modulo
        // carries into the next octave: from pitch class 11 to 0 adds 1.
        note += (pitchClass - note % kOctave + kOctave) % kOctave;
        if (note > kHighestNote)
            break;
        Field f;
        f.note = note;
        // The octave is note / 12 − 2, so note 60 gets octave 3.
        f.label = juce::String(s.elements[pitchClass].name) + juce::String(note / kOctave - 2);
        f.raised = scaleType == kChromatic && isBlackKey(pitchClass);
        f.isRoot = scaleType != kChromatic && pitchClass == s.root;
        plainCount += f.raised ? 0 : 1;
        fields.push_back(f);
        // Steps past the field just added, so the next search starts a semitone higher.
        ++note;
    }

    // Scales the offset to the new count so about the same part of the range stays in view. For
    // example, offset 30 of 75 plain fields becomes 20 of 50. The first build (old count 0) skips
    // this, avoiding a division by zero.
    if (oldPlainCount != 0 && oldPlainCount != plainCount)
        offset = offset * static_cast<float>(plainCount) / static_cast<float>(oldPlainCount);
    offset = clampedOffset(offset);
    layoutFields();
}

float PlayingSurface::clampedOffset(float value) const {
    // One test catches negatives, zero and NaN; the max below also gives 0 when there are fewer
    // plain fields than `size`.
    if (!(value > 0.0f))
        return 0.0f; // NaN too
    return std::max(0.0f, std::min(value, offsetRange()));
}

void PlayingSurface::layoutFields() {
    if (fields.empty())
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float fw = size > 0.0f ? w / size : 0.0f;
    // Starts left of the surface so that plain field number `offset` (fractional) lands at x 0.
    float cursor = -fw * offset;
    for (Field& f : fields) {
        if (f.raised) {
            // Raised fields do not advance the cursor. They overlap the preceding plain field by
            // their shift: with fw 50 and a shift of 0.41, x is cursor − 20.5 and the width is 37.
            f.x = cursor - raisedShift(f.note % kOctave) * fw;
            f.y = 0.0f;
            f.w = kRaisedWidth * fw;
            f.h = kRaisedHeight * h;
        } else {
            f.x = cursor;
            f.y = 0.0f;
            f.w = fw;
            f.h = h;
            cursor += fw;
        }
    }
}

void PlayingSurface::setScaledBounds(int x, int y, int width, int height, float s) {
    GenComponent::setScaledBounds(x, y, width, height, s);
    layoutFields();
}

void PlayingSurface::resized() { layoutFields(); }

int PlayingSurface::findFieldIdx(float x, float y) const {
    // The first pass tests raised fields, so a point on a black key wins over the white field
    // drawn beneath. Below the raised fields' 70 % height the plain field is found.
    auto hits = [x, y](const Field& f) { return f.x <= x && x < f.x + f.w && y < f.y + f.h; };
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].raised == (pass == 0) && hits(fields[i]))
                return static_cast<int>(i);
    return -1;
}

void PlayingSurface::applyKeyboardParameters() {
    auto& tree = processor.parameters;
    auto normalised = [&tree](int record) {
        const juce::RangedAudioParameter* p = tree.getParameter(PluginProcessor::getFullParamName(record, 0));
        // A missing parameter reads as 0.
        return p != nullptr ? p->getValue() : 0.0f;
    };
    auto index = [&normalised](int record, int steps) {
        // The small epsilon keeps float error from truncating a step down. With 2 steps, 1.0 gives
        // 2 (Slide), 0.5 gives 1 (Gliss) and 0 gives 0, which sets neither mode.
        return static_cast<int>(normalised(record) * static_cast<float>(steps) + 0.0001f);
    };

    const int horizontal = index(DSPParams::kKeyboardHorizMode, 2);
    glissMode = horizontal == 1;
    slideMode = horizontal == 2;
    polyPressure = index(DSPParams::kKeyboardVertMode, 1) == 1;
    size = normalised(DSPParams::kKeyboardSize) * kSizeSpan + kSizeBase;
    offset = clampedOffset(normalised(DSPParams::kKeyboardOffset) * offsetRange());
    // Needed before setScale, which returns early when scale and root are unchanged and would then
    // leave the new size and offset unplaced.
    layoutFields();
    setScale(index(DSPParams::kKeyboardScale, kNumScaleTypes - 1), index(DSPParams::kKeyboardRoot, kOctave - 1));
    repaint();
}

void PlayingSurface::storeOffset() {
    const float range = offsetRange();
    // Offset over range as 0 to 1; offset 30 of range 60 stores 0.5. An empty or negative range
    // stores 0.
    const float position = range > 0.0f ? std::clamp(offset / range, 0.0f, 1.0f) : 0.0f;
    if (juce::RangedAudioParameter* p =
            processor.parameters.getParameter(PluginProcessor::getFullParamName(DSPParams::kKeyboardOffset, 0)))
        p->setValueNotifyingHost(position);
}

// --- Notes -------------------------------------------------------------------

bool PlayingSurface::send(int status, int note, int value) {
    const juce::uint8 bytes[3] = {static_cast<juce::uint8>(status), static_cast<juce::uint8>(note & 0x7F),
                                  static_cast<juce::uint8>(value & 0x7F)};
    // The queue's answer is passed back; startNote treats false as no note started.
    return processor.playingSurfaceMidi.add(bytes, 3, 0);
}

// Each finger on a valid field will need one note-off, which the queue must keep room for.
int PlayingSurface::notesOwed() const {
    int owed = 0;
    for (const auto& [source, finger] : fingers)
        owed += validField(finger.fieldIndex) ? 1 : 0;
    return owed;
}

bool PlayingSurface::startNote(Finger& finger, int fieldIndex, float velocity) {
    // Cleared first, so a refused start leaves the finger playing nothing rather than a stale
    // field.
    finger.fieldIndex = -1;
    // Plus 2: room for this note-on and its own note-off on top of the note-offs already owed.
    if (!validField(fieldIndex) || processor.playingSurfaceMidi.freeSlots() < notesOwed() + 2)
        return false;
    Field& f = fields[static_cast<std::size_t>(fieldIndex)];
    if (!send(kNoteOn, f.note, midiByte(velocity)))
        return false;
    f.sounding = true;
    finger.fieldIndex = fieldIndex;
    return true;
}

void PlayingSurface::endNote(Finger& finger) {
    if (!validField(finger.fieldIndex))
        return;
    Field& f = fields[static_cast<std::size_t>(finger.fieldIndex)];
    send(kNoteOff, f.note, 0);
    f.sounding = false;
    finger.fieldIndex = -1;
}

void PlayingSurface::sendPressure(int note, float pressure) {
    // Strictly greater, so sending pressure never eats into the slots the owed note-offs need.
    if (processor.playingSurfaceMidi.freeSlots() > notesOwed())
        send(kKeyPressure, note, static_cast<int>(pressure * 127.0f));
}

void PlayingSurface::stopAllNotes() {
    for (auto& [source, finger] : fingers)
        endNote(finger);
    // Sends a note-off for any field still flagged after the fingers' notes ended.
    for (Field& f : fields)
        if (f.sounding) {
            send(kNoteOff, f.note, 0);
            f.sounding = false;
        }
}

void PlayingSurface::releaseAll() {
    stopAllNotes();
    fingers.clear();
    primaryFinger = -1;
    stripDrag = false;
    stripSource = -1;
}

void PlayingSurface::updatePrimaryFinger() {
    primaryFinger = -1;
    juce::uint32 earliest = 0;
    for (const auto& [source, finger] : fingers)
        if (primaryFinger < 0 || finger.time < earliest) {
            primaryFinger = source;
            earliest = finger.time;
        }
}

// --- Input -----------------------------------------------------------------------

void PlayingSurface::press(int source, juce::Point<int> at) {
    // A record this source still holds (its release never came) stops its
    // note before the source is used again.
    if (const auto held = fingers.find(source); held != fingers.end()) {
        endNote(held->second);
        fingers.erase(held);
        updatePrimaryFinger();
    }
    // Presses within the top strip only start scrolling and play nothing.
    if (at.y < kStripHeight) {
        stripDrag = true;
        stripSource = source;
        stripLastX = at.x;
        return;
    }
    // The source pressed the strip earlier and never released it, so that drag ends here.
    if (source == stripSource) {
        stripDrag = false;
        stripSource = -1;
    }
    const int index = findFieldIdx(static_cast<float>(at.x), static_cast<float>(at.y));
    // A miss creates no finger record; a later drag creates one.
    if (index < 0) {
        repaint();
        return;
    }
    const Field& field = fields[static_cast<std::size_t>(index)];
    // Velocity is y × 1.25 / field height. On a 200-pixel field, a press at y 100 gives 0.625,
    // sent as 79.
    const float velocity =
        field.h > 0.0f ? std::clamp(static_cast<float>(at.y) * kPressVelocityGain / field.h, kLowestVelocity, 1.0f)
                       : 1.0f;

    Finger& finger = fingers[source];
    finger.source = source;
    finger.velocity = velocity;
    finger.time = juce::Time::getMillisecondCounter();
    finger.lastX = at.x;
    finger.lastY = at.y;
    // Only the first finger down becomes primary here; later fingers leave the earlier one in
    // charge.
    if (fingers.size() == 1)
        primaryFinger = source;
    const bool started = startNote(finger, index, velocity);
    // With Poly AT, a zero pressure message follows the note-on so the note starts from no
    // pressure.
    if (started && polyPressure) {
        finger.pressure = 0.0f;
        sendPressure(field.note, 0.0f);
    }
    repaint();
}

void PlayingSurface::drag(int source, juce::Point<int> at) {
    const float w = static_cast<float>(getWidth());
    if (stripDrag && source == stripSource) {
        if (w > 0.0f)
            offset = clampedOffset(offset + static_cast<float>(at.x - stripLastX) * offsetRange() / w);
        layoutFields();
        storeOffset();
        stripLastX = at.x;
        repaint();
        return;
    }

    const int index = findFieldIdx(static_cast<float>(at.x), static_cast<float>(at.y));
    Finger& finger = fingers[source]; // a finger whose press missed every field gets a record now

    if (glissMode) {
        // A gap between fields leaves the old note sounding. Entering a field restarts with
        // velocity from y over the whole surface height, without the press gain, and keeps the
        // finger's pressure.
        if (index >= 0 && index != finger.fieldIndex) {
            const float h = static_cast<float>(getHeight());
            const float velocity = h > 0.0f ? std::clamp(static_cast<float>(at.y) / h, kLowestVelocity, 1.0f) : 1.0f;
            endNote(finger);
            if (startNote(finger, index, velocity) && polyPressure)
                sendPressure(fields[static_cast<std::size_t>(index)].note, finger.pressure);
        }
    } else if (slideMode) {
        if (source == primaryFinger && w > 0.0f) {
            // Dragging right lowers the offset so the keyboard follows the finger. With width 600
            // and size 15, a 40-pixel move (one field) shifts it by 1.
            offset = clampedOffset(offset - static_cast<float>(at.x - finger.lastX) * size / w);
            layoutFields();
            storeOffset();
        }
    }

    // The first field's height is the unit: on a 300-pixel field, a drag up by 50 pixels adds 0.2.
    if (polyPressure && validField(finger.fieldIndex) && !fields.empty() && fields[0].h > 0.0f) {
        finger.pressure =
            std::clamp(finger.pressure + static_cast<float>(at.y - finger.lastY) * kPressureGain / fields[0].h,
                       kLowestPressure, 1.0f);
        sendPressure(fields[static_cast<std::size_t>(finger.fieldIndex)].note, finger.pressure);
    }
    finger.lastX = at.x;
    finger.lastY = at.y;
    repaint();
}

void PlayingSurface::release(int source) {
    // A release of the strip's source only ends the scroll; no note belongs to it.
    if (stripDrag && source == stripSource) {
        stripDrag = false;
        stripSource = -1;
        return;
    }
    const auto it = fingers.find(source);
    if (it != fingers.end()) {
        endNote(it->second);
        fingers.erase(it);
        updatePrimaryFinger();
    }
    repaint();
}

// The input source index keys the finger record, so each touch plays independently.
void PlayingSurface::mouseDown(const juce::MouseEvent& e) { press(e.source.getIndex(), e.getPosition()); }
void PlayingSurface::mouseDrag(const juce::MouseEvent& e) { drag(e.source.getIndex(), e.getPosition()); }
void PlayingSurface::mouseUp(const juce::MouseEvent& e) { release(e.source.getIndex()); }

void PlayingSurface::visibilityChanged() {
    // Hidden surfaces receive no mouseUp, so held notes are stopped here instead.
    if (!isShowing())
        releaseAll();
}

void PlayingSurface::parentHierarchyChanged() {
    if (!isShowing())
        releaseAll();
}

// --- Painting ------------------------------------------------------------------------

juce::Colour PlayingSurface::mix(float a1, float a2, float alpha) const {
    const tul::UXColor* skin = skinTable(this);
    auto channel = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    const tul::UXColor& c1 = skin[1];
    const tul::UXColor& c2 = skin[2];
    // Each channel is a weighted sum of skin entries 1 and 2, clamped to 0 to 1.
    return tul::UXDrawContext::toColour(
        {channel(a1 * c1.r + a2 * c2.r), channel(a1 * c1.g + a2 * c2.g), channel(a1 * c1.b + a2 * c2.b), alpha});
}

void PlayingSurface::paint(juce::Graphics& g) {
    const tul::UXColor* skin = skinTable(this);
    const float s = layoutScale;
    const Geometry& k = kGeometry;
    const float w = static_cast<float>(getWidth());

    g.setColour(mix(kPlainMix.e1, kPlainMix.e2, 1.0f));
    g.fillRect(juce::Rectangle<float>(0.0f, k.trackY * s, w, k.trackHeight * s));
    if (plainCount > 0) {
        g.setColour(mix(kThumbMix.e1, kThumbMix.e2, 1.0f));
        const float perField = w / static_cast<float>(plainCount);
        // The thumb shows the visible share of all plain fields: width 600, 75 fields, offset 30
        // and size 15 give x 240 and width 120.
        g.fillRect(juce::Rectangle<float>(offset * perField, k.thumbY * s, size * perField, k.thumbHeight * s));
    }

    g.setFont(skinFont(k.fontHeight * s));
    const juce::Colour outline = tul::UXDrawContext::toColour({skin[1].r, skin[1].g, skin[1].b, kOutlineAlpha});
    const tul::UXColor pressureColour{0.7f * skin[3].r + 0.3f * skin[2].r, 0.7f * skin[3].g + 0.3f * skin[2].g,
                                      0.7f * skin[3].b + 0.3f * skin[2].b, 1.0f};
    const bool chromatic = scale == kChromatic;

    // Plain fields in pass 0, raised in pass 1, so black keys paint over the white ones. Fields
    // wholly off-screen are skipped.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const Field& f = fields[i];
            if (f.raised != (pass == 1) || f.x + f.w < 0.0f || f.x > w)
                continue;
            const Finger* player = nullptr;
            for (const auto& [source, finger] : fingers)
                if (finger.fieldIndex == static_cast<int>(i))
                    player = &finger;

            const juce::Rectangle<float> inner(f.x + k.innerLeft * s, f.y + k.innerTop * s, f.w - k.innerShrinkW * s,
                                               f.h - k.innerShrinkH * s);
            const Mix m = f.isRoot ? kRootMix : (f.raised ? kRaisedMix : kPlainMix);
            g.setColour(mix(m.e1, m.e2, 1.0f));
            g.fillRoundedRectangle(inner, k.corner * s);
            if (player != nullptr) {
                g.setColour(
                    tul::UXDrawContext::toColour({skin[1].r, skin[1].g, skin[1].b,
                                                  kOverlayAlphaBase + kOverlayAlphaPerVelocity * player->velocity}));
                g.fillRoundedRectangle(inner, k.corner * s);
            }
            g.setColour(outline);
            g.drawRoundedRectangle(inner, k.corner * s, 1.0f);

            if (polyPressure) {
                const float p = player != nullptr ? player->pressure : 0.0f;
                const bool raisedBar = chromatic && f.raised;
                const float top = inner.getY() + (raisedBar ? k.raisedBarTop : k.barTop) * s;
                const float length = inner.getHeight() - (raisedBar ? k.raisedBarShrink : k.barShrink) * s;
                const float inset = (raisedBar ? k.raisedBarInset : k.barInset) * s;
                if (p > 0.0f && length > 0.0f) {
                    g.setColour(tul::UXDrawContext::toColour(pressureColour));
                    // The bar fills from the bottom: pressure 0.25 fills the lowest quarter of
                    // `length`.
                    g.fillRoundedRectangle(juce::Rectangle<float>(inner.getX() + inset, top + (1.0f - p) * length,
                                                                  inner.getWidth() - 2.0f * inset, p * length),
                                           k.corner * s);
                }
            }

            // The chromatic scale labels only its C fields; other scales label every field.
            if (chromatic && f.note % kOctave != 0)
                continue;
            // Played fields get skin entry 2 for their label, others entry 0.
            const tul::UXColor& text = player != nullptr ? skin[2] : skin[0];
            g.setColour(tul::UXDrawContext::toColour({text.r, text.g, text.b, kLabelAlpha}));
            g.drawText(f.label,
                       juce::Rectangle<int>(static_cast<int>(inner.getX()),
                                            static_cast<int>(inner.getBottom() - k.labelRise * s),
                                            static_cast<int>(inner.getWidth()), static_cast<int>(k.labelHeight * s)),
                       juce::Justification::centred, true);
        }
    }
}

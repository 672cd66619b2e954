// The playing surface in a window: fields of the chosen scale, notes with
// velocity from the press height, glissando, slide, key pressure and
// scrolling, driven by mouse events through the window's peer (the mouse is
// finger 0) and, for a second finger, through the surface's handlers; the
// notes are counted where they reach the processor's audio callback.
// Cases that need a window; the others are in tests/panes/playing_surface_test.cpp.
#include "ear.h"
#include "playing_surface_cases.h"
#include "rig.h"

#include "ui/editor/DisplayPreviewPane.h"
#include "ui/editor/EditorViewRequest.h"
#include "ui/editors/PlayingSurface.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <cmath>
#include <map>

using namespace sv1test;

namespace {

constexpr int kMouse = 0;  // the mouse's input source index
constexpr int kFinger = 1; // a second finger, through the handlers

Bytes noteOn(int note, int velocity) { return hex({0x90, note, velocity}); }

Bytes off(int note) { return hex({0x80, note, 0}); }

Bytes pressure(int note, int value) { return hex({0xA0, note, value}); }

juce::Colour mixOf(float e1, float e2, float alpha = 1.0f) {
    const tul::UXColor& a = NormalSV1Colors[1];
    const tul::UXColor& b = NormalSV1Colors[2];
    return drawn({e1 * a.r + e2 * b.r, e1 * a.g + e2 * b.g, e1 * a.b + e2 * b.b, alpha});
}

bool nearColour(juce::Colour a, juce::Colour b) {
    return std::abs(a.getRed() - b.getRed()) <= 2 && std::abs(a.getGreen() - b.getGreen()) <= 2 &&
           std::abs(a.getBlue() - b.getBlue()) <= 2;
}

} // namespace

TEST_F(EditorTest, APressPlaysItsFieldWithVelocityFromItsHeight) {
    SurfaceRig rig(1, 0, 5, 0, 0.5f, 27.0f / 58.0f, 300);
    struct Case {
        float y;
        int velocity; // -1: nothing plays
    };
    const Case cases[] = {
        {10.0f, -1},   // the top 20 pixels scroll instead
        {30.0f, 16},   // 10 % of the height: 0.125 x 127 = 15.9
        {45.0f, 24},   // 0.1875 x 127 = 23.8
        {240.0f, 127}, // full velocity from 80 % of the height down
        {299.0f, 127},
    };
    const int note = rig.note(30);
    for (const Case& c : cases) {
        const std::vector<Bytes> heard = rig.press(30, c.y);
        if (c.velocity < 0)
            EXPECT_TRUE(heard.empty()) << c.y;
        else
            EXPECT_EQ(heard, std::vector<Bytes>{noteOn(note, c.velocity)}) << c.y;
        EXPECT_EQ(rig.lift(30), c.velocity < 0 ? std::vector<Bytes>{} : std::vector<Bytes>{off(note)}) << c.y;
    }
    EXPECT_EQ(rig.ear.noteOns, rig.ear.noteOffs);
}

TEST_F(EditorTest, SidewaysMovesGlideScrollOrHoldAsTheHorizontalModeSays) {
    // Gliss: leaving field 30 for field 31 stops the old note first, and
    // the new one sounds with the velocity of the height (y / height).
    {
        SurfaceRig rig(1);
        EXPECT_EQ(rig.press(30, 100.0f), std::vector<Bytes>{noteOn(rig.note(30), 93)});
        EXPECT_EQ(rig.dragTo(31, 85.0f), (std::vector<Bytes>{off(rig.note(30)), noteOn(rig.note(31), 64)}));
        EXPECT_TRUE(rig.dragTo(31, 60.0f).empty());
        EXPECT_EQ(rig.lift(31), std::vector<Bytes>{off(rig.note(31))});
    }
    // Fixed: no note changes; with Poly AT only the pressure follows,
    // rising as the finger moves up (1.2 per field height).
    {
        SurfaceRig rig(0, 1);
        const int note = rig.note(30);
        EXPECT_EQ(rig.press(30, 150.0f), (std::vector<Bytes>{noteOn(note, 127), pressure(note, 0)}));
        EXPECT_EQ(rig.dragTo(31, 133.0f), std::vector<Bytes>{pressure(note, 15)}); // 0.12
        EXPECT_EQ(rig.dragTo(31, 150.0f), std::vector<Bytes>{pressure(note, 2)});  // at least 0.02
        EXPECT_EQ(rig.lift(31), std::vector<Bytes>{off(note)});
    }
    // Gliss with Poly AT: the new note takes the finger's pressure.
    {
        SurfaceRig rig(1, 1);
        rig.press(30, 150.0f);
        rig.dragTo(30, 133.0f);
        EXPECT_EQ(rig.dragTo(31, 133.0f), (std::vector<Bytes>{off(rig.note(30)), noteOn(rig.note(31), 99),
                                                              pressure(rig.note(31), 15), pressure(rig.note(31), 15)}));
        rig.lift(31);
    }
    // Slide: the first finger moves the keyboard with it, one field per
    // field width, and the scroll position goes to the host parameter.
    {
        SurfaceRig rig(2);
        const float before = rig.surface->offset;
        mouseDown(*rig.surface, {100.0f, 100.0f});
        mouseDrag(*rig.surface, {100.0f + rig.fieldWidth(), 100.0f});
        EXPECT_NEAR(rig.surface->offset, before - 1.0f, 0.05f);
        EXPECT_NEAR(param(rig.p, "KeyboardOffset").getValue(), rig.surface->offset / 58.0f, 1e-5f);
        // A second finger does not slide.
        rig.surface->press(kFinger, {300, 100});
        rig.surface->drag(kFinger, {400, 100});
        EXPECT_NEAR(rig.surface->offset, before - 1.0f, 0.05f);
        rig.surface->release(kFinger);
        mouseUp(*rig.surface, {100.0f + rig.fieldWidth(), 100.0f});
        rig.ear.listen();
        EXPECT_EQ(rig.ear.noteOns, 2);
        EXPECT_EQ(rig.ear.noteOffs, 2);
    }
}

TEST_F(EditorTest, TheScrollStripMovesTheKeyboardOverItsWholeRange) {
    SurfaceRig rig(1, 0, 5, 0, 0.5f, 0.0f);
    PlayingSurface& s = *rig.surface;
    EXPECT_EQ(s.offset, 0.0f);
    mouseDown(s, {0.0f, 5.0f});
    EXPECT_TRUE(s.stripDrag);
    mouseDrag(s, {static_cast<float>(kSurfaceW), 5.0f});
    EXPECT_NEAR(s.offset, 58.0f, 0.01f); // 75 fields, 17 across
    EXPECT_NEAR(s.fields[58].x, 0.0f, 0.01f);
    EXPECT_EQ(param(rig.p, "KeyboardOffset").getValue(), 1.0f);
    mouseDrag(s, {static_cast<float>(kSurfaceW) + 300.0f, 5.0f});
    EXPECT_NEAR(s.offset, 58.0f, 0.01f); // no further
    mouseDrag(s, {300.0f, 5.0f});
    EXPECT_NEAR(s.offset, 0.0f, 0.01f);
    EXPECT_EQ(param(rig.p, "KeyboardOffset").getValue(), 0.0f);
    mouseUp(s, {300.0f, 5.0f});
    EXPECT_FALSE(s.stripDrag);
    EXPECT_TRUE(rig.ear.listen().empty());
}

TEST_F(EditorTest, EveryNoteTheSurfaceStartsIsStopped) {
    // A finger lifted while another drags the scroll strip.
    {
        SurfaceRig rig;
        rig.surface->press(kFinger, {10, 5});
        rig.press(30, 100.0f);
        rig.surface->drag(kFinger, {60, 5});
        EXPECT_EQ(rig.lift(30), std::vector<Bytes>{off(rig.note(30))});
        EXPECT_TRUE(rig.surface->stripDrag); // the other finger still scrolls
        rig.surface->release(kFinger);
        EXPECT_FALSE(rig.surface->stripDrag);
    }
    // A finger's record used again before its release came.
    {
        SurfaceRig rig;
        PlayingSurface& s = *rig.surface;
        s.press(kFinger, rig.at(30, 150.0f).toInt());
        s.press(kFinger, rig.at(32, 150.0f).toInt());
        EXPECT_EQ(rig.ear.listen(),
                  (std::vector<Bytes>{noteOn(rig.note(30), 127), off(rig.note(30)), noteOn(rig.note(32), 127)}));
        s.release(kFinger);
        EXPECT_EQ(rig.ear.listen(), std::vector<Bytes>{off(rig.note(32))});
        // ... and before it scrolls.
        s.press(kFinger, rig.at(33, 150.0f).toInt());
        s.press(kFinger, {100, 5});
        EXPECT_EQ(rig.ear.listen(), (std::vector<Bytes>{noteOn(rig.note(33), 127), off(rig.note(33))}));
        EXPECT_TRUE(s.fingers.empty());
        s.release(kFinger);
    }
    // A scale change while two fingers hold notes high in the chromatic
    // scale stops both at once; the fingers then play nothing, and their
    // releases send nothing more (their old field numbers lie beyond the
    // new scale's fields).
    {
        SurfaceRig rig(1, 0, 0, 0, 0.5f, 1.0f);
        const int first = rig.surface->findFieldIdx(100.0f, 150.0f);
        const int second = rig.surface->findFieldIdx(400.0f, 150.0f);
        ASSERT_GT(first, 43);
        ASSERT_GT(second, first);
        const int n1 = rig.note(first), n2 = rig.note(second);
        rig.surface->press(kMouse, {100, 150});
        rig.surface->press(kFinger, {400, 150});
        EXPECT_EQ(rig.ear.listen(), (std::vector<Bytes>{noteOn(n1, 127), noteOn(n2, 127)}));
        rig.surface->setScale(2, 0);
        EXPECT_EQ(rig.ear.listen(), (std::vector<Bytes>{off(n1), off(n2)}));
        rig.surface->drag(kFinger, {400, 150});
        rig.surface->release(kMouse);
        rig.surface->release(kFinger);
        rig.ear.listen();
        EXPECT_EQ(rig.ear.noteOns, rig.ear.noteOffs);
    }
    // The surface hidden while a field is held.
    {
        SurfaceRig rig;
        rig.press(30, 100.0f);
        rig.surface->setVisible(false);
        EXPECT_EQ(rig.ear.listen(), std::vector<Bytes>{off(rig.note(30))});
        rig.lift(30); // the release comes late: nothing more
        EXPECT_EQ(rig.ear.noteOffs, 1);
    }
}

TEST_F(EditorTest, AFieldHeldWhenItsPageOrItsEditorGoesIsStopped) {
    const auto p = std::make_unique<PluginProcessor>();
    ProcessorEar ear(*p);
    for (const bool closeEditor : {false, true}) {
        auto editor = openEditor(*p);
        showInWindow(*editor);
        auto& preview = static_cast<DisplayPreviewPane&>(EditorViewRequest::previewPane(*editor));
        editor->showInLowerArea(preview);
        PlayingSurface& s = preview.surface;
        const PlayingSurface::Field& f = s.fields[static_cast<std::size_t>(s.findFieldIdx(100.0f, 150.0f))];
        mouseDown(s, {100.0f, 150.0f});
        // The default keyboard parameters: Gliss and Poly AT.
        ASSERT_EQ(ear.listen(), (std::vector<Bytes>{noteOn(f.note, 127), pressure(f.note, 0)}));
        const int note = f.note;
        if (closeEditor)
            editor.reset(); // the window closes before the release
        else
            editor->showInLowerArea(editor->ampEnvPanes[0]); // another page takes the area
        EXPECT_EQ(ear.listen(), std::vector<Bytes>{off(note)}) << closeEditor;
        if (editor != nullptr)
            mouseUp(*editor, {0.0f, 0.0f});
        EXPECT_TRUE(ear.listen().empty());
    }
}

TEST_F(EditorTest, TwoFingersPlayingFreelyLeaveNoNoteSounding) {
    SurfaceRig rig(1, 1);
    PlayingSurface& s = *rig.surface;
    std::map<int, int> sounding; // note-ons minus note-offs per note
    auto account = [&sounding](const std::vector<Bytes>& heard) {
        for (const Bytes& m : heard)
            if ((m[0] & 0xF0) == 0x90)
                ++sounding[m[1]];
            else if ((m[0] & 0xF0) == 0x80)
                --sounding[m[1]];
    };
    for (int round = 0; round < 40; ++round) {
        const float x0 = static_cast<float>((round * 37) % kSurfaceW);
        const int x1 = (round * 91 + 200) % kSurfaceW;
        mouseDown(s, {x0, static_cast<float>(60 + round % 100)});
        s.press(kFinger, {x1, 150});
        for (int step = 0; step < 8; ++step) {
            mouseDrag(s, {x0 + static_cast<float>(step * 25), static_cast<float>(40 + step * 10)});
            s.drag(kFinger, {x1 - step * 30, 150 - step * 5});
        }
        if (round % 5 == 0)
            s.setScale(round % 24, round % 12);
        if (round % 7 == 0) { // a third finger scrolls meanwhile
            s.press(2, {x1, 10});
            s.drag(2, {x1 + 100, 10});
        }
        if (round % 2 == 1) {
            mouseUp(s, {x0, 100.0f});
            s.release(kFinger);
        } else {
            s.release(kFinger);
            mouseUp(s, {x0, 100.0f});
        }
        if (round % 7 == 0)
            s.release(2);
        account(rig.ear.listen());
    }
    EXPECT_GT(rig.ear.noteOns, 100);
    EXPECT_EQ(rig.ear.noteOns, rig.ear.noteOffs);
    for (const auto& [note, count] : sounding)
        EXPECT_EQ(count, 0) << note;
    EXPECT_TRUE(s.fingers.empty());
}

TEST_F(EditorTest, TheSurfacePaintsItsFieldsAndTheirPlayers) {
    SurfaceRig rig;
    PlayingSurface& s = *rig.surface;
    auto centre = [&s](int i) {
        return static_cast<int>(s.fields[static_cast<std::size_t>(i)].x +
                                s.fields[static_cast<std::size_t>(i)].w / 2.0f);
    };
    EXPECT_TRUE(nearColour(pixelAt(s, centre(31), 60), mixOf(0.1f, 0.9f))); // a plain field
    EXPECT_TRUE(nearColour(pixelAt(s, centre(35), 60), mixOf(0.3f, 0.7f))); // the root, C3
    // The thumb over the track: 17 of 75 fields from field 27.
    const int thumb = static_cast<int>(27.0f * kSurfaceW / 75.0f);
    EXPECT_TRUE(nearColour(pixelAt(s, thumb + 3, 9), mixOf(0.5f, 0.5f)));
    EXPECT_TRUE(nearColour(pixelAt(s, thumb - 3, 13), mixOf(0.1f, 0.9f)));

    // A field played at full velocity takes the overlay in full.
    rig.press(31, 150.0f);
    EXPECT_TRUE(nearColour(pixelAt(s, centre(31), 60), drawn(NormalSV1Colors[1])));
    rig.lift(31);
    EXPECT_TRUE(nearColour(pixelAt(s, centre(31), 60), mixOf(0.1f, 0.9f)));

    // With Poly AT a played field shows its pressure as a bar rising from
    // the bottom of its track.
    SurfaceRig pressing(0, 1);
    PlayingSurface& t = *pressing.surface;
    pressing.press(31, 150.0f);
    pressing.dragTo(31, 65.0f); // pressure 0.6
    const tul::UXColor& e3 = NormalSV1Colors[3];
    const tul::UXColor& e2 = NormalSV1Colors[2];
    const juce::Colour bar =
        drawn({0.7f * e3.r + 0.3f * e2.r, 0.7f * e3.g + 0.3f * e2.g, 0.7f * e3.b + 0.3f * e2.b, 1.0f});
    const int x = static_cast<int>(t.fields[31].x + t.fields[31].w / 2.0f);
    // Track from 41 over 71 pixels: the bar from 41 + 0.4 x 71 = 69.4 down.
    EXPECT_TRUE(nearColour(pixelAt(t, x, 100), bar));
    EXPECT_FALSE(nearColour(pixelAt(t, x, 60), bar));
    pressing.lift(31);
}

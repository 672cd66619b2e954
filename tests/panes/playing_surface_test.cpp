// The playing surface: fields of the chosen scale, notes with
// velocity from the press height, glissando, slide, key pressure and
// scrolling, driven by mouse events through the window's peer (the mouse is
// finger 0) and, for a second finger, through the surface's handlers; the
// notes are counted where they reach the processor's audio callback.
// Cases that need no window; those that do are in tests/editor/playing_surface_test.cpp.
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

TEST_F(EditorTest, TheSurfaceHasOneFieldPerNoteOfItsScale) {
    struct Case {
        int scale, root;
        std::size_t fields;
        int plain;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {5, 0, 75, 75, "C-2", "G8"},  // major on C
        {0, 0, 128, 75, "C-2", "G8"}, // chromatic: the black keys raised
        {5, 2, 75, 75, "C#-2", "G8"}, // D major spells its sharps
        {6, 5, 75, 75, "C-2", "G8"},  // F minor
        {2, 0, 43, 43, "C-2", "F#8"}, // diminished: four notes an octave
        {1, 1, 64, 64, "Db-2", "G8"}, // whole tone from C sharp, spelt in flats
    };
    for (const Case& c : cases) {
        SurfaceRig rig(1, 0, c.scale, c.root);
        const PlayingSurface& s = *rig.surface;
        ASSERT_EQ(s.fields.size(), c.fields) << c.scale << " " << c.root;
        EXPECT_EQ(s.plainCount, c.plain);
        EXPECT_EQ(s.fields.front().label, c.first);
        EXPECT_EQ(s.fields.back().label, c.last);
        for (std::size_t i = 1; i < s.fields.size(); ++i)
            ASSERT_LT(s.fields[i - 1].note, s.fields[i].note);
    }

    // 17 fields across at offset 0.465517: the window starts at field 27
    // (note 47) and shows 17 fields.
    SurfaceRig major;
    const PlayingSurface& s = *major.surface;
    EXPECT_EQ(s.size, 17.0f);
    EXPECT_NEAR(s.fields[27].x, 0.0f, 0.01f);
    EXPECT_EQ(s.fields[27].note, 47);
    EXPECT_NEAR(s.fields[44].x, static_cast<float>(kSurfaceW), 0.01f);
    EXPECT_EQ(s.fields[35].label, "C3");
    EXPECT_TRUE(s.fields[35].isRoot);
    EXPECT_FALSE(s.fields[36].isRoot);

    // Chromatic: C sharp starts 0.41 field widths left of D, 0.74 fields
    // wide and 0.7 of the height tall; below it lies a plain field.
    SurfaceRig chromatic(1, 0, 0);
    const PlayingSurface& c = *chromatic.surface;
    const float fw = chromatic.fieldWidth();
    const PlayingSurface::Field& cSharp = c.fields[61];
    ASSERT_TRUE(cSharp.raised);
    EXPECT_NEAR(cSharp.x, c.fields[62].x - 0.41f * fw, 0.01f);
    EXPECT_NEAR(cSharp.w, 0.74f * fw, 0.01f);
    EXPECT_NEAR(cSharp.h, 0.7f * kSurfaceH, 0.01f);
    EXPECT_FALSE(c.fields[60].isRoot);
    const float x = cSharp.x + cSharp.w / 2.0f;
    EXPECT_EQ(c.findFieldIdx(x, 50.0f), 61);
    const int below = c.findFieldIdx(x, 150.0f);
    ASSERT_GE(below, 0);
    EXPECT_FALSE(c.fields[static_cast<std::size_t>(below)].raised);
}

// The window's frame: the top bar (its layout, the multi-mode controls, the
// output and load meters it feeds), the page-button columns (pages of the
// part shown, their LEDs, the solo marks) and the bottom bar's playing
// surface kept configured.
// Cases that need a window; the others are in tests/panes/frame_test.cpp.
#include "browser_rig.h"
#include "frame_cases.h"

#include "synth/DSPParams.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <cmath>

using namespace sv1test;

TEST_F(EditorTest, PageButtonsShowTheirPageOfThePartShownAndLightTheirLed) {
    ShownEditor w;
    VelmoraASICEditor& e = w.e();
    UpperLeftPane& upper = e.upperLeftPane;
    LowerLeftPane& lower = e.lowerLeftPane;
    auto lit = [](const auto& leds) {
        juce::String s;
        for (const SV1LED& led : leds)
            s << (led.button.getToggleState() ? "1" : "0");
        return s;
    };
    EXPECT_EQ(lit(upper.pageLeds), "100000");
    EXPECT_EQ(lit(lower.pageLeds), "0100");
    EXPECT_EQ(upper.pageButtons[UpperLeftPane::kOsc2].labelText, "Osc 2");
    EXPECT_EQ(lower.pageButtons[LowerLeftPane::kVolEnv].getY(), 14 + 2 * 55);

    // Instrument 3's pages are shown.
    setPlain(w, "SelectedInstrument", 2.0f);
    setPlain(w, "MultiMode", 1.0f);
    ASSERT_EQ(e.currentPart, 3);

    struct Case {
        LeftPane& column;
        LeftPaneButton& button;
        EditorPane& page;
        const char* leds;
    };
    const Case cases[] = {
        {upper, upper.pageButtons[UpperLeftPane::kOsc2], e.osc2Panes[3], "001000"},
        {upper, upper.pageButtons[UpperLeftPane::kGlobal], e.globalPane, "000010"},
        {upper, upper.pageButtons[UpperLeftPane::kMulti], e.multiPane, "000001"},
        {upper, upper.pageButtons[UpperLeftPane::kFilter], e.filterPanes[3], "000100"},
        {lower, lower.pageButtons[LowerLeftPane::kVolEnv], e.ampEnvPanes[3], "0010"},
        {lower, lower.pageButtons[LowerLeftPane::kLfos], e.lfosPanes[3], "0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button.labelText);
        const bool upperColumn = &c.column == &upper;
        const juce::String otherLeds = upperColumn ? lit(lower.pageLeds) : lit(upper.pageLeds);
        press(c.button);
        EXPECT_TRUE(shows(e, c.page));
        const auto& area = upperColumn ? e.upperAreaPanes : e.lowerAreaPanes;
        for (EditorPane* page : area) {
            if (page != &c.page) {
                EXPECT_NE(page->getParentComponent(), &e);
            }
        }
        EXPECT_EQ(upperColumn ? lit(upper.pageLeds) : lit(lower.pageLeds), c.leds);
        // The other area and column stay as they were.
        EXPECT_EQ(upperColumn ? lit(lower.pageLeds) : lit(upper.pageLeds), otherLeds);
        if (upperColumn) {
            EXPECT_TRUE(shows(e, e.filterEnvPanes[3]));
        }
        EXPECT_EQ(e.currentPart, 3);
        // The lit button again: the same page, the same LEDs.
        press(c.button);
        EXPECT_TRUE(shows(e, c.page));
        EXPECT_EQ(upperColumn ? lit(upper.pageLeds) : lit(lower.pageLeds), c.leds);
    }

    // A tool page in the lower area puts the column's LEDs out; a button
    // brings its page back in its place.
    e.showCalibrationPane();
    EXPECT_EQ(lit(lower.pageLeds), "0000");
    press(lower.pageButtons[LowerLeftPane::kWaveEnv]);
    EXPECT_FALSE(shows(e, e.calibrationPane));
    EXPECT_TRUE(shows(e, e.waveEnvPanes[3]));
    EXPECT_EQ(lit(lower.pageLeds), "1000");
}

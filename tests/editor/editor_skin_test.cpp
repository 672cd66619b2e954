// The editor's skins and classic look, the tool pages other parts open, the
// overlay slot, and what the window paints where, in both skins at full and
// half size.
// Cases that need a window; the others are in tests/panes/editor_skin_test.cpp.
#include "editor_skin_cases.h"
#include "rig.h"

#include "ui/editor/EditorViewRequest.h"
#include "ui/toolkit/SV1LookAndFeel.h"

using namespace sv1test;

TEST_F(EditorTest, TheClassicLookReachesEveryPaneAndTheBottomLogoSwitchesIt) {
    const auto p = std::make_unique<PluginProcessor>();
    auto editor = openEditor(*p);
    VelmoraASICEditor& e = *editor;
    LookProbe probe(*p);
    e.allPanes.push_back(&probe);
    showInWindow(e);

    // A click on the maker's logo turns the classic look on; the bar then
    // shows the classic logo in its place, whose click turns it off.
    BottomPane& bar = e.bottomPane;
    ASSERT_TRUE(shows(bar, bar.makerLogo));
    const juce::Point<float> centre = bar.makerLogo.getLocalBounds().getCentre().toFloat();
    mouseDown(bar.makerLogo, centre);
    mouseUp(bar.makerLogo, centre);
    EXPECT_EQ(probe.calls, std::vector<bool>({true}));
    EXPECT_TRUE(userSettings(*p).getBoolValue("ClassicMode", false));
    EXPECT_TRUE(shows(bar, bar.classicLogo));
    EXPECT_FALSE(shows(bar, bar.makerLogo));
    EXPECT_EQ(bar.classicLogo.getY(), 9);

    const juce::Point<float> classicCentre = bar.classicLogo.getLocalBounds().getCentre().toFloat();
    mouseDown(bar.classicLogo, classicCentre);
    mouseUp(bar.classicLogo, classicCentre);
    EXPECT_EQ(probe.calls, std::vector<bool>({true, false}));
    EXPECT_FALSE(userSettings(*p).getBoolValue("ClassicMode", true));
    EXPECT_TRUE(shows(bar, bar.makerLogo));
    e.allPanes.pop_back();
    e.removeFromDesktop();

    // The stored look comes back with the next editor.
    userSettings(*p).setValue("ClassicMode", true);
    editor.reset();
    editor = openEditor(*p);
    EXPECT_TRUE(shows(editor->bottomPane, editor->bottomPane.classicLogo));
}

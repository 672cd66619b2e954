// The global page: its controls and their parameters, the controller
// section following single or multi mode, the table choosers, new states,
// and its layout.
// Cases that need no window; those that do are in tests/editor/global_page_test.cpp.
#include "page_rig.h"

#include "ui/toolkit/SV1LookAndFeel.h"

using namespace sv1test;

namespace {

// The ink of a rectangle of the page in an image of the page alone.
juce::Image pageImage(GlobalPane& page) { return page.createComponentSnapshot(page.getLocalBounds(), true, 1.0f); }

} // namespace

// Each control must be attached and bound to the parameter whose full name for part 0 is the
// listed id. The temperament popup is then edited in multi mode, and the single sound's parameter
// must still be the one that changes.
TEST_F(EditorTest, TheGlobalPagesControlsEditTheirParameters) {
    ShownGlobalPage w;
    GlobalPane& g = w.page();
    struct Case {
        SV1ParamHandler* control;
        const char* id;
    };
    const Case cases[] = {
        {&g.masterVolumeKnob, "MasterVolume"},       {&g.stereoWidthKnob, "StereoWdith"},
        {&g.masterTuneKnob, "MasterTune"},           {&g.temperamentPopup, "Temperament"},
        {&g.controlPopups[0], "ControlW"},           {&g.controlPopups[3], "ControlZ"},
        {&g.multiControlPopups[0], "MultiControlW"}, {&g.multiControlPopups[3], "MultiControlZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(c.control->isAttached());
        EXPECT_EQ(PluginProcessor::getFullParamName(c.control->paramIndex, 0), c.id);
    }
    // The temperament popup edits the single sound's temperament in multi
    // mode too.
    param(w.p(), "MultiMode").setValueNotifyingHost(1.0f);
    // The timer tick passes the new mode on to the page. Without it the page would still be in
    // single mode when the popup is edited.
    w.e().timerCallback();
    HostRecorder host(param(w.p(), "Temperament"));
    // The plain value 4 is written as one complete gesture. The host must see exactly one value
    // report, with 0.5 as the stored normalized value, and that report must fall between the
    // gesture's begin and end.
    g.temperamentPopup.attachment->setValueAsCompleteGesture(4.0f);
    EXPECT_EQ(host.count("value"), 1);
    EXPECT_EQ(param(w.p(), "Temperament").getValue(), 0.5f);
    EXPECT_TRUE(host.valuesInsideOneGesture());
}

TEST_F(EditorTest, TheControllerSectionFollowsSingleAndMultiMode) {
    ShownGlobalPage w;
    GlobalPane& g = w.page();
    // This holds only if all four popups of the set are children of the page and visible.
    auto shows = [&g](SV1PopupButton* set) {
        for (int k = 0; k < 4; ++k)
            if (set[k].getParentComponent() != &g || !set[k].isVisible())
                return false;
        return true;
    };
    // A hidden set counts as hidden only if none of its four popups is a child of the page. A
    // popup that is merely invisible still fails.
    auto hides = [&g](SV1PopupButton* set) {
        for (int k = 0; k < 4; ++k)
            if (set[k].getParentComponent() == &g)
                return false;
        return true;
    };
    EXPECT_TRUE(shows(g.controlPopups));
    EXPECT_TRUE(hides(g.multiControlPopups));
    // This single-mode image is kept for the header comparison at the end of the test.
    const juce::Image single = pageImage(g);

    // Switching back and forth three times checks that each swap fully replaces the other set.
    for (int round = 0; round < 3; ++round) {
        param(w.p(), "MultiMode").setValueNotifyingHost(1.0f);
        w.e().timerCallback();
        EXPECT_TRUE(shows(g.multiControlPopups));
        EXPECT_TRUE(hides(g.controlPopups));
        // The multi popups take over the single popups' places. Index 2 stands in for the set.
        EXPECT_EQ(g.multiControlPopups[2].getBounds(), g.controlPopups[2].getBounds()); // same places
        param(w.p(), "MultiMode").setValueNotifyingHost(0.0f);
        w.e().timerCallback();
        EXPECT_TRUE(shows(g.controlPopups));
        EXPECT_TRUE(hides(g.multiControlPopups));
    }
    EXPECT_TRUE(g.multiControlPopups[1].isAttached());

    // The header says which set: "CONTROLLER (Multi)" reaches further right
    // in the bar than "CONTROLLER" (design x 200 to 520, y 20 to 36).
    param(w.p(), "MultiMode").setValueNotifyingHost(1.0f);
    w.e().timerCallback();
    const juce::Image multi = pageImage(g);
    // The bar colour is sampled at x 500, where neither header text reaches.
    const juce::Colour bar = single.getPixelAt(500, 30);
    // The tail spans x 345 to 495 and y 20 to 36. Only the longer "(Multi)" header leaves ink
    // there.
    const juce::Rectangle<int> tail(345, 20, 150, 16);
    EXPECT_TRUE(inkOf(single.getClippedImage(tail), bar).isEmpty());
    EXPECT_FALSE(inkOf(multi.getClippedImage(tail), bar).isEmpty());
}

// A page built while MultiMode is already 1 starts with the single set. It swaps sets only when
// parameterChanged delivers the mode.
TEST_F(EditorTest, AMultiModePageShowsTheSingleSetUntilTheModeIsDelivered) {
    auto processor = std::make_unique<PluginProcessor>();
    param(*processor, "MultiMode").setValueNotifyingHost(1.0f);
    GlobalPane page(*processor);
    EXPECT_EQ(page.controlPopups[0].getParentComponent(), &page);
    EXPECT_EQ(page.multiControlPopups[0].getParentComponent(), nullptr);
    page.parameterChanged("MultiMode", 1.0f);
    EXPECT_EQ(page.multiControlPopups[0].getParentComponent(), &page);
    EXPECT_EQ(page.controlPopups[0].getParentComponent(), nullptr);
}

TEST_F(EditorTest, TheGlobalPageLaysOutItsSectionsAtTheLayoutScale) {
    ShownGlobalPage w;
    GlobalPane& g = w.page();
    struct Case {
        float scale;
        juce::Rectangle<int> tuningTable, veloTable, mapTable, masterVolume, temperament;
    };
    // clang-format off
    const Case cases[] = {
        {1.0f, {730, 85, 277, 356}, {1037, 85, 235, 356}, {200, 185, 320, 254}, {20, 50, 65, 85}, {635, 50, 65, 85}},
        {2.0f, {1460, 170, 554, 712}, {2074, 170, 470, 712}, {400, 370, 640, 508}, {40, 100, 130, 170},
         {1270, 100, 130, 170}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        // The bounds are the design size times the scale. At 2.0 every expected figure doubles, so
        // the tuning table's 730 becomes 1460.
        g.setBounds(0, 0, static_cast<int>(static_cast<float>(g.designWidth) * c.scale),
                    static_cast<int>(static_cast<float>(g.designHeight) * c.scale));
        EXPECT_EQ(g.tuningTable.getBounds(), c.tuningTable);
        EXPECT_EQ(g.veloTable.getBounds(), c.veloTable);
        EXPECT_EQ(g.midiccTable.getBounds(), c.mapTable);
        EXPECT_EQ(g.masterVolumeKnob.getBounds(), c.masterVolume);
        // Only the temperament popup's position is compared, not its size.
        EXPECT_EQ(g.temperamentPopup.getBounds().getPosition(), c.temperament.getPosition());
        // Page background and a header bar at their places.
        const juce::Image image = pageImage(g);
        const tul::UXColor* skin = skinTable(&g);
        // The header bar is drawn as skin colour 1 at alpha 0.8 over the skin colour 2 background.
        // The pixel at (165, 30) must show that blend, and the pixel at (10, 10) must show the
        // bare background.
        tul::UXColor bar = skin[1];
        bar.a = 0.8f;
        EXPECT_EQ(image.getPixelAt(static_cast<int>(10 * c.scale), static_cast<int>(10 * c.scale)), drawn(skin[2]));
        EXPECT_TRUE(nearColour(image.getPixelAt(static_cast<int>(165 * c.scale), static_cast<int>(30 * c.scale)),
                               drawn(skin[2]).overlaidWith(drawn(bar))));
    }
}

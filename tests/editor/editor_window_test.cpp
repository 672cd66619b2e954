// The editor window: what it owns and shows after construction, its layout
// at every scale, its resize limits and corner grip, and the size, scale and
// skin it stores per user and per project.
#include "rig.h"

#include "plugin/Settings.h"

#include <set>

using namespace sv1test;

namespace {

std::vector<const juce::Component*> childrenOf(const juce::Component& c) {
    std::vector<const juce::Component*> children;
    for (int i = 0; i < c.getNumChildComponents(); ++i)
        children.push_back(c.getChildComponent(i));
    return children;
}

// Records the size a resize gesture asks its constrainer for.
struct RecordingConstrainer : juce::ComponentBoundsConstrainer {
    void checkBounds(juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                     const juce::Rectangle<int>& limits, bool top, bool left, bool bottom, bool right) override {
        asked = bounds;
        ++calls;
        juce::ComponentBoundsConstrainer::checkBounds(bounds, previous, limits, top, left, bottom, right);
    }
    juce::Rectangle<int> asked;
    int calls = 0;
};

// The main display's user area, where a window opens that the host has not
// placed yet.
juce::Rectangle<int> mainUserArea() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea; }

// A window opened at the largest of the natural aspect that the main
// display's user area holds.
void expectLargestOnTheDisplay(const juce::Component& e) {
    const juce::Rectangle<int> user = mainUserArea();
    EXPECT_LE(e.getWidth(), user.getWidth());
    EXPECT_LE(e.getHeight(), user.getHeight());
    EXPECT_TRUE(e.getWidth() >= user.getWidth() - 1 || e.getHeight() >= user.getHeight() - 1)
        << e.getBounds().toString();
    EXPECT_NEAR(double(e.getWidth()) / e.getHeight(), double(kW) / kH, 0.01);
}

} // namespace

TEST_F(EditorTest, TheWindowOwnsEveryPaneAndShowsTheSinglePartsPages) {
    const auto p = std::make_unique<PluginProcessor>();
    auto editor = openEditor(*p);
    VelmoraASICEditor& e = *editor;

    ASSERT_EQ(e.upperAreaPanes.size(), 38u);
    ASSERT_EQ(e.lowerAreaPanes.size(), 51u);
    ASSERT_EQ(e.allPanes.size(), 93u);
    for (std::size_t part = 0; part < 9; ++part) {
        EXPECT_EQ(e.upperAreaPanes[4 * part + 0], &e.mainPanes[part]);
        EXPECT_EQ(e.upperAreaPanes[4 * part + 1], &e.osc1Panes[part]);
        EXPECT_EQ(e.upperAreaPanes[4 * part + 2], &e.osc2Panes[part]);
        EXPECT_EQ(e.upperAreaPanes[4 * part + 3], &e.filterPanes[part]);
        EXPECT_EQ(e.lowerAreaPanes[5 * part + 0], &e.waveEnvPanes[part]);
        EXPECT_EQ(e.lowerAreaPanes[5 * part + 1], &e.filterEnvPanes[part]);
        EXPECT_EQ(e.lowerAreaPanes[5 * part + 2], &e.ampEnvPanes[part]);
        EXPECT_EQ(e.lowerAreaPanes[5 * part + 3], &e.lfosPanes[part]);
        EXPECT_EQ(e.lowerAreaPanes[5 * part + 4], &e.instrumentPanes[part]);
        EXPECT_EQ(e.mainPanes[part].part, static_cast<int>(part));
        EXPECT_EQ(e.lfosPanes[part].idSuffix, part == 0 ? juce::String() : "_P" + juce::String(part));
        EXPECT_EQ(e.osc1Panes[part].sibling, &e.osc2Panes[part]);
        EXPECT_EQ(e.osc2Panes[part].sibling, &e.osc1Panes[part]);
    }
    EXPECT_EQ(e.upperAreaPanes[36], &e.globalPane);
    EXPECT_EQ(e.upperAreaPanes[37], &e.multiPane);
    const std::vector<EditorPane*> tools = {&e.calibrationPane, &e.hardwarePane,   &e.waveEditPane,
                                            &e.analyzerPane,    &e.randomizerPane, &e.devPane};
    EXPECT_EQ(std::vector<EditorPane*>(e.lowerAreaPanes.begin() + 45, e.lowerAreaPanes.end()), tools);
    const std::vector<EditorPane*> frame = {&e.topPane, &e.upperLeftPane, &e.lowerLeftPane, &e.bottomPane};
    EXPECT_EQ(std::vector<EditorPane*>(e.allPanes.begin(), e.allPanes.begin() + 4), frame);
    EXPECT_TRUE(std::equal(e.upperAreaPanes.begin(), e.upperAreaPanes.end(), e.allPanes.begin() + 4));
    EXPECT_TRUE(std::equal(e.lowerAreaPanes.begin(), e.lowerAreaPanes.end(), e.allPanes.begin() + 42));
    // Every pane once; the settings pane and the message overlay in no list.
    const std::set<EditorPane*> distinct(e.allPanes.begin(), e.allPanes.end());
    EXPECT_EQ(distinct.size(), 93u);
    EXPECT_EQ(distinct.count(&e.settingsPane), 0u);
    EXPECT_EQ(distinct.count(&e.alertDialog), 0u);

    // On screen: the two resizers, the frame, part 0's overview and filter
    // envelope; no overlay; the slide handle nowhere.
    const std::vector<const juce::Component*> children = childrenOf(e);
    const std::set<const juce::Component*> shown(children.begin(), children.end());
    EXPECT_EQ(shown.size(), 8u);
    for (const juce::Component* c :
         {static_cast<const juce::Component*>(e.topLeftResizer.get()), static_cast<const juce::Component*>(&e.topPane),
          static_cast<const juce::Component*>(&e.upperLeftPane), static_cast<const juce::Component*>(&e.lowerLeftPane),
          static_cast<const juce::Component*>(&e.bottomPane), static_cast<const juce::Component*>(&e.mainPanes[0]),
          static_cast<const juce::Component*>(&e.filterEnvPanes[0])})
        EXPECT_EQ(shown.count(c), 1u);
    EXPECT_EQ(e.slideHandle.getParentComponent(), nullptr);
    EXPECT_EQ(e.slideOffset, 0);
    EXPECT_EQ(e.currentOverlay, nullptr);
    EXPECT_EQ(e.currentPart, 0);
    EXPECT_TRUE(e.topLeftResizer->isVisible());
    EXPECT_TRUE(e.topLeftResizer->isAlwaysOnTop());
    EXPECT_EQ(e.topLeftResizer->getBounds(), juce::Rectangle<int>(0, 0, 18, 18));
    EXPECT_TRUE(e.isTimerRunning());
    EXPECT_EQ(e.getTimerInterval(), 5);
}

TEST_F(EditorTest, AFreshSystemOpensAtTheNaturalSizeInTheClassicSkin) {
    const auto p = std::make_unique<PluginProcessor>();
    auto editor = openEditor(*p);
    EXPECT_EQ(editor->naturalWidth, kW);
    EXPECT_EQ(editor->naturalHeight, kH);
    EXPECT_EQ(editor->getWidth(), kW);
    EXPECT_EQ(editor->getHeight(), kH);
    EXPECT_EQ(editor->layoutScale, 1.0f);
    EXPECT_FALSE(editor->greenSkin);
    EXPECT_TRUE(editor->isResizable());
    const auto* c = editor->getConstrainer();
    EXPECT_NEAR(c->getFixedAspectRatio(), double(float(kW) / float(kH)), 1e-9);
    EXPECT_EQ(c->getMinimumWidth(), kW / 2);
    EXPECT_EQ(c->getMinimumHeight(), kH / 2);
    EXPECT_EQ(c->getMaximumWidth(), kW * 4);
    EXPECT_EQ(c->getMaximumHeight(), kH * 4);
    // The switches store what they were given; the scale stays unwritten
    // until it changes.
    EXPECT_EQ(userSettings(*p).getValue("ClassicMode", "?"), "0");
    EXPECT_EQ(userSettings(*p).getValue("Jadeline", "?"), "0");
    EXPECT_FALSE(userSettings(*p).containsKey("LayoutScale"));
}

TEST_F(EditorTest, PanesAreLaidOutAtTheWindowsScale) {
    const auto p = std::make_unique<PluginProcessor>();
    auto editor = openEditor(*p);
    VelmoraASICEditor& e = *editor;
    // Design sizes after the layout: every page of an area the widest page
    // by the area's tallest.
    for (const EditorPane* pane : e.upperAreaPanes) {
        EXPECT_EQ(pane->designWidth, 1290);
        EXPECT_EQ(pane->designHeight, 450);
    }
    for (const EditorPane* pane : e.lowerAreaPanes) {
        EXPECT_EQ(pane->designWidth, 1290);
        EXPECT_EQ(pane->designHeight, 230);
    }
    EXPECT_EQ(e.settingsPane.designWidth, 965); // laid out by nobody

    struct Case {
        float scale;
        juce::Rectangle<int> top, upperColumn, upperPage, lowerColumn, lowerPage, bottom;
    };
    // clang-format off
    const Case cases[] = {
        {1.0f, {0, 0, 1375, 70}, {0, 70, 85, 450}, {85, 70, 1290, 450}, {0, 535, 85, 230}, {85, 535, 1290, 230},
         {0, 765, 1375, 40}},
        {2.0f, {0, 0, 2750, 140}, {0, 140, 170, 900}, {170, 140, 2580, 900}, {0, 1070, 170, 460},
         {170, 1070, 2580, 460}, {0, 1530, 2750, 80}},
    };
    // clang-format on
    for (const Case& c : cases) {
        e.setSize(static_cast<int>(kW * c.scale), static_cast<int>(kH * c.scale));
        EXPECT_EQ(e.layoutScale, c.scale);
        EXPECT_EQ(e.topPane.getBounds(), c.top);
        EXPECT_EQ(e.upperLeftPane.getBounds(), c.upperColumn);
        for (const EditorPane* pane : e.upperAreaPanes) // shown or not
            EXPECT_EQ(pane->getBounds(), c.upperPage);
        EXPECT_EQ(e.lowerLeftPane.getBounds(), c.lowerColumn);
        for (const EditorPane* pane : e.lowerAreaPanes)
            EXPECT_EQ(pane->getBounds(), c.lowerPage);
        EXPECT_EQ(e.bottomPane.getBounds(), c.bottom);
        // Each pane lays itself out at the same scale.
        EXPECT_EQ(e.mainPanes[0].getWidth() / 1290.0f, c.scale);
    }

    // Half size: every pane scales down by the window's own width ratio.
    e.setSize(kW / 2, kH / 2);
    const float s = float(kW / 2) / float(kW);
    EXPECT_EQ(e.layoutScale, s);
    EXPECT_EQ(e.mainPanes[0].getBounds(), juce::Rectangle<int>(int(85 * s), int(70 * s), int(1290 * s), int(450 * s)));
    EXPECT_EQ(e.bottomPane.getY(), int(765 * s));
}

TEST_F(EditorTest, TheWindowResizesFromBothCornersKeepingItsAspectDownToHalfSize) {
    const auto p = std::make_unique<PluginProcessor>();
    auto editor = openEditor(*p);
    VelmoraASICEditor& e = *editor;
    showInWindow(e);

    // The top-left grip: up and left makes the window larger.
    ResizableTopLeftCornerComponent& grip = *e.topLeftResizer;
    const juce::Point<int> topLeft = e.getScreenPosition();
    mouseDown(grip, {4.0f, 4.0f});
    mouseDrag(grip, {4.0f - 275.0f, 4.0f - 161.0f});
    mouseUp(grip, {4.0f - 275.0f, 4.0f - 161.0f});
    EXPECT_EQ(e.getWidth(), 1650);
    EXPECT_EQ(e.getHeight(), 966);
    EXPECT_EQ(e.getScreenPosition(), topLeft);
    EXPECT_NEAR(userSettings(*p).getDoubleValue("LayoutScale", 0.0), 1.2, 1e-6);

    // Down and right far beyond half size stops at the minimum.
    mouseDown(grip, {4.0f, 4.0f});
    mouseDrag(grip, {2000.0f, 2000.0f});
    mouseUp(grip, {2000.0f, 2000.0f});
    EXPECT_EQ(e.getWidth(), kW / 2);
    EXPECT_EQ(e.getHeight(), kH / 2);

    // The framework's bottom-right corner goes through the same limits.
    juce::Component* corner = nullptr;
    for (int i = 0; i < e.getNumChildComponents(); ++i)
        if (dynamic_cast<juce::ResizableCornerComponent*>(e.getChildComponent(i)) != nullptr)
            corner = e.getChildComponent(i);
    ASSERT_NE(corner, nullptr);
    mouseDown(*corner, {9.0f, 9.0f});
    mouseDrag(*corner, {9.0f - 500.0f, 9.0f - 500.0f});
    mouseUp(*corner, {9.0f - 500.0f, 9.0f - 500.0f});
    EXPECT_EQ(e.getWidth(), kW / 2);
    mouseDown(*corner, {9.0f, 9.0f});
    mouseDrag(*corner, {9.0f + 687.0f, 9.0f + 402.0f});
    mouseUp(*corner, {9.0f + 687.0f, 9.0f + 402.0f});
    EXPECT_EQ(e.getWidth(), 1374);
    EXPECT_NEAR(double(e.getWidth()) / e.getHeight(), double(kW) / kH, 0.01);
    e.removeFromDesktop();
}

// Dragged beyond the display, either corner stops at the largest window of
// the natural aspect that the display's user area holds from where the
// window's top-left corner stands.
TEST_F(EditorTest, CornerDragsKeepTheWindowInsideTheDisplay) {
    const auto p = std::make_unique<PluginProcessor>();
    auto editor = openEditor(*p);
    VelmoraASICEditor& e = *editor;
    showInWindow(e);
    juce::Component* corner = nullptr;
    for (juce::Component* child : e.getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*>(child) != nullptr)
            corner = child;
    ASSERT_NE(corner, nullptr);
    struct Case {
        const char* what;
        juce::Component* grip;
        juce::Point<int> at;
        float dx, dy;
    };
    const Case cases[] = {
        {"top-left grip, up and left", e.topLeftResizer.get(), {200, 100}, -3000.0f, -3000.0f},
        {"top-left grip, left", e.topLeftResizer.get(), {10, 300}, -3000.0f, 0.0f},
        {"bottom-right corner, down and right", corner, {200, 100}, 3000.0f, 3000.0f},
        {"bottom-right corner, right", corner, {400, 20}, 3000.0f, 0.0f},
        {"bottom-right corner, down", corner, {30, 500}, 0.0f, 3000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e.setBounds(c.at.x, c.at.y, kW / 2, kH / 2);
        const juce::Rectangle<int> user =
            juce::Desktop::getInstance().getDisplays().getDisplayForRect(e.getScreenBounds())->userArea;
        const juce::Point<float> press(9.0f, 9.0f); // inside either grip
        mouseDown(*c.grip, press);
        mouseDrag(*c.grip, press + juce::Point<float>(c.dx, c.dy));
        mouseUp(*c.grip, press + juce::Point<float>(c.dx, c.dy));
        const juce::Rectangle<int> area = e.getScreenBounds();
        EXPECT_EQ(area.getPosition(), c.at);
        EXPECT_TRUE(user.contains(area)) << area.toString() << " in " << user.toString();
        EXPECT_TRUE(area.getRight() >= user.getRight() - 2 || area.getBottom() >= user.getBottom() - 2)
            << area.toString();
        EXPECT_NEAR(double(area.getWidth()) / area.getHeight(), double(kW) / kH, 0.01);
        EXPECT_GT(area.getWidth(), kW / 2);
    }
    e.removeFromDesktop();
}

TEST_F(EditorTest, TheGripHitsAboveItsDiagonalAndMeasuresDragsFromThePress) {
    juce::Component target;
    target.setBounds(0, 0, 1000, 700);
    RecordingConstrainer constrainer;
    ResizableTopLeftCornerComponent grip(&target, &constrainer);
    grip.setBounds(0, 0, 18, 18);
    EXPECT_TRUE(grip.hitTest(10, 12));
    EXPECT_TRUE(grip.hitTest(0, 17));
    EXPECT_FALSE(grip.hitTest(17, 17));
    ResizableTopLeftCornerComponent empty(&target, &constrainer);
    EXPECT_FALSE(empty.hitTest(0, 0));

    target.addAndMakeVisible(grip);
    showInWindow(target);
    struct Case {
        float dx, dy;
        juce::Rectangle<int> asked;
    };
    // clang-format off
    const Case cases[] = {
        {-30.0f, -20.0f, {0, 0, 1030, 720}},
        {0.0f, 0.0f, {0, 0, 1000, 700}}, // back to the press point
        {-0.5f, 0.0f, {0, 0, 1000, 700}}, // rounded to even: 0
        {-1.5f, 0.0f, {0, 0, 1002, 700}}, // and -2
        {2000.0f, 10.0f, {0, 0, 0, 690}},  // never below zero
    };
    // clang-format on
    for (const Case& c : cases) {
        target.setBounds(0, 0, 1000, 700);
        mouseDown(grip, {5.0f, 5.0f});
        mouseDrag(grip, {8.0f, 9.0f}); // every step is measured from the press
        mouseDrag(grip, {5.0f + c.dx, 5.0f + c.dy});
        EXPECT_EQ(constrainer.asked, c.asked) << c.dx << ", " << c.dy;
        mouseUp(grip, {5.0f + c.dx, 5.0f + c.dy});
    }
    target.removeFromDesktop();
}

TEST_F(EditorTest, TheSlideHandleShiftsThePagesUpWithinTheWindow) {
    const auto p = std::make_unique<PluginProcessor>();
    auto editor = openEditor(*p);
    VelmoraASICEditor& e = *editor;
    e.setSize(kW, 700);
    SlideHandle& handle = e.slideHandle;
    handle.setBounds(0, 0, 20, 20);
    showInWindow(handle); // only a test puts it on screen
    handle.offset = -100.0f;

    mouseDown(handle, {10.0f, 10.0f});
    mouseDrag(handle, {10.0f, 10.0f - 1000.0f});
    EXPECT_EQ(handle.offset, -700.0f);
    EXPECT_EQ(e.slideOffset, -700);
    EXPECT_EQ(e.topPane.getY(), -700);
    EXPECT_EQ(e.mainPanes[0].getY(), 70 - 700);
    mouseDrag(handle, {10.0f, 10.0f});
    mouseDrag(handle, {10.0f, 10.0f + 1000.0f});
    EXPECT_EQ(handle.offset, 0.0f);
    EXPECT_EQ(e.slideOffset, 0);
    EXPECT_EQ(e.mainPanes[0].getY(), 70);
    mouseUp(handle, {10.0f, 1010.0f});
    handle.removeFromDesktop();
}

TEST_F(EditorTest, StoredScalesComeFromTheSettingsWithinTheLimits) {
    struct Case {
        std::initializer_list<std::pair<const char*, const char*>> settings;
        bool green;
        int width, height;
    };
    const Case cases[] = {
        {{}, false, kW, kH},
        {{{"Jadeline", "1"}}, true, kW, kH},
        {{{"jadeline", "1"}}, false, kW, kH}, // keys are case-sensitive
        {{{"LayoutScale", "0.75"}}, false, 1031, 604},
        {{{"LayoutScale", "1.2"}}, false, 1650, 966},
        // Scales no window can have: ignored.
        {{{"LayoutScale", "0"}}, false, kW, kH},
        {{{"LayoutScale", "-2"}}, false, kW, kH},
        {{{"LayoutScale", "nan"}}, false, kW, kH},
        {{{"LayoutScale", "scale"}}, false, kW, kH},
        // Scales beyond the limits: limited.
        {{{"LayoutScale", "0.1"}}, false, kW / 2 + 1, kH / 2 + 1}, // 0.5 x the natural size, rounded
        {{{"LayoutScale", "inf"}}, false, kW, kH},
        // Scales larger than the display holds: the largest that fits
        // (width 0 below).
        {{{"LayoutScale", "2"}}, false, 0, 0},
        {{{"LayoutScale", "1e300"}}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        writeSettings(c.settings);
        const auto p = std::make_unique<PluginProcessor>();
        auto editor = openEditor(*p);
        SCOPED_TRACE(settingsFile().loadFileAsString());
        EXPECT_EQ(editor->greenSkin, c.green);
        // Opening, whatever size it gives, keeps the user's scale as written.
        for (const auto& [key, value] : c.settings)
            if (juce::String(key) == "LayoutScale") {
                EXPECT_EQ(userSettings(*p).getValue(key), juce::String(value));
            }
        if (c.width == 0) {
            expectLargestOnTheDisplay(*editor);
            continue;
        }
        EXPECT_EQ(editor->getWidth(), c.width);
        EXPECT_EQ(editor->getHeight(), c.height);
    }

    // A settings file that is not one behaves as an empty one.
    SetUp();
    ASSERT_TRUE(settingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE(settingsFile().replaceWithText("\x01\x02 not xml <<<"));
    const auto p = std::make_unique<PluginProcessor>();
    EXPECT_EQ(openEditor(*p)->getWidth(), kW);
}

// A host that only asks whether there is an editor makes the view and
// releases it unseen; a host that opens and closes the window, or sets the
// size it has, changes no size either. None of them rewrites the user's
// scale, though the window's own width ratio is not the stored number.
TEST_F(EditorTest, RoundTripsThatKeepTheSizeLeaveTheStoredScaleAsWritten) {
    struct Case {
        const char* what;
        std::function<void(VelmoraASICEditor&)> use;
    };
    const Case cases[] = {
        {"made and released", [](VelmoraASICEditor&) {}},
        {"shown and closed",
         [](VelmoraASICEditor& e) {
             showInWindow(e);
             deliverPostedMessages();
             e.removeFromDesktop();
         }},
        {"given its own size again", [](VelmoraASICEditor& e) { e.setSize(e.getWidth(), e.getHeight()); }},
    };
    // 0.75 opens 1031 pixels wide, whose ratio is 0.74982; 0.1 opens at the
    // smallest size.
    for (const char* scale : {"0.75", "1.2", "0.6", "0.1"})
        for (const Case& c : cases) {
            SCOPED_TRACE(juce::String(scale) + ", " + c.what);
            SetUp();
            writeSettings({{"LayoutScale", scale}});
            const auto p = std::make_unique<PluginProcessor>();
            const int width = [&] {
                auto editor = openEditor(*p);
                c.use(*editor);
                return editor->getWidth();
            }();
            EXPECT_EQ(userSettings(*p).getValue("LayoutScale"), juce::String(scale));
            // And the next window opens as wide.
            EXPECT_EQ(openEditor(*p)->getWidth(), width);
        }
}

// A host or window manager may size the window while it opens (a transient
// size from the window manager reaching the host's window): the window takes
// it, but nobody chose it before the window was first painted, so the first
// paint brings the opening's size back, and none of them is stored; nor is a
// size below the smallest. Once painted, a resize is the user's (a host's
// edge, the grip, a size item).
TEST_F(EditorTest, ResizesBeforeTheFirstPaintOnScreenAreNotTheUsers) {
    const auto p = std::make_unique<PluginProcessor>();
    auto editor = openEditor(*p);
    // On the desktop first and then shown, as the plug-in's wrapper attaches
    // its view: the first paint comes later, from the message loop.
    editor->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    editor->setVisible(true);
    ASSERT_TRUE(editor->isShowing());
    ASSERT_FALSE(editor->hasBeenPainted());
    editor->setSize(kW / 2, kH / 2 + 1);
    EXPECT_EQ(editor->getWidth(), kW / 2);
    EXPECT_FALSE(userSettings(*p).containsKey("LayoutScale"));

    editor->repaint();
    ASSERT_TRUE(runLoopUntil([&] { return editor->hasBeenPainted(); }, 5000));
    ASSERT_TRUE(runLoopUntil([&] { return editor->getWidth() == kW; }, 5000));
    EXPECT_EQ(editor->getHeight(), kH);
    EXPECT_FALSE(userSettings(*p).containsKey("LayoutScale"));
    // Through a size below the smallest and back, as a host's window system
    // settles a new view: no size of the user's changed.
    editor->setSize(1, 1);
    editor->setSize(kW, kH);
    EXPECT_FALSE(userSettings(*p).containsKey("LayoutScale"));
    editor->setSize(1031, 604);
    EXPECT_NEAR(userSettings(*p).getDoubleValue("LayoutScale", 0.0), 1031.0 / kW, 1e-6);
    editor->removeFromDesktop();
}

TEST_F(EditorTest, AWindowReopenedFromItsOwnScaleKeepsItsSize) {
    // Every width the user can drag to on the display, reopened by new
    // instances that know only the stored scale.
    const int widest = std::min(mainUserArea().getWidth(), mainUserArea().getHeight() * kW / kH);
    for (const int width : {689, 694, 1031, 1650, widest}) {
        SetUp();
        {
            const auto p = std::make_unique<PluginProcessor>();
            auto editor = openEditor(*p);
            editor->setSize(width, width * kH / kW);
        }
        for (int reopen = 0; reopen < 3; ++reopen) {
            const auto p = std::make_unique<PluginProcessor>();
            EXPECT_EQ(openEditor(*p)->getWidth(), width) << "reopening " << reopen;
        }
    }
}

TEST_F(EditorTest, StoredElementsDecideSizeAndSkinWithinTheLimits) {
    struct Case {
        const char* width;
        const char* height;
        const char* jadeline;
        int expectedWidth, expectedHeight;
        bool green;
        bool storesScale; // the width's scale becomes the user's
    };
    const Case cases[] = {
        {"800", "700", "1", 800, 700, true, true}, // used as stored, aspect or not
        {"1200", "768", "0", 1200, 768, false, true},
        {nullptr, nullptr, "1", kW, kH, true, false},
        {"1200", nullptr, nullptr, 1200, kH, false, true},
        // Sizes no window can have: ignored.
        {"0", "500", nullptr, kW, 500, false, false},
        {"-800", "-600", nullptr, kW, kH, false, false},
        // Sizes beyond the limits: limited.
        // (Then the largest of its proportions that the display holds, and
        // not below the smallest height: a size for this display only, which
        // the user did not choose.)
        {"99999999", "600", nullptr, mainUserArea().getWidth(), kH / 2, false, false},
        {"100", "100", nullptr, kW / 2, kH / 2, false, true},
    };
    for (const Case& c : cases) {
        SetUp();
        const auto p = std::make_unique<PluginProcessor>();
        p->editorXml = std::make_unique<juce::XmlElement>("Editor");
        if (c.width != nullptr)
            p->editorXml->setAttribute("Width", c.width);
        if (c.height != nullptr)
            p->editorXml->setAttribute("Height", c.height);
        if (c.jadeline != nullptr)
            p->editorXml->setAttribute("Jadeline", c.jadeline);
        SCOPED_TRACE(p->editorXml->toString());
        auto editor = openEditor(*p);
        EXPECT_EQ(editor->getWidth(), c.expectedWidth);
        EXPECT_EQ(editor->getHeight(), c.expectedHeight);
        EXPECT_EQ(editor->greenSkin, c.green);
        EXPECT_EQ(userSettings(*p).getBoolValue("Jadeline", !c.green), c.green);
        // The scale follows the width the window got, where the project's
        // own size decided it.
        if (c.storesScale)
            EXPECT_NEAR(userSettings(*p).getDoubleValue("LayoutScale", 0.0), double(c.expectedWidth) / kW, 1e-6);
        else
            EXPECT_FALSE(userSettings(*p).containsKey("LayoutScale"));
    }
}

TEST_F(EditorTest, SizeAndSkinAreKeptPerUserAndPerProject) {
    {
        const auto p = std::make_unique<PluginProcessor>();
        auto editor = openEditor(*p);
        ASSERT_NE(p->editorXml, nullptr);
        editor->setSize(kW * 2, kH * 2);
        EXPECT_EQ(editor->layoutScale, 2.0f);
        EXPECT_EQ(userSettings(*p).getDoubleValue("LayoutScale", 0.0), 2.0);
        // The stored element follows the open window, and so does what a
        // state saved now would carry.
        EXPECT_EQ(p->editorXml->getIntAttribute("Width"), kW * 2);
        EXPECT_EQ(p->editorXml->getIntAttribute("Height"), kH * 2);
        EXPECT_EQ(p->editorXml->getIntAttribute("Jadeline", -1), 0);
        editor->setTopLeftPosition(12, 34);
        juce::XmlElement saved("Editor");
        editor->addToState(&saved);
        EXPECT_EQ(saved.getIntAttribute("X"), 12);
        EXPECT_EQ(saved.getIntAttribute("Y"), 34);
        EXPECT_EQ(saved.getIntAttribute("Width"), kW * 2);
        EXPECT_EQ(saved.getIntAttribute("Height"), kH * 2);
        EXPECT_EQ(saved.getIntAttribute("Jadeline", -1), 0);

        // The same scale again writes nothing.
        userSettings(*p).removeValue("LayoutScale");
        editor->setSize(kW * 2, kH * 2 + 7);
        EXPECT_FALSE(userSettings(*p).containsKey("LayoutScale"));

        // Closing writes the last geometry; the next editor of this
        // processor opens with it whatever the user's scale says, and then
        // stores the scale it got.
        editor->setSize(800, 700);
        userSettings(*p).setValue("LayoutScale", 3.0);
        editor.reset();
        EXPECT_EQ(p->editorXml->getIntAttribute("Width"), 800);
        editor = openEditor(*p);
        EXPECT_EQ(editor->getWidth(), 800);
        EXPECT_EQ(editor->getHeight(), 700);
        EXPECT_NEAR(userSettings(*p).getDoubleValue("LayoutScale", 0.0), 800.0 / kW, 1e-6);
        userSettings(*p).setValue("LayoutScale", 1.1);
    }
    // A new instance has no stored element: the user's scale decides.
    const auto other = std::make_unique<PluginProcessor>();
    auto editor = openEditor(*other);
    EXPECT_EQ(editor->getWidth(), 1513); // 1512.5 rounded
    EXPECT_EQ(editor->getHeight(), 886);
}

TEST_F(EditorTest, OpeningTheEditorSetsUpTheLookAndFeel) {
    const auto p = std::make_unique<PluginProcessor>();
    p->guiRefreshRequested = false;
    {
        auto editor = openEditor(*p);
        EXPECT_TRUE(p->guiRefreshRequested.load());
        EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &p->lookAndFeel);
        EXPECT_EQ(&editor->getLookAndFeel(), &p->lookAndFeel);
        EXPECT_EQ(p->lookAndFeel.popupParent.getComponent(), editor.get());
        EXPECT_EQ(VelmoraASICEditor::activeEditorOf(*p), editor.get());
    }
    // With the editor gone, popups fall back to the desktop.
    EXPECT_EQ(p->lookAndFeel.popupParent.getComponent(), nullptr);
    EXPECT_EQ(VelmoraASICEditor::activeEditorOf(*p), nullptr);
}

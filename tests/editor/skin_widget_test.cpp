// The skin's buttons, LEDs, text widgets and table base: buttons act on the
// press of the left button, toggles latch and triggers light while held,
// layouts from design units, and colours that follow the skin at the next
// paint.
// Cases that need a window; the others are in tests/panes/skin_widget_test.cpp.
#include "skin_widget_cases.h"
#include "widget_rig.h"

#include "ui/toolkit/SV1LookAndFeel.h"
#include "ui/toolkit/SV1Widgets.h"

using namespace sv1test;

namespace {

// Takes the centre of the local bounds, so each simulated press lands inside the component
// whatever size its scaled bounds give it.
juce::Point<float> centreOf(juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }

} // namespace

TEST_F(EditorTest, SkinButtonsActOnTheLeftPressAndIgnoreTheRightButton) {
    ShownEditor w;
    SV1HorizontalButton horizontal(0);
    SV1RoundButton round(1);
    CTButton ct;
    // The three kinds are cast to their common base so one loop body tests each; each button is
    // added, pressed and removed again, so only one is a child of the editor at a time.
    for (SV1Button* b :
         {static_cast<SV1Button*>(&horizontal), static_cast<SV1Button*>(&round), static_cast<SV1Button*>(&ct)}) {
        int clicks = 0;
        b->onClick = [&] { ++clicks; };
        w.e().addAndMakeVisible(*b);
        b->setScaledBounds(100, 100, 130, 80, 1.0f);
        const juce::Point<float> at = centreOf(b->button);
        // This press and release must leave the count at zero; only the plain press below counts.
        mouseDown(b->button, at, true);
        mouseUp(b->button, at);
        EXPECT_EQ(clicks, 0);
        mouseDown(b->button, at);
        EXPECT_EQ(clicks, 1); // before the release
        // The release adds nothing, so a click is counted once, on the press.
        mouseUp(b->button, at);
        EXPECT_EQ(clicks, 1);
        // Delivers anything the press posted, so a menu opened by it would now be visible; none
        // may be.
        deliverPostedMessages();
        EXPECT_EQ(openMenu(), nullptr);
        w.e().removeChildComponent(b);
    }
    // An unknown colour shows only its label.
    SV1HorizontalButton none(2);
    EXPECT_FALSE(none.normalImage.isValid());
}

TEST_F(EditorTest, ToggleButtonsLatchAndTriggerButtonsLightWhileHeld) {
    ShownEditor w;
    SV1ToggleButton toggle("Hold", 0);
    SV1TriggerButton trigger("Send", 1);
    w.e().addAndMakeVisible(toggle);
    w.e().addAndMakeVisible(trigger);
    // With -1 as height and width 60 at scale 1.0, the widget comes out 78 high: a 60 by 60 round
    // button and a 60 by 18 LED.
    toggle.setScaledBounds(100, 100, 60, -1, 1.0f);
    trigger.setScaledBounds(200, 100, 60, -1, 1.0f);
    EXPECT_EQ(toggle.getHeight(), 78);
    EXPECT_EQ(toggle.roundButton.getBounds(), juce::Rectangle<int>(0, 0, 60, 60));
    EXPECT_EQ(toggle.led.getBounds(), juce::Rectangle<int>(0, 0, 60, 18));
    EXPECT_EQ(trigger.getHeight(), 78);

    std::vector<bool> toggled;
    toggle.onToggle = [&](bool on) { toggled.push_back(on); };
    auto lit = [](SV1LED& led) { return led.button.getToggleState(); };
    // Two presses on one toggle: the first lights the LED while the button is still down, the
    // second puts it out, so `onToggle` is told true and then false.
    for (int i = 0; i < 2; ++i) {
        const juce::Point<float> at = centreOf(toggle.roundButton.button);
        mouseDown(toggle.roundButton.button, at);
        EXPECT_EQ(lit(toggle.led), i == 0);
        mouseUp(toggle.roundButton.button, at);
    }
    EXPECT_EQ(toggled, (std::vector<bool>{true, false}));
    // `setState` latches the state and LED directly, without going through a press.
    toggle.setState(true);
    EXPECT_TRUE(toggle.state);
    EXPECT_TRUE(lit(toggle.led));
    EXPECT_EQ(toggled.size(), 2u); // not told

    int triggers = 0;
    trigger.onTrigger = [&] { ++triggers; };
    const juce::Point<float> at = centreOf(trigger.roundButton.button);
    mouseDown(trigger.roundButton.button, at);
    EXPECT_TRUE(lit(trigger.led));
    // A 2-pixel drag stays on the button, so the LED stays lit, and the trigger has already fired
    // on the press.
    mouseDrag(trigger.roundButton.button, at.translated(0.0f, 2.0f));
    EXPECT_TRUE(lit(trigger.led));
    EXPECT_EQ(triggers, 1);
    // A release away from the button still puts the LED out but fires nothing more, so a trigger
    // depends on the press alone.
    mouseUp(trigger.roundButton.button, at.translated(300.0f, 0.0f)); // released outside
    EXPECT_FALSE(lit(trigger.led));
    EXPECT_EQ(triggers, 1);
}

TEST_F(EditorTest, AMenuButtonRebuildsItsMenuAsItOpensAndRunsTheChosenAction) {
    ShownEditor w;
    SV1MenuButton menu("Functions", 0, 6);
    w.e().addAndMakeVisible(menu);
    menu.setScaledBounds(100, 100, 130, 80, 1.0f);
    int chosen = 0;
    // The menu is cleared first because this callback runs on every open; without `clear` each
    // open would append the two items again.
    menu.onBeforeShow = [&] {
        menu.menu.clear();
        menu.addItem("First", [&] { chosen = 1; });
        menu.addItem("Second", [&] { chosen = 2; });
    };
    mouseDown(menu.button, centreOf(menu.button));
    mouseUp(menu.button, centreOf(menu.button));
    // The popup opens from the message loop, so the loop runs until it is there.
    ASSERT_TRUE(runLoopUntil([] { return openMenu() != nullptr; }));
    EXPECT_EQ(menuItems(), juce::StringArray({"First", "Second"}));
    ASSERT_TRUE(chooseMenuItem("Second"));
    EXPECT_EQ(chosen, 2);

    // Labels take their skin entry at every paint.
    SV1LED led(0);
    w.e().addAndMakeVisible(led);
    // The snapshot forces a paint, after which the label colour is the entry each widget was built
    // with: 6 for the menu button, 0 for the LED.
    for (const bool green : {true, false}) {
        w.e().setJadeline(green);
        menu.createComponentSnapshot(menu.getLocalBounds());
        led.createComponentSnapshot(led.getLocalBounds());
        const tul::UXColor* table = green ? JadelineSV1Colors : NormalSV1Colors;
        EXPECT_EQ(drawn(menu.labelColour), drawn(table[6]));
        EXPECT_EQ(drawn(led.labelColour), drawn(table[0]));
    }
}

TEST_F(EditorTest, TablesScaleTheirRowsAndToggleRowSelectionOnClicks) {
    ShownEditor w;
    RowsTable table;
    w.e().addAndMakeVisible(table);
    struct Case {
        float scale;
        int row, header;
    };
    // Row and header heights follow scale times 20 and 19; at 0.04 the row still keeps height 1
    // while the header drops to 0.
    for (const Case c : {Case{1.0f, 20, 19}, Case{0.5f, 10, 9}, Case{0.04f, 1, 0}}) {
        table.setScaledBounds(100, 100, 300, 200, c.scale);
        EXPECT_EQ(table.table.getRowHeight(), c.row) << c.scale;
        EXPECT_EQ(table.table.getHeaderHeight(), c.header) << c.scale;
    }
    table.setScaledBounds(100, 100, 300, 200, 1.0f);
    auto click = [&](int row) {
        // y is the 19-pixel header, plus 20 per row, plus half a row; row 2 gives 19 + 40 + 10 =
        // 69, and x = 50 falls inside the 200-wide column.
        const juce::Point<float> at(50.0f, 19.0f + 20.0f * static_cast<float>(row) + 10.0f);
        mouseDown(table, at);
        mouseUp(table, at);
    };
    // Plain clicks toggle each row on its own: 0 and 2 are both selected, and clicking 0 again
    // deselects only 0.
    click(0);
    click(2);
    EXPECT_TRUE(table.table.isRowSelected(0));
    EXPECT_TRUE(table.table.isRowSelected(2));
    click(0);
    EXPECT_FALSE(table.table.isRowSelected(0));
    EXPECT_TRUE(table.table.isRowSelected(2));
    // The list covers the table: its header takes the skin's colours all the
    // same, in the next paint.
    for (const bool green : {true, false}) {
        w.e().setJadeline(green);
        // The first snapshot is the paint that takes the skin's colours; the second captures the
        // result.
        table.createComponentSnapshot(table.getLocalBounds());
        const juce::Image image = table.createComponentSnapshot(table.getLocalBounds());
        const tul::UXColor* skin = green ? JadelineSV1Colors : NormalSV1Colors;
        EXPECT_EQ(table.table.getHeader().findColour(juce::TableHeaderComponent::textColourId), drawn(skin[8]));
        // At (290, 5) the pixel is in the header strip (y below 19) and right of the only column,
        // where the skin's entry 2 is drawn at lightness 0.1.
        EXPECT_EQ(image.getPixelAt(290, 5), drawn(skin[2]).withLightness(0.1f)) << green;
    }
}

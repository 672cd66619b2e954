// The generic wrappers' placement and the selectors: combo boxes bound
// through their binding (item id = value index + 1), the LED selector's rows
// and step button, the popup button's toggle and menu, each value set as one
// complete host gesture; bindings the tree cannot make are refused.
// Cases that need a window; the others are in tests/panes/selector_test.cpp.
#include "selector_cases.h"
#include "synth/DSPParams.h"
#include "widget_rig.h"

#include "ui/toolkit/SV1Controls.h"
#include "ui/toolkit/SV1LookAndFeel.h"

using namespace sv1test;

namespace {

void press(juce::Component& c, juce::Point<float> at) {
    mouseDown(c, at);
    mouseUp(c, at);
}

float plain(juce::RangedAudioParameter& p) { return p.convertFrom0to1(p.getValue()); }

} // namespace

TEST_F(EditorTest, AComboBoxBindsItemIdsToValueIndicesAndSetsCompleteGestures) {
    ShownEditor w;
    Pane pane(w.e());
    SV1ComboBox box;
    int changes = 0;
    box.onChange = [&] { ++changes; };
    pane.addComponent(&box, DSPParams::kMultiInstCount, -1);
    box.setScaledBounds(10, 10, 150, 85, 1.0f);
    juce::RangedAudioParameter& count = param(w.p(), "MultiInstCount");
    ASSERT_EQ(box.comboBox.getNumItems(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(box.comboBox.getItemId(i), i + 1);
    EXPECT_EQ(box.comboBox.getSelectedId(), static_cast<int>(plain(count)) + 1);

    // Choosing the third item in the open list: value index 2, one gesture.
    HostRecorder host(count);
    changes = 0;
    box.comboBox.showPopup();
    ASSERT_TRUE(runLoopUntil([] { return openMenu() != nullptr; }));
    ASSERT_TRUE(chooseMenuItem(box.comboBox.getItemText(2)));
    EXPECT_TRUE(runLoopUntil([&] { return plain(count) == 2.0f; }));
    EXPECT_EQ(host.events, (std::vector<std::string>{"begin", "value", "end"}));
    EXPECT_EQ(changes, 1);

    // A parameter change selects the matching item and reports it once.
    count.setValueNotifyingHost(6.0f / 7.0f);
    EXPECT_EQ(box.comboBox.getSelectedId(), 7);
    EXPECT_EQ(changes, 2);
    // The same value again changes nothing.
    count.setValueNotifyingHost(6.0f / 7.0f);
    EXPECT_EQ(changes, 2);
}

TEST_F(EditorTest, AComboBoxRunsItsBeforePopupActionFirst) {
    ShownEditor w;
    SV1ComboBox box;
    w.e().addAndMakeVisible(box);
    box.setScaledBounds(10, 10, 150, 85, 1.0f);
    box.comboBox.onBeforePopup = [&] {
        box.comboBox.clear(juce::dontSendNotification);
        box.comboBox.addItem("Fresh bank", 1);
    };
    box.comboBox.addItem("Stale bank", 1);
    box.comboBox.showPopup();
    ASSERT_TRUE(runLoopUntil([] { return openMenu() != nullptr; }));
    EXPECT_EQ(menuItems(), juce::StringArray{"Fresh bank"});
    dismissMenus();
}

TEST_F(EditorTest, AnLEDSelectorChoosesByRowAndStepsWithWrapAsCompleteGestures) {
    ShownEditor w;
    Pane pane(w.e());
    SV1LEDSelector selector(DSPParams::kLfo1Waveform, false);
    pane.addComponent(&selector, DSPParams::kLfo1Waveform, -1);
    selector.setScaledBounds(10, 10, 65, -1, 1.0f);
    juce::RangedAudioParameter& shape = param(w.p(), "Lfo1Waveform");
    HostRecorder host(shape);
    auto lit = [&] {
        std::vector<int> on;
        for (int i = 0; i < selector.ledCount; ++i)
            if (selector.leds[static_cast<std::size_t>(i)]->button.getToggleState())
                on.push_back(i);
        return on;
    };

    struct Case {
        float y; // press position in the selector
        float expected;
    };
    // Rows from the top: highest value first. y 100 lies on the step
    // button's image: one step, and the row rule (row 5) does nothing.
    for (const Case c :
         {Case{20.0f, 3.0f}, Case{5.0f, 4.0f}, Case{100.0f, 0.0f}, Case{100.0f, 1.0f}, Case{80.0f, 0.0f}}) {
        host.clear();
        press(selector, {30.0f, c.y});
        EXPECT_EQ(plain(shape), c.expected) << c.y;
        EXPECT_EQ(host.events, (std::vector<std::string>{"begin", "value", "end"})) << c.y;
        EXPECT_EQ(lit(), std::vector<int>{static_cast<int>(c.expected)});
    }
    // A change from elsewhere lights its LED.
    shape.setValueNotifyingHost(2.0f / 4.0f);
    EXPECT_EQ(lit(), std::vector<int>{2});
    EXPECT_EQ(selector.currentIndex, 2);

    // A single LED: a press on the LED or on the step button toggles.
    SV1LEDSelector single(DSPParams::kOsc1PitchMode, true);
    pane.addComponent(&single, DSPParams::kOsc1PitchMode, -1);
    single.setScaledBounds(200, 10, 65, -1, 1.0f);
    juce::RangedAudioParameter& mode = param(w.p(), "Osc1PitchMode");
    mode.setValueNotifyingHost(0.0f);
    press(single, {30.0f, 5.0f});
    EXPECT_EQ(plain(mode), 1.0f);
    EXPECT_TRUE(single.leds[0]->button.getToggleState());
    press(single.stepButton.button, single.stepButton.button.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ(plain(mode), 0.0f);
    EXPECT_FALSE(single.leds[0]->button.getToggleState());

    // Unbound, it ignores presses.
    SV1LEDSelector unbound(DSPParams::kLfo1Waveform, false);
    pane.addAndMakeVisible(unbound);
    unbound.setScaledBounds(300, 10, 65, -1, 1.0f);
    press(unbound, {30.0f, 20.0f});
    EXPECT_EQ(unbound.currentIndex, -1);
}

TEST_F(EditorTest, APopupButtonTogglesTwoValuesAndOffersAMenuOfMore) {
    ShownEditor w;
    Pane pane(w.e());
    SV1PopupButton toggle(0), glide(1);
    pane.addComponent(&toggle, DSPParams::kOsc1PitchMode, -1);
    pane.addComponent(&glide, DSPParams::kGlideType, -1);
    toggle.setScaledBounds(10, 10, 130, 80, 1.0f);
    glide.setScaledBounds(200, 10, 130, 80, 1.0f);
    EXPECT_EQ(toggle.button.getBounds(), juce::Rectangle<int>(6, 19, 118, 40));
    juce::RangedAudioParameter& mode = param(w.p(), "Osc1PitchMode");
    juce::RangedAudioParameter& type = param(w.p(), "GlideType");
    mode.setValueNotifyingHost(0.0f);
    type.setValueNotifyingHost(3.0f / 6.0f);
    EXPECT_EQ(glide.valueString, EditorPane::textFromValue(DSPParams::kGlideType, 3.0f));

    // Two values: every press toggles, as one gesture, and opens no menu;
    // a press beside the image counts too.
    HostRecorder host(mode);
    press(toggle.button, {40, 20});
    EXPECT_EQ(plain(mode), 1.0f);
    press(toggle, {2, 2});
    EXPECT_EQ(plain(mode), 0.0f);
    EXPECT_EQ(host.events, (std::vector<std::string>{"begin", "value", "end", "begin", "value", "end"}));
    deliverPostedMessages();
    EXPECT_EQ(openMenu(), nullptr);

    // Seven values: a menu of all of them; choosing sets the index.
    press(glide.button, {40, 20});
    ASSERT_TRUE(runLoopUntil([] { return openMenu() != nullptr; }));
    juce::StringArray expected;
    for (int i = 0; i < 7; ++i)
        expected.add(EditorPane::textFromValue(DSPParams::kGlideType, static_cast<float>(i)));
    EXPECT_EQ(menuItems(), expected);
    ASSERT_TRUE(chooseMenuItem(expected[5]));
    EXPECT_EQ(plain(type), 5.0f);
    EXPECT_EQ(glide.currentIndex, 5);

    // The right button opens the parameter menu instead.
    mouseDown(glide.button, {40, 20}, true);
    mouseUp(glide.button, {40, 20});
    ASSERT_TRUE(runLoopUntil([] { return openMenu() != nullptr; }));
    EXPECT_EQ(menuItems()[0], "Set to Default");
    dismissMenus();
    EXPECT_EQ(plain(type), 5.0f);
}

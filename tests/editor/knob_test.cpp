// The filmstrip controls: the frame a value shows, strips that are missing
// or broken, a knob drag as one host gesture over the drag distance, the
// knob's ring and value arc, its hover text, the big wavetable knob with its
// list, and the wheels.
// Cases that need a window; the others are in tests/panes/knob_test.cpp.
#include "knob_cases.h"
#include "synth/DSPParams.h"
#include "viewrig.h"
#include "widget_rig.h"

#include "allocation_counter.h"

#include "BinaryData.h"
#include "ui/toolkit/SV1Controls.h"
#include "ui/toolkit/SV1Knob.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <cmath>
#include <thread>

using namespace sv1test;

TEST_F(EditorTest, AKnobDragIsOneGestureOverTheDragDistance) {
    ShownEditor w;
    SV1Knob knob(0, 0, 1);
    Hosted hosted(w.e(), knob, DSPParams::kFilterFreq, 65, 85);
    juce::RangedAudioParameter& cutoff = param(w.p(), "FilterFreq");
    cutoff.setValueNotifyingHost(0.2f);
    HostRecorder host(cutoff);

    // 125 pixels up of the 250 for the whole range: half of it.
    int beginsDuringDrag = 0;
    drag(knob.slider, -125.0f, 5, [&] { beginsDuringDrag = host.count("begin"); });
    EXPECT_NEAR(cutoff.getValue(), 0.7f, 0.005f);
    EXPECT_EQ(beginsDuringDrag, 1);
    EXPECT_EQ(host.count("begin"), 1);
    EXPECT_EQ(host.count("end"), 1);
    EXPECT_GE(host.count("value"), 5);
    EXPECT_TRUE(host.valuesInsideOneGesture());
    EXPECT_EQ(host.events.back(), "end"); // ended by the release

    // Beyond the end of the range it stays at the end.
    drag(knob.slider, -250.0f, 2, [] {});
    EXPECT_FLOAT_EQ(cutoff.getValue(), 1.0f);
    EXPECT_EQ(knob.slider.frameIndex(), 127);
}

TEST_F(EditorTest, AHoveredKnobShowsItsValueAndFollowsChanges) {
    ShownEditor w;
    SV1Knob knob(0, 0, 1), unbound(0, 0, 1);
    Hosted hosted(w.e(), knob, DSPParams::kFilterFreq, 65, 85);
    hosted.pane.addAndMakeVisible(unbound);
    unbound.setScaledBounds(200, 20, 65, 85, 1.0f);
    juce::RangedAudioParameter& cutoff = param(w.p(), "FilterFreq");
    cutoff.setValueNotifyingHost(0.5f);
    auto text = [](float v) { return EditorPane::textFromValue(DSPParams::kFilterFreq, v); };

    mouseUp(knob.slider, {25, 25}); // the pointer moves onto the strip
    EXPECT_EQ(knob.valueText, text(0.5f));
    // A change from another thread (automation) reaches the text.
    std::thread([&] { cutoff.setValueNotifyingHost(0.25f); }).join();
    EXPECT_TRUE(runLoopUntil([&] { return knob.valueText == text(0.25f); }));
    mouseUp(hosted.pane, {390, 390}); // away
    EXPECT_TRUE(knob.valueText.isEmpty());

    mouseUp(unbound.slider, {25, 25});
    EXPECT_TRUE(unbound.valueText.isEmpty());
}

TEST_F(EditorTest, TheBigWavetableKnobTurnsItsStripThreeAndThreeQuarterTimesOver2000Pixels) {
    ShownEditor w;
    SV1WavetableSelector knob;
    WavetableComboBox list;
    Hosted hosted(w.e(), knob, DSPParams::kOsc1Wavetable, 150, 180);
    hosted.pane.addComponent(&list, DSPParams::kOsc1Wavetable, -1);
    list.setScaledBounds(200, 20, 150, 85, 1.0f);
    juce::RangedAudioParameter& wavetable = param(w.p(), "Osc1Wavetable");
    wavetable.setValueNotifyingHost(0.0f);
    EXPECT_EQ(knob.slider.frameIndex(), 96);
    EXPECT_EQ(list.comboBox.getSelectedId(), 1);
    HostRecorder host(wavetable);

    // 2000 pixels up in 100 steps: the frames advance 3.75 x 128.
    int advanced = 0;
    int last = knob.slider.frameIndex();
    drag(knob.slider, -2000.0f, 100, [&] {
        const int f = knob.slider.frameIndex();
        advanced += (f - last + 128) % 128;
        last = f;
    });
    EXPECT_EQ(advanced, 480);
    EXPECT_FLOAT_EQ(wavetable.getValue(), 1.0f);
    EXPECT_EQ(knob.slider.frameIndex(), 64);
    EXPECT_TRUE(host.valuesInsideOneGesture());
    EXPECT_EQ(host.count("begin"), 1);
    // The list follows the same parameter: the last item.
    EXPECT_EQ(list.comboBox.getSelectedId(), list.comboBox.getNumItems());
    EXPECT_EQ(list.comboBox.getNumItems(), DSPParams::Infos[DSPParams::kOsc1Wavetable].numValues);

    // Half way back down: 1000 pixels.
    drag(knob.slider, 1000.0f, 10, [] {});
    EXPECT_NEAR(wavetable.convertFrom0to1(wavetable.getValue()), 43.5f, 0.6f);

    // The classic look swaps the strip, not the value or the frame.
    const int frame = knob.slider.frameIndex();
    const double value = knob.slider.getValue();
    const juce::Image before = knob.slider.stripImage();
    knob.setClassicLook(true);
    EXPECT_TRUE(knob.slider.stripImage().isValid());
    EXPECT_NE(knob.slider.stripImage(), before);
    EXPECT_EQ(knob.slider.numFrames, 128);
    EXPECT_EQ(knob.slider.frameIndex(), frame);
    EXPECT_EQ(knob.slider.getValue(), value);

    // The knob has the parameter menu; the list has none.
    const juce::Point<float> centre = knob.getLocalBounds().getCentre().toFloat();
    mouseDown(knob, centre, true);
    mouseUp(knob, centre);
    EXPECT_TRUE(runLoopUntil([] { return openMenu() != nullptr; }));
    EXPECT_EQ(menuItems()[0], "Set to Default");
    dismissMenus();
    mouseDown(list, {5, 5}, true);
    mouseUp(list, {5, 5});
    deliverPostedMessages();
    EXPECT_EQ(openMenu(), nullptr);
}

TEST_F(EditorTest, APitchWheelSpringsBackAndAModulationWheelStays) {
    ShownEditor w;
    SV1Wheel pitch("Pitch", true), mod("Mod", false);
    std::vector<float> pitchValues, modValues;
    pitch.onValueChange = [&](float v) { pitchValues.push_back(v); };
    mod.onValueChange = [&](float v) { modValues.push_back(v); };
    w.e().addAndMakeVisible(pitch);
    w.e().addAndMakeVisible(mod);
    pitch.setScaledBounds(100, 100, 60, 400, 1.0f);
    mod.setScaledBounds(200, 100, 60, 400, 1.0f);
    EXPECT_TRUE(runLoopUntil([&] { return !pitchValues.empty(); }));
    EXPECT_EQ(pitchValues, std::vector<float>{0.5f}); // centred once the notification ran
    EXPECT_EQ(pitch.slider.frameIndex(), 53);
    pitchValues.clear();

    // 60 of the 150 pixels up: 0.9 while held, 0.5 after the release.
    drag(pitch.slider, -60.0f, 3, [] {});
    ASSERT_FALSE(pitchValues.empty());
    EXPECT_NEAR(pitchValues.back(), 0.9f, 1e-6f);
    EXPECT_TRUE(runLoopUntil([&] { return pitchValues.back() == 0.5f; }));
    EXPECT_EQ(pitch.slider.getValue(), 0.5);

    drag(mod.slider, -75.0f, 3, [] {});
    deliverPostedMessages();
    EXPECT_NEAR(mod.slider.getValue(), 0.5, 1e-9);
    EXPECT_NEAR(modValues.back(), 0.5f, 1e-6f);

    // No context menu on a wheel.
    mouseDown(mod, {5, 5}, true);
    mouseUp(mod, {5, 5});
    deliverPostedMessages();
    EXPECT_EQ(openMenu(), nullptr);
}

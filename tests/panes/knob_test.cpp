// The filmstrip controls: the frame a value shows, strips that are missing
// or broken, a knob drag as one host gesture over the drag distance, the
// knob's ring and value arc, its hover text, the big wavetable knob with its
// list, and the wheels.
// Cases that need no window; those that do are in tests/editor/knob_test.cpp.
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

namespace {

juce::Image paintOnBlack(juce::Component& c) {
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::black);
    c.paintEntireComponent(g, false);
    return image;
}

} // namespace

TEST_F(EditorTest, AFilmstripShowsTheFrameOfItsValue) {
    struct Case {
        const char* strip;
        int size;
        int frameHeight, columns, frameOffset;
        float turns;
        double value;
        int frame;
    };
    const char* knob = BinaryData::regular_gray_knob_280degree_incl_shade_png;
    const int knobSize = BinaryData::regular_gray_knob_280degree_incl_shade_pngSize;
    const char* wheel = BinaryData::temp_binary_data_121;
    const int wheelSize = BinaryData::temp_binary_data_121Size;
    // clang-format off
    const Case cases[] = {
        {knob, knobSize, 150, 1, 0, 1.0f, 0.0, 0},      {knob, knobSize, 150, 1, 0, 1.0f, 0.5, 64},
        {knob, knobSize, 150, 1, 0, 1.0f, 1.0, 127},    // the end shows the last frame, not one past it
        {knob, knobSize, 150, 1, 96, 3.75f, 0.0, 96},   {knob, knobSize, 150, 1, 96, 3.75f, 0.5, 80},
        {knob, knobSize, 150, 1, 96, 3.75f, 1.0, 64},   // (96 + 480) mod 128
        {wheel, wheelSize, 300, 2, 0, 1.0f, 0.0, 0},    {wheel, wheelSize, 300, 2, 0, 1.0f, 0.5, 53},
        {wheel, wheelSize, 300, 2, 0, 1.0f, 1.0, 105},
    };
    // clang-format on
    for (const Case& c : cases) {
        GenImageStripSlider s;
        s.setStrip(c.strip, c.size, c.frameHeight, c.columns);
        s.slider.frameOffset = c.frameOffset;
        s.slider.turns = c.turns;
        s.slider.setRange(0.0, 1.0);
        s.slider.setValue(c.value);
        EXPECT_EQ(s.slider.frameIndex(), c.frame) << c.value << " " << c.turns;
    }
    GenImageStripSlider wheelStrip;
    wheelStrip.setStrip(wheel, wheelSize, 300, 2);
    EXPECT_EQ(wheelStrip.slider.frameWidth, 160);
    EXPECT_EQ(wheelStrip.slider.framesPerColumn, 53);
    EXPECT_EQ(wheelStrip.slider.numFrames, 106);
}

// A control whose strip is missing, fails to decode or holds no whole frame
// is laid out and painted without a frame (and without dividing by zero).
TEST_F(EditorTest, AMissingOrBrokenStripDrawsNothing) {
    static const char kNotAnImage[] = "not a picture";
    struct Case {
        const char* data;
        int size;
        int frameHeight;
        int frames; // what the header promises
    };
    const char* knob = BinaryData::regular_gray_knob_280degree_incl_shade_png;
    const Case cases[] = {{nullptr, 0, 150, 0},
                          {kNotAnImage, static_cast<int>(sizeof kNotAnImage), 150, 0},
                          {BinaryData::led_off_png, BinaryData::led_off_pngSize, 150, 0}, // 100 high: no whole frame
                          {BinaryData::led_off_png, BinaryData::led_off_pngSize, 0, 0},
                          {knob, 4096, 150, 128}}; // a cut-off strip: its header, pixels that fail to decode
    for (const Case& c : cases) {
        GenImageStripSlider s;
        s.setStrip(c.data, c.size, c.frameHeight, 1);
        EXPECT_EQ(s.slider.numFrames, c.frames);
        s.setScaledBounds(0, 0, 65, 85, 1.0f);
        s.slider.setBounds(0, 0, 60, 60);
        s.slider.setValue(5.0);
        juce::Image image(juce::Image::ARGB, 60, 60, true);
        juce::Graphics g(image);
        s.slider.paint(g); // the strip alone (the plain slider's text box is a child)
        EXPECT_TRUE(inkOf(image, juce::Colours::transparentBlack).isEmpty());
    }
    SV1Knob noStrip(7, 0, 1); // no such strip: ring and label only
    noStrip.setScaledBounds(0, 0, 65, 85, 1.0f);
    EXPECT_EQ(noStrip.slider.numFrames, 0);
    paintOnBlack(noStrip);
}

TEST_F(EditorTest, TheKnobSquaresItsStripInsideAndFollowsALabelToItsLeft) {
    SV1Knob knob(1, 0, 1);
    knob.setScaledBounds(10, 20, 65, 85, 1.5f);
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(15, 30, 97, 127));
    EXPECT_EQ(knob.slider.getBounds(), juce::Rectangle<int>(10, 10, 76, 76)); // (65 - 14) x 1.5, 7 x 1.5
    knob.labelMode = 3;
    knob.setLabel("Volume");
    knob.setScaledBounds(0, 0, 200, 65, 1.0f);
    EXPECT_EQ(knob.slider.getBounds(), juce::Rectangle<int>(142, 7, 51, 51)); // 200 - 65 + 7

    // A label above (mode 1) moves the plain filmstrip slider down by its band.
    GenImageStripSlider s;
    s.setStrip(BinaryData::regular_gray_knob_280degree_incl_shade_png,
               BinaryData::regular_gray_knob_280degree_incl_shade_pngSize, 150, 1);
    s.setLabel("Label");
    s.labelMode = 1;
    s.setScaledBounds(0, 0, 100, 200, 2.0f);
    EXPECT_EQ(s.slider.getBounds(), juce::Rectangle<int>(0, 54, 200, 200)); // (8 x 1.5 + 15) x 2
    s.labelMode = 2;
    s.setScaledBounds(0, 0, 100, 200, 2.0f);
    EXPECT_EQ(s.slider.getY(), 0);
}

// The value arc on the ring, looked at on the ring's left and right ends
// (9 and 3 o'clock), outside the strip's square.
TEST_F(EditorTest, TheValueArcCoversTheRingUpToTheValue) {
    const juce::Colour arc = drawn(NormalSV1Colors[4]);
    const juce::Colour red = drawn(NormalSV1Colors[3]);
    auto ends = [](SV1Knob& knob, double value) {
        knob.slider.setRange(0.0, 1.0);
        knob.slider.setValue(value);
        knob.setScaledBounds(0, 0, 65, 85, 2.0f); // ring centre (65, 65), radius 53
        const juce::Image image = paintOnBlack(knob);
        return std::pair<juce::Colour, juce::Colour>{image.getPixelAt(12, 65), image.getPixelAt(118, 65)};
    };
    struct Case {
        bool bipolar;
        double value;
        bool left, right; // arc colour on the left and right end
    };
    const Case cases[] = {{false, 0.0, false, false}, {false, 0.5, true, false}, {false, 1.0, true, true},
                          {true, 0.5, false, false},  {true, 1.0, false, true},  {true, 0.0, true, false}};
    for (const Case& c : cases) {
        SV1Knob knob(0, 0, 1);
        knob.setBipolar(c.bipolar);
        const auto [left, right] = ends(knob, c.value);
        EXPECT_EQ(near(left, arc, 40), c.left) << c.bipolar << " " << c.value << " " << left.toDisplayString(true);
        EXPECT_EQ(near(right, arc, 40), c.right) << c.bipolar << " " << c.value << " " << right.toDisplayString(true);
    }
    // The oscillator volume knob turns red beyond 0.5875.
    SV1OscVolKnob volume(1, 0, 1);
    const auto [left, right] = ends(volume, 1.0);
    EXPECT_TRUE(near(left, arc, 40));
    EXPECT_TRUE(near(right, red, 40)) << right.toDisplayString(true);
}

TEST_F(EditorTest, AWheelKeepsItsStripAtLeastTheRatio042AThirdOfTheWayDown) {
    SV1Wheel wheel("Mod", false);
    wheel.setScaledBounds(0, 0, 40, 200, 1.0f);
    EXPECT_EQ(wheel.slider.getBounds(), juce::Rectangle<int>(0, 27, 40, 95)); // 95.2 high, (200 - 115.2) x 0.33
    wheel.setScaledBounds(0, 0, 100, 200, 1.0f);                              // wider than 0.42: the full height
    EXPECT_EQ(wheel.slider.getBounds(), juce::Rectangle<int>(0, 0, 100, 180));
}

// Automation and mapped controllers change parameters on the audio thread:
// the bound controls hear of it without that thread allocating or posting,
// and show the value on the message thread soon after.
TEST_F(EditorTest, ControlsFollowChangesMadeOnTheAudioThreadWhichAllocatesNothing) {
    ShownEditor w;
    SV1Knob knob(0, 0, 1);
    SV1WavetableSelector wavetableKnob;
    WavetableComboBox list;
    SV1LEDSelector selector(DSPParams::kLfo1Waveform, false);
    Hosted hosted(w.e(), knob, DSPParams::kFilterFreq, 65, 85);
    hosted.pane.addComponent(&wavetableKnob, DSPParams::kOsc1Wavetable, -1);
    hosted.pane.addComponent(&list, DSPParams::kOsc1Wavetable, -1);
    hosted.pane.addComponent(&selector, DSPParams::kLfo1Waveform, -1);
    juce::RangedAudioParameter& cutoff = param(w.p(), "FilterFreq");
    juce::RangedAudioParameter& wavetable = param(w.p(), "Osc1Wavetable");
    juce::RangedAudioParameter& shape = param(w.p(), "Lfo1Waveform");

    long allocations = -1;
    std::thread audio([&] {
        sv1test::ThreadAllocationCounter counter;
        for (int round = 1; round <= 50; ++round) {
            cutoff.setValueNotifyingHost(static_cast<float>(round) / 50.0f);
            wavetable.setValueNotifyingHost(static_cast<float>(round % 88) / 87.0f);
            shape.setValueNotifyingHost(static_cast<float>(round % 5) / 4.0f);
        }
        allocations = counter.count();
    });
    audio.join();
    SV1_EXPECT_NO_ALLOCATIONS(allocations);
    EXPECT_TRUE(runLoopUntil([&] {
        return knob.slider.getValue() == 1.0 && wavetableKnob.slider.getValue() == 50.0 &&
               list.comboBox.getSelectedId() == 51 && selector.currentIndex == 0;
    }));
}

// The LFO page: every control bound to its own part's record, the clocked
// switch putting the ratio button in the rate knob's place (each LFO on its
// own, each part on its own), and the two LEDs following the newest sounding
// voice's LFOs, or the part's own LFOs while no voice is in use, only while
// the page is on screen.
#include "movementrig.h"

#include "ui/pages/LfosPane.h"

#include <algorithm>

using namespace sv1test;

TEST_F(EditorTest, LfoBrightnessRunsFromTheLowestToTheHighestOutput) {
    struct Case {
        int value;
        float brightness;
    };
    const Case cases[] = {{0, 0.5f}, {-16384, 0.0f}, {16383, 0.99997f}, {-40000, 0.0f}, {40000, 1.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(LfosPane::brightnessOf(c.value), c.brightness, 1e-5f) << c.value;
}

TEST_F(EditorTest, EveryLfoControlIsBoundToItsOwnPart) {
    PlayedEditor w;
    for (int part : {0, 5}) {
        LfosPane& page = w.e().lfosPanes[static_cast<std::size_t>(part)];
        struct Case {
            SV1ParamHandler* control;
            int record;
        };
        // clang-format off
        const Case cases[] = {
            {&page.lfo1RateKnob, 102},          {&page.lfo1ClockedSelector, 103},    {&page.lfo1RatioButton, 104},
            {&page.lfo1HumanizeKnob, 105},      {&page.lfo1SymmetryKnob, 106},       {&page.lfo1ShapeSelector, 107},
            {&page.lfo1DelayKnob, 108},         {&page.lfo1AttackKnob, 109},         {&page.lfo1DecayKnob, 110},
            {&page.lfo1GlobalSelector, 111},    {&page.lfo1RateModSourceButton, 112}, {&page.lfo1RateModAmountKnob, 113},
            {&page.lfo1LevelModSourceButton, 114}, {&page.lfo2RateKnob, 116},         {&page.lfo2ClockedSelector, 117},
            {&page.lfo2RatioButton, 118},       {&page.lfo2HumanizeKnob, 119},       {&page.lfo2SymmetryKnob, 120},
            {&page.lfo2ShapeSelector, 121},     {&page.lfo2PhaseShiftKnob, 126},
        };
        // clang-format on
        for (const Case& c : cases) {
            ASSERT_TRUE(c.control->isAttached()) << c.record;
            EXPECT_EQ(c.control->paramIndex, c.record);
            EXPECT_EQ(c.control->attachment->parameter.getParameterID(),
                      PluginProcessor::getFullParamName(c.record, part));
        }
        // Design size and the LEDs at their rate knobs' top right corners.
        EXPECT_EQ(page.designWidth, 1290);
        const float s = page.scale;
        EXPECT_EQ(page.led1.getBounds(), juce::Rectangle<int>(static_cast<int>(70 * s), static_cast<int>(130 * s),
                                                              static_cast<int>(20 * s), static_cast<int>(20 * s)));
        EXPECT_EQ(page.led2.getX(), static_cast<int>(1005 * s));
    }
}

TEST_F(EditorTest, TheClockedSwitchPutsTheRatioInTheRateKnobsPlace) {
    PlayedEditor w;
    LfosPane& page = w.e().lfosPanes[3];
    LfosPane& other = w.e().lfosPanes[4];
    auto showsRatio = [](LfosPane& p, int lfo) {
        SV1Knob& knob = lfo == 1 ? p.lfo1RateKnob : p.lfo2RateKnob;
        SV1PopupButton& ratio = lfo == 1 ? p.lfo1RatioButton : p.lfo2RatioButton;
        EXPECT_NE(isChild(p, knob), isChild(p, ratio)) << "exactly one of them";
        return isChild(p, ratio);
    };
    EXPECT_FALSE(showsRatio(page, 1));
    EXPECT_FALSE(showsRatio(page, 2));
    struct Step {
        const char* id;
        float value;
        bool lfo1Ratio, lfo2Ratio;
    };
    const Step steps[] = {
        {"Lfo1Clocked_P3", 1.0f, true, false},  {"Lfo2Clocked_P3", 1.0f, true, true},
        {"Lfo1Clocked_P3", 0.0f, false, true},  {"Lfo2Clocked_P4", 0.0f, false, true}, // another part's
        {"Lfo2Clocked_P3", 0.0f, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.id);
        w.set(step.id, step.value);
        EXPECT_EQ(showsRatio(page, 1), step.lfo1Ratio);
        EXPECT_EQ(showsRatio(page, 2), step.lfo2Ratio);
    }
    EXPECT_FALSE(showsRatio(other, 2));
    // The hidden rate knob stays bound.
    w.set("Lfo1Clocked_P3", 1.0f);
    w.set("Lfo1Speed_P3", 0.75f);
    EXPECT_FLOAT_EQ(static_cast<float>(page.lfo1RateKnob.slider.getValue()), 0.75f);
}

TEST_F(EditorTest, TheLfoLedsFollowTheVoiceOrThePartsOwnLfos) {
    PlayedEditor w;
    const int part = 0;
    LfosPane& page = w.e().lfosPanes[part];
    DSPKernel::Part& engine = w.rig.part(part);

    // In the background the LEDs are left alone.
    engine.synthTimbre.sharedLfo1 = 16383;
    w.tick();
    EXPECT_EQ(page.led1.brightness, 0.0f);

    // No voice in use: the part's own LFOs.
    w.e().showInLowerArea(page);
    engine.synthTimbre.sharedLfo1 = -16384;
    engine.synthTimbre.sharedLfo2 = 8192;
    w.tick();
    EXPECT_NEAR(page.led1.brightness, 0.0f, 1e-6f);
    EXPECT_NEAR(page.led2.brightness, 0.75f, 1e-6f);

    // A sounding voice: its own LFOs, whatever the part's read.
    w.set("Lfo1Speed", 1.0f);
    w.rig.play(512, {on(0, 60)});
    w.rig.run(0.05);
    const int voice = engine.newestVoiceInUse();
    ASSERT_GE(voice, 0);
    const int voiceLfo1 = engine.synthVoices[voice].lfoReadout1.load();
    ASSERT_NE(voiceLfo1, -16384);
    engine.synthTimbre.sharedLfo1 = -16384;
    engine.synthTimbre.sharedLfo2 = -16384;
    w.tick();
    EXPECT_EQ(page.led1.brightness, LfosPane::brightnessOf(voiceLfo1));
    EXPECT_EQ(page.led2.brightness, LfosPane::brightnessOf(engine.synthVoices[voice].lfoReadout2.load()));

    // A fast LFO moves the LED from tick to tick while the note plays.
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 40; ++i) {
        w.rig.play(64);
        w.tick();
        lowest = std::min(lowest, page.led1.brightness);
        highest = std::max(highest, page.led1.brightness);
    }
    EXPECT_GT(highest - lowest, 0.3f);
}

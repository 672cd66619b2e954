// The user-wave editor: drawing a wave's cycle on the view with the mouse,
// the Edit menu's shapes, random and oscillator waves, copy, paste and the
// one-step undo, the wave chosen from the editor, and an edited wave as the
// user wavetables play it.
// Cases that need a window; the others are in tests/panes/wave_edit_test.cpp.
#include "page_rig.h"
#include "wave_edit_cases.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace sv1test;

namespace {

// The signed value of cycle sample i of a wave.
int sampleOf(const Wave& w, int i) { return WavetableView::sampleOf(w.data(), i); }

// Output brightness: the RMS of the steps between samples over the RMS of
// the samples (the high partials weigh in by their frequency). A sine is
// dull, a square bright.
double brightness(const std::vector<float>& x) {
    double steps = 0.0, sizes = 0.0;
    for (std::size_t i = 1; i < x.size(); ++i) {
        const double d = static_cast<double>(x[i]) - x[i - 1];
        steps += d * d;
        sizes += static_cast<double>(x[i]) * x[i];
    }
    return sizes > 0.0 ? std::sqrt(steps / sizes) : 0.0;
}

// 0.3 s of note 57 on a prepared processor (the last 0.1 s kept), then
// every voice stopped.
std::vector<float> render(PluginProcessor& p) {
    juce::AudioBuffer<float> buffer(2, 480);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 57, static_cast<juce::uint8>(100)), 0);
    std::vector<float> out;
    for (int b = 0; b < 30; ++b) {
        p.processBlock(buffer, midi);
        midi.clear();
        if (b >= 20)
            out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + 480);
    }
    midi.addEvent(juce::MidiMessage::allSoundOff(1), 0);
    for (int b = 0; b < 5; ++b) {
        p.processBlock(buffer, midi);
        midi.clear();
    }
    return out;
}

} // namespace

TEST_F(EditorTest, TheMouseDrawsTheWaveAndItsMirroredHalf) {
    ShownWaveEditor w;
    WaveEditPane& page = w.page();
    WavetableView& view = page.waveView;
    EXPECT_EQ(page.waveSelector.comboBox.getSelectedId(), 1);
    EXPECT_EQ(view.mode, WavetableView::kModeSamples);
    EXPECT_EQ(view.selectedWave, 246);

    // The top of the area at sample 0 is 127: byte 0 holds 255 and sample
    // 127 reads -128.
    mouseDown(view, {view.insetLeft, 1.0f});
    mouseUp(view, {view.insetLeft, 1.0f});
    EXPECT_EQ(w.selected()[0], 255);
    EXPECT_EQ(sampleOf(w.selected(), 127), -128);
    EXPECT_FALSE(page.drawing);

    // A fast stroke from sample 10 to sample 20 fills 20 down to 11 with
    // the value at 20; sample 10 keeps the value of the press.
    mouseDown(view, w.at(10, -40));
    const int pressed = sampleOf(w.selected(), 10);
    mouseDrag(view, w.at(20, 60));
    const int drawn = sampleOf(w.selected(), 20);
    EXPECT_NEAR(drawn, 60, 2);
    for (int i = 11; i <= 20; ++i)
        EXPECT_EQ(sampleOf(w.selected(), i), drawn) << i;
    EXPECT_EQ(sampleOf(w.selected(), 10), pressed);
    // A vertical move on the same sample changes nothing after the press.
    mouseDrag(view, w.at(20, -100));
    EXPECT_EQ(sampleOf(w.selected(), 20), drawn);
    // The mirrored half follows.
    EXPECT_EQ(sampleOf(w.selected(), 127 - 15), -1 - drawn);
    mouseUp(view, w.at(20, -100));
    EXPECT_FALSE(page.drawing);
}

TEST_F(EditorTest, DrawingWritesTheCycleSampleByTheWaveFormat) {
    ShownWaveEditor w;
    WaveEditPane& page = w.page();
    struct Case {
        int index, value;
        int byte, expected;
    };
    const Case cases[] = {
        {0, 127, 0, 255}, {64, 0, 63, 127}, {63, -128, 63, 0}, {127, 127, 0, 0}, {100, -1, 27, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        page.drawPress(c.index, c.value);
        page.drawRelease();
        EXPECT_EQ(w.selected()[static_cast<std::size_t>(c.byte)], c.expected);
        EXPECT_EQ(sampleOf(w.selected(), c.index), c.value);
    }
    // Outside the cycle nothing is written.
    const Wave before = w.selected();
    page.drawPress(128, 5);
    page.drawPress(-1, 5);
    page.drawRelease();
    EXPECT_EQ(w.selected(), before);

    // Undo after a stroke brings back the wave as it was before its last
    // drag step; a stroke without one, the wave before the press.
    page.drawPress(30, 10);
    page.drawDrag(31, 20);
    const Wave beforeLastStep = w.selected();
    page.drawDrag(32, 30);
    page.drawRelease();
    ASSERT_TRUE(pressAndChoose(page.editButton, "Undo"));
    EXPECT_EQ(w.selected(), beforeLastStep);
    const Wave beforePress = w.selected();
    page.drawPress(40, 90);
    page.drawRelease();
    ASSERT_TRUE(pressAndChoose(page.editButton, "Undo"));
    EXPECT_EQ(w.selected(), beforePress);

    // No wave chosen: nothing is drawn, but the stroke is still followed.
    page.waveSelector.comboBox.setSelectedId(0, juce::sendNotificationSync);
    const Wave first = w.userWave(1);
    page.drawPress(50, 100);
    EXPECT_TRUE(page.drawing);
    EXPECT_EQ(page.lastIndex, 50);
    page.drawDrag(55, 100);
    EXPECT_EQ(page.lastIndex, 55);
    EXPECT_EQ(w.userWave(1), first);
}

TEST_F(EditorTest, TheEditMenuFillsTheWaveFromShapesOscillatorsAndTheClipboard) {
    ShownWaveEditor w;
    WaveEditPane& page = w.page();
    const dsp::SV1Wavetable& memory = w.p().kernel.synthData.wavetable;
    auto positionOf = [&memory](int table, int position) {
        Wave out(dsp::kWaveBytes);
        for (int i = 0; i < dsp::kWaveBytes; ++i)
            out[static_cast<std::size_t>(i)] = memory.sample(table, position, i);
        return out;
    };
    EXPECT_EQ(pressForMenu(page.editButton).joinIntoString("|"),
              "Sine|Triangle|Square|Saw||Lucky||Load from Osc 1|Load from Osc 2||Copy");
    dismissMenus();

    ASSERT_TRUE(pressAndChoose(page.editButton, "Sine"));
    EXPECT_EQ(w.selected(), waveOf(dsp::WAVE_SAMPLES[dsp::kSineWave]));
    struct Shape {
        const char* item;
        int position;
    };
    for (const Shape& s : {Shape{"Triangle", 0}, Shape{"Square", 1}, Shape{"Saw", 2}}) {
        ASSERT_TRUE(pressAndChoose(page.editButton, s.item));
        EXPECT_EQ(w.selected(), positionOf(dsp::kFixedWavesTable, s.position)) << s.item;
    }
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(pressAndChoose(page.editButton, "Lucky"));
        bool factory = false;
        for (const auto& row : dsp::WAVE_SAMPLES)
            factory = factory || waveOf(row) == w.selected();
        EXPECT_TRUE(factory);
    }

    // An oscillator's wave: the wavetable of oscillator 1 at the wave's
    // position, the fixed waves above 60 whatever the wavetable.
    param(w.p(), "Osc1Wavetable").setValueNotifyingHost(5.0f / 87.0f);
    param(w.p(), "Osc2Wave").setValueNotifyingHost(20.0f / 64.0f);
    param(w.p(), "Osc1Wave").setValueNotifyingHost(62.0f / 64.0f);
    ASSERT_TRUE(pressAndChoose(page.editButton, "Load from Osc 2"));
    EXPECT_EQ(w.selected(), positionOf(5, 20));
    ASSERT_TRUE(pressAndChoose(page.editButton, "Load from Osc 1"));
    EXPECT_EQ(w.selected(), positionOf(dsp::kFixedWavesTable, 1)); // the square

    // Copy wave 3, paste into wave 7, undo.
    page.selectUserWave(2);
    ASSERT_TRUE(pressAndChoose(page.editButton, "Saw"));
    const Wave third = w.selected();
    ASSERT_TRUE(pressAndChoose(page.editButton, "Copy"));
    page.selectUserWave(6);
    EXPECT_EQ(page.waveView.selectedWave, 252);
    const Wave seventh = w.selected();
    ASSERT_NE(seventh, third);
    ASSERT_TRUE(pressAndChoose(page.editButton, "Paste"));
    EXPECT_EQ(w.userWave(7), third);
    ASSERT_TRUE(pressAndChoose(page.editButton, "Undo"));
    EXPECT_EQ(w.userWave(7), seventh);
    ASSERT_TRUE(pressAndChoose(page.editButton, "Undo")); // a second undo redoes
    EXPECT_EQ(w.userWave(7), third);
    EXPECT_EQ(w.userWave(3), third);
}

// An edit reaches the user wavetables at once, and the next note plays it.
TEST_F(EditorTest, AnEditedUserWaveSoundsInTheUserWavetablesThatUseIt) {
    ShownWaveEditor w;
    PluginProcessor& p = w.p();
    dsp::SV1Wavetable& memory = p.kernel.synthData.wavetable;
    // User wavetable 32: user wave 1 at every position.
    for (std::uint16_t& id : memory.userControlTables[0])
        id = dsp::kEmptyWaveId;
    memory.userControlTables[0][0] = dsp::kFirstUserWaveId;
    memory.generateAllUserWavetables(true);
    param(p, "Osc1Wavetable").setValueNotifyingHost(32.0f / 87.0f);
    param(p, "Osc1Wave").setValueNotifyingHost(0.0f);
    param(p, "Osc2Volume").setValueNotifyingHost(0.0f);
    param(p, "NoiseVolume").setValueNotifyingHost(0.0f);
    p.prepareToPlay(48000.0, 480);

    ASSERT_TRUE(pressAndChoose(w.page().editButton, "Sine"));
    EXPECT_EQ(memory.sample(32, 0, 10), w.selected()[10]);
    const double dull = brightness(render(p));
    ASSERT_GT(dull, 0.0);
    ASSERT_TRUE(pressAndChoose(w.page().editButton, "Square"));
    for (int i = 0; i < dsp::kWaveBytes; ++i)
        ASSERT_EQ(memory.sample(32, 0, i), w.selected()[static_cast<std::size_t>(i)]);
    const double bright = brightness(render(p));
    EXPECT_GT(bright, 2.0 * dull);
}

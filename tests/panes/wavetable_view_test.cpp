// The wavetable view: waves drawn from the live wave memory in its three
// modes, the captions, the voices of a playing processor in the stack, the
// sample editing of mode 2, and the wave parameter or the position cursor
// stepped by drags and the wheel.
// Cases that need no window; those that do are in tests/editor/wavetable_view_test.cpp.
#include "viewrig.h"
#include "wavetable_view_cases.h"

#include "ui/editors/WavetableView.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>
#include <cmath>

using namespace sv1test;

namespace {

bool reddish(juce::Colour c) { return c.getRed() > 100 && c.getRed() > 2 * c.getGreen(); }

bool white(juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; }

// The middle row of the pixels in column x that pass test, or -1.
float middleRow(const juce::Image& image, int x, bool (*test)(juce::Colour)) {
    int first = -1, last = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        if (test(image.getPixelAt(x, y))) {
            first = first < 0 ? y : first;
            last = y;
        }
    return first < 0 ? -1.0f : (static_cast<float>(first + last) + 1.0f) / 2.0f;
}

} // namespace

TEST_F(EditorTest, WavetableViewDrawsOneWaveShiftedByTheStartPosition) {
    const auto p = std::make_unique<PluginProcessor>();
    ShownWaves shown(*p, WavetableView::kModeSingleWave);
    shown.userTable({{0, dsp::kSineWave}}); // every position the sine
    const std::uint8_t* sine = dsp::WAVE_SAMPLES[dsp::kSineWave];
    const float iw = std::trunc(shown.aw());
    // The wave's point k at column insetLeft + k x iw / 127, its sample
    // at ah/2 - s x ah/256 below the area's top.
    auto rowOf = [&](int sample) { return shown.view.insetTop + shown.ah() / 2.0f - sample * shown.ah() / 256.0f; };
    auto columnOf = [&](int k) { return static_cast<int>(shown.view.insetLeft + k * iw / 127.0f); };

    for (const int start : {0, 32}) {
        shown.view.wave = 0;
        shown.view.start = start;
        const juce::Image image = shown.paint();
        for (const int k : {32, 96}) {
            const int sample = WavetableView::sampleOf(sine, (k + 2 * start) % 128);
            EXPECT_NEAR(middleRow(image, columnOf(k), reddish), rowOf(sample), 1.5f) << "start " << start << " k " << k;
        }
    }
    // The first byte of the wave is point 0.
    EXPECT_EQ(WavetableView::sampleOf(sine, 0), sine[0] - 128);
    EXPECT_EQ(WavetableView::sampleOf(sine, 127), 127 - sine[0]);
}

TEST_F(EditorTest, WavetableViewCaptionsFollowModeWaveAndSelection) {
    const auto p = std::make_unique<PluginProcessor>();
    WavetableView view(*p);
    struct Case {
        int mode, wave;
        bool selected;
        int position, id;
        const char* caption;
        bool edit;
    };
    const Case cases[] = {
        {0, 10, false, -1, -1, "Wavetable", false},
        {0, 10, true, 3, 250, "Control Table", false},
        {1, 10, false, -1, -1, "Pos 10", false},
        {1, 62, false, -1, -1, "Square 62", false},
        {1, 62, true, 5, 20, "Square 62", false},
        {1, 61, false, -1, -1, "Triangle 61", false},
        {1, 63, false, -1, -1, "Saw 63", false},
        {1, 10, true, 7, 20, "Pos 7 - Wave 20", false},
        {1, 10, true, 7, 250, "Pos 7 - Wave 250", true},
        {1, 10, true, 7, -1, "Pos 7", false},
        {2, 10, false, -1, 250, "", false},
    };
    for (const Case& c : cases) {
        view.mode = c.mode;
        view.wave = c.wave;
        view.elementSelected = c.selected;
        view.selectedPos = c.position;
        view.selectedWave = c.id;
        EXPECT_EQ(view.caption(), c.caption);
        EXPECT_EQ(view.showsEdit(), c.edit) << c.caption;
    }
}

TEST_F(EditorTest, WavetableViewStacksTheTableWithTheSelectionAndTheSoundingVoices) {
    PlayRig rig;
    PluginProcessor& p = rig.p;
    ShownWaves shown(p, WavetableView::kModeStack);
    WavetableView& view = shown.view;
    shown.userTable({{0, 20}, {30, dsp::kSineWave}});
    view.wave = 0;
    for (int v = 0; v < WavetableView::kVoices; ++v)
        view.voicePos[v] = -1;

    // Waves 31 to 60 end right of wave 30's end (at 7/8 of the width): with
    // the control table's element selected only its defined positions show.
    const int right = static_cast<int>(view.insetLeft + 0.885f * shown.aw());
    const juce::Rectangle<int> beyond(right, 0, kWaveViewW - right, kWaveViewH);
    auto inkBeyond = [&](const juce::Image& image) {
        return anyIn(image, beyond, [](juce::Colour c) { return c.getBrightness() > 0.05f; });
    };
    EXPECT_TRUE(inkBeyond(shown.paint()));
    view.elementSelected = true;
    view.selectedPos = 0;
    view.selectedWave = 20;
    EXPECT_FALSE(inkBeyond(shown.paint()));
    const juce::Image selected = shown.paint();
    const int end30 = static_cast<int>(view.insetLeft + 0.875f * shown.aw()) - 1;
    EXPECT_GT(middleRow(selected, end30, [](juce::Colour c) { return c.getBrightness() > 0.05f; }), 0.0f);
    view.elementSelected = false;

    // A sounding voice's wave is drawn over the stack in white, as strongly
    // as its amplifier envelope; none without voices.
    EXPECT_FALSE(anyIn(shown.paint(), {0, 0, kWaveViewW, kWaveViewH}, white));
    setValue(p, "Osc1Wavetable", static_cast<float>(kUserTable) / 87.0f);
    rig.play(512, {on(0, 60)});
    rig.run(0.2);
    const DSPKernel::Part::WaveMarker marker = rig.part(0).waveMarker(rig.voiceWith(0, 60)->index, 1);
    ASSERT_GE(marker.position, 0);
    ASSERT_EQ(marker.level, 1.0f);
    view.voicePos[rig.voiceWith(0, 60)->index] = marker.position;
    view.voiceLevel[rig.voiceWith(0, 60)->index] = marker.level;
    EXPECT_TRUE(anyIn(shown.paint(), {0, 0, kWaveViewW, kWaveViewH}, white));
    view.voiceLevel[rig.voiceWith(0, 60)->index] = 0.0f;
    EXPECT_FALSE(anyIn(shown.paint(), {0, 0, kWaveViewW, kWaveViewH}, white));

    // A rewritten table shows at the next paint; a new size draws as a
    // view made at that size does.
    const juce::Image before = shown.paint();
    shown.userTable({{0, 20}, {30, 5}});
    view.wavetable = kUserTable;
    const juce::Image after = shown.paint();
    int changed = 0;
    for (int y = 0; y < kWaveViewH; ++y)
        for (int x = 0; x < kWaveViewW; ++x)
            changed += before.getPixelAt(x, y) != after.getPixelAt(x, y);
    EXPECT_GT(changed, 100);
    view.setBounds(0, 0, kWaveViewW / 2, kWaveViewH / 2);
    WavetableView fresh(p);
    fresh.waveMemory = view.waveMemory;
    fresh.wavetable = view.wavetable;
    fresh.wave = view.wave;
    std::copy(std::begin(view.voicePos), std::end(view.voicePos), std::begin(fresh.voicePos));
    fresh.setBounds(view.getBounds());
    const juce::Image resized = shown.paint();
    const juce::Image drawnAnew = fresh.createComponentSnapshot(fresh.getLocalBounds());
    int differ = 0;
    for (int y = 0; y < resized.getHeight(); ++y)
        for (int x = 0; x < resized.getWidth(); ++x)
            differ += resized.getPixelAt(x, y) != drawnAnew.getPixelAt(x, y);
    EXPECT_EQ(differ, 0);
}

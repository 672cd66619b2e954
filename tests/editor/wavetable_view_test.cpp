// The wavetable view: waves drawn from the live wave memory in its three
// modes, the captions, the voices of a playing processor in the stack, the
// sample editing of mode 2, and the wave parameter or the position cursor
// stepped by drags and the wheel.
// Cases that need a window; the others are in tests/panes/wavetable_view_test.cpp.
#include "viewrig.h"
#include "wavetable_view_cases.h"

#include "ui/editors/WavetableView.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>
#include <cmath>

using namespace sv1test;

TEST_F(EditorTest, WavetableViewReportsSamplesUnderThePointerInMode2) {
    const auto p = std::make_unique<PluginProcessor>();
    ShownWaves shown(*p, WavetableView::kModeSamples);
    WavetableView& view = shown.view;
    view.selectedWave = 250;
    shown.paint();
    std::vector<std::string> calls;
    view.onSampleDown = [&](int i, int v) { calls.push_back("down " + std::to_string(i) + " " + std::to_string(v)); };
    view.onSampleDrag = [&](int i, int v) { calls.push_back("drag " + std::to_string(i) + " " + std::to_string(v)); };
    view.onSampleUp = [&] { calls.push_back("up"); };

    // The area's top edge is 127 and its bottom edge -127 (toward zero);
    // -128 lies below it. Its left edge is sample 0, its right edge 127.
    struct Case {
        int x, y;
        int index, value;
    };
    const Case cases[] = {{5, 4, 0, 127}, {257, 157, 127, -127}, {131, 167, 63, -128}, {131, 80, 63, 0}};
    for (const Case& c : cases) {
        mouseDown(view, {static_cast<float>(c.x), static_cast<float>(c.y)});
        EXPECT_EQ(view.editIndex, c.index);
        EXPECT_EQ(view.editValue, c.value);
        EXPECT_EQ(view.caption(), "Sample " + juce::String(c.index) + " Value " + juce::String(c.value));
        mouseUp(view, {static_cast<float>(c.x), static_cast<float>(c.y)});
        EXPECT_EQ(view.editIndex, -1);
        EXPECT_EQ(view.caption(), "");
    }
    calls.clear();
    mouseDown(view, {5.0f, 4.0f});
    mouseDrag(view, {257.0f, 157.0f});
    mouseUp(view, {257.0f, 157.0f});
    EXPECT_EQ(calls, (std::vector<std::string>{"down 0 127", "drag 127 -127", "up"}));
    // The wheel does nothing here.
    const float wave = valueOf(*p, "Osc1Wave");
    mouseWheel(view, {100.0f, 50.0f}, 0.5f);
    EXPECT_EQ(valueOf(*p, "Osc1Wave"), wave);
}

TEST_F(EditorTest, WavetableViewDragsAndWheelStepTheWaveOrTheCursor) {
    const auto p = std::make_unique<PluginProcessor>();
    setValue(*p, "Osc1Wave", 10.5f / 64.0f);
    ShownWaves shown(*p, WavetableView::kModeSingleWave);
    WavetableView& view = shown.view;
    view.wave = 10; // as the page pushes it
    GestureLog log(*p, {"Osc1Wave"});
    const std::vector<std::string> gesture{"begin Osc1Wave", "value Osc1Wave", "end Osc1Wave"};
    const float step = 1.0f / 63.0f;

    // Less than 1/63 of the height does nothing; the whole distance since
    // the last step is applied at once.
    mouseDown(view, {100.0f, 100.0f});
    mouseDrag(view, {100.0f, 98.0f});
    EXPECT_TRUE(log.take().empty());
    mouseDrag(view, {100.0f, 90.0f});
    EXPECT_EQ(log.take(), gesture);
    EXPECT_NEAR(valueOf(*p, "Osc1Wave"), 10.0f / 63.0f + 10.0f / kWaveViewH, 1e-6f);
    mouseUp(view, {100.0f, 90.0f});

    // A stepped wheel moves at least one wave, upward lowering it; a smooth
    // one needs H/945 of movement.
    mouseWheel(view, {100.0f, 90.0f}, 0.01f);
    EXPECT_NEAR(valueOf(*p, "Osc1Wave"), 9.0f / 63.0f, 1e-6f);
    EXPECT_EQ(log.take(), gesture);
    mouseWheel(view, {100.0f, 90.0f}, -0.1f, true);
    EXPECT_TRUE(log.take().empty());
    mouseWheel(view, {100.0f, 90.0f}, -0.1f, true);
    EXPECT_NEAR(valueOf(*p, "Osc1Wave"), 10.0f / 63.0f + 0.2f * 15.0f / kWaveViewH, 1e-6f);
    EXPECT_EQ(log.take(), gesture);
    EXPECT_GE(0.2f * 15.0f / kWaveViewH, step);

    // With a control-table element selected the cursor moves instead,
    // from the selection, and stops at 0 and 60.
    std::vector<std::pair<int, float>> reports;
    view.onPositionChanged = [&](int position, float height) { reports.emplace_back(position, height); };
    view.elementSelected = true;
    view.selectedPos = 20;
    mouseDown(view, {100.0f, 100.0f});
    mouseDrag(view, {100.0f, 85.0f}); // 15/175 of the height: 61 x 15/175 positions up
    mouseDrag(view, {100.0f, -static_cast<float>(kWaveViewH)});
    mouseDrag(view, {100.0f, 2.0f * kWaveViewH});
    mouseUp(view, {100.0f, 2.0f * kWaveViewH});
    EXPECT_EQ(reports, (std::vector<std::pair<int, float>>{{25, 1.0f - 85.0f / kWaveViewH}, {60, 1.0f}, {0, 0.0f}}));
    // Each stepped wheel event moves 61/63 of a position.
    reports.clear();
    mouseWheel(view, {100.0f, 90.0f}, -0.01f);
    mouseWheel(view, {100.0f, 90.0f}, -0.01f);
    EXPECT_EQ(reports, (std::vector<std::pair<int, float>>{{0, 0.0f}, {1, 0.0f}}));
    EXPECT_TRUE(log.take().empty()) << "the wave parameter is left alone";
}

TEST_F(EditorTest, WavetableViewOpensASelectedUserWaveFromItsEditCorner) {
    const auto p = std::make_unique<PluginProcessor>();
    ShownWaves shown(*p, WavetableView::kModeSingleWave);
    WavetableView& view = shown.view;
    view.elementSelected = true;
    view.selectedPos = 7;
    view.selectedWave = 250;
    // No editor: nothing happens.
    mouseDown(view, {kWaveViewW - 5.0f, kWaveViewH - 5.0f});
    mouseUp(view, {kWaveViewW - 5.0f, kWaveViewH - 5.0f});

    auto editor = openEditor(*p);
    auto shows = [&](const juce::Component& c) { return c.getParentComponent() == editor.get(); };
    mouseDown(view, {kWaveViewW - 60.0f, kWaveViewH - 5.0f}); // left of the corner: a drag starts
    mouseUp(view, {kWaveViewW - 60.0f, kWaveViewH - 5.0f});
    EXPECT_FALSE(shows(editor->waveEditPane));
    view.selectedWave = 20; // a factory wave has no "Edit"
    mouseDown(view, {kWaveViewW - 5.0f, kWaveViewH - 5.0f});
    mouseUp(view, {kWaveViewW - 5.0f, kWaveViewH - 5.0f});
    EXPECT_FALSE(shows(editor->waveEditPane));
    view.selectedWave = 250;
    mouseDown(view, {kWaveViewW - 5.0f, kWaveViewH - 5.0f});
    EXPECT_FALSE(view.dragging);
    mouseUp(view, {kWaveViewW - 5.0f, kWaveViewH - 5.0f});
    EXPECT_TRUE(shows(editor->waveEditPane));
}

// The level and load meters and the spectrum display:
// pixels at known places, the menu's choices, and the meters fed from the
// processor's output meters as the panes feed them.
// Cases that need no window; those that do are in tests/editor/displays_test.cpp.
#include "displays_cases.h"
#include "rig.h"
#include "viewrig.h"

#include "synth/dsp.h"
#include "ui/editor/DisplayPreviewPane.h"
#include "ui/editor/EditorViewRequest.h"
#include "ui/toolkit/Analyzer.h"
#include "ui/toolkit/Displays.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>
#include <cmath>

using namespace sv1test;

namespace {

// Grey ink (the grid lines) at least this bright.
bool greyInk(juce::Colour c, int brightest = 10) {
    return c.getRed() == c.getGreen() && c.getGreen() == c.getBlue() && c.getRed() >= brightest;
}

// Ink of a colour's hue (an anti-aliased line covers a pixel only partly,
// so its pixels are darker shades of its colour over black).
bool hueOf(juce::Colour c, juce::Colour target) {
    const float peak = static_cast<float>(std::max({c.getRed(), c.getGreen(), c.getBlue()}));
    const float targetPeak = static_cast<float>(std::max({target.getRed(), target.getGreen(), target.getBlue()}));
    if (peak < 40.0f)
        return false;
    auto close = [&](int a, int b) {
        return std::fabs(static_cast<float>(a) / peak - static_cast<float>(b) / targetPeak) < 0.1f;
    };
    return close(c.getRed(), target.getRed()) && close(c.getGreen(), target.getGreen()) &&
           close(c.getBlue(), target.getBlue());
}

juce::Image snapshot(juce::Component& c) { return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f); }

} // namespace

TEST_F(EditorTest, LevelMetersDrawTheirBarsAndPeakMark) {
    VUMeter meter;
    meter.setBounds(0, 0, 15, 43);
    show(meter);
    const juce::Colour bar = overBlack(VUMeter::kBarColour);

    // Fresh: black, with the red peak mark in the bottom 4 pixels.
    EXPECT_EQ(pixelAt(meter, 7, 20), kBlack);
    EXPECT_EQ(pixelAt(meter, 7, 38), kBlack);
    EXPECT_EQ(pixelAt(meter, 7, 39), juce::Colour(0xFFFF0000));
    EXPECT_EQ(pixelAt(meter, 7, 42), juce::Colour(0xFFFF0000));

    // Two bars of 0.49 of the width: left at 0.5 from y 21.5, right full.
    meter.levelL = 0.5f;
    meter.levelR = 1.0f;
    meter.stereo = true;
    EXPECT_TRUE(near(pixelAt(meter, 3, 30), bar, 2));
    EXPECT_EQ(pixelAt(meter, 3, 15), kBlack);
    EXPECT_TRUE(near(pixelAt(meter, 11, 2), bar, 2));
    EXPECT_FALSE(near(pixelAt(meter, 7, 30), bar, 2)); // the gap between them

    // One bar with its peak mark; values outside 0 to 1 are cut off.
    meter.stereo = false;
    meter.levelL = 0.25f;
    meter.peakL = 0.75f;
    EXPECT_TRUE(near(pixelAt(meter, 7, 40), bar, 2));
    EXPECT_EQ(pixelAt(meter, 7, 25), kBlack);
    EXPECT_EQ(pixelAt(meter, 7, 8), juce::Colour(0xFFFF0000)); // 43 x 0.25 - 4 to 43 x 0.25
    meter.levelL = 2.0f;
    meter.peakL = -1.0f;
    EXPECT_TRUE(near(pixelAt(meter, 7, 0), bar, 2));
}

TEST_F(EditorTest, TheLoadMeterShowsABarAndAPercentage) {
    CPUMeter meter;
    show(meter);
    const juce::Colour green(0xFF00FF00);
    struct Case {
        float load;
        int lastGreen;  // the last green column of the bar, -1 for none
        int firstBlack; // -1 for none
    };
    // The top bar's meter at its design size (a 30-pixel bar, 30 pixels of
    // text), and twice as large.
    for (const int scale : {1, 2}) {
        const int h = 10 * scale;
        meter.setSize(60 * scale, h);
        for (const Case& c : {Case{0.5f, 14, 15}, Case{0.0f, -1, 0}, Case{1.0f, 29, -1}, Case{0.004f, -1, 1}}) {
            meter.load = c.load;
            if (c.lastGreen >= 0) {
                EXPECT_EQ(pixelAt(meter, 0, h / 2), green) << c.load;
                EXPECT_EQ(pixelAt(meter, (c.lastGreen + 1) * scale - 1, h / 2), green) << c.load;
            }
            if (c.firstBlack >= 0) {
                EXPECT_EQ(pixelAt(meter, c.firstBlack * scale, h / 2), kBlack) << c.load;
            }
            // The percentage in white in the right-hand half.
            EXPECT_TRUE(anyIn(snapshot(meter), {30 * scale, 0, 30 * scale, h}, [](juce::Colour p) {
                return greyInk(p, 128);
            })) << c.load;
        }
    }

    // The panes' rule: limited to 0 to 1, nothing for no number.
    const std::pair<double, float> loads[] = {{0.37, 0.37f}, {-0.5, 0.0f}, {7.0, 1.0f}, {std::nan(""), 0.0f}};
    for (const auto& [given, shown] : loads) {
        showLoad(meter, given);
        EXPECT_EQ(meter.load, shown) << given;
    }
}

TEST_F(EditorTest, LevelMetersFollowTheProcessorsOutputMeters) {
    const auto p = std::make_unique<PluginProcessor>();
    SV1VUMeter meter;
    // Blocks the render callback scanned since the last tick: their peak
    // is taken once, then the level falls by 30 % of the distance per tick
    // while the held peak stays.
    alignas(16) float loud[16] = {0.0f, 0.01f};
    alignas(16) float full[16] = {-1.0f};
    p->outputMeterLeft.input = loud;
    p->outputMeterRight.input = full;
    p->outputMeterLeft.scanInput();
    p->outputMeterRight.scanInput();
    showLevels(meter, p->outputMeterLeft, p->outputMeterRight);
    EXPECT_TRUE(meter.stereo);
    EXPECT_NEAR(meter.levelL, 0.5f, 1e-6f); // -40 dB
    EXPECT_EQ(meter.levelR, 1.0f);
    EXPECT_NEAR(meter.peakL, 0.5f, 1e-6f);
    EXPECT_EQ(meter.peakR, 1.0f);
    EXPECT_EQ(p->outputMeterRight.peak.load(), 0.0f); // taken

    showLevels(meter, p->outputMeterLeft, p->outputMeterRight);
    EXPECT_NEAR(p->outputMeterRight.level, 0.7f, 1e-6f);
    EXPECT_NEAR(meter.levelR, 1.0f + std::log10(0.7f) / 4.0f, 1e-6f);
    EXPECT_EQ(meter.peakR, 1.0f);

    // Silence from the start shows nothing at all.
    tul::VU silentLeft, silentRight;
    showLevels(meter, silentLeft, silentRight);
    EXPECT_EQ(meter.levelL, 0.0f);
    EXPECT_EQ(meter.peakR, 0.0f);
}

TEST_F(EditorTest, SkinnedDisplaysTakeTheSkinAtEveryPaint) {
    const auto p = std::make_unique<PluginProcessor>();
    auto editor = openEditor(*p);
    VelmoraASICEditor& e = *editor;
    show(e);
    EditorViewRequest::Request request;
    juce::String error;
    ASSERT_TRUE(EditorViewRequest::parse(e, "lower=preview", request, error)) << error;
    EditorViewRequest::apply(e, request);
    ASSERT_NE(e.developerPreview, nullptr);
    auto& preview = dynamic_cast<DisplayPreviewPane&>(*e.developerPreview);
    EXPECT_EQ(preview.getParentComponent(), &e);
    EXPECT_EQ(e.lowerAreaPanes.back(), &preview);
    EXPECT_GT(preview.stereoMeter.getHeight(), 0);

    for (const bool green : {false, true}) {
        e.setJadeline(green);
        const tul::UXColor* skin = green ? JadelineSV1Colors : NormalSV1Colors;
        const juce::Point<int> bar = preview.stereoMeter.getLocalBounds().getCentre().translated(
            -preview.stereoMeter.getWidth() / 4, preview.stereoMeter.getHeight() / 4);
        EXPECT_TRUE(near(pixelAt(preview.stereoMeter, bar.x, bar.y), overBlack(skin[18]), 2)) << green;
        // The analyzer's curve in skin entry 13, somewhere in a column of
        // the plot.
        const juce::Rectangle<int> column(preview.analyzer.getWidth() / 2, 0, 1, preview.analyzer.getHeight());
        const juce::Colour curveColour = drawn(skin[13]);
        const bool curve =
            anyIn(snapshot(preview.analyzer), column, [&](juce::Colour p) { return hueOf(p, curveColour); });
        EXPECT_TRUE(curve) << green;
    }

    // A page button takes the preview off like any page of the area.
    e.showInLowerArea(e.ampEnvPanes[0]);
    EXPECT_EQ(preview.getParentComponent(), nullptr);
}

TEST_F(EditorTest, TheSpectrumMenuChangesScaleSizeAndRange) {
    AnalyzerDisplay d;
    // Defaults, and the window for 8192 points.
    EXPECT_EQ(d.fftSize, 8192);
    EXPECT_TRUE(d.logScale);
    EXPECT_TRUE(d.windowChanged);
    EXPECT_EQ(d.minDb, -120);
    EXPECT_EQ(d.maxDb, 0);
    EXPECT_NEAR(d.analysisWindow[0], 0.08f, 1e-6f);
    EXPECT_NEAR(d.analysisWindow[8191], 0.08f, 1e-5f);
    EXPECT_NEAR(d.analysisWindow[4095], 1.0f, 1e-5f);

    // The four submenus with their ticks.
    auto ticked = [&d] {
        std::vector<juce::String> list;
        const juce::PopupMenu menu = d.buildContextMenu();
        juce::PopupMenu::MenuItemIterator it(menu, true);
        while (it.next())
            if (it.getItem().isTicked)
                list.push_back(juce::String(it.getItem().itemID));
        return list;
    };
    int items = 0;
    const juce::PopupMenu menu = d.buildContextMenu();
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        items += it.getItem().subMenu == nullptr;
    EXPECT_EQ(items, 2 + 3 + 18 + 18);
    EXPECT_EQ(ticked(), (std::vector<juce::String>{"1", "4", "103", "215"}));

    struct Step {
        int id;
        int fftSize, minDb, maxDb;
        bool logScale, windowChanged;
    };
    d.windowChanged = false; // as after the page's update
    const Step steps[] = {
        {2, 8192, -120, 0, false, false},     {1, 8192, -120, 0, true, false},
        {4, 8192, -120, 0, true, false},   // already 8192: nothing
        {5, 16384, -120, 0, true, true},   // new window, curve hidden
        {100, 16384, -150, 0, true, true}, // "-150"
        {217, 16384, -150, 20, true, true},   {202, 16384, -150, -130, true, true},
        {103, 16384, -120, -130, true, true}, // above the maximum: allowed, drawn upside down
        {203, 16384, -120, -130, true, true}, // "-120", equal to the minimum: ignored
        {102, 16384, -120, -130, true, true}, // "-130", equal to the maximum: ignored
        {0, 16384, -120, -130, true, true},   // the menu dismissed
        {3, 4096, -120, -130, true, true},
    };
    for (const Step& s : steps) {
        d.menuItemChosen(s.id);
        EXPECT_EQ(d.fftSize, s.fftSize) << s.id;
        EXPECT_EQ(d.minDb, s.minDb) << s.id;
        EXPECT_EQ(d.maxDb, s.maxDb) << s.id;
        EXPECT_EQ(d.logScale, s.logScale) << s.id;
        EXPECT_EQ(d.windowChanged, s.windowChanged) << s.id;
    }
    EXPECT_NEAR(d.analysisWindow[4095], 0.08f, 1e-6f); // the 4096-point window's end
    EXPECT_EQ(ticked(), (std::vector<juce::String>{"1", "3", "103", "202"}));
}

TEST_F(EditorTest, TheSpectrumIsDrawnOnItsGrid) {
    const EngineRate rate(250000.0);
    AnalyzerDisplay d;
    d.setBounds(0, 0, 830, 170); // plot 770 x 144 from (50, 14)
    show(d);
    const juce::Colour curve = drawn(AnalyzerDisplay::kCurveColour);
    auto curveIn = [&](juce::Rectangle<int> area) {
        return anyIn(snapshot(d), area, [&](juce::Colour p) { return hueOf(p, curve); });
    };
    auto greyIn = [&](juce::Rectangle<int> area, int brightest) {
        return anyIn(snapshot(d), area, [&](juce::Colour p) { return greyInk(p, brightest); });
    };

    // Logarithmic grid: a line at 1 kHz (x 425.4), none half way to 2 kHz.
    EXPECT_TRUE(greyIn({424, 104, 4, 1}, 20));
    EXPECT_FALSE(greyIn({450, 104, 16, 1}, 10));
    // Level grid every 10 dB: -80 dB at y 110, nothing at -75 dB.
    EXPECT_TRUE(greyIn({300, 109, 1, 2}, 20));
    EXPECT_EQ(pixelAt(d, 300, 104), kBlack);
    // The level labels left of the plot, the frequency labels above it.
    EXPECT_TRUE(greyIn({0, 100, 46, 20}, 40));
    EXPECT_TRUE(greyIn({50, 0, 60, 14}, 40));

    // A flat spectrum at -60 dB (value 4) is drawn at y 86 once the page
    // has updated, not before.
    std::fill(std::begin(d.spectrum), std::end(d.spectrum), 4.0f);
    EXPECT_FALSE(curveIn({50, 14, 770, 144}));
    d.windowChanged = false;
    EXPECT_TRUE(curveIn({100, 84, 20, 4}));
    EXPECT_TRUE(curveIn({780, 84, 20, 4}));
    EXPECT_FALSE(curveIn({50, 14, 770, 66}));

    // Linear: lines every 2 kHz, 12.3 pixels apart, from x 50.
    d.menuItemChosen(AnalyzerDisplay::kMenuLinear);
    EXPECT_TRUE(greyIn({50, 104, 1, 1}, 20));
    EXPECT_TRUE(greyIn({74, 104, 2, 1}, 20)); // 4 kHz at 74.6
    EXPECT_TRUE(curveIn({100, 84, 20, 4}));

    // A top of +20 dB puts the highlighted 0 dB line into the plot, 20 dB
    // below its top (y 14 + 20 x 144 / 140 = 34.6).
    d.menuItemChosen(AnalyzerDisplay::kMenuMaxDb + 17);
    EXPECT_TRUE(greyIn({300, 34, 1, 2}, 70));

    // A range whose bottom equals its top has no scale: no curve, no level
    // lines.
    d.minDb = d.maxDb = -60;
    EXPECT_FALSE(curveIn({50, 14, 770, 144}));
    EXPECT_FALSE(greyIn({300, 14, 1, 144}, 10));
}

TEST_F(EditorTest, TheSpectrumCurveStopsAtTheLastBinOfAWidePlot) {
    const EngineRate rate(250000.0);
    struct Case {
        int fftSize;
        int width;
    };
    // Linear plots wider than the bins they show: the widest display (4 x
    // the page's 830 units) at the smallest transform, and a plot wider than
    // the largest transform's bins.
    for (const Case& c : {Case{4096, 3320}, Case{16384, 8400}}) {
        AnalyzerDisplay d;
        d.menuItemChosen(c.fftSize == 4096 ? AnalyzerDisplay::kMenuFft4096 : AnalyzerDisplay::kMenuFft16384);
        d.logScale = false;
        d.windowChanged = false;
        const int bins = c.fftSize / 2;
        // Every bin at -100 dB, the last one at -20 dB, and whatever lies
        // beyond the bins far above the plot.
        std::fill(std::begin(d.spectrum), std::end(d.spectrum), 100.0f);
        std::fill(d.spectrum, d.spectrum + bins, 0.0f);
        d.spectrum[bins - 1] = 8.0f;
        d.setBounds(0, 0, c.width, 170);
        const juce::Image image = snapshot(d);
        const juce::Colour curve = drawn(AnalyzerDisplay::kCurveColour);
        auto curveIn = [&](juce::Rectangle<int> area) {
            return anyIn(image, area, [&](juce::Colour p) { return hueOf(p, curve); });
        };
        // Nothing of the curve above -20 dB (y 14 + 20 x 1.2 = 38), and the
        // last bin's level is reached at the right end.
        EXPECT_FALSE(curveIn({50, 14, c.width - 60, 22})) << c.width;
        EXPECT_TRUE(curveIn({c.width - 200, 36, 190, 4})) << c.width;
        EXPECT_TRUE(curveIn({60, 132, 100, 4})) << c.width; // -100 dB at y 134
    }
}

// The window's frame: the top bar (its layout, the multi-mode controls, the
// output and load meters it feeds), the page-button columns (pages of the
// part shown, their LEDs, the solo marks) and the bottom bar's playing
// surface kept configured.
// Cases that need no window; those that do are in tests/editor/frame_test.cpp.
#include "browser_rig.h"
#include "frame_cases.h"

#include "synth/DSPParams.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <cmath>

using namespace sv1test;

namespace {

juce::Rectangle<int> scaledRect(int x, int y, int w, int h, float s) {
    auto t = [s](int v) { return static_cast<int>(static_cast<float>(v) * s); };
    return {t(x), t(y), t(w), t(h)};
}

} // namespace

TEST_F(EditorTest, TheTopBarPlacesItsWidgetsFromItsDesignTable) {
    ShownEditor w;
    TopPane& bar = w.e().topPane;
    PresetSelector& browser = bar.presetSelector;
    for (const float s : {1.0f, 0.5f, 1.5f}) {
        w.e().setSize(static_cast<int>(std::lround(kW * s)), static_cast<int>(std::lround(kH * s)));
        SCOPED_TRACE(s);
        // The browser's widgets relative to the browser, which sits at (0, 2).
        EXPECT_EQ(browser.getBounds(), scaledRect(0, 2, 712, 70, s));
        EXPECT_EQ(browser.bankBox.getBounds(), scaledRect(30, 20, 170, 28, s));
        EXPECT_EQ(browser.programBox.getBounds(), scaledRect(220, 20, 200, 28, s));
        EXPECT_EQ(browser.prevButton.getPosition(), scaledRect(440, 18, 0, 0, s).getPosition());
        EXPECT_EQ(browser.saveButton.getBounds().getX(), scaledRect(658, 0, 0, 0, s).getX());
        EXPECT_EQ(bar.instrumentBox.getBounds(), scaledRect(905, 20, 115, 28, s));
        EXPECT_EQ(bar.masterVolumeKnob.getBounds(), scaledRect(1000, 11, 160, 50, s));
        EXPECT_EQ(bar.levelMeter.getBounds(), scaledRect(1172, 15, 15, 43, s));
        // Anchored at the right edge.
        EXPECT_EQ(bar.cpuMeter.getBounds(), scaledRect(kW - 560, 10, 60, 10, s));
        EXPECT_EQ(bar.productLogo.getX(), scaledRect(kW - 150, 0, 0, 0, s).getX());
    }
    // On the bar in single mode: the browser, the knob, the meter, the logo;
    // the load meter only for developers.
    for (juce::Component* c :
         {static_cast<juce::Component*>(&browser), static_cast<juce::Component*>(&bar.masterVolumeKnob),
          static_cast<juce::Component*>(&bar.levelMeter), static_cast<juce::Component*>(&bar.productLogo)})
        EXPECT_TRUE(shows(bar, *c));
    EXPECT_FALSE(shows(bar, bar.instrumentBox));
    EXPECT_FALSE(shows(bar, bar.cpuMeter));
    EXPECT_EQ(bar.masterVolumeKnob.labelText, "Master Vol");
    EXPECT_EQ(bar.masterVolumeKnob.labelMode, 3);
}

TEST_F(EditorTest, MultiModeBringsTheInstrumentBoxWhichOffersTheInstrumentsInPlay) {
    ShownEditor w;
    TopPane& bar = w.e().topPane;
    juce::ComboBox& box = bar.instrumentBox.comboBox;
    setPlain(w, "MultiMode", 1.0f);
    EXPECT_TRUE(shows(bar, bar.instrumentBox));
    EXPECT_EQ(bar.instrumentBox.getBounds().getX(), 905);
    EXPECT_EQ(box.getNumItems(), 8);

    // Three instruments in play, the third selected.
    setPlain(w, "SelectedInstrument", 2.0f);
    setPlain(w, "MultiInstCount", 2.0f);
    EXPECT_EQ(box.getSelectedId(), 3);
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(box.isItemEnabled(k), k <= 3) << k;
    EXPECT_EQ(w.e().currentPart, 3);

    // One instrument fewer: the selection moves to the last one in play, and
    // the parameter with it.
    setPlain(w, "MultiInstCount", 1.0f);
    EXPECT_EQ(box.getSelectedId(), 2);
    EXPECT_FALSE(box.isItemEnabled(3));
    runLoopUntil([&] { return param(w.p(), "SelectedInstrument").getValue() == 1.0f / 7.0f; });
    EXPECT_FLOAT_EQ(param(w.p(), "SelectedInstrument").getValue(), 1.0f / 7.0f);
    w.e().timerCallback();
    EXPECT_EQ(w.e().currentPart, 2);

    setPlain(w, "MultiMode", 0.0f);
    EXPECT_FALSE(shows(bar, bar.instrumentBox));
    setPlain(w, "MultiMode", 1.0f);
    EXPECT_TRUE(shows(bar, bar.instrumentBox));
    EXPECT_EQ(bar.instrumentBox.getBounds().getX(), 905);
}

// The output meters' block peaks are handed over atomically: each tick takes
// them (clearing them in the same exchange), so the next tick sees only what
// the audio side raised since.
TEST_F(EditorTest, TheTopBarShowsTheOutputLevelsAndTakesEachBlockPeakOnce) {
    ShownEditor w;
    TopPane& bar = w.e().topPane;
    SV1VUMeter& meter = bar.levelMeter;

    alignas(16) float quiet[16] = {0.0f, -0.01f}; // -40 dB
    alignas(16) float full[16] = {1.0f};
    w.p().outputMeterLeft.input = quiet;
    w.p().outputMeterRight.input = full;
    w.p().outputMeterLeft.scanInput();
    w.p().outputMeterRight.scanInput();
    w.e().timerCallback();
    EXPECT_TRUE(meter.stereo);
    EXPECT_NEAR(meter.levelL, 0.5f, 1e-6f);
    EXPECT_EQ(meter.levelR, 1.0f);
    EXPECT_EQ(w.p().outputMeterLeft.peak.load(), 0.0f);
    EXPECT_EQ(w.p().outputMeterRight.peak.load(), 0.0f);

    // Nothing new: the level falls by 30 % of the distance per tick, the
    // held peak stays.
    w.e().timerCallback();
    EXPECT_NEAR(meter.levelR, 1.0f + std::log10(0.7f) / 4.0f, 1e-6f);
    EXPECT_EQ(meter.peakR, 1.0f);

    // The right bar, drawn in the skin's meter colour, reaches higher.
    const juce::Image image = meter.createComponentSnapshot(meter.getLocalBounds());
    const int rightX = meter.getWidth() * 3 / 4;
    const int y = meter.getHeight() / 4;
    EXPECT_EQ(image.getPixelAt(meter.getWidth() / 4, y), juce::Colour(0xff000000));
    EXPECT_NE(image.getPixelAt(rightX, y), juce::Colour(0xff000000));
}

TEST_F(EditorTest, DevelopersSeeTheLoadOfTheAudioCallback) {
    const auto p = std::make_unique<PluginProcessor>();
    p->developerMode = true;
    auto editor = openEditor(*p);
    TopPane& bar = editor->topPane;
    ASSERT_TRUE(shows(bar, bar.cpuMeter));
    p->loadMeasurer.reset(44100.0, 441); // 10 ms blocks
    p->loadMeasurer.registerBlockRenderTime(20.0);
    const double load = p->loadMeasurer.getLoadAsProportion();
    ASSERT_GT(load, 0.0);
    editor->timerCallback();
    EXPECT_FLOAT_EQ(bar.cpuMeter.load, static_cast<float>(std::min(load, 1.0)));
}

TEST_F(EditorTest, TheSoloedOscillatorsButtonIsMarked) {
    ShownEditor w;
    UpperLeftPane& upper = w.e().upperLeftPane;
    LeftPaneButton& osc1 = upper.pageButtons[UpperLeftPane::kOsc1];
    LeftPaneButton& osc2 = upper.pageButtons[UpperLeftPane::kOsc2];
    for (const bool green : {false, true}) {
        w.e().setJadeline(green);
        const tul::UXColor* skin = green ? JadelineSV1Colors : NormalSV1Colors;
        for (const auto& [solo, first, second] : {std::tuple{1, true, false}, {2, false, true}, {0, false, false}}) {
            SCOPED_TRACE(solo);
            setPlain(w, "SoloOsc", static_cast<float>(solo));
            EXPECT_EQ(osc1.soloMark, first);
            EXPECT_EQ(osc2.soloMark, second);
            // The label colour as painted.
            for (LeftPaneButton* b : {&osc1, &osc2}) {
                b->createComponentSnapshot(b->getLocalBounds());
                EXPECT_EQ(drawn(b->labelColour), drawn(skin[b->soloMark ? 4 : 7]));
            }
        }
    }
}

TEST_F(EditorTest, TheBottomBarKeepsItsPlayingSurfaceConfigured) {
    ShownEditor w;
    BottomPane& bar = w.e().bottomPane;
    PlayingSurface& surface = bar.playingSurface;
    // Owned, never shown.
    for (juce::Component* c :
         {static_cast<juce::Component*>(&surface), static_cast<juce::Component*>(&bar.modWheel),
          static_cast<juce::Component*>(&bar.pitchWheel), static_cast<juce::Component*>(&bar.holdButton)})
        EXPECT_EQ(c->getParentComponent(), nullptr);
    EXPECT_EQ(surface.scale, 5);

    setPlain(w, "KeyboardScale", 0.0f);
    setPlain(w, "KeyboardRoot", 3.0f);
    EXPECT_EQ(surface.scale, 0);
    EXPECT_EQ(surface.root, 3);
    setPlain(w, "KeyboardHorizMode", 2.0f);
    EXPECT_FALSE(surface.glissMode);
    EXPECT_TRUE(surface.slideMode);
    setPlain(w, "KeyboardVertMode", 0.0f);
    EXPECT_FALSE(surface.polyPressure);
    setPlain(w, "KeyboardSize", 1.0f);
    EXPECT_FLOAT_EQ(surface.size, 22.0f);
}

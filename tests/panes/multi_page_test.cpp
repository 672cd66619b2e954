// The multi page: the mode and the instrument count decide which controls
// are on the page; each column edits its own instrument; the Settings
// buttons summarise the windows and open the instrument's settings page;
// the meters and voice LEDs follow the instruments as they play, and a peak
// the audio thread raises is never lost to the page's reading.
// Cases that need no window; those that do are in tests/editor/multi_page_test.cpp.
#include "browser_rig.h"
#include "movementrig.h"
#include "multi_page_cases.h"

#include "synth/factorydata.h"
#include "ui/pages/MultiPane.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace sv1test;

namespace {

// The widgets of a column that come and go with it.
std::vector<juce::Component*> widgetsOf(MultiPane::InstControls& c) {
    return {&c.presetSelector.bankBox,
            &c.presetSelector.programBox,
            &c.volumeKnob,
            &c.panKnob,
            &c.detuneKnob,
            &c.panModButton,
            &c.transposeButton,
            &c.enableButton,
            &c.settingsButton,
            &c.voiceLed,
            &c.settingsLed,
            &c.meter};
}

int columnsShown(MultiPane& page) {
    int shown = 0;
    for (MultiPane::InstControls& c : page.columns) {
        int children = 0;
        for (juce::Component* widget : widgetsOf(c))
            children += isChild(page, *widget);
        EXPECT_TRUE(children == 0 || children == 12) << "column of part " << c.part;
        shown += children == 12;
    }
    return shown;
}

} // namespace

TEST_F(EditorTest, TheModeAndTheCountDecideWhatTheMultiPageShows) {
    PlayedEditor w;
    MultiPane& page = w.e().multiPane;
    w.e().showInUpperArea(page);
    const juce::Colour background = drawn(NormalSV1Colors[2]);
    const juce::Colour header = onBackground(NormalSV1Colors[1], 0.8f);
    auto headerPixel = [&](float x) { return pixelAtDesign(page, x, 28.0f); };
    struct Step {
        bool multi;
        int count;
    };
    const Step steps[] = {{false, 8}, {true, 1}, {true, 8}, {true, 3}, {false, 3}};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "multi " << step.multi << " count " << step.count);
        w.setStep(215, 0, static_cast<float>(step.count - 1));
        w.setStep(209, 0, step.multi ? 1.0f : 0.0f);
        EXPECT_TRUE(isChild(page, page.modeSelector));
        EXPECT_EQ(isChild(page, page.countBox), step.multi);
        EXPECT_EQ(isChild(page, page.volumeKnob), step.multi);
        EXPECT_EQ(columnsShown(page), step.multi ? step.count : 0);
        // The INSTRUMENTS header spans the columns in play (its title fills
        // most of a one-column bar).
        const float end = 105.0f + 146.25f * static_cast<float>(step.count);
        if (step.count > 1) {
            EXPECT_TRUE(near(headerPixel(end - 4.0f), step.multi ? header : background));
        }
        EXPECT_TRUE(near(headerPixel(end + 4.0f), background));
    }
}

TEST_F(EditorTest, TheRangeSummaryNamesTheWindowsThatAreNotFull) {
    struct Case {
        int keyLow, keyHigh, veloLow, veloHigh;
        const char* text;
    };
    const Case cases[] = {
        {0, 127, 1, 127, ""},           {36, 59, 1, 127, "C1:B2 "},     {0, 127, 1, 64, "Velo 1-64"},
        {36, 59, 1, 64, "C1:B2 v1-64"}, {0, 127, 0, 127, "Velo 0-127"}, {0, 126, 1, 127, "C-2:F#8 "},
        {60, 127, 1, 127, "C3:G8 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MultiPane::rangeSummary(c.keyLow, c.keyHigh, c.veloLow, c.veloHigh), juce::String(c.text)) << c.text;

    // Each column's Settings button shows its own part's windows.
    PlayedEditor w;
    MultiPane& page = w.e().multiPane;
    w.setStep(194, 3, 36.0f);
    w.setStep(195, 3, 59.0f);
    w.setStep(197, 6, 64.0f);
    EXPECT_EQ(page.columns[2].settingsButton.valueString, "C1:B2 ");
    EXPECT_EQ(page.columns[5].settingsButton.valueString, "Velo 1-64");
    EXPECT_EQ(page.columns[0].settingsButton.valueString, "");
}

TEST_F(EditorTest, TheMultiMetersShowTheLevelOnAFourDecadeScale) {
    PlayedEditor w;
    MultiPane& page = showMulti(w, 2);
    tul::VU& left = w.rig.part(1).meterLeft;
    SV1VUMeter& meter = page.columns[0].meter;
    struct Case {
        float peak;
        float level;   // the left bar, after this tick
        float atLeast; // the held peak's display is at least this
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},                       // silent
        {0.1f, 0.75f, 0.75f},                     // -20 dB
        {0.0f, tul::VU::displayOf(0.07f), 0.75f}, // silence: 30 % of the way down per tick
        {1.0f, 1.0f, 1.0f},                       // full scale
        {0.0f, tul::VU::displayOf(0.7f), 1.0f},
        {2.0f, 1.0f, tul::VU::displayOf(2.0f)}, // above full scale: the bar stops, the peak does not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peak);
        left.peak = c.peak;
        w.tick();
        EXPECT_NEAR(meter.levelL, c.level, 1e-5f);
        EXPECT_GE(meter.peakL, c.atLeast - 1e-5f);
        EXPECT_TRUE(meter.stereo);
    }
    // Showing the page again forgets the held values.
    w.e().showInUpperArea(w.e().mainPanes[1]);
    w.e().showInUpperArea(page);
    EXPECT_EQ(left.hold, 0.0f);
    EXPECT_EQ(left.level, 0.0f);
    EXPECT_EQ(left.display, 0.0f);
    w.tick();
    EXPECT_EQ(meter.levelL, 0.0f);
    EXPECT_EQ(meter.peakL, 0.0f);
}

// The page takes a part's block peak with one atomic exchange, also when it
// comes on screen and clears the part's held values: a peak the audio
// thread raises at any moment of that is seen by the next reading. Here the
// audio thread raises ever louder peaks, each once the page took the one
// before; every reading shows the next one or none, never one after a gap.
TEST_F(EditorTest, APeakRaisedWhileTheMultiPageReadsIsNeverLost) {
    PlayedEditor w;
    MultiPane& page = showMulti(w, 1);
    tul::VU& left = w.rig.part(1).meterLeft;
    constexpr int kPeaks = 400;
    auto peakOf = [](int n) { return 0.5f + 0.001f * static_cast<float>(n); };
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        alignas(16) float block[16] = {};
        left.input = block;
        for (int n = 1; n <= kPeaks && !stop; ++n) {
            block[n % 16] = peakOf(n);
            left.scanInput();
            while (left.peak.load() != 0.0f && !stop)
                std::this_thread::yield();
            block[n % 16] = 0.0f;
        }
    });
    int seen = 0;
    const juce::uint32 end = juce::Time::getMillisecondCounter() + 20000;
    while (seen < kPeaks && juce::Time::getMillisecondCounter() < end) {
        page.willShow(); // a reading from cleared values: the bar shows the peak taken, if any
        const float bar = page.columns[0].meter.levelL;
        if (bar == 0.0f)
            continue;
        ASSERT_EQ(bar, tul::VU::displayOf(peakOf(seen + 1))) << "a peak was lost after " << seen;
        ++seen;
    }
    stop = true;
    audio.join();
    left.input = nullptr;
    EXPECT_EQ(seen, kPeaks);
}

TEST_F(EditorTest, NotesInMultiModeMoveTheColumnsMetersAndLeds) {
    PlayedEditor w;
    w.rig.set(195, 2, 59.0f); // instrument 2 plays no key above B2
    MultiPane& page = showMulti(w, 3);
    auto meterOf = [&](int column) { return page.columns[static_cast<std::size_t>(column)].meter.levelL; };
    auto ledOf = [&](int column) { return lit(page.columns[static_cast<std::size_t>(column)].voiceLed); };

    w.rig.play(512, {on(0, 60)});
    for (int i = 0; i < 8; ++i) {
        w.rig.play(512);
        w.tick();
    }
    EXPECT_TRUE(ledOf(0));
    EXPECT_FALSE(ledOf(1));
    EXPECT_TRUE(ledOf(2));
    EXPECT_GT(meterOf(0), 0.3f);
    EXPECT_EQ(meterOf(1), 0.0f);
    EXPECT_GT(meterOf(2), 0.3f);
    EXPECT_FALSE(ledOf(3)) << "beyond the count";

    // Released: the LEDs go out at once (a releasing voice does not count),
    // the meters fall as the notes fade.
    const float sounding = meterOf(0);
    w.rig.play(512, {off(0, 60)});
    w.tick();
    EXPECT_FALSE(ledOf(0));
    EXPECT_FALSE(ledOf(2));
    for (int i = 0; i < 200; ++i) {
        w.rig.play(512);
        w.tick();
    }
    EXPECT_LT(meterOf(0), sounding - 0.2f);

    // Off screen the parts stop feeding the meters.
    EXPECT_TRUE(w.rig.part(1).metersWatched.load());
    w.e().showInUpperArea(w.e().mainPanes[1]);
    w.tick();
    EXPECT_FALSE(w.rig.part(1).metersWatched.load());
    EXPECT_FALSE(w.rig.part(8).metersWatched.load());
}

// The red LED counts a voice as the allocator does: active, or a queued
// onset that no longer fades out an old note, and never one that is
// releasing or cancelled.
TEST_F(EditorTest, TheVoiceLedLightsOnlyForVoicesActiveAndNotReleased) {
    PlayedEditor w;
    MultiPane& page = showMulti(w, 2);
    tul::Voice& voice = w.rig.part(2).ensemble.voices[5];
    struct Case {
        int state;
        bool noteEnded;
        bool cancelled;
        bool lit;
    };
    // clang-format off
    const Case cases[] = {
        {tul::kVoiceIdle, true, false, false},
        {tul::kVoiceActive, false, false, true},
        {tul::kVoiceActive, false, true, false},          // faded out for the voice limit
        {tul::kVoiceOnsetQueued, true, false, true},      // a free voice about to start
        {tul::kVoiceOnsetQueued, false, false, false},    // a stolen voice still fading its old note
        {tul::kVoiceOnsetQueued, true, true, false},      // its onset cancelled
        {tul::kVoiceReleaseQueued, false, false, false},
        {tul::kVoiceReleasing, false, false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " ended " << c.noteEnded << " cancelled "
                                        << c.cancelled);
        voice.state = c.state;
        voice.silenced = c.noteEnded;
        voice.cancelled = c.cancelled;
        w.tick();
        EXPECT_EQ(lit(page.columns[1].voiceLed), c.lit);
        EXPECT_FALSE(lit(page.columns[0].voiceLed)) << "another instrument's voice";
    }
    // Off screen the LEDs stay as they were.
    voice.state = tul::kVoiceActive;
    voice.silenced = false;
    voice.cancelled = false;
    w.tick();
    w.e().showInUpperArea(w.e().mainPanes[2]);
    voice.state = tul::kVoiceIdle;
    w.tick();
    EXPECT_TRUE(lit(page.columns[1].voiceLed));
    voice.silenced = true;
}

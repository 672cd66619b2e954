// The analyzer page: the smoothed power spectrum of the output capture in
// the display, samples that are no number, the FFT size chosen in the
// display's menu, a hidden page, and the page in the editor following what
// the instrument plays.
#include "page_rig.h"

#include "synth/dsp.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace sv1test;

namespace {

constexpr int kBin = 100; // of the default 8192-point transform

// Feeds samples into the processor's output capture as the render
// callback does, 16 at a time, the same on both channels.
void feed(PluginProcessor& p, const std::vector<float>& samples) {
    for (std::size_t at = 0; at + 16 <= samples.size(); at += 16)
        p.analyzerCapture.run16(samples.data() + at, samples.data() + at, 60.0f, 2);
}

// n samples of a sine at the centre frequency of bin (of the default
// 8192-point transform).
std::vector<float> sine(int n, float amplitude = 0.25f, int bin = kBin) {
    std::vector<float> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        s[static_cast<std::size_t>(i)] =
            amplitude * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * bin * i / 8192.0));
    return s;
}

int loudestBin(const AnalyzerDisplay& d) {
    int best = 0;
    for (int i = 1; i < d.binCount; ++i)
        if (d.spectrum[i] > d.spectrum[best])
            best = i;
    return best;
}

} // namespace

TEST_F(EditorTest, TheSpectrumIsTheSmoothedPowerOfTheCapturedOutput) {
    auto p = std::make_unique<PluginProcessor>();
    AnalyzerPane page(*p);
    AnalyzerDisplay& d = page.display;
    feed(*p, sine(8192));
    page.updateSpectrum();
    EXPECT_EQ(d.binCount, 4096);
    EXPECT_FALSE(d.windowChanged);
    EXPECT_EQ(loudestBin(d), kBin);

    // The same output again and again: the running power approaches the
    // bin's power as 1 - 0.85^n.
    const double first = std::pow(10.0, d.spectrum[kBin]);
    for (int n = 2; n <= 4; ++n) {
        page.updateSpectrum();
        EXPECT_NEAR(std::pow(10.0, d.spectrum[kBin]) / first, (1.0 - std::pow(0.85, n)) / 0.15, 1e-3);
    }
    // Silence: it falls by the factor 0.85 per update, towards the floor.
    feed(*p, std::vector<float>(8192, 0.0f));
    float previous = d.spectrum[kBin];
    for (int n = 0; n < 5; ++n) {
        page.updateSpectrum();
        EXPECT_NEAR(d.spectrum[kBin] - previous, std::log10(0.85f), 1e-4);
        previous = d.spectrum[kBin];
    }
}

// A sample that is no number or an infinity counts as silence: the running
// spectrum stays what the same output with zeros there gives.
TEST_F(EditorTest, ASampleThatIsNoNumberCountsAsSilence) {
    std::vector<float> bad = sine(8192), zeros = bad;
    const int places[] = {5, 4000, 4001, 8000};
    const float values[] = {NAN, INFINITY, -INFINITY, NAN};
    for (int k = 0; k < 4; ++k) {
        bad[static_cast<std::size_t>(places[k])] = values[k];
        zeros[static_cast<std::size_t>(places[k])] = 0.0f;
    }
    auto p1 = std::make_unique<PluginProcessor>();
    auto p2 = std::make_unique<PluginProcessor>();
    AnalyzerPane withBad(*p1), withZeros(*p2);
    feed(*p1, bad);
    feed(*p2, zeros);
    for (int n = 0; n < 3; ++n) {
        withBad.updateSpectrum();
        withZeros.updateSpectrum();
    }
    // Clean output afterwards: the spectrum goes on from where it was.
    feed(*p1, sine(8192));
    feed(*p2, sine(8192));
    withBad.updateSpectrum();
    withZeros.updateSpectrum();
    for (int i = 0; i < 4096; ++i) {
        ASSERT_TRUE(std::isfinite(withBad.display.spectrum[i])) << i;
        ASSERT_EQ(withBad.display.spectrum[i], withZeros.display.spectrum[i]) << i;
    }
    EXPECT_EQ(loudestBin(withBad.display), kBin);
}

TEST_F(EditorTest, AnFftSizeChosenInTheMenuIsUsedByTheNextUpdate) {
    auto p = std::make_unique<PluginProcessor>();
    AnalyzerPane page(*p);
    AnalyzerDisplay& d = page.display;
    feed(*p, sine(16384));
    page.updateSpectrum();
    d.menuItemChosen(AnalyzerDisplay::kMenuFft4096);
    EXPECT_TRUE(d.windowChanged); // no curve until the next update
    page.updateSpectrum();
    EXPECT_EQ(d.binCount, 2048);
    EXPECT_FALSE(d.windowChanged);
    // The running spectrum carries over the size change; the new transform
    // takes over as it runs: the same frequency, in bins twice as wide.
    for (int n = 0; n < 20; ++n)
        page.updateSpectrum();
    EXPECT_EQ(loudestBin(d), kBin / 2);

    // Hidden, the page changes nothing.
    feed(*p, std::vector<float>(16384, 0.0f));
    const float held = d.spectrum[kBin / 2];
    d.menuItemChosen(AnalyzerDisplay::kMenuFft16384);
    page.timerUpdate();
    EXPECT_EQ(d.spectrum[kBin / 2], held);
    EXPECT_TRUE(d.windowChanged);
}

// A tone's peak stands where the frequency axis puts its frequency: on the
// linear scale at f / (rate / 2) of the plot's width, on the logarithmic one
// at log(f / 10 Hz) / log((rate / 2) / 10 Hz) of it.
TEST_F(EditorTest, AToneStandsAtItsFrequencyOnBothScales) {
    const double savedRate = dsp::dsp_sample_rate.load();
    dsp::dsp_sample_rate = 250000.0;
    constexpr int kWidth = 650, kHeight = 200;
    const double left = AnalyzerDisplay::kPlotMargins[0];
    const double plotWidth = kWidth - AnalyzerDisplay::kPlotMargins[0] - AnalyzerDisplay::kPlotMargins[1];
    struct Case {
        int bin;
        bool logScale;
        double hz; // the bin's centre at 250 kHz
    };
    const Case cases[] = {{2048, false, 62500.0}, {2048, true, 62500.0}, {410, false, 12512.2}, {410, true, 12512.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(juce::String(c.bin) + (c.logScale ? " log" : " linear"));
        auto p = std::make_unique<PluginProcessor>();
        AnalyzerPane page(*p);
        AnalyzerDisplay& d = page.display;
        d.setBounds(0, 0, kWidth, kHeight);
        d.logScale = c.logScale;
        feed(*p, sine(8192, 0.01f, c.bin));
        page.updateSpectrum();
        ASSERT_EQ(loudestBin(d), c.bin);

        // The column of the curve's highest pixel.
        const juce::Image image = d.createComponentSnapshot(d.getLocalBounds(), true, 1.0f);
        const juce::Colour curve = drawn(d.curveColour);
        int peakX = -1, peakY = kHeight;
        for (int x = static_cast<int>(left) + 1; x < image.getWidth(); ++x)
            for (int y = 0; y < peakY; ++y)
                if (nearColour(image.getPixelAt(x, y), curve, 24)) {
                    peakX = x;
                    peakY = y;
                    break;
                }
        const double expected = c.logScale ? left + plotWidth * std::log10(c.hz / 10.0) / std::log10(125000.0 / 10.0)
                                           : left + plotWidth * c.hz / 125000.0;
        EXPECT_NEAR(peakX, expected, 2.0);
    }
    dsp::dsp_sample_rate = savedRate;
}

TEST_F(EditorTest, TheAnalyzerPageShowsWhatTheInstrumentPlays) {
    ShownEditor w;
    AnalyzerPane& page = w.e().analyzerPane;
    w.e().showInLowerArea(page);
    PluginProcessor& p = w.p();
    p.prepareToPlay(48000.0, 480);

    const juce::Colour curve = drawn(skinTable(&page)[13]);
    auto curvePixels = [&page, curve] {
        const juce::Image image = page.display.createComponentSnapshot(page.display.getLocalBounds(), true, 1.0f);
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += nearColour(image.getPixelAt(x, y), curve, 24);
        return count;
    };
    EXPECT_EQ(curvePixels(), 0); // no spectrum before the first update

    juce::AudioBuffer<float> buffer(2, 480);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 69, static_cast<juce::uint8>(110)), 0);
    for (int b = 0; b < 40; ++b) {
        p.processBlock(buffer, midi);
        midi.clear();
        w.e().timerCallback();
    }
    const AnalyzerDisplay& d = page.display;
    EXPECT_EQ(d.binCount, 4096);
    // The note's fundamental stands far above the floor: 440 Hz in bins of
    // 250000 / 8192 Hz.
    const int fundamental = static_cast<int>(std::lround(440.0 / (dsp::dsp_sample_rate.load() / 8192.0)));
    float around = -100.0f;
    for (int i = fundamental - 2; i <= fundamental + 2; ++i)
        around = std::max(around, d.spectrum[i]);
    EXPECT_GT(around, std::log10(1e-19f) + 1.5707964f + 10.0f);
    EXPECT_GT(curvePixels(), 100); // a curve across the plot
}

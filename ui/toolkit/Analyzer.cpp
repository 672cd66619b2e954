/*
 * A spectrum display. Its right-click menu sets the frequency scale, FFT size and dB range.
 * computeWindow fills analysisWindow for the chosen FFT size and sets windowChanged; while that
 * flag is set, paint draws no curve. Each paint builds a Plot with the geometry and level scale,
 * then draws the black ground, the frequency grid, the level grid and the curve from spectrum.
 * SV1AnalyzerDisplay takes the curve colour from skin entry 13 before each paint.
 */
#include "ui/toolkit/Analyzer.h"

#include "synth/dsp.h"
#include "ui/toolkit/Displays.h"
#include "ui/toolkit/PlotStyle.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kFftSizes[] = {4096, 8192, 16384}; // menu ids 3, 4, 5
constexpr int kLowestMenuDb = -150;
constexpr int kMenuDbStep = 10;

// Frequency grid and labels (the label boxes as every frequency plot has
// them, PlotStyle.h).
constexpr float kLowestFrequency = 10.0f;
constexpr float kLinearStep = 2000.0f; // Hz between linear grid lines
// Level labels: right-aligned in a box left of the plot, centred on the line.
constexpr float kLevelLabelWidth = 44.0f;
constexpr int kLevelGridStep = 10;   // dB
constexpr int kSparseLabelStep = 20; // dB, below kSparsePlotHeight
constexpr float kSparsePlotHeight = 100.0f;

const tul::UXColor kBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kFarLevel = 1.0e4f; // a level value of 100,000 dB

} // namespace

// The pixel geometry of one paint: the plot area inside the margins and the
// level scale (pixels per dB; zero when the range is empty).
struct AnalyzerDisplay::Plot {
    float width = 0.0f, height = 0.0f; // the component
    float left = 0.0f, top = 0.0f, w = 0.0f, h = 0.0f;
    // These defaults are replaced at every paint by the engine's current sample rate.
    float sampleRate = 44100.0f;
    float nyquist = 22050.0f;
    float pixelsPerDb = 0.0f;
    int minDb = 0, maxDb = 0;

    // When the bounds are equal, pixelsPerDb stays 0 and neither level lines nor the curve are
    // drawn.
    bool hasLevelScale() const { return maxDb != minDb; }
    // For maxDb 0, minDb -100 and h 200 there are 2 pixels per dB, so -30 dB lies 60 pixels below
    // top. A reversed range gives a negative scale.
    float yOfDb(float level) const { return top + (static_cast<float>(maxDb) - level) * pixelsPerDb; }
};

AnalyzerDisplay::AnalyzerDisplay() {
    textName = "DINRegular";
    textSize = 12;
    // The window is ready for the default size; windowChanged is set so that no curve is drawn
    // until the flag is cleared.
    computeWindow(fftSize);
    windowChanged = true;
}

AnalyzerDisplay::~AnalyzerDisplay() = default;

void AnalyzerDisplay::computeWindow(int n) {
    // The clamp keeps the writes inside analysisWindow and keeps n - 1 from being zero.
    n = std::clamp(n, 2, kMaxFftSize);
    const double step = 2.0 * juce::MathConstants<double>::pi / static_cast<double>(n - 1);
    for (int i = 0; i < n; ++i) {
        const float angle = static_cast<float>(static_cast<double>(i) * step);
        // This is a Hamming window: both ends are 0.08 and the middle reaches 1.0.
        analysisWindow[i] = 0.54f - 0.46f * std::cos(angle);
    }
}

// --- Menu -------------------------------------------------------------------

juce::PopupMenu AnalyzerDisplay::buildContextMenu() const {
    juce::PopupMenu scale, size, minimum, maximum;
    scale.addItem(kMenuLinear, "Linear", true, !logScale);
    scale.addItem(kMenuLogarithmic, "Logarithmic", true, logScale);
    for (int i = 0; i < 3; ++i)
        size.addItem(kMenuFft4096 + i, juce::String(kFftSizes[i]), true, fftSize == kFftSizes[i]);
    for (int i = 0; i < kMenuLevelCount; ++i) {
        // Item i stands for -150 + 10i dB, so i = 15 is 0 dB.
        const int level = kLowestMenuDb + i * kMenuDbStep;
        minimum.addItem(kMenuMinDb + i, juce::String(level), true, level == minDb);
        maximum.addItem(kMenuMaxDb + i, juce::String(level), true, level == maxDb);
    }
    juce::PopupMenu menu;
    menu.addSubMenu("Frequency Scale", scale);
    menu.addSubMenu("FFT Size", size);
    menu.addSubMenu("Minimum dB", minimum);
    menu.addSubMenu("Maximum dB", maximum);
    return menu;
}

void AnalyzerDisplay::showContextMenu() {
    juce::Component* top = getTopLevelComponent();
    buildContextMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withParentComponent(top),
                                     whileAlive(*this, [this](int id) { menuItemChosen(id); }));
}

void AnalyzerDisplay::menuItemChosen(int id) {
    if (id == kMenuLogarithmic || id == kMenuLinear) {
        logScale = id == kMenuLogarithmic;
        repaint();
    } else if (id >= kMenuFft4096 && id <= kMenuFft16384) {
        // The menu id minus kMenuFft4096 indexes kFftSizes; choosing the current size does
        // nothing.
        const int n = kFftSizes[id - kMenuFft4096];
        if (n == fftSize)
            return;
        fftSize = n;
        computeWindow(n);
        windowChanged = true; // the page's next update repaints
    } else if ((id >= kMenuMinDb && id < kMenuMinDb + kMenuLevelCount) ||
               (id >= kMenuMaxDb && id < kMenuMaxDb + kMenuLevelCount)) {
        const bool bottom = id < kMenuMaxDb;
        // For example, id kMenuMaxDb + 13 sets maxDb to -20.
        const int level = kLowestMenuDb + (id - (bottom ? kMenuMinDb : kMenuMaxDb)) * kMenuDbStep;
        if (level == (bottom ? maxDb : minDb))
            return; // a range without height has no scale
        (bottom ? minDb : maxDb) = level;
        repaint();
    }
}

void AnalyzerDisplay::mouseDown(const juce::MouseEvent& e) {
    // Only a right-button press opens the menu; other presses do nothing.
    if (e.mods.isRightButtonDown())
        showContextMenu();
}

// --- Painting -----------------------------------------------------------------

void AnalyzerDisplay::paint(juce::Graphics& g) {
    Plot plot;
    plot.width = static_cast<float>(getWidth());
    plot.height = static_cast<float>(getHeight());
    plot.left = kPlotMargins[0];
    plot.top = kPlotMargins[2];
    plot.w = plot.width - kPlotMargins[0] - kPlotMargins[1];
    plot.h = plot.height - kPlotMargins[2] - kPlotMargins[3];
    // The sample rate is read afresh at each paint, so the axes follow a rate change.
    plot.sampleRate = static_cast<float>(dsp::dsp_sample_rate.load(std::memory_order_relaxed));
    plot.nyquist = plot.sampleRate * 0.5f;
    plot.minDb = minDb;
    plot.maxDb = maxDb;
    if (plot.hasLevelScale())
        plot.pixelsPerDb = plot.h / static_cast<float>(maxDb - minDb);

    tul::UXDrawContext ctx(g, plot.width, plot.height);
    ctx.fillRect({0.0f, 0.0f, plot.width, plot.height}, kBlack);

    font.size = plotstyle::labelTextSize(plot.h);
    useSkinTypeface(g);

    drawFrequencyGrid(ctx, plot);
    drawLevelGrid(ctx, plot);
    // A curve needs a level scale, at least one pixel of width and no pending window change.
    if (!windowChanged && plot.hasLevelScale() && plot.w >= 1.0f)
        drawCurve(ctx, plot);
}

void AnalyzerDisplay::drawFrequencyGrid(tul::UXDrawContext& ctx, const Plot& plot) {
    const float bottom = plot.top + plot.h;
    if (logScale) {
        // The log axis width comes from the component's width, not plot.w: a width of 400 gives
        // 340 - 1 = 339.
        const float span = static_cast<float>(static_cast<int>(plot.width - 59.9f) - 1);
        const float logTop = std::log(plot.sampleRate * 0.05f);
        // x is left + ln(f / 10) x span / ln(rate / 20). So 10 Hz lands at the left edge and half
        // the sample rate at left + span.
        auto xOf = [&](float f) { return plot.left + std::log(f * 0.1f) * span / logTop; };
        for (const plotstyle::DecadeLabel& d : plotstyle::kDecadeLabels) {
            // The decade labels are taken in rising order; the first one above Nyquist ends the
            // loop.
            if (d.hz > plot.nyquist)
                break;
            float f = d.hz;
            // Lines are drawn at 1 to 10 times each decade's frequency, stopping at Nyquist: a
            // decade at 100 Hz gives lines at 100, 200, up to 1000.
            for (int k = 0; k < 10 && f <= plot.nyquist; ++k, f += d.hz) {
                ctx.moveTo(xOf(f), plot.top);
                ctx.lineTo(xOf(f), bottom);
            }
        }
        ctx.drawPath(plotstyle::kGridColour);
        for (const plotstyle::DecadeLabel& d : plotstyle::kDecadeLabels) {
            if (d.hz > plot.nyquist)
                break;
            ctx.drawText(
                d.text,
                {xOf(d.hz) + plotstyle::kLabelInset, 0.0f, plotstyle::kLabelBoxWidth, plotstyle::kLabelBoxHeight},
                &font, plotstyle::kLabelColour, 0);
        }
        return;
    }
    // The linear axis puts 0 Hz at the left and Nyquist at left + w.
    auto xOf = [&](float f) { return plot.left + f * plot.w * 2.0f / plot.sampleRate; };
    for (float f = 0.0f; f <= plot.nyquist; f += kLinearStep) {
        ctx.moveTo(xOf(f), plot.top);
        ctx.lineTo(xOf(f), bottom);
    }
    ctx.drawPath(plotstyle::kGridColour);
    // Labels stop one step short of the last line: at 48 kHz there are lines from 0 to 24 kHz and
    // labels from 0 to 22 kHz.
    for (float f = 0.0f; f <= plot.nyquist - kLinearStep; f += kLinearStep) {
        char text[16];
        // Adding 0.5 before truncating rounds to the nearest kHz.
        std::snprintf(text, sizeof text, "%dkHz", static_cast<int>(static_cast<double>(f) / 1000.0 + 0.5));
        ctx.drawText(text,
                     {xOf(f) + plotstyle::kLabelInset, 0.0f, plotstyle::kLabelBoxWidth, plotstyle::kLabelBoxHeight},
                     &font, plotstyle::kLabelColour, 0);
    }
}

void AnalyzerDisplay::drawLevelGrid(tul::UXDrawContext& ctx, const Plot& plot) {
    // An empty range has no scale to place lines on; a reversed one has no
    // lines in it (only the 0 dB line, above or below the plot).
    if (!plot.hasLevelScale())
        return;
    const float right = plot.left + plot.w;
    if (minDb <= maxDb) {
        for (int level = minDb; level <= maxDb; level += kLevelGridStep) {
            // 0 dB is left out here and drawn highlighted below. When maxDb is 0, that line is the
            // top grid line and gets no highlight.
            if (level == 0 && maxDb != 0)
                continue; // the highlighted line below
            const float y = plot.yOfDb(static_cast<float>(level));
            ctx.moveTo(plot.left, y);
            ctx.lineTo(right, y);
        }
        ctx.drawPath(plotstyle::kGridColour);
    }
    if (maxDb != 0) {
        const float y = plot.yOfDb(0.0f);
        ctx.moveTo(plot.left, y);
        ctx.lineTo(right, y);
        ctx.drawPath(plotstyle::kZeroLineColour);
    }
    if (minDb > maxDb)
        return;
    // Plots under 100 pixels high label every 20 dB so that the labels do not crowd.
    const int step = plot.h < kSparsePlotHeight ? kSparseLabelStep : kLevelGridStep;
    for (int level = minDb; level <= maxDb; level += step) {
        char text[24];
        // %+d always prints a sign, so the labels read "+0 dB" and "-20 ".
        std::snprintf(text, sizeof text, "%+d %s", level, level == 0 ? "dB" : "");
        ctx.drawText(text,
                     {0.0f, plot.yOfDb(static_cast<float>(level)) - plotstyle::kLevelLabelRise, kLevelLabelWidth,
                      plotstyle::kLevelLabelHeight},
                     &font, plotstyle::kLabelColour, 2);
    }
}

void AnalyzerDisplay::drawCurve(tul::UXDrawContext& ctx, const Plot& plot) {
    ctx.pushClipRect({plot.left, plot.top, plot.w, plot.h});

    // 8192 points give 4096 bins, held to at most kMaxBins.
    const int bins = std::clamp(fftSize / 2, 1, kMaxBins);
    const int lastBin = bins - 1;
    // Bin k lies at the fraction k / N of the sample rate, advanced by
    // repeated addition as the search moves up.
    const float binStep = 0.5f / static_cast<float>(bins);
    // spectrum values are compared at a tenth of the dB bounds. For minDb -100, maxDb 0 and h 200,
    // lowDb is -10 and the scale is 20 pixels per unit. A value of 0 then lands at the bottom and
    // a value of 10 at the top.
    const float lowDb = 0.1f * static_cast<float>(minDb);
    const float levelScale = plot.h / (0.1f * static_cast<float>(maxDb) - lowDb);
    // Levels far outside any range, and values that are no number, are held
    // to a finite height that the clip cuts off like any other.
    auto yOf = [&](float v) {
        v = v > -kFarLevel ? std::min(v, kFarLevel) : -kFarLevel;
        return plot.top + plot.h - (v - 10.0f - lowDb) * levelScale;
    };

    float t = 0.0f;
    float ratio = 1.0f;
    if (logScale) {
        // In log mode t starts at 10 Hz as a fraction of the sample rate. It is multiplied by
        // (Nyquist / 10)^(1 / w) at each pixel, so it reaches 0.5 at the right edge. In linear
        // mode it adds 0.5 / w at each pixel.
        t = kLowestFrequency / plot.sampleRate;
        ratio = static_cast<float>(std::pow(10.0, std::log10(static_cast<double>(plot.nyquist) / kLowestFrequency) /
                                                      static_cast<double>(plot.w)));
    }

    // The first bin at or above t, taking the largest value on the way; the
    // search stops at the last bin, however far t has gone.
    int current = 0;
    float pCurrent = 0.0f;
    auto advanceTo = [&](float& value) {
        while (current < lastBin) {
            ++current;
            pCurrent += binStep;
            value = std::max(value, spectrum[current]);
            if (pCurrent >= t)
                break;
        }
    };

    float value = spectrum[0];
    // In log mode the first point is the largest bin up to the first bin at or above 10 Hz.
    if (logScale && pCurrent < t)
        advanceTo(value);
    ctx.moveTo(plot.left, yOf(value));

    const int lastX = static_cast<int>(plot.left + plot.w) - 1;
    for (int x = static_cast<int>(plot.left) + 1; x <= lastX; ++x) {
        if (logScale)
            t *= ratio;
        else
            t += 0.5f / plot.w;
        // A pixel that has not passed the current bin adds no point, so in log mode the line runs
        // straight between sparse low bins. Once the last bin is reached, no further points are
        // drawn.
        if (t < pCurrent || current == lastBin)
            continue;
        // value is reset so that each point shows the largest of the bins crossed since the last
        // point.
        value = -INFINITY;
        advanceTo(value);
        ctx.lineTo(static_cast<float>(x), yOf(value));
    }
    ctx.drawPath(curveColour);
    ctx.popClipRect();
}

void SV1AnalyzerDisplay::paint(juce::Graphics& g) {
    // The colour is read at every paint, so a change of skin shows at the next repaint.
    curveColour = skinTable(this)[13];
    AnalyzerDisplay::paint(g);
}

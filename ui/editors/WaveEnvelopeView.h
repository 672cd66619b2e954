// The graphic editor of oscillator 1's 8-point wave envelope of one part.
//
// The curve is not drawn from the points by geometry: loadPreview runs the
// engine's own wave-envelope step over one imagined note, key-off included,
// and keeps the level of every step and the step at which each segment (one
// stretch toward one point) ends. The view draws those segments as filled
// areas, loop repetitions and the release told apart by colour and opacity,
// a bar at the key-off, the segment under the mouse (or of the knob held on
// the page) highlighted, and a square for every sounding voice of the part
// at its live place. A drag on a segment changes the time (across) or the
// level (up and down) of the point the segment leads to, written without a
// gesture.
//
// The page fills the preview (loadPreview) when a point, the key-off point,
// the loop point or the loop mode changes, gives the view the part's
// play-position function and highlighted point, and calls refreshMarkers on
// every editor tick while it is on screen, which repaints the view when a
// voice's marker or the highlight moved; the view's own handlers repaint
// nothing.
//
// Threading: message thread only. The play-position function reads values
// the audio thread publishes (DSPKernel's readers).
#pragma once

#include "synth/DSPKernel.h"
#include "synth/envelope.h"
#include "ui/toolkit/GenComponent.h"

#include <algorithm>
#include <functional>
#include <vector>

class PluginProcessor;

class WaveEnvelopeView : public GenComponent {
public:
    static constexpr int kPoints = 8;
    static constexpr int kMaxSegments = 80;   // a preview has at most 25
    static constexpr int kSampleBlock = 2000; // the level store grows by this many steps

    // The envelope's settings as the page reads them: the normalised level
    // and time of each point, the key-off and loop points 0 to 7 and the
    // loop mode.
    struct Settings {
        float levels[kPoints] = {};
        float times[kPoints] = {};
        int keyOffPoint = 0;
        int loopPoint = 0;
        bool loopOn = false;
    };

    // processor: whose parameters a drag writes; part 0 to 8.
    WaveEnvelopeView(PluginProcessor& processor, int part);
    ~WaveEnvelopeView() override;

    // Runs the preview for these settings: the segment layout, every step's
    // level up to the end of the last segment and, unless the release loops
    // for ever, a tail of 2 % more steps; then, unless a drag is in
    // progress, the highlight follows highlightPoint.
    void loadPreview(const Settings& settings);

    // The segment (0 to markCount - 1) the highlighted point stands for in
    // the last preview, -1 for none.
    int segmentOfPoint(int point) const;

    // Repaints the view when a voice's live state, the segment under the
    // pointer or the highlighted point differs from the last call's: an
    // envelope at rest is not drawn again.
    void refreshMarkers();

    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    PluginProcessor& processor;
    const int part;
    dsp::SV1WaveEnv envelope; // the preview's envelope, never heard
    int keyOffPoint = 0;
    int loopPoint = 0;
    bool loopOn = false;
    int sampleCount = 0;                 // valid entries of samples
    int marks[kMaxSegments] = {};        // step at which segment i ends
    int markCount = 0;                   // segments of the preview (8 to 25)
    int keyOffMark = 0;                  // segment that ends at the key-off
    bool repeatFlags[kMaxSegments] = {}; // segment i belongs to a loop repetition
    std::vector<float> samples;          // level of each step (grows by kSampleBlock)
    float originX = 0.0f;                // inner-area origin of the last paint, pixels
    float pixelsPerStep = 1.0f;          // horizontal scale of the last paint
    float lastX = 0.0f, lastY = 0.0f;
    int dragPoint = -1; // point being dragged, -1 none
    int hoverMark = -1; // highlighted segment, -1 none
    // Voice 0 to 7 of the part: its envelope's live state. Empty means no
    // markers.
    std::function<DSPKernel::Part::PlayPos(int)> playPositionFunction;
    int highlightPoint = -1; // point whose knob is held on the page

    // Where the last paint ended segment i (inner-area pixels; a segment
    // that ends beyond the last column ends at the right edge).
    juce::Point<float> segmentEnd(int i) const { return segmentEnds[std::clamp(i, 0, kMaxSegments - 1)]; }
    // Steps the last paint's column walk took up to pixel column px (1 to
    // walkedColumns - 1).
    int stepsUpToColumn(int px) const { return columnSteps[static_cast<std::size_t>(px)]; }
    int walkedColumns = 0;

private:
    void hitTest(float x);
    // The segment a voice's live state stands for, within the preview.
    int segmentOfVoice(const DSPKernel::Part::PlayPos& p) const;
    tul::UXColor segmentColour(int m, const tul::UXColor* skin) const;
    // The inner area's pixel columns 1, 2, ... left of w: for each, the
    // steps consumed up to it and the level of the last of them. Never more
    // steps than the preview holds.
    void walkColumns(float w);

    std::vector<int> columnSteps;    // index = pixel column
    std::vector<float> columnLevels; // index = pixel column
    juce::Point<float> segmentEnds[kMaxSegments];

    // What refreshMarkers last saw.
    DSPKernel::Part::PlayPos seenVoices[tul::kNumVoices] = {};
    int seenHoverMark = -1;
    int seenHighlightPoint = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WaveEnvelopeView)
};

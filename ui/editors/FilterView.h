// The magnitude response of one part's filter in dB over a logarithmic
// frequency axis from 10 Hz to 60 kHz; a drag moves the cutoff (across) and
// the resonance (up and down).
//
// The curve comes from a filter model of the voices' own kind that the view
// owns and never runs on audio: while a voice of the part sounds it is set
// to the newest such voice's live, modulated cutoff and resonance, otherwise
// to the part's cutoff and resonance parameters mapped as the voice maps
// them. The owning page calls update() on every editor tick while it is on
// screen; nothing else recomputes the curve.
//
// Threading: message thread only. update() reads values the audio thread
// publishes (DSPKernel's readers), never the voices' working state.
#pragma once

#include "synth/DSPKernel.h"
#include "synth/filter.h"
#include "ui/editors/ViewSupport.h"
#include "ui/toolkit/GenComponent.h"

#include <memory>

class FilterView : public GenComponent {
public:
    static constexpr int kCurvePoints = 2048;
    static constexpr float kLowestHz = 10.0f;
    static constexpr float kHighestHz = 60000.0f;
    static constexpr float kTopDb = 24.0f;
    static constexpr float kRangeDb = 60.0f; // +24 dB at the top to -36 dB at the bottom

    // part: the owning page's part, 0 to 8 (any other reads the parameters
    // only).
    FilterView(DSPKernel& engine, int part);
    ~FilterView() override;

    // Binds cutoff and resonance to their records + suffix and the hardware
    // revision to its record alone (a setting shared by every part); each
    // current value is taken at once.
    void attachFilterParams(juce::AudioProcessorValueTreeState& tree, int cutoffRecord, int resonanceRecord,
                            int revisionRecord, juce::String suffix);

    // Recomputes the curve from the newest sounding voice or the parameters
    // and repaints. A curve for the same pitch and resonance as the one
    // shown is neither computed nor painted again: an editor open on an idle
    // instrument does not redraw the view at every tick.
    void update();

    void resized() override;
    // The grid's text follows the layout scale.
    void setScaledBounds(int x, int y, int width, int height, float scale) override;
    // The background and grid lie in a still layer; the curve is drawn over
    // it.
    void paintOverChildren(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    // Consumed: the wheel changes nothing here and does not scroll the page.
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // The plot area in view pixels for a view of width x height at layout
    // scale s, and the mapping of frequency and level into it.
    struct Plot {
        float left, top, width, height;
        float gridWidth;
        float xOfHz(float hz) const;
        float yOfDb(float db) const;
    };
    static Plot plotFor(float width, float height, float s);

    DSPKernel& engine;
    const int part;
    float responseCurve[kCurvePoints] = {};
    bool curvePending = true;
    // Mirrors of the bound parameters, written only by the attachments.
    float cutoff = 1.0f;
    float resonance = 0.0f;
    int revision = 0;
    dsp::SV1Filter filter;

private:
    void paintStill(juce::Graphics& g);
    void paintGrid(tul::UXDrawContext& ctx, const Plot& plot);
    void paintCurve(tul::UXDrawContext& ctx, const Plot& plot, tul::UXColor fill, tul::UXColor line);
    // Adds the curve's vertices (at most one per pixel column) to the
    // context's path.
    void addCurvePath(tul::UXDrawContext& ctx, const Plot& plot, bool closeAlongBottom);

    juce::Point<float> dragAnchor;
    // The pitch and mapped resonance of the curve shown.
    float shownPitch = 0.0f;
    float shownResonance = 0.0f;
    std::unique_ptr<juce::ParameterAttachment> cutoffAttachment, resonanceAttachment, revisionAttachment;
    viewsupport::StillLayer still{[this](juce::Graphics& g) { paintStill(g); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FilterView)
};

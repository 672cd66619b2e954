// The curve of one five-stage envelope of a part (delay, attack, decay,
// sustain, release), with a marker where each sounding voice of the part
// stands on it, edited by dragging.
//
// The curve is the engine's own envelope model run tick by tick with the
// current settings, so its shape and the stages' relative lengths are those
// the voices play. The sustain is always shown 500 ticks long. A drag moves
// the sustain vertically and, horizontally, the stage under the press
// (attack, decay with the sustain plateau, or release), relative to the
// values last delivered, each step one complete gesture per parameter.
//
// The page binds it (attachEnvelopeParams), gives it the part's
// play-position function, places it and repaints it while it is on screen.
//
// Threading: message thread only. The play-position function reads values
// the audio thread publishes (DSPKernel's readers).
#pragma once

#include "synth/DSPKernel.h"
#include "synth/envelope.h"
#include "ui/editors/ViewSupport.h"
#include "ui/toolkit/GenComponent.h"

#include <functional>
#include <memory>
#include <vector>

class EnvelopeView : public GenComponent {
public:
    static constexpr int kTicksTableSize = 128;
    // The sustain plateau is always drawn this many ticks long.
    static constexpr int kSustainTicks = 500;

    // Entry i: ticks the model's attack takes from level 0 with the attack
    // setting i x 0.007874016. Filled by the first view of the process.
    static int sTicksTable[kTicksTableSize];
    static bool ticksTableInitialized;

    enum DragTarget { kDragAttack = 0, kDragDecay = 1, kDragRelease = 2 };

    EnvelopeView();
    ~EnvelopeView() override;

    // Binds the stages to the host parameters of these records + suffix,
    // in the order attack, decay, sustain, release, delay; each stage's
    // current value is taken at once. A delay of -1 binds no delay (it stays
    // 0). A record the tree does not hold leaves that stage unbound.
    void attachEnvelopeParams(juce::AudioProcessorValueTreeState& tree, int attack, int decay, int sustain, int release,
                              int delay, juce::String suffix);

    // The design rectangle times scale; the curve is recomputed at the next
    // paint.
    void setScaledBounds(int x, int y, int width, int height, float scale) override;

    void resized() override;
    // The background, grid and curve lie in a still layer, drawn again when
    // a setting, the size or the skin changes; the voices' markers are drawn
    // over it.
    void paintOverChildren(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    // Consumed: the wheel changes nothing here and does not scroll the page.
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // Voice 0 to 7 of the part: where its envelope stands. Assigned once by
    // the page; empty means no markers.
    std::function<DSPKernel::Part::PlayPos(int)> playPositionFunction;

    // --- State, readable by the page and tests -------------------------------
    dsp::SV1Env model; // drawing only, never heard
    float attackValue = 0.0f;
    float decayValue = 0.1f;
    float sustainValue = 1.0f;
    float releaseValue = 0.1f;
    float delayValue = 0.0f;
    // Ticks the curve's width shows, and the stage boundaries in ticks.
    int totalTicks = 1;
    int attackEnd = 0;
    int decayEnd = 0;
    int releaseStart = 0;
    int dragTarget = kDragDecay;
    // Curve-area pixels where the drawn attack ends, the decay ends and the
    // release begins (kept until a column computation reaches them again).
    juce::Point<float> attackPoint, decayPoint, releasePoint;
    float marginTop = 0.0f, marginBottom = 0.0f, marginLeft = 0.0f, marginRight = 0.0f;
    // Per pixel column of the curve area: the curve's y and the model ticks
    // run up to it. Built by paint for one area size (any other size
    // rebuilds it); read-only outside the view.
    std::vector<float> columnY;
    std::vector<int> columnTicks;
    int columnCount = 0;

private:
    void setStage(float& cached, float value);
    void paintStill(juce::Graphics& g);
    // The margins and the curve area of the view's size at its layout
    // scale; the column cache brought up to date for it.
    struct Area {
        float w, h, pixelsPerTick;
    };
    Area layOut();
    void updateTimes();
    // The column cache for a curve area of w x h pixels.
    void buildColumns(float w, float h, float pixelsPerTick);
    void paintCurve(tul::UXDrawContext& ctx, float w, float h, tul::UXColor colour);
    void paintMarkers(tul::UXDrawContext& ctx, tul::UXColor colour);
    float* cachedValueOf(int target);
    juce::ParameterAttachment* attachmentOf(int target) const;

    std::unique_ptr<juce::ParameterAttachment> attackAttachment, decayAttachment, sustainAttachment, releaseAttachment,
        delayAttachment;
    juce::Point<float> lastMouse;

    float cacheWidth = -1.0f;
    float cacheHeight = -1.0f;
    bool dirty = true;
    viewsupport::StillLayer still{[this](juce::Graphics& g) { paintStill(g); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EnvelopeView)
};

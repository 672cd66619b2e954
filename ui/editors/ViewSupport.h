// What the graphic views share: binding a view to a parameter record through
// a framework parameter attachment, the curve views' drag step, the time
// grid under the envelope curves, and the still layer under what moves.
//
// Threading: message thread only.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/toolkit/uxdraw.h"

#include <functional>
#include <memory>

namespace viewsupport {

// A drag across a curve view's whole width (or height) moves a value by this
// much of its range.
constexpr float kDragGain = 1.3f;

// The views' frames and backgrounds are black in every skin; the envelope
// grids dark gray.
constexpr tul::UXColor kBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr tul::UXColor kEnvelopeGridColour{0.15f, 0.15f, 0.15f, 1.0f};

// A voice's marker on an envelope curve: a square 6 x 6 design units with
// its point 3 units in from the left and 2.4 units down from the top,
// filled in colour. x and y in the context's pixels, s the layout scale.
void fillVoiceMarker(tul::UXDrawContext& ctx, float x, float y, float s, tul::UXColor colour);

// An attachment to the host parameter of record + suffix whose value
// callback is onValue; the parameter's current value is delivered to
// onValue at once. Null (and no call) when the tree has no such parameter.
std::unique_ptr<juce::ParameterAttachment> attachRecord(juce::AudioProcessorValueTreeState& tree, int record,
                                                        const juce::String& suffix, std::function<void(float)> onValue);

// One curve-view drag step: value limited to 0..1 (not a number counts as
// 0) and sent as one complete gesture, which the attachment leaves out when
// the parameter already has that value. A null attachment takes nothing.
void sendDragStep(juce::ParameterAttachment* attachment, float value);

// The spacing, in units, of the vertical lines of a grid over count units:
// 1 up to 25 units, otherwise the smallest power of 5 that leaves at most 25
// spaces.
int gridStep(int count);

// The grid of a w x h curve area showing count units at pixelsPerUnit:
// vertical lines every gridStep(count) units from the left edge while they
// lie left of w, one at w, and horizontal lines every ninth of the height
// from the top down to the bottom edge; stroked as one path.
void drawTimeGrid(tul::UXDrawContext& ctx, float w, float h, int count, float pixelsPerUnit);

// What a view draws beneath its moving parts (background, grid, a curve
// that changes only with its settings), kept as an image between changes,
// so the repaint of every tick draws only what moves, over it. The owner
// makes it a child covering its whole area and draws the moving parts in
// paintOverChildren. A new size, pixel scale or skin draws it anew by
// itself; any other change of what it shows calls invalidate().
class StillLayer : public juce::Component {
public:
    // drawStill must cover the whole area opaquely.
    explicit StillLayer(std::function<void(juce::Graphics&)> drawStill);
    void paint(juce::Graphics& g) override;
    // Drawn anew at the next paint, which this asks for.
    void invalidate();

private:
    class Cache;
    std::function<void(juce::Graphics&)> draw;
};

} // namespace viewsupport

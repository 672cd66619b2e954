/*
 * A corner grip that resizes a target component by dragging, through its constrainer or else its
 * positioner, and a handle that slides the editor's pages by the dragged distance.
 */
#include "ui/toolkit/ResizableTopLeftCornerComponent.h"

#include "ui/toolkit/EditorHost.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <cmath>

ResizableTopLeftCornerComponent::ResizableTopLeftCornerComponent(juce::Component* componentToResize,
                                                                 juce::ComponentBoundsConstrainer* boundsConstrainer)
    : target(componentToResize), constrainer(boundsConstrainer) {
    setRepaintsOnMouseActivity(true);
    setMouseCursor(juce::MouseCursor::TopLeftCornerResizeCursor);
}

ResizableTopLeftCornerComponent::~ResizableTopLeftCornerComponent() = default;

void ResizableTopLeftCornerComponent::paint(juce::Graphics& g) {
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // Line thickness is 7.5 % of the shorter side, e.g. 3 pixels on a 40-pixel grip.
    const float t = std::min(w, h) * 0.075f;
    // 0.3 added in single precision: the last line is at 0.90000004.
    float f = 0.0f;
    // Four diagonals at f = 0, 0.3, 0.6 and 0.9 of each side, each a light line with a dark one
    // shifted by the thickness.
    for (int i = 0; i < 4; ++i, f += 0.3f) {
        g.setColour(juce::Colours::lightgrey);
        g.drawLine(f * w, 0.0f, 0.0f, f * h, t);
        g.setColour(juce::Colours::darkgrey);
        g.drawLine(f * w + t, 0.0f, 0.0f, f * h + t, t);
    }
}

bool ResizableTopLeftCornerComponent::hitTest(int x, int y) {
    const int w = getWidth();
    if (w <= 0)
        return false;
    const int h = getHeight();
    // Hits lie above the diagonal from bottom-left to top-right, widened down by a quarter of the
    // height; e.g. w = h = 40 and x = 20 give edge 20 and accept y up to 30.
    const int edge = h - (h * x) / w;
    return y <= edge + h / 4;
}

void ResizableTopLeftCornerComponent::mouseDown(const juce::MouseEvent&) {
    if (target == nullptr)
        return;
    startBounds = target->getBounds();
    if (constrainer != nullptr)
        constrainer->resizeStart();
}

void ResizableTopLeftCornerComponent::mouseDrag(const juce::MouseEvent& e) {
    if (target == nullptr)
        return;
    const juce::Point<float> moved = e.position - e.mouseDownPosition;
    // Rounded to nearest, ties to even (the default rounding mode).
    const int dx = static_cast<int>(std::nearbyint(moved.x));
    const int dy = static_cast<int>(std::nearbyint(moved.y));
    // The position stays at the press-time origin and the size shrinks by the drag, so dragging 10
    // pixels left and up makes the target 10 wider and 10 taller; sizes never go below 0.
    const juce::Rectangle<int> bounds(startBounds.getX(), startBounds.getY(), std::max(0, startBounds.getWidth() - dx),
                                      std::max(0, startBounds.getHeight() - dy));
    if (constrainer != nullptr)
        constrainer->setBoundsForComponent(target.getComponent(), bounds, false, false, true, true);
    else if (auto* positioner = target->getPositioner())
        positioner->applyNewBounds(bounds);
    else
        target->setBounds(bounds);
}

void ResizableTopLeftCornerComponent::mouseUp(const juce::MouseEvent&) {
    if (constrainer != nullptr)
        constrainer->resizeEnd();
}

SlideHandle::SlideHandle(EditorHost& owner) : editor(owner) {}

void SlideHandle::paint(juce::Graphics& g) {
    g.setColour(tul::UXDrawContext::toColour(skinTable(this)[3]));
    g.setOpacity(0.3f);
    g.fillEllipse(getLocalBounds().toFloat());
}

void SlideHandle::mouseDown(const juce::MouseEvent& e) { lastY = static_cast<float>(e.getPosition().getY()); }

void SlideHandle::mouseDrag(const juce::MouseEvent& e) {
    const float y = static_cast<float>(e.getPosition().getY());
    // The offset moves by the drag since the last event and stays between minus the window height
    // and 0; e.g. height 600, offset -100, dragged up 550, stops at -600.
    float value = offset + (y - lastY);
    const float lowest = -static_cast<float>(editor.windowHeight());
    if (value < lowest)
        value = lowest;
    else if (value > 0.0f)
        value = 0.0f;
    offset = value;
    editor.slidePages(static_cast<int>(offset));
    lastY = y;
}

/*
 * Tracks whether a component is in sight by listening to the component and to its current
 * top-level component, and calls the callback once per change of that state. When the parent chain
 * changes, the listener moves to the new top-level before the state is rechecked. The SafePointer
 * keeps a deleted top-level from being touched.
 */
#include "ui/editor/WindowSight.h"

#include <utility>

WindowSight::WindowSight(juce::Component& c, std::function<void(bool)> onChange)
    : component(c), changed(std::move(onChange)) {
    component.addComponentListener(this);
    followTopLevel();
}

WindowSight::~WindowSight() {
    component.removeComponentListener(this);
    if (topLevel != nullptr && topLevel.getComponent() != &component)
        topLevel->removeComponentListener(this);
}

void WindowSight::componentVisibilityChanged(juce::Component&) { update(); }

void WindowSight::componentParentHierarchyChanged(juce::Component&) {
    followTopLevel();
    update();
}

// Returns when the top-level is unchanged; otherwise stops listening to the old one, unless it is
// the component itself, which stays listened to.
void WindowSight::followTopLevel() {
    juce::Component* now = component.getTopLevelComponent();
    if (topLevel.getComponent() == now)
        return;
    if (topLevel != nullptr && topLevel.getComponent() != &component)
        topLevel->removeComponentListener(this);
    topLevel = now;
    // The component itself is listened to already.
    if (now != &component)
        now->addComponentListener(this);
}

void WindowSight::update() {
    // isShowing: every visibility flag up to the top-level component, and
    // its window not minimised.
    const bool now = component.getPeer() == nullptr || component.isShowing();
    if (now == seen)
        return;
    seen = now;
    if (changed)
        changed(now);
}

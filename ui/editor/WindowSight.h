// Tells a component when the window it is in goes out of sight or comes back:
// the component or its top-level component hidden, the window minimised, or,
// for a plug-in's editor, the host's window it sits in hidden or minimised
// (the patched framework reports that as a minimised window; a host may hide
// its window on close and keep the view). A component in no window at all
// counts as in sight: nothing tells otherwise, and the editor's tests and
// benchmarks drive it so.
//
// Threading: message thread only. The watch listens to the component and to
// its top-level component (whichever that is as the component moves between
// parents) and stops listening when it goes; the top-level component may go
// first.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class WindowSight : private juce::ComponentListener {
public:
    // changed(inSight) is called on every change, never at construction; the
    // component counts as in sight until then.
    WindowSight(juce::Component& component, std::function<void(bool inSight)> changed);
    ~WindowSight() override;
    WindowSight(const WindowSight&) = delete;
    WindowSight& operator=(const WindowSight&) = delete;

    bool inSight() const noexcept { return seen; }

private:
    void componentVisibilityChanged(juce::Component&) override;
    void componentParentHierarchyChanged(juce::Component&) override;
    void followTopLevel();
    void update();

    juce::Component& component;
    juce::Component::SafePointer<juce::Component> topLevel;
    std::function<void(bool)> changed;
    bool seen = true;
};

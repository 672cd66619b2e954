// A plug-in host's window for the editor tests: a top-level window of
// another X client (a connection of its own, no JUCE) that holds a component
// as a child window of a window inside it (as a toolkit's widget holds a
// plug-in's view in a host), and the user's input
// through the X server (the XTest extension): clicks go to the window under
// the pointer and keys to the window the server gives them to, so what the
// test types reaches a component only when the window system's focus and
// JUCE's own agree.
//
// The host behaves as hosts under a window manager do: it takes the keyboard
// focus to its own top-level window when it is shown and at every click into
// it (click to focus), before the click reaches the child window.
//
// The X and XTest libraries are loaded at run time, as JUCE loads X11.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace sv1test {

class HostWindow {
public:
    // A top-level window of width x height pixels on the display, shown
    // and focused. error() says why there is none.
    HostWindow(int width, int height);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool ok() const;
    const std::string& error() const;

    // Puts c on the desktop as a child window of the window holding it, at
    // its top-left corner, as a plug-in's wrapper attaches its view, and
    // waits until it is on screen. False when it does not get there.
    bool embed(juce::Component& c);

    // What a host hides and shows again, keeping the view in it: its own
    // window (closed, or minimised by the window manager), or the window
    // holding the view (its widget hidden).
    enum class Hide { window, holder };
    // Hides that window and waits until the child window cannot be seen;
    // false when it still can.
    bool hide(Hide what);
    // Shows it again and waits until the child window can be seen; false
    // when it cannot.
    bool show(Hide what);
    // The host closes its window and opens it again (the child window stays
    // in it); false when the child is not back on screen.
    bool closeAndReopen();

    // A click of the left button at a point of c (in c's coordinates; c is
    // in the embedded window).
    void click(juce::Component& c, juce::Point<int> at);
    // Types text: lower-case letters and digits.
    void type(const juce::String& text);
    // Presses and releases the key of an X keysym (XK_Return, XK_Escape...).
    void pressKey(unsigned long keysym);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace sv1test

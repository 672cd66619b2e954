// Shared set-up of the editor and pane tests: one JUCE GUI initialiser for
// the run, a fixture that starts every test without user files, the editor
// opened and closed as a host does, the message loop run in the test,
// synthesised mouse input and pixel reads.
#pragma once

#include "plugin/PluginProcessor.h"
#include "tests/support/pluginhome.h"
#include "ui/editor/VelmoraASICEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace sv1test {

// The editor window's natural size: the widest page (1290) plus the button
// column (85); the tallest upper (450) and lower (230) pages, the top bar
// (70), the bottom bar (40) and the 15-unit gap between the areas.
constexpr int kW = 1375;
constexpr int kH = 805;

juce::File settingsFile();
juce::PropertiesFile& userSettings(PluginProcessor& p);

// Writes a settings file as the framework stores it.
void writeSettings(std::initializer_list<std::pair<const char*, const char*>> values);

// The editor as a host handles it: made through the processor, and on
// closing first detached from it, then deleted before the processor.
struct CloseEditor {
    void operator()(VelmoraASICEditor* editor) const;
};
using EditorPtr = std::unique_ptr<VelmoraASICEditor, CloseEditor>;
EditorPtr openEditor(PluginProcessor& p);

// Puts a component on the desktop as a window of its own (a real X window),
// so mouse input reaches it through its peer.
void showInWindow(juce::Component& c);

// Shows a component as this test program shows what it tests: the editor
// tests (tests/editor, on a virtual X server) put it in a window of its own;
// the pane tests (tests/panes, no display) only make it visible, paint it
// into images and call it directly.
void show(juce::Component& c);

// The longest wait for something that must happen: far beyond what the
// slowest run takes, so that only a fault reaches it.
constexpr int kPatientMs = 30000;

// Runs the message loop until done() holds; false when it still does not
// after maxMs.
bool runLoopUntil(const std::function<bool()>& done, int maxMs = kPatientMs);
// Delivers the messages already posted (the asynchronous calls an input
// made) and those they post in turn, as the host's message loop does next.
// Timers are not waited for: tick them, or wait for what they do.
void deliverPostedMessages();
// Runs the message loop until a timer of this period has fired `ticks`
// times: long enough for every timer of that period or shorter that is
// running to fire, however slow the machine. For checks that something
// timed does not happen.
void letTimersRun(int periodMs, int ticks = 2);

// Mouse input as the window system delivers it, at a position in c's own
// coordinates (c must be inside a window).
void mouseDown(juce::Component& c, juce::Point<float> at, bool right = false);
void mouseDrag(juce::Component& c, juce::Point<float> at, bool right = false);
void mouseUp(juce::Component& c, juce::Point<float> at);
// A left click at the centre of a button, delivered to the button itself.
void clickButtonDirectly(juce::Button& button);

// A key press as the window system delivers it to c's window: to the
// component with the keyboard focus, then up through its parents.
void pressKey(juce::Component& c, const juce::KeyPress& key);

// The colour of one pixel of c as c paints it (children included).
juce::Colour pixelAt(juce::Component& c, int x, int y);

// The bounding box of the pixels of image that differ from background;
// empty when there are none.
juce::Rectangle<int> inkOf(const juce::Image& image, juce::Colour background);

// A skin table entry as drawn.
juce::Colour drawn(const tul::UXColor& c);

// One audio callback carrying one controller message (channel 1), on the
// calling thread; the processor must be prepared.
void sendController(PluginProcessor& p, int controller, int value);

// Every test of a program may run in one process, one after another in any
// order: each starts as on a machine that never ran the plug-in and leaves
// nothing behind for the next.
class EditorTest : public ::testing::Test {
protected:
    EditorTest();
    // Removes the settings file's folder and the data folder, so that each
    // test starts as on a machine that never ran the plug-in.
    void SetUp() override;
    // Lifts a mouse button the test left held, delivers the messages it left
    // posted and removes what it added to HOME (files it wrote or had
    // written, folders it made).
    void TearDown() override;

private:
    // The entries of HOME before the test began.
    juce::StringArray homeEntries;
};

} // namespace sv1test

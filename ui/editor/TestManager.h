// The developer performance test of the Functions menu: the plug-in loads
// four sounds in turn into the single part and, for each, plays a growing
// chord of up to eight notes through the processor's injected MIDI while it
// reads the processor's load measurer once a second. The results go, line
// by line, into the test log, a help overlay the menu owns.
//
// The run is a sequence of steps one second apart, driven by a timer on the
// message thread: loads and parameter writes happen where every other load
// happens, and nothing runs once the menu (and with it this object) is
// gone. Stopping a run, also by closing the editor, releases every note it
// started.
//
// Threading: message thread only. The injected MIDI queue takes the notes
// to the audio callback.
#pragma once

#include "ui/toolkit/HelpDialog.h"

#include <functional>

class PluginProcessor;

// The test log: a help overlay whose text takes clicks itself, so a click on
// the log does not close it.
class TestLogDialog : public HelpDialog {
public:
    explicit TestLogDialog(PluginProcessor& processor);

    // Appends text to the log and brings its end into view.
    void append(const juce::String& text);
};

class TestManager : private juce::Timer {
public:
    static constexpr int kNumNotes = 8;
    static constexpr int kNumSounds = 4;
    // Steps of one measurement, each followed by a wait of kWaitMs.
    static constexpr int kStepsPerMeasurement = 10;
    static constexpr int kWaitMs = 1000;

    using Log = std::function<void(const juce::String&)>;

    explicit TestManager(PluginProcessor& processor);
    // Stops a run that is still going on.
    ~TestManager() override;

    // Starts a run that writes its text through log, with its first step at
    // once. While a run is going on nothing happens and the result is false.
    bool start(Log log);
    bool isRunning() const { return nextStep >= 0; }

    // Runs the next step of the run: everything up to its next wait. The
    // timer calls it; tests call it directly instead of waiting. False once
    // the run is over (or when none is going on).
    bool step();

    // Ends a run at once: every note it holds is released. Nothing is logged.
    void stop();

    // One step of a measurement on the sound in the single part: 0 the
    // header and the master volume, 1 to 8 the last load and one more note,
    // 9 the last load and every note released.
    void testPerformace(int stage);

    PluginProcessor& processor;
    Log log;

private:
    void timerCallback() override;
    void write(const juce::String& text);
    // The load measurer's figure as the log shows it.
    juce::String loadText() const;
    void loadSound(int sound);
    void noteOn(int n);
    void releaseNotes();

    int nextStep = -1; // the step step() runs next; -1 while idle
    bool held[kNumNotes] = {};
};

/*
 * Runs the timed performance test and feeds its text to the log overlay. A run is one counter,
 * nextStep, which step() splits into a measurement (which sound) and a stage within it. At stage 0
 * step() loads the sound; testPerformace() then sets the volume, logs the last load reading and
 * adds a chord note, or releases every note. start() runs the first step at once and the timer
 * runs each one after; stop() and the destructor end the run. held[] tracks which notes the
 * injected MIDI queue accepted.
 */
#include "ui/editor/TestManager.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"
#include "ui/editor/ParameterWrites.h"

#include <algorithm>

namespace {

// One note is added per stage, so stage n plays kChord[n - 1].
constexpr int kChord[TestManager::kNumNotes] = {60, 64, 67, 71, 72, 76, 79, 83};
constexpr juce::uint8 kNoteOn = 0x90, kNoteOff = 0x80; // channel 1
constexpr juce::uint8 kVelocity = 102;

constexpr float kMasterVolume = 0.5f;

// The sounds measured, as (sound set, program) of the factory sets; the
// first is the init sound.
struct Sound {
    int bank, program;
};
// Bank -1 marks the init sound, which goes through loadInit instead of a factory set.
constexpr Sound kSounds[TestManager::kNumSounds] = {{-1, -1}, {0, 0}, {0, 4}, {0, 13}};

const char* const kChordLabels[TestManager::kNumNotes] = {
    "1 Note: ", "2 Notes: ", "3 Notes: ", "4 Notes: ", "5 Notes: ", "6 Notes: ", "7 Notes: ", "8 Notes: "};

} // namespace

// --- Log -------------------------------------------------------------------------

TestLogDialog::TestLogDialog(PluginProcessor& processor) : HelpDialog(processor) {
    // The text takes the clicks itself (and does nothing with them), so a
    // click on the log leaves it open; its inner editor takes none.
    helpView.setInterceptsMouseClicks(true, false);
}

void TestLogDialog::append(const juce::String& text) {
    juce::TextEditor& editor = helpView.editor;
    // The whole text is replaced by old plus new, so each append costs the full log length.
    editor.setText(editor.getText() + text, true);
    editor.moveCaretToEnd(false);
    repaint();
}

// --- Run ---------------------------------------------------------------------------

TestManager::TestManager(PluginProcessor& p) : processor(p) {}

TestManager::~TestManager() { stop(); }

bool TestManager::start(Log newLog) {
    if (isRunning())
        return false;
    log = std::move(newLog);
    // The first step runs now; the timer runs each later one after kWaitMs.
    nextStep = 0;
    step();
    startTimer(kWaitMs);
    return true;
}

void TestManager::timerCallback() { step(); }

bool TestManager::step() {
    if (!isRunning())
        return false;
    // For example, nextStep 23 gives measurement 2, stage 3; with 10 steps per measurement and 4
    // sounds, step 40 reaches measurement 4 and ends the run.
    const int measurement = nextStep / kStepsPerMeasurement;
    const int stage = nextStep % kStepsPerMeasurement;
    if (stage == 0) {
        if (measurement == 0) {
            write("Running Tests...\n\n");
        } else {
            // At the start of each later measurement, the load read one wait after the previous
            // release is logged as idle.
            write("Idle:    " + loadText() + " %\n");
            write("CPU DSP Usage test done!\n\n");
        }
        if (measurement == kNumSounds) {
            write("All tests finished ok!\n");
            stopTimer();
            // -1 makes isRunning() false; the notes were already released at the previous stage 9.
            nextStep = -1;
            return false;
        }
        loadSound(measurement);
    }
    testPerformace(stage);
    ++nextStep;
    return true;
}

void TestManager::testPerformace(int stage) {
    if (stage == 0) {
        write("Measure CPU DSP Usage:\n");
        // The volume is set again for every measurement, after the new sound has been loaded.
        parameterwrites::set(processor, PluginProcessor::getFullParamName(DSPParams::kMasterVolume, 0), kMasterVolume);
        return;
    }
    // Each reading covers the wait just past: at stage 1 nothing plays yet, and at stage 3 two
    // notes play.
    write((stage == 1 ? "Idle: " : "") + loadText() + " %\n");
    if (stage <= kNumNotes) {
        write(kChordLabels[stage - 1]);
        noteOn(stage - 1);
        return;
    }
    // The release goes to the engine without telling the parameter's
    // listeners, so the notes stop at once.
    if (juce::RangedAudioParameter* release = parameterwrites::find(processor, DSPParams::kAmpEnvRelease, 0))
        release->setValue(0.0f);
    releaseNotes();
}

void TestManager::stop() {
    stopTimer();
    releaseNotes();
    nextStep = -1;
}

void TestManager::write(const juce::String& text) {
    if (log)
        log(text);
}

juce::String TestManager::loadText() const {
    // The load is clamped to 0 to 1 and shown as a percentage, so 0.25 is logged as 25.
    const double load = std::clamp(processor.loadMeasurer.getLoadAsProportion(), 0.0, 1.0);
    return juce::String(static_cast<double>(static_cast<float>(load) * 100.0f));
}

void TestManager::loadSound(int sound) {
    const Sound& s = kSounds[sound];
    if (s.bank < 0)
        processor.presetManager.loadInit(0);
    else
        processor.presetManager.loadFactoryProgram(s.bank, s.program, 0);
}

void TestManager::noteOn(int n) {
    const juce::uint8 bytes[3] = {kNoteOn, static_cast<juce::uint8>(kChord[n]), kVelocity};
    // held records whether the queue took the note, so only accepted notes get a note-off.
    held[n] = processor.injectedMidi.add(bytes, 3, 0);
}

void TestManager::releaseNotes() {
    for (int n = 0; n < kNumNotes; ++n) {
        if (!held[n])
            continue;
        const juce::uint8 bytes[3] = {kNoteOff, static_cast<juce::uint8>(kChord[n]), 0};
        // A full queue keeps the note: a later release tries again.
        held[n] = !processor.injectedMidi.add(bytes, 3, 0);
    }
}

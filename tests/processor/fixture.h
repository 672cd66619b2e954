// Shared set-up of the in-process tests: one JUCE GUI initialiser for the
// whole run, and a fixture that starts every test without user files.
#pragma once

#include "plugin/PluginProcessor.h"
#include "tests/support/pluginhome.h"

#include <gtest/gtest.h>

#include <memory>

namespace sv1test {

// Delivers the messages (timers, asynchronous calls) that reach this
// thread's message queue within the given time, as a host's message loop
// would.
void runMessageLoop(int milliseconds);

// Lowers the processor's request flags (voice cancel, forced update, editor
// refresh, preset loading), so that a test sees only the ones its own step
// raises.
void clearRequests(PluginProcessor& p);

// The processor's stored state, as a host saves it.
juce::MemoryBlock stateOf(PluginProcessor& p);

// Sets an engine record of a part through its host parameter, the value in
// the record's own units (a step index for a record of steps).
void setEngineValue(PluginProcessor& p, int record, int part, float value);

// The editor as a host handles it: detached from the processor, then deleted.
struct DetachEditor {
    void operator()(juce::AudioProcessorEditor* editor) const {
        editor->processor.editorBeingDeleted(editor);
        delete editor;
    }
};

class ProcessorTest : public ::testing::Test {
protected:
    // Removes the settings file's folder and the data folder, so that each
    // test starts as on a machine that never ran the plug-in.
    void SetUp() override;
};

} // namespace sv1test

// What the in-process tests of the plug-in's code share about the test
// run's home folder and the parameter tree.
#pragma once

#include "plugin/PluginProcessor.h"

namespace sv1test {

// The test run's HOME (a temporary folder, set by the test main).
juce::File home();

// The parameter of the tree with this id; throws when missing.
juce::RangedAudioParameter& param(PluginProcessor& p, const juce::String& id);

// Removes the settings file's folder and the data folder, so that a test
// starts as on a machine that never ran the plug-in. Fails the test (and
// removes nothing) when HOME is not a temporary folder.
void removeUserFiles();

} // namespace sv1test

// Precompiled once for each in-process test program: the framework's and
// the test framework's headers, which every test source reads through the
// plug-in's headers and which cost most of its compile time.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// Precompiled once for the plug-in's shared code: the framework's headers,
// which every source of the processor and the editor reads and which cost
// most of its compile time. JUCE's own module sources build without it.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

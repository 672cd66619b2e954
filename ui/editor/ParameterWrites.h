// Writing host parameters without a control, as the randomizer, the
// calibration presets, the Multi menu and the developer test do: the value
// is set and the parameter's listeners (the host among them) are told, with
// no gesture around it. Ids that name no parameter are skipped.
//
// Threading: message thread only.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PluginProcessor;

namespace parameterwrites {

// The host parameter of a record for a part (0 the single part, 1 to 8 an
// instrument), or null when the tree has none.
juce::RangedAudioParameter* find(PluginProcessor& processor, int record, int part);

// Sets the parameter's normalised value and tells its listeners. False when
// the tree has no parameter with this id.
bool set(PluginProcessor& processor, const juce::String& id, float normalised);

// The part whose pages the open editor shows, 0 without an open editor.
int shownPart(PluginProcessor& processor);

} // namespace parameterwrites

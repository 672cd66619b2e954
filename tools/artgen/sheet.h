#pragma once

#include "artgen.h"

#include <map>

namespace artgen {

// The drawn images (by file name) laid out as the editor shows them; page
// "knobs", "controls" (wheel, buttons, LEDs), "detail" (a few
// at full size) or "logos".
juce::Image contactSheet(const ArtContext& ctx, const std::map<juce::String, juce::Image>& art,
                         const juce::String& page);

} // namespace artgen

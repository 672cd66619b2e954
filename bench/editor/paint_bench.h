// What the paint benchmarks share: a component painted whole into an image
// of its own size, as the window would paint it (no display needed).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv1bench {

inline juce::Image imageFor(const juce::Component& c) {
    return juce::Image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
}

inline void paintOnce(juce::Component& c, juce::Image& image) {
    juce::Graphics g(image);
    c.paintEntireComponent(g, false);
}

} // namespace sv1bench

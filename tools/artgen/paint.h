// Drawing helpers shared by the generator's images. Lighting is the same
// everywhere: one light above the instrument, slightly in front of it, so
// tops catch the light, undersides fall into shade and shadows fall
// downwards.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace artgen {

using juce::Colour;
using juce::Point;

inline Colour rgb(juce::uint32 rrggbb) { return Colour(0xff000000u | rrggbb); }

// The point at radius r and angle a (radians, clockwise from 12 o'clock)
// around c.
inline Point<float> polar(Point<float> c, float r, float a) { return {c.x + r * std::sin(a), c.y - r * std::cos(a)}; }

juce::Path circlePath(Point<float> c, float r);
juce::Rectangle<float> circleBounds(Point<float> c, float r);

// A vertical gradient over [top, bottom], light at the top.
juce::ColourGradient verticalGradient(Colour top, Colour bottom, float yTop, float yBottom);

// A soft shadow of a path: black at the given opacity, blurred over radius
// pixels and moved down by drop pixels.
void softShadow(juce::Graphics& g, const juce::Path& path, float opacity, int radius, int drop);

// Draws a layer that does not change from frame to frame once, into an
// image of the given size, so every frame shows exactly the same pixels.
juce::Image drawLayer(int width, int height, const std::function<void(juce::Graphics&)>& draw);

// A disc of machined ("spun") metal: base colour with the radial sheen of
// fine circular tool marks under a light from above (bright lobes at the
// top and bottom, darker at the sides), edge antialiased.
juce::Image spunMetalDisc(int size, Point<float> centre, float radius, Colour base, float sheen);

// The rim light along the upper edge of a round shape and the shade along
// its lower edge, stroked on the circle of radius r.
void rimLight(juce::Graphics& g, Point<float> c, float r, float width, float light, float shade);

// A glow: a radial falloff of colour from full strength at the centre to
// nothing at radius r.
void glow(juce::Graphics& g, Point<float> c, float r, Colour colour, float strength);

} // namespace artgen

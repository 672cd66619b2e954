// What the graphic-view tests share: a view in a window of its own beside a
// prepared processor that plays notes block by block, wheel input as the
// window system delivers it, and a log of the host gestures and values a
// parameter receives.
#pragma once

#include "playrig.h"
#include "rig.h"

#include <string>
#include <vector>

namespace sv1test {

// A wheel turn over c at a position in c's coordinates (c must be inside a
// window). smooth: a trackpad's movement instead of a wheel's steps.
void mouseWheel(juce::Component& c, juce::Point<float> at, float deltaY, bool smooth = false);

// Everything parameters tell their listeners: gesture starts and ends and
// value changes, in order, as "begin ID", "end ID" and "value ID".
class GestureLog : private juce::AudioProcessorParameter::Listener {
public:
    GestureLog(PluginProcessor& p, std::initializer_list<const char*> ids);
    ~GestureLog() override;

    // The events so far, then forgets them.
    std::vector<std::string> take();
    int count(const std::string& event) const;

private:
    void parameterValueChanged(int index, float value) override;
    void parameterGestureChanged(int index, bool starting) override;
    std::string idOf(int index) const;

    PluginProcessor& processor;
    std::vector<juce::RangedAudioParameter*> watched;
    std::vector<std::string> events;
};

// A normalised value as the parameter holds it.
float valueOf(PluginProcessor& p, const char* id);
// Sets a parameter as a host does (normalised) and lets the message loop
// deliver it.
void setValue(PluginProcessor& p, const char* id, float normalised);

// The part's voices in use (state not idle, note not ended).
int voicesInUse(DSPKernel::Part& part);

// The colour of fill alpha a over black, as the drawing layer blends it.
juce::Colour overBlack(const tul::UXColor& c, float alpha);
// The colour over black at its own alpha.
inline juce::Colour overBlack(const tul::UXColor& c) { return overBlack(c, c.a); }
// Colours equal within tolerance per component.
bool near(juce::Colour a, juce::Colour b, int tolerance = 3);

// Whether any pixel of an area of an image passes a test.
template <typename Test>
bool anyIn(const juce::Image& image, juce::Rectangle<int> area, Test test) {
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test(image.getPixelAt(x, y)))
                return true;
    return false;
}

} // namespace sv1test

/*
 * Shared helpers for the view tests: wheel input sent through the component's window peer, a
 * listener that records parameter events as strings, host-style parameter setting, a count of busy
 * voices, and colour blending and comparison. GestureLog adds itself as a listener to each named
 * parameter when built and removes itself from all of them when destroyed, so those parameters
 * must still exist at that point. Events collect in order until take() hands them over.
 */
#include "viewrig.h"

#include <algorithm>
#include <cstdlib>

namespace sv1test {

void mouseWheel(juce::Component& c, juce::Point<float> at, float deltaY, bool smooth) {
    juce::ComponentPeer* peer = c.getPeer();
    ASSERT_NE(peer, nullptr) << "the component is in no window";
    juce::MouseWheelDetails wheel;
    wheel.deltaX = 0.0f;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = smooth;
    wheel.isInertial = false;
    // The peer dispatches in its top-level component's coordinates, so the point is converted from
    // c's coordinates first.
    peer->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, peer->getComponent().getLocalPoint(&c, at),
                           juce::Time::currentTimeMillis(), wheel);
}

GestureLog::GestureLog(PluginProcessor& p, std::initializer_list<const char*> ids) : processor(p) {
    for (const char* id : ids) {
        juce::RangedAudioParameter& parameter = param(p, id);
        parameter.addListener(this);
        watched.push_back(&parameter);
    }
}

GestureLog::~GestureLog() {
    for (juce::RangedAudioParameter* parameter : watched)
        parameter->removeListener(this);
}

std::vector<std::string> GestureLog::take() {
    std::vector<std::string> out;
    // Swapping leaves the log empty, so the next take() returns only later events.
    out.swap(events);
    return out;
}

int GestureLog::count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
}

std::string GestureLog::idOf(int index) const {
    for (const juce::RangedAudioParameter* parameter : watched)
        if (parameter->getParameterIndex() == index)
            return parameter->getParameterID().toStdString();
    // An index that matches no watched parameter is logged with this placeholder.
    return "?";
}

void GestureLog::parameterValueChanged(int index, float) { events.push_back("value " + idOf(index)); }

void GestureLog::parameterGestureChanged(int index, bool starting) {
    events.push_back((starting ? "begin " : "end ") + idOf(index));
}

float valueOf(PluginProcessor& p, const char* id) { return param(p, id).getValue(); }

void setValue(PluginProcessor& p, const char* id, float normalised) {
    param(p, id).setValueNotifyingHost(normalised);
    // Anything that reacts through posted messages runs here, before the caller checks the result.
    deliverPostedMessages();
}

int voicesInUse(DSPKernel::Part& part) {
    int n = 0;
    for (const tul::Voice& v : part.ensemble.voices)
        n += v.state.load() != tul::kVoiceIdle && !v.silenced.load();
    return n;
}

juce::Colour overBlack(const tul::UXColor& c, float alpha) {
    return juce::Colours::black.overlaidWith(drawn({c.r, c.g, c.b, alpha}));
}

bool near(juce::Colour a, juce::Colour b, int tolerance) {
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

} // namespace sv1test

#include "ui/toolkit/EditorPane.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"

#include <algorithm>
#include <cmath>

namespace {

bool isRecord(int recordIndex) { return recordIndex >= 0 && recordIndex < DSPParams::kNumInfos; }

// x + 0.0001 in double precision truncated toward zero, then limited to
// [lo, hi]. Values far outside any range (or not finite) only need to land
// on the right side, so they are limited before the conversion.
int indexOf(double x, int lo, int hi) {
    if (!(x == x))
        return std::clamp(0, lo, hi);
    const double limited = std::clamp(x + 0.0001, -1.0e9, 1.0e9);
    return std::clamp(static_cast<int>(limited), lo, hi);
}

// Record ids of the typed-value rules (the parameter table's indices).
constexpr int kOsc1Octave = 0, kOsc2Octave = 50;
constexpr int kOsc1Detune = 2, kOsc2Detune = 52;
constexpr int kOsc1Wave = 12, kOsc2Wave = 63;
constexpr int kOsc1Volume = 21, kOsc2Volume = 73, kNoiseVolume = 127;
constexpr int kLfo1Speed = 102, kLfo2Speed = 116;

// Records typed as 0 to 127 steps of 1/128.
bool isSevenBitRecord(int r) {
    return (r >= 30 && r <= 45) || (r >= 82 && r <= 97) || (r >= 108 && r <= 110) || (r >= 122 && r <= 124) ||
           r == 132 || r == 133 || (r >= 145 && r <= 149) || (r >= 163 && r <= 166) || r == 180 || r == 181 ||
           r == 187 || r == 216;
}

} // namespace

EditorPane::Element::~Element() {
    if (ownsWidget)
        delete widget;
}

EditorPane::EditorPane(PluginProcessor& owner, juce::String suffix) : processor(owner), idSuffix(std::move(suffix)) {}

EditorPane::~EditorPane() {
    for (Element* e : elements)
        delete e;
}

void EditorPane::addComponent(GenComponent* widget, int recordIndex, int part) {
    juce::String suffix;
    if (part < 0)
        suffix = recordIndex >= 0 && recordIndex < DSPParams::kFirstMulti ? idSuffix : juce::String();
    else if (part > 0)
        suffix = "_P" + juce::String(part);

    widget->attachParam(processor.parameters, recordIndex, suffix);
    const bool known = isRecord(recordIndex);
    widget->setLabel(known ? juce::String(PluginProcessor::textFromLatin1(DSPParams::Infos[recordIndex].name))
                           : juce::String("unknown"));
    if (known && DSPParams::Infos[recordIndex].bipolar)
        widget->setBipolar(true);
    widget->setVisible(true);
    addChildComponent(widget, -1);
    widget->setTextFromValueFunction([recordIndex](double value) { return textFromValue(recordIndex, value); });
    widget->setValueFromTextFunction(
        [recordIndex](const juce::String& text) { return valueFromText(recordIndex, text); });

    auto* element = new Element;
    element->widget = widget;
    element->ownsWidget = false;
    element->recordIndex = recordIndex;
    elements.push_back(element);
    elementsByIndex[recordIndex] = element;
}

float EditorPane::scaleForWidth() const {
    return designWidth >= 1 ? static_cast<float>(getWidth()) / static_cast<float>(designWidth) : 1.0f;
}

void EditorPane::resized() {
    scale = scaleForWidth();
    for (Element* e : elements)
        if (e->recordIndex >= 0 && e->widget != nullptr)
            e->widget->setScaledBounds(e->designRect[0], e->designRect[1], e->designRect[2], e->designRect[3], scale);
}

juce::String EditorPane::textFromValue(int recordIndex, double value) {
    char text[DSPParams::kTextSize] = {};
    DSPParams::PrintParam(recordIndex, static_cast<float>(value), text);
    return PluginProcessor::textFromLatin1(text);
}

double EditorPane::valueFromText(int recordIndex, const juce::String& text) {
    // The number at the start of the text (0 when there is none), read the
    // same way whatever the host's C locale is.
    float v = static_cast<float>(text.getDoubleValue());
    if (std::isnan(v))
        v = 0.0f;
    switch (recordIndex) {
    case kOsc1Octave:
    case kOsc2Octave:
        return v + 2.0f;
    case kOsc1Detune:
    case kOsc2Detune:
        return static_cast<float>(indexOf(v + 64.0f, 0, 127)) / 128.0f;
    case kOsc1Wave:
    case kOsc2Wave: {
        // Truncated without the 0.0001 of the other rules.
        const float limited = std::clamp(v, -1.0f, 64.0f);
        return static_cast<float>(std::clamp(static_cast<int>(limited), 0, 63)) / 64.0f;
    }
    case kOsc1Volume:
    case kOsc2Volume:
    case kNoiseVolume:
        return static_cast<float>(indexOf(v, 0, 7)) * 0.125f;
    case kLfo1Speed:
    case kLfo2Speed:
        return static_cast<float>(indexOf(v > 0.0f ? v : 1.0f, 0, 127)) / 128.0f;
    default:
        break;
    }
    if (isSevenBitRecord(recordIndex))
        return static_cast<float>(indexOf(v, 0, 127)) / 128.0f;
    return v;
}

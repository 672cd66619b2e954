/*
 * Binds widgets to parameter records and lays them out. addComponent attaches each widget under
 * its host id, labels it from the parameter table and keeps an Element record. resized places
 * every bound widget at its design rectangle times the pane's scale. The static text functions
 * convert between a record's plain value and the text the widgets show and accept, with
 * valueFromText snapping typed numbers to the steps of each entry kind.
 */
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
    // Only NaN differs from itself; it maps to 0 limited to the range.
    if (!(x == x))
        return std::clamp(0, lo, hi);
    const double limited = std::clamp(x + 0.0001, -1.0e9, 1.0e9);
    return std::clamp(static_cast<int>(limited), lo, hi);
}

} // namespace

EditorPane::Element::~Element() {
    if (ownsWidget)
        delete widget;
}

EditorPane::EditorPane(PluginProcessor& owner, juce::String suffix) : processor(owner), idSuffix(std::move(suffix)) {}

EditorPane::~EditorPane() {
    // Deletes the records only; a widget goes with its Element only when ownsWidget is set.
    for (Element* e : elements)
        delete e;
}

void EditorPane::addComponent(GenComponent* widget, int recordIndex, int part) {
    juce::String suffix;
    // Part 3 gives the suffix "_P3"; part 0 gives none.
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
    // The pane never deletes widgets bound here.
    element->ownsWidget = false;
    element->recordIndex = recordIndex;
    elements.push_back(element);
    // A second binding of the same record replaces the map entry; both stay in elements.
    elementsByIndex[recordIndex] = element;
}

float EditorPane::scaleForWidth() const {
    // Width 600 over design width 400 gives 1.5.
    return designWidth >= 1 ? static_cast<float>(getWidth()) / static_cast<float>(designWidth) : 1.0f;
}

void EditorPane::resized() {
    scale = scaleForWidth();
    // Elements with a negative record index or no widget keep their bounds.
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
    using Entry = DSPParams::Entry;
    switch (isRecord(recordIndex) ? DSPParams::Infos[recordIndex].entry : Entry::Number) {
    // Typed octave 0 becomes 2.
    case Entry::Octave: return v + 2.0f;
    // Typed detune -3 gives index 61, so 61/128.
    case Entry::Detune: return static_cast<float>(indexOf(v + 64.0f, 0, 127)) / 128.0f;
    case Entry::Wave: {
        // Truncated without the 0.0001 of the other rules.
        const float limited = std::clamp(v, -1.0f, 64.0f);
        return static_cast<float>(std::clamp(static_cast<int>(limited), 0, 63)) / 64.0f;
    }
    case Entry::OscVolume: return static_cast<float>(indexOf(v, 0, 7)) * 0.125f;
    // Typed 0 or less, and text with no number, take rate step 1.
    case Entry::LfoRate: return static_cast<float>(indexOf(v > 0.0f ? v : 1.0f, 0, 127)) / 128.0f;
    case Entry::Steps127: return static_cast<float>(indexOf(v, 0, 127)) / 128.0f;
    case Entry::Number: break;
    }
    return v;
}

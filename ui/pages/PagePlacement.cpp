/*
 * Helpers the pages use to build their layouts. placeAt adds a control to a page and writes its
 * design rectangle into the element just added. bindAt also shrinks a label below the control to
 * fit its width. The others find a top edge from a bottom edge, add or remove child controls, and
 * read a parameter's normalised value or the step it stands for.
 */
#include "ui/pages/PagePlacement.h"

#include "plugin/PluginProcessor.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>

namespace pageplacement {

namespace {

// Room a label below a control leaves at either end (design units).
constexpr float kLabelSideRoom = 1.0f;

} // namespace

void placeAt(EditorPane& page, GenComponent& control, int record, int part, DesignRect rect) {
    page.addComponent(&control, record, part);
    // This relies on addComponent appending the new element, so back() is the binding just made;
    // its four ints take x, y, width and height in that order.
    int* r = page.elements.back()->designRect;
    r[0] = rect.x;
    r[1] = rect.y;
    r[2] = rect.width;
    r[3] = rect.height;
}

void bindAt(EditorPane& page, GenComponent& control, int record, int part, DesignRect rect) {
    placeAt(page, control, record, part, rect);
    fitLabelBelow(control, rect.width);
}

void fitLabelBelow(GenComponent& control, int width) {
    // Only a control in label mode 2 that has label text is fitted; any other keeps its font.
    if (control.labelMode != 2 || control.labelText.isEmpty())
        return;
    const float room = static_cast<float>(width) - 2.0f * kLabelSideRoom;
    const float textWidth =
        juce::Font(SV1getFont()).withHeight(control.labelFontSize).getStringWidthFloat(control.labelText);
    // The font is scaled by room / textWidth. For width 60 the room is 58; text 70 wide at size 14
    // becomes size 14 x 58 / 70, about 11.6. A width of 2 or less leaves the font as it is.
    if (textWidth > room && room > 0.0f)
        control.setLabelFontSize(control.labelFontSize * room / textWidth);
}

int topForBottom(const SV1LEDSelector& selector, int w, int bottom) { return bottom - selector.naturalHeight(w); }

void showChild(juce::Component& page, juce::Component& child, bool shown) {
    if (!shown) {
        page.removeChildComponent(&child);
        return;
    }
    // The child is made visible before it is added, so addChildComponent shows it; a child already
    // on this page is not added twice.
    child.setVisible(true);
    if (child.getParentComponent() != &page)
        page.addChildComponent(child);
}

float normalisedValue(PluginProcessor& processor, int record, int part) {
    const juce::RangedAudioParameter* parameter =
        processor.parameters.getParameter(PluginProcessor::getFullParamName(record, part));
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

int stepOf(float normalised, int count) {
    // The NaN test works because NaN never equals itself; NaN and counts below 2 give step 0.
    if (count < 2 || !(normalised == normalised))
        return 0;
    // Clamping to -1..2 keeps the int cast in range. The 0.0001 lifts products that rounding
    // leaves just under a whole number. For count 4, 0.66666 x 3 = 1.99998, which becomes 2.00008
    // and so step 2.
    const float product = std::clamp(normalised, -1.0f, 2.0f) * static_cast<float>(count - 1);
    const double v = static_cast<double>(product) + 0.0001;
    return std::clamp(static_cast<int>(v), 0, count - 1);
}

} // namespace pageplacement

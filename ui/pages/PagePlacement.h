// What the pages share in building their layouts: a control bound to a
// record at its design rectangle (which EditorPane::resized then places at
// every scale), a page's table of such bindings, the top that stands an LED
// selector on a given bottom edge, controls that come and go as children
// and the parameter values the pages read afresh from the tree.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/EditorPane.h"
#include "ui/toolkit/SV1Controls.h"

#include <cstddef>

class PluginProcessor;

namespace pageplacement {

// A design rectangle's height that stands for the control's own (an LED
// selector's natural height, an image's aspect).
constexpr int kAutoHeight = -1;

// x, y, width, height in design units; a height of kAutoHeight is the
// control's own.
struct DesignRect {
    int x, y, width, height;
};

// EditorPane::addComponent(control, record, part) and the binding's design
// rectangle.
void placeAt(EditorPane& page, GenComponent& control, int record, int part, DesignRect rect);

// placeAt, and a label below the control that fits its width.
void bindAt(EditorPane& page, GenComponent& control, int record, int part, DesignRect rect);

// One row of a page's layout table: a control, the record of the page's own
// part it binds, and its design rectangle.
struct Binding {
    GenComponent* control;
    int record;
    DesignRect rect;
};
// placeAt for every row of a layout table, in its order.
template <std::size_t N>
void placeAll(EditorPane& page, const Binding (&bindings)[N]) {
    for (const Binding& b : bindings)
        placeAt(page, *b.control, b.record, -1, b.rect);
}

// A label below a control wider than the control (which clips it) gets a
// smaller font, so that it stands whole within the width (design units).
void fitLabelBelow(GenComponent& control, int width);

// The y that puts the bottom edge of selector, placed at width w with its
// natural height, at bottom.
int topForBottom(const SV1LEDSelector& selector, int w, int bottom);

// Makes child a visible child of page, or removes it (a removed control
// stays bound to its parameter).
void showChild(juce::Component& page, juce::Component& child, bool shown);

// The normalised value of the host parameter of record for part (0 the
// single part or a record that exists once); 0 when the tree has none.
float normalisedValue(PluginProcessor& processor, int record, int part);

// The step a normalised value stands for on a record of count values: the
// integer part of value x (count - 1) + 0.0001, within 0 to count - 1.
int stepOf(float normalised, int count);

} // namespace pageplacement

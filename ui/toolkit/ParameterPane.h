// Base of the pages that show the parameters of one part: the part number,
// the design grid the pages lay their controls out with, the section-header
// drawing, and a layout hook that gives the page its design size.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/EditorPane.h"

class ParameterPane : public EditorPane {
public:
    // part 0 is the single part (empty suffix), 1 to 8 the instruments
    // (suffix "_P" and the part number).
    ParameterPane(PluginProcessor& processor, int part);

    // Bounds become (current x, current y, design width, design height).
    void finalizeLayout() override;

    // One section header in a page's paint: a 16-unit bar in colour over
    // rect's width (its height is not used), the title left in it in skin
    // entry 2 at 21 units, rightText (when not null) centred near the bar's
    // right end at 19.95 units. Units are scaled by the pane's scale.
    void drawHeader(tul::UXDrawContext& ctx, const char* title, tul::UXRect rect, const char* rightText,
                    tul::UXColor colour);

    // One section header of a page: its title and bar at (x, y), the bar
    // `width` long (design units).
    struct SectionHeader {
        const char* title;
        int x, y, width;
    };

    // The design grid, in design units.
    const int knobWidth = 65;
    const int gap = 20;
    const int cellWidth = 85;
    const int cellHeight = 85;
    const int headerHeight = 30;
    const int margin = 20;
    const int part;

protected:
    // The first step of every page's paint: the whole page in skin entry 2.
    void paintPageBackground(juce::Graphics& g);
    // The section headers' bar colour: skin entry 1 with alpha 0.8.
    tul::UXColor headerColour() const;
    // The design size of a page whose content is a grid of columns x rows
    // cells under a header row, with the page's margins around it.
    void setGridDesignSize(int columns, int rows);

    // A page whose paint is its background and its section headers, each in
    // the header colour with no right-hand text.
    void paintPage(juce::Graphics& g, const SectionHeader* headers, int count);
    template <int N>
    void paintPage(juce::Graphics& g, const SectionHeader (&headers)[N]) {
        paintPage(g, headers, N);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ParameterPane)
};

// The skin: the classic blue and the green Jadeline colour tables that every
// skinned paint reads, the generic widgets' palette, the embedded skin
// typeface, and the look-and-feel of popup menus, combo boxes and table
// headers. The processor owns the one look-and-feel instance and makes it the
// default whenever it opens an editor.
//
// Threading: everything here runs on the message thread, except SV1getFont,
// whose one-time construction any thread may start.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/toolkit/uxdraw.h"

constexpr int kSkinColourCount = 19;

// The two skin tables, constant for the life of the process. Entry numbers
// are the skin's vocabulary (5 window background, 2 page background, ...).
extern const tul::UXColor NormalSV1Colors[kSkinColourCount];
extern const tul::UXColor JadelineSV1Colors[kSkinColourCount];

// Initial colours of the generic widgets (entry 4: labels and values).
struct GenLookAndFeel {
    static constexpr int kPaletteSize = 5;
    static const tul::UXColor ColorPalette[kPaletteSize];
};

// The table a component paints with, looked up afresh at every paint: the
// green table when the nearest editor among the component and its parents
// has its green skin on, the classic table otherwise (also outside any
// editor). A skin switch therefore needs only a repaint.
const tul::UXColor* skinTable(const juce::Component* component);

// One entry of that table as a colour (entries outside it are limited to it).
juce::Colour skinColour(const juce::Component* component, int entry);

// The skin typeface, made once from the embedded font on first use and
// shared for the rest of the process.
juce::Typeface::Ptr SV1getFont();

// A font of the skin typeface at a height in pixels.
juce::Font skinFont(float height);

class SV1LookAndFeel : public juce::LookAndFeel_V4 {
public:
    SV1LookAndFeel() = default;

    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
    void drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                    const juce::String& name) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuColumnSeparatorWithOptions(juce::Graphics& g, const juce::Rectangle<int>& bounds,
                                                 const juce::PopupMenu::Options& options) override;
    int getPopupMenuColumnSeparatorWidthWithOptions(const juce::PopupMenu::Options& options) override;
    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    // Combo-box popup menus open inside popupParent (the open editor), so
    // they scale and clip with the plug-in window instead of floating on
    // the desktop.
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label) override;
    void drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& name,
                               int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                               int columnFlags) override;

    // Set by the processor to each new editor. A safe pointer: it reads null
    // once that editor is gone, so a late popup falls back to the desktop.
    juce::Component::SafePointer<juce::Component> popupParent;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SV1LookAndFeel)
};

/*
 * Holds the two skin colour tables and the generic palette, picks one table per component each
 * time it paints, builds the embedded typeface once, and supplies the look-and-feel overrides for
 * text buttons, popup menus, combo boxes and table headers. Paint code passes the component it is
 * painting to skinTable or skinColour, and the choice comes from the green-skin flag of the editor
 * that EditorHost::around finds, so no component keeps a colour of its own. Every font these
 * overrides return comes from skinFont, which wraps the one shared typeface at the requested pixel
 * height. Combo-box menus take their parent from popupParent at the moment they open, and a null
 * popupParent gives them no parent component.
 */
#include "ui/toolkit/SV1LookAndFeel.h"

#include "BinaryData.h"
#include "ui/toolkit/EditorHost.h"

// The values are exact single-precision numbers. Classic entry 5 is 0.7 x
// classic entry 2; green entries 1, 5, 11 (= 12 = 17), 13 and 15 are 0.3,
// 0.65, 0.15, 1.5 and 0.2 x green entry 2, green 9 is 1.9 x green 2 at 60 %
// alpha, green 4 is 1.15 x classic 4 (components above 1 draw as 255).
const tul::UXColor NormalSV1Colors[kSkinColourCount] = {
    {0.9f, 0.9f, 0.9f, 1.0f},
    {0.53333336f, 0.6313726f, 0.76470596f, 1.0f},
    {0.050980397f, 0.10588236f, 0.16470589f, 1.0f},
    {0.78431374f, 0.15294118f, 0.06666667f, 1.0f},
    {1.0f, 0.70980394f, 0.34509805f, 1.0f},
    {0.035686277f, 0.07411765f, 0.11529412f, 1.0f},
    {0.9f, 0.9f, 0.9f, 1.0f},
    {0.9f, 0.9f, 0.9f, 1.0f},
    {0.9f, 0.9f, 0.9f, 0.95f},
    {0.53333336f, 0.6313726f, 0.76470596f, 1.0f},
    {0.9f, 0.9f, 0.9f, 1.0f},
    {0.050980397f, 0.10588236f, 0.16470589f, 1.0f},
    {0.09411766f, 0.19607845f, 0.30588236f, 1.0f},
    {0.53333336f, 0.6313726f, 0.76470596f, 1.0f},
    {0.9f, 0.9f, 0.9f, 1.0f},
    {0.098039225f, 0.19607845f, 0.30588236f, 1.0f},
    {0.9f, 0.9f, 0.9f, 1.0f},
    {0.050980397f, 0.10588236f, 0.16470589f, 1.0f},
    {0.4f, 0.75f, 0.4f, 0.75f},
};

// Uses the same entry numbers as the classic table. Entries 3, 6, 7 and 8 are identical in both
// tables, so those roles look the same in either skin. Entry 0 goes from light grey in the classic
// table to near-black here.
const tul::UXColor JadelineSV1Colors[kSkinColourCount] = {
    {0.1f, 0.1f, 0.1f, 1.0f},
    {0.13176472f, 0.17882355f, 0.06588236f, 1.0f},
    {0.43921572f, 0.59607846f, 0.21960786f, 1.0f},
    {0.78431374f, 0.15294118f, 0.06666667f, 1.0f},
    {1.15f, 0.8162745f, 0.39686275f, 1.0f},
    {0.2854902f, 0.387451f, 0.1427451f, 1.0f},
    {0.9f, 0.9f, 0.9f, 1.0f},
    {0.9f, 0.9f, 0.9f, 1.0f},
    {0.9f, 0.9f, 0.9f, 0.95f},
    {0.83450985f, 1.132549f, 0.41725492f, 0.6f},
    {0.8f, 0.8f, 0.8f, 1.0f},
    {0.06588236f, 0.08941177f, 0.03294118f, 1.0f},
    {0.06588236f, 0.08941177f, 0.03294118f, 1.0f},
    {0.6588236f, 0.8941177f, 0.3294118f, 1.0f},
    {0.8f, 0.8f, 0.8f, 1.0f},
    {0.08784314f, 0.11921569f, 0.04392157f, 1.0f},
    {0.8f, 0.8f, 0.8f, 1.0f},
    {0.06588236f, 0.08941177f, 0.03294118f, 1.0f},
    {0.75f, 0.75f, 0.0f, 1.0f},
};

// The five colours run from darkest to lightest, and entry 0 is the same colour as classic skin
// entry 2.
const tul::UXColor GenLookAndFeel::ColorPalette[kPaletteSize] = {
    {0.050980397f, 0.10588236f, 0.16470589f, 1.0f}, {0.10588236f, 0.14901961f, 0.23137257f, 1.0f},
    {0.25490198f, 0.3529412f, 0.4666667f, 1.0f},    {0.4666667f, 0.5529412f, 0.6627451f, 1.0f},
    {0.87843144f, 0.882353f, 0.86666673f, 1.0f},
};

const tul::UXColor* skinTable(const juce::Component* component) {
    // When around finds no editor, the classic table is returned, so a component painted outside
    // any editor still gets a complete 19-entry table.
    const EditorHost* editor = EditorHost::around(component);
    return editor != nullptr && editor->greenSkinShown() ? JadelineSV1Colors : NormalSV1Colors;
}

juce::Colour skinColour(const juce::Component* component, int entry) {
    // jlimit keeps any caller's entry inside the table: entry 25 reads entry 18 and entry -3 reads
    // entry 0, so a bad index shows the wrong colour instead of reading past the array.
    return tul::UXDrawContext::toColour(skinTable(component)[juce::jlimit(0, kSkinColourCount - 1, entry)]);
}

juce::Typeface::Ptr SV1getFont() {
    // As a function-local static it is built on the first call only, and C++ guarantees that
    // initialisation runs once even when several threads race to it. Every later caller shares the
    // same reference-counted typeface.
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor(BinaryData::JostSemiBold_ttf, BinaryData::JostSemiBold_ttfSize);
    return typeface;
}

juce::Font skinFont(float height) { return juce::Font(SV1getFont()).withHeight(height); }

juce::Font SV1LookAndFeel::getTextButtonFont(juce::TextButton&, int buttonHeight) {
    // The font is 80 % of the button height, so a 30 px button gets a 24 px font.
    return skinFont(0.8f * static_cast<float>(buttonHeight));
}

void SV1LookAndFeel::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                const juce::String& name) {
    // The header keeps a fixed 27 px height whatever the menu font is.
    g.setFont(skinFont(27.0f));
    g.setColour(findColour(juce::PopupMenu::headerTextColourId));
    // The text box starts 12 px in and ends 4 px before the right edge. It is only 80 % of the
    // area's height and justified bottom-left, so the text sits above a gap of about a fifth of
    // the area. A 40 px area gives a 32 px text box.
    g.drawFittedText(name, area.getX() + 12, area.getY(), area.getWidth() - 16,
                     static_cast<int>(static_cast<float>(area.getHeight()) * 0.8f), juce::Justification::bottomLeft, 1,
                     0.0f);
}

juce::Font SV1LookAndFeel::getPopupMenuFont() { return skinFont(22.0f); }

void SV1LookAndFeel::drawPopupMenuColumnSeparatorWithOptions(juce::Graphics& g, const juce::Rectangle<int>& bounds,
                                                             const juce::PopupMenu::Options&) {
    g.setColour(findColour(juce::PopupMenu::headerTextColourId));
    // setOpacity changes the colour that is already set, so it must come after setColour. A
    // setColour after it would bring back full opacity.
    g.setOpacity(0.1f);
    // The 1 px line at x + 2 sits in the middle of the 5 px separator column that the width
    // override below reserves, and it stops 4 px short of the top and of the bottom.
    g.drawRect(juce::Rectangle<float>(static_cast<float>(bounds.getX() + 2), static_cast<float>(bounds.getY() + 4),
                                      1.0f, static_cast<float>(bounds.getHeight() - 8)),
               1.0f);
}

// Must stay in step with the x + 2 offset used when the separator is drawn.
int SV1LookAndFeel::getPopupMenuColumnSeparatorWidthWithOptions(const juce::PopupMenu::Options&) { return 5; }

void SV1LookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                  juce::ComboBox& box) {
    // Inside a ChoicePropertyComponent the box is drawn with square corners so it lines up with
    // the property row; anywhere else the corner radius is 3 px.
    const float corner = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;
    g.setColour(box.findColour(juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), corner);
    g.setColour(box.findColour(juce::ComboBox::outlineColourId));
    // The half-pixel offset and the size less one put the 1 px outline on pixel centres inside the
    // box. The max(0, ...) keeps the size from going negative for a box 0 px wide or high.
    g.drawRoundedRectangle(0.5f, 0.5f, static_cast<float>(std::max(0, width - 1)),
                           static_cast<float>(std::max(0, height - 1)), corner, 1.0f);

    const float h = static_cast<float>(height);
    // The arrow geometry scales with the height only. For a 24 px box, x0 = width - 15, y0 = 9, aw
    // = 9 and ah = 6, so the arrow runs from (x0, 9) down to (x0 + 4, 15) and back up to (x0 + 9,
    // 9).
    const int x0 = static_cast<int>(static_cast<float>(width) - 0.65f * h);
    const int y0 = static_cast<int>(0.375f * h);
    const int aw = static_cast<int>(0.4f * h);
    const int ah = static_cast<int>(0.25f * h);
    juce::Path arrow;
    arrow.startNewSubPath(static_cast<float>(x0), static_cast<float>(y0));
    arrow.lineTo(static_cast<float>(x0 + aw / 2), static_cast<float>(y0 + ah));
    arrow.lineTo(static_cast<float>(x0 + aw), static_cast<float>(y0));
    // A disabled box shows its arrow at 20 % alpha instead of 90 %.
    g.setColour(box.findColour(juce::ComboBox::arrowColourId).withAlpha(box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath(arrow, juce::PathStrokeType(2.0f));
}

juce::Font SV1LookAndFeel::getComboBoxFont(juce::ComboBox& box) {
    // The font is 75 % of the box height but never below 16 px: a 20 px box gets 16 px and a 32 px
    // box gets 24 px.
    return skinFont(std::max(0.75f * static_cast<float>(box.getHeight()), 16.0f));
}

juce::PopupMenu::Options SV1LookAndFeel::getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label&) {
    // The selected id is used both to scroll to and to highlight the current item (0 when nothing
    // is selected). The menu is at least as wide as the box and always has one column, which keeps
    // the 5 px separators from appearing in combo menus.
    return juce::PopupMenu::Options()
        .withTargetComponent(&box)
        .withParentComponent(popupParent.getComponent())
        .withItemThatMustBeVisible(box.getSelectedId())
        .withInitiallySelectedItem(box.getSelectedId())
        .withMinimumWidth(box.getWidth())
        .withMaximumNumColumns(1);
}

void SV1LookAndFeel::drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header,
                                           const juce::String& name, int, int width, int height, bool, bool, int) {
    // Sort direction, hover and press state are ignored: every column shows only its name, centred
    // on one line, in the skin font at 90 % of the header height.
    g.setColour(header.findColour(juce::TableHeaderComponent::textColourId));
    g.setFont(skinFont(0.9f * static_cast<float>(height)));
    g.drawFittedText(name, 0, 0, width, height, juce::Justification::centred, 1, 0.0f);
}

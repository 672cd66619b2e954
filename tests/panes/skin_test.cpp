// The skin: both colour tables and the palette as drawn, the lookup through
// the parents to the editor, the skin typeface and the look-and-feel.
#include "rig.h"

#include "ui/toolkit/SV1LookAndFeel.h"

using namespace sv1test;

// Each entry of both skin tables, passed through drawn, must give exactly the listed 32-bit ARGB
// value; the alpha byte is part of the comparison, so entries below full opacity must keep their
// alpha.
TEST(Skin, TablesDrawAsTheirArgbColours) {
    // clang-format off
    const juce::uint32 classic[kSkinColourCount] = {
        0xFFE6E6E6, 0xFF88A1C3, 0xFF0D1B2A, 0xFFC82711, 0xFFFFB558, 0xFF09131D, 0xFFE6E6E6,
        0xFFE6E6E6, 0xF2E6E6E6, 0xFF88A1C3, 0xFFE6E6E6, 0xFF0D1B2A, 0xFF18324E, 0xFF88A1C3,
        0xFFE6E6E6, 0xFF19324E, 0xFFE6E6E6, 0xFF0D1B2A, 0xBF66BF66};
    const juce::uint32 green[kSkinColourCount] = {
        0xFF1A1A1A, 0xFF222E11, 0xFF709838, 0xFFC82711, 0xFFFFD065, 0xFF496324, 0xFFE6E6E6,
        0xFFE6E6E6, 0xF2E6E6E6, 0x99D5FF6A, 0xFFCCCCCC, 0xFF111708, 0xFF111708, 0xFFA8E454,
        0xFFCCCCCC, 0xFF161E0B, 0xFFCCCCCC, 0xFF111708, 0xFFBFBF00};
    // clang-format on
    for (int i = 0; i < kSkinColourCount; ++i) {
        // One loop checks both tables, so each needs kSkinColourCount entries; the index in the
        // message names the entry that differs.
        EXPECT_EQ(drawn(NormalSV1Colors[i]).getARGB(), classic[i]) << "classic entry " << i;
        EXPECT_EQ(drawn(JadelineSV1Colors[i]).getARGB(), green[i]) << "green entry " << i;
    }
    const juce::uint32 palette[GenLookAndFeel::kPaletteSize] = {0xFF0D1B2A, 0xFF1B263B, 0xFF415A77, 0xFF778DA9,
                                                                0xFFE0E1DD};
    for (int i = 0; i < GenLookAndFeel::kPaletteSize; ++i)
        EXPECT_EQ(drawn(GenLookAndFeel::ColorPalette[i]).getARGB(), palette[i]) << "palette entry " << i;
    // A new widget starts with palette entry 4.
    GenComponent w;
    // A freshly built GenComponent is compared with the last palette value, which is index 4 of
    // the five.
    EXPECT_EQ(drawn(w.labelColour).getARGB(), palette[4]);
}

TEST_F(EditorTest, ComponentsTakeTheTableOfTheirNearestEditor) {
    const auto p = std::make_unique<PluginProcessor>();
    juce::Component loose, nested;
    // A component with no editor among its parents, or no component at all, falls back to the
    // classic table.
    EXPECT_EQ(skinTable(&loose), NormalSV1Colors);
    EXPECT_EQ(skinTable(nullptr), NormalSV1Colors);

    auto editor = openEditor(*p);
    // nested sits two levels below a main pane, so the lookup has to climb more than one parent to
    // reach the editor.
    editor->mainPanes[0].addAndMakeVisible(loose);
    loose.addAndMakeVisible(nested);
    EXPECT_EQ(skinTable(&nested), NormalSV1Colors);
    // Nothing is re-added after the switch, so the table must be read from the editor at each
    // lookup.
    editor->setJadeline(true);
    EXPECT_EQ(skinTable(&nested), JadelineSV1Colors);
    EXPECT_EQ(skinTable(editor.get()), JadelineSV1Colors);
    // A pane taken off screen is outside the editor until shown again.
    editor->showInUpperArea(editor->osc1Panes[0]);
    // With the oscillator pane shown in the upper area, the main pane holding loose no longer
    // leads to the editor, and the lookup falls back to classic.
    EXPECT_EQ(skinTable(&nested), NormalSV1Colors);
    // Detaches loose from the pane before the editor goes out of scope.
    editor->mainPanes[0].removeChildComponent(&loose);
}

TEST(Skin, TheTypefaceIsTheEmbeddedJostMadeOnce) {
    const juce::Typeface::Ptr first = SV1getFont();
    ASSERT_NE(first, nullptr);
    // Both calls must return the same typeface object, so the font is built once and reused.
    EXPECT_EQ(first.get(), SV1getFont().get());
    EXPECT_EQ(first->getName(), "Jost");
    EXPECT_EQ(skinFont(22.0f).getTypefacePtr().get(), first.get());
    EXPECT_EQ(skinFont(22.0f).getHeight(), 22.0f);
}

TEST_F(EditorTest, LookAndFeelFontsAndComboBoxes) {
    SV1LookAndFeel lnf;
    juce::ComboBox box;
    juce::TextButton button;
    struct Case {
        int height;
        float comboFont;
    };
    // The expected heights fit three quarters of the box height with a floor of 16: 40 gives 30,
    // while 20 (15) and 12 (9) both give 16.
    for (const Case& c : {Case{20, 16.0f}, Case{40, 30.0f}, Case{12, 16.0f}}) {
        box.setSize(100, c.height);
        EXPECT_EQ(lnf.getComboBoxFont(box).getHeight(), c.comboFont) << c.height;
        EXPECT_EQ(lnf.getComboBoxFont(box).getTypefacePtr().get(), SV1getFont().get());
    }
    // A button height of 50 gives a 40 font, four fifths of the height.
    EXPECT_EQ(lnf.getTextButtonFont(button, 50).getHeight(), 40.0f);
    EXPECT_EQ(lnf.getPopupMenuFont().getHeight(), 22.0f);
    EXPECT_EQ(lnf.getPopupMenuColumnSeparatorWidthWithOptions({}), 5);

    // The arrow of a 100 x 40 box: a V from (74, 15) down to (82, 25) and up
    // to (90, 15).
    box.setSize(100, 40);
    box.setColour(juce::ComboBox::backgroundColourId, juce::Colours::black);
    box.setColour(juce::ComboBox::outlineColourId, juce::Colours::black);
    box.setColour(juce::ComboBox::arrowColourId, juce::Colours::white);
    juce::Image image(juce::Image::ARGB, 100, 40, true);
    juce::Graphics g(image);
    // With a black background and outline and a white arrow, only arrow pixels pass the brightness
    // test.
    lnf.drawComboBox(g, 100, 40, false, 0, 0, 0, 0, box);
    auto bright = [&](int x, int y) { return image.getPixelAt(x, y).getBrightness() > 0.5f; };
    // Tip of the V, then a point halfway up each arm.
    EXPECT_TRUE(bright(82, 24));
    EXPECT_TRUE(bright(78, 20));
    EXPECT_TRUE(bright(86, 20));
    EXPECT_FALSE(bright(82, 17)); // inside the V
    EXPECT_FALSE(bright(82, 28)); // below its tip
    EXPECT_FALSE(bright(70, 20));

    // Popup options of a combo box: inside the popup parent, at least as
    // wide as the box, one column, the selection visible.
    juce::Component parent;
    // The options must name this component as their parent.
    lnf.popupParent = &parent;
    box.addItem("one", 1);
    box.addItem("two", 2);
    // Item 2 is chosen without notifying listeners; the options must keep it visible and initially
    // selected.
    box.setSelectedId(2, juce::dontSendNotification);
    juce::Label label;
    const juce::PopupMenu::Options options = lnf.getOptionsForComboBoxPopupMenu(box, label);
    EXPECT_EQ(options.getTargetComponent(), &box);
    EXPECT_EQ(options.getParentComponent(), &parent);
    EXPECT_EQ(options.getMinimumWidth(), 100);
    EXPECT_EQ(options.getMaximumNumColumns(), 1);
    EXPECT_EQ(options.getItemThatMustBeVisible(), 2);
    EXPECT_EQ(options.getInitiallySelectedItemId(), 2);
    // A standard item height of 0 leaves item heights to the menu's defaults.
    EXPECT_EQ(options.getStandardItemHeight(), 0);
}

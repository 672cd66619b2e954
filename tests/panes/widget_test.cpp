// The widget base: placement from design units, the text band in its four
// positions, the right-press hook, popup options, and the image-button
// wrapper the logos are built on.
// Cases that need no window; those that do are in tests/editor/widget_test.cpp.
#include "rig.h"
#include "widget_cases.h"

#include "BinaryData.h"
#include "ui/toolkit/SV1LookAndFeel.h"
#include "ui/toolkit/SV1Widgets.h"

using namespace sv1test;

namespace {

// The widget painted on black.
juce::Image paintOnBlack(GenComponent& w) {
    juce::Image image(juce::Image::ARGB, w.getWidth(), w.getHeight(), true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::black);
    w.paintEntireComponent(g, false);
    return image;
}

} // namespace

TEST_F(EditorTest, WidgetsArePlacedFromDesignUnits) {
    GenComponent w;
    w.setScaledBounds(10, 20, 65, 85, 1.5f);
    EXPECT_EQ(w.getBounds(), juce::Rectangle<int>(15, 30, 97, 127));
    EXPECT_EQ(w.layoutScale, 1.5f);
    // Each product truncated toward zero on its own.
    w.setScaledBounds(3, 3, 3, 3, 0.7f);
    EXPECT_EQ(w.getBounds(), juce::Rectangle<int>(2, 2, 2, 2));
}

TEST_F(EditorTest, TheTextBandIsDrawnWhereItsModeSays) {
    GenComponent w;
    w.setUpSkinFont(15.0f);
    w.setLabel("Cutoff");
    w.labelColour = {1.0f, 1.0f, 1.0f, 1.0f};

    // Mode 2 at scale 2 in a 100 x 80 widget: centred in (-20, 34, 140, 30).
    w.setBounds(0, 0, 100, 80);
    w.layoutScale = 2.0f;
    w.labelMode = 2;
    juce::Rectangle<int> ink = inkOf(paintOnBlack(w), juce::Colours::black);
    EXPECT_EQ(w.font.size, 30); // 2 x 15
    EXPECT_EQ(w.textSize, 30);
    EXPECT_GE(ink.getY(), 34);
    EXPECT_LE(ink.getBottom(), 64);
    EXPECT_NEAR(ink.getCentreX(), 50, 2);

    // Mode 1: below the top offset, centred.
    w.labelMode = 1;
    w.layoutScale = 1.5f;
    ink = inkOf(paintOnBlack(w), juce::Colours::black);
    EXPECT_EQ(w.font.size, 22); // 1.5 x 15 truncated
    EXPECT_GE(ink.getY(), 12);  // offset 8 x 1.5
    EXPECT_LT(ink.getY(), 20);
    EXPECT_NEAR(ink.getCentreX(), 50, 2);

    // Mode 3 with offset 150 at scale 1: right-aligned, ending at x 135.
    w.setBounds(0, 0, 300, 40);
    w.layoutScale = 1.0f;
    w.labelMode = 3;
    w.labelOffset = 150.0f;
    ink = inkOf(paintOnBlack(w), juce::Colours::black);
    EXPECT_LE(ink.getRight(), 136); // the last glyph's edge may shade one more pixel
    EXPECT_GT(ink.getRight(), 128);

    // Mode 4: starting at the offset, left-aligned.
    w.labelMode = 4;
    w.labelOffset = 40.0f;
    ink = inkOf(paintOnBlack(w), juce::Colours::black);
    EXPECT_GE(ink.getX(), 40);
    EXPECT_LT(ink.getX(), 45);

    // Other modes draw nothing.
    for (int mode : {0, 5}) {
        w.labelMode = mode;
        EXPECT_TRUE(inkOf(paintOnBlack(w), juce::Colours::black).isEmpty()) << mode;
    }
}

TEST_F(EditorTest, AValueTextReplacesTheLabelInTheValueColour) {
    GenComponent w;
    w.setUpSkinFont(15.0f);
    w.setBounds(0, 0, 120, 60);
    w.setLabel("Cutoff");
    w.labelColour = {1.0f, 0.0f, 0.0f, 1.0f};
    w.valueColour = {0.0f, 1.0f, 0.0f, 1.0f};
    auto strongest = [&](bool green) {
        const juce::Image image = paintOnBlack(w);
        int best = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x) {
                const juce::Colour c = image.getPixelAt(x, y);
                best = std::max<int>(best, green ? c.getGreen() : c.getRed());
            }
        return best;
    };
    EXPECT_GT(strongest(false), 200);
    EXPECT_EQ(strongest(true), 0);
    w.valueText = "1.2 kHz";
    EXPECT_EQ(strongest(false), 0);
    EXPECT_GT(strongest(true), 200);
    w.valueText.clear();
    EXPECT_GT(strongest(false), 200);

    // Without the skin-font set-up the font record says so.
    GenComponent plain;
    plain.setBounds(0, 0, 50, 50);
    plain.setLabel("x");
    paintOnBlack(plain);
    EXPECT_STREQ(plain.textName, "unknown");
    EXPECT_FALSE(plain.font.valid);
}

TEST_F(EditorTest, PopupOptionsTargetTheWidgetInsideItsTopMostAncestor) {
    GenComponent w;
    EXPECT_EQ(w.getOptionsForPopupMenu().getTargetComponent(), &w);
    EXPECT_EQ(w.getOptionsForPopupMenu().getParentComponent(), &w);
    juce::Component top, middle;
    top.addAndMakeVisible(middle);
    middle.addAndMakeVisible(w);
    EXPECT_EQ(w.getOptionsForPopupMenu().getParentComponent(), &top);
}

TEST_F(EditorTest, ImageButtonsPlaceTheirImageInsideInsetsAndTheTextBand) {
    GenImageButton b;
    b.setImageData(BinaryData::gray_horizontal_out_png, BinaryData::gray_horizontal_out_pngSize,
                   BinaryData::gray_horizontal_in_png, BinaryData::gray_horizontal_in_pngSize);
    // The widget takes the image's size until it is placed.
    EXPECT_EQ(b.getWidth(), 300);
    EXPECT_EQ(b.getHeight(), 160);

    b.insets = {6, 6, 19, -7};
    b.setScaledBounds(0, 0, 130, 80, 1.0f);
    EXPECT_EQ(b.button.getBounds(), juce::Rectangle<int>(6, 19, 118, 68));
    b.setLabel("Init");
    b.labelMode = 2;
    b.labelHeight = 20.0f;
    b.labelOffset = 8.0f;
    b.setScaledBounds(0, 0, 130, 80, 1.0f);
    EXPECT_EQ(b.button.getBounds(), juce::Rectangle<int>(6, 19, 118, 40));

    // A negative height follows the image, plus the band of a label below.
    b.insets = {};
    b.setScaledBounds(0, 0, 150, -1, 1.0f);
    EXPECT_EQ(b.getHeight(), 108);
    b.setLabel({});
    b.setScaledBounds(0, 0, 150, -1, 1.0f);
    EXPECT_EQ(b.getHeight(), 80);
    b.setScaledBounds(10, 10, 150, -1, 0.5f);
    EXPECT_EQ(b.getBounds(), juce::Rectangle<int>(5, 5, 75, 40));

    // Label mode 4: a picture of the widget's height at its left edge.
    GenImageButton led;
    led.setImageData(BinaryData::led_off_png, BinaryData::led_off_pngSize, nullptr, 0);
    led.setLabel("On");
    led.labelMode = 4;
    led.setScaledBounds(0, 0, 130, 18, 2.0f);
    EXPECT_EQ(led.button.getBounds(), juce::Rectangle<int>(0, 0, 36, 36));
}

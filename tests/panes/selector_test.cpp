// The generic wrappers' placement and the selectors: combo boxes bound
// through their binding (item id = value index + 1), the LED selector's rows
// and step button, the popup button's toggle and menu, each value set as one
// complete host gesture; bindings the tree cannot make are refused.
// Cases that need no window; those that do are in tests/editor/selector_test.cpp.
#include "selector_cases.h"
#include "synth/DSPParams.h"
#include "widget_rig.h"

#include "ui/toolkit/SV1Controls.h"
#include "ui/toolkit/SV1LookAndFeel.h"

using namespace sv1test;

namespace {

// The value text's ink: the button's own paint without a label, above its
// image.
juce::Rectangle<int> inkOfText(SV1PopupButton& b) {
    juce::Image image(juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
    juce::Graphics g(image);
    b.paint(g);
    return inkOf(image, juce::Colours::transparentBlack);
}

} // namespace

TEST_F(EditorTest, TextEditorsAndComboBoxesPlaceTheirControlBesideTheirLabel) {
    GenTextEditor text;
    text.setScaledBounds(0, 0, 300, 30, 1.0f);
    EXPECT_FLOAT_EQ(text.editor.getFont().getHeight(), 18.0f); // 0.6 x 30
    EXPECT_EQ(text.editor.getBounds(), juce::Rectangle<int>(0, 0, 300, 30));
    text.fontHeightFactor = 0.0f;
    text.setLabel("Name");
    text.setScaledBounds(0, 0, 400, 30, 1.0f);
    EXPECT_FLOAT_EQ(text.editor.getFont().getHeight(), 24.0f); // the label size
    EXPECT_EQ(text.editor.getBounds(), juce::Rectangle<int>(150, 0, 250, 30));

    struct Case {
        const char* label;
        int mode;
        juce::Rectangle<int> box;
    };
    for (const Case& c : {Case{"Tuning", 2, {5, 20, 140, 24}}, Case{"Tuning", 1, {5, 48, 140, 24}},
                          Case{"", 2, {0, 0, 150, 85}}, Case{"Bank:", 3, {150, 0, 0, 85}}}) {
        GenComboBox box;
        box.labelHeight = 22.0f;
        box.labelMode = c.mode;
        box.labelOffset = c.mode == 3 ? 150.0f : 8.0f;
        box.setLabel(c.label);
        box.setScaledBounds(0, 0, 150, 85, 1.0f);
        EXPECT_EQ(box.comboBox.getBounds(), c.box) << c.label << " " << c.mode;
    }
}

// A binding the tree cannot make (no such parameter, or one that is no
// choice) is refused: the box stays as it was.
TEST_F(EditorTest, AComboBoxRefusesAParameterThatIsMissingOrNoChoice) {
    const auto p = std::make_unique<PluginProcessor>();
    for (const juce::String& suffix : {juce::String("_P9"), juce::String()}) {
        GenComboBox box;
        box.comboBox.addItem("kept", 1);
        box.attachParam(p->parameters, suffix.isEmpty() ? DSPParams::kFilterFreq : DSPParams::kGlideType, suffix);
        EXPECT_EQ(box.attachment, nullptr) << suffix;
        EXPECT_EQ(box.comboBox.getNumItems(), 1);
        box.comboBox.setSelectedId(1); // still a working list
        EXPECT_EQ(box.comboBox.getText(), "kept");
    }
}

TEST_F(EditorTest, ASkinnedComboBoxTakesTheSkinsFaceAtItsNextPaint) {
    ShownEditor w;
    SV1ComboBox box;
    w.e().addAndMakeVisible(box);
    box.setScaledBounds(10, 10, 150, 85, 1.0f);
    const juce::Rectangle<int> face = box.comboBox.getBounds();
    for (const bool green : {false, true, false}) {
        w.e().setJadeline(green);
        const juce::Colour expected = green ? juce::Colour(0xff111708) : juce::Colour(0xff18324e);
        const juce::Image image = box.createComponentSnapshot(box.getLocalBounds());
        EXPECT_EQ(image.getPixelAt(face.getX() + 4, face.getCentreY()), expected) << green;
        EXPECT_EQ(box.labelColour.r, (green ? JadelineSV1Colors : NormalSV1Colors)[0].r);
    }
}

TEST_F(EditorTest, AnLEDSelectorStacksItsValuesAboveItsStepButton) {
    SV1LEDSelector selector(DSPParams::kLfo1Waveform, false);
    ASSERT_EQ(selector.ledCount, 5);
    selector.setScaledBounds(0, 0, 65, -1, 1.0f);
    EXPECT_EQ(selector.getHeight(), 155); // 20 - 28 + 8 + 65 + 5 x 18
    EXPECT_EQ(selector.stepButton.getBounds(), juce::Rectangle<int>(0, 72, 65, 65));
    EXPECT_EQ(selector.stepButton.button.getBounds(), juce::Rectangle<int>(18, 22, 29, 29));
    for (int value = 0; value < 5; ++value)
        EXPECT_EQ(selector.leds[static_cast<std::size_t>(value)]->getBounds(),
                  juce::Rectangle<int>(14, (4 - value) * 18, 51, 18))
            << value;
    EXPECT_EQ(selector.leds[0]->labelText, "Sine");
    selector.setScaledBounds(0, 0, 65, 165, 1.0f);
    EXPECT_EQ(selector.ledSpacing, 20);

    SV1LEDSelector single(DSPParams::kOsc1PitchMode, true);
    single.setScaledBounds(0, 0, 65, -1, 1.0f);
    ASSERT_EQ(single.ledCount, 1);
    EXPECT_EQ(single.leds[0]->getBounds(), juce::Rectangle<int>(0, 0, 65, 18));
    EXPECT_EQ(single.getHeight(), 83);

    // No LEDs (a record without values) and an explicit height: the rows
    // keep their height, nothing divides by zero, presses do nothing.
    SV1LEDSelector none(DSPParams::kFilterFreq, false);
    EXPECT_EQ(none.ledCount, 0);
    none.setScaledBounds(0, 0, 65, 150, 1.0f);
    EXPECT_EQ(none.ledSpacing, 18);
}

TEST_F(EditorTest, APopupButtonBreaksALongTwoWordValueIntoTwoLines) {
    SV1PopupButton b(0);
    b.setScaledBounds(0, 0, 130, 80, 1.0f);
    struct Case {
        const char* text;
        bool twoLines;
    };
    int oneLineHeight = 0;
    // Shorter than 11 characters, or not two words: one line.
    for (const Case& c : {Case{"Poly Fast", false}, Case{"Slow glide up now", false}, Case{"Mono Legato", true},
                          Case{"Retrigger Port", true}}) {
        b.valueString = c.text;
        const juce::Rectangle<int> ink = inkOfText(b);
        ASSERT_FALSE(ink.isEmpty()) << c.text;
        if (oneLineHeight == 0)
            oneLineHeight = ink.getHeight();
        EXPECT_EQ(ink.getHeight() > oneLineHeight + 5, c.twoLines) << c.text << " " << ink.toString();
    }
}

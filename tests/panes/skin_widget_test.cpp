// The skin's buttons, LEDs, text widgets and table base: buttons act on the
// press of the left button, toggles latch and triggers light while held,
// layouts from design units, and colours that follow the skin at the next
// paint.
// Cases that need no window; those that do are in tests/editor/skin_widget_test.cpp.
#include "skin_widget_cases.h"
#include "widget_rig.h"

#include "ui/toolkit/SV1LookAndFeel.h"
#include "ui/toolkit/SV1Widgets.h"

using namespace sv1test;

namespace {

int brightness(juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }

// The brightest pixel of a component as painted.
juce::Colour brightest(juce::Component& c) {
    const juce::Image image = c.createComponentSnapshot(c.getLocalBounds());
    juce::Colour best = juce::Colours::black;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (brightness(image.getPixelAt(x, y)) > brightness(best))
                best = image.getPixelAt(x, y);
    return best;
}

} // namespace

TEST_F(EditorTest, LEDsLightByToggleStateOrBrightnessAndTakeNoClicks) {
    SV1LED red(0), green(1), amber(2), unknown(7);
    for (SV1LED* led : {&red, &green, &amber, &unknown})
        led->setScaledBounds(0, 0, 40, 40, 1.0f);
    const juce::Colour off = brightest(red);
    for (auto [led, channel] : {std::pair<SV1LED*, int>{&red, 0}, {&green, 1}, {&amber, 0}}) {
        led->button.setToggleState(true, juce::dontSendNotification);
        const juce::Colour on = brightest(*led);
        const int component[] = {on.getRed(), on.getGreen(), on.getBlue()};
        EXPECT_GT(brightness(on), brightness(off) + 100);
        EXPECT_EQ(*std::max_element(std::begin(component), std::end(component)), component[channel]);
    }
    unknown.button.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(brightest(unknown), off);
    bool self = true, children = true;
    red.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self || children);

    SV1DimmableLED dimmable;
    dimmable.setBounds(0, 0, 40, 40);
    const juce::Colour dark = brightest(dimmable);
    dimmable.brightness = 1.0f;
    const juce::Colour full = brightest(dimmable);
    dimmable.brightness = 0.5f;
    const juce::Colour half = brightest(dimmable);
    EXPECT_GT(full.getRed(), half.getRed() + 20);
    EXPECT_GT(half.getRed(), dark.getRed() + 20);
}

TEST_F(EditorTest, TextWidgetsTakeTheSkinsColoursAtTheNextPaint) {
    ShownEditor w;
    SV1TextView view(false);
    SV1TextField field;
    SV1TextButton button;
    for (juce::Component* c : {static_cast<juce::Component*>(&view), static_cast<juce::Component*>(&field),
                               static_cast<juce::Component*>(&button)})
        w.e().addAndMakeVisible(c);
    view.setScaledBounds(100, 100, 300, 100, 1.0f);
    field.setScaledBounds(100, 250, 300, 30, 1.0f);
    button.setScaledBounds(100, 300, 110, 30, 1.0f);
    view.editor.setText("WWW");
    field.editor.setText("Name");

    for (const bool green : {false, true}) {
        w.e().setJadeline(green);
        const tul::UXColor* table = green ? JadelineSV1Colors : NormalSV1Colors;
        const juce::Image image = view.createComponentSnapshot(view.getLocalBounds());
        EXPECT_EQ(image.getPixelAt(250, 80), drawn(table[17])) << green; // the background
        const juce::Colour text = brightest(view);
        EXPECT_LE(std::abs(brightness(text) - brightness(drawn(table[16]))), 12) << text.toDisplayString(true);
        // The field's face is entry 17 made lighter.
        const juce::Image fieldImage = field.createComponentSnapshot(field.getLocalBounds());
        const juce::Colour face = fieldImage.getPixelAt(290, 15);
        EXPECT_EQ(face, drawn(table[17]).withLightness(0.2f)) << green;
        EXPECT_GT(face.getPerceivedBrightness(), drawn(table[17]).getPerceivedBrightness());
        EXPECT_EQ(field.editor.findColour(juce::TextEditor::focusedOutlineColourId), drawn(table[16]));
        button.createComponentSnapshot(button.getLocalBounds());
        EXPECT_EQ(button.button.findColour(juce::TextButton::buttonColourId), drawn(table[2]).withLightness(0.2f));
    }

    // A text view shows its text from the top-left corner and takes no typing.
    const juce::Rectangle<int> ink =
        inkOf(view.createComponentSnapshot(view.getLocalBounds()), drawn(JadelineSV1Colors[17]));
    EXPECT_LT(ink.getX(), 10);
    EXPECT_LT(ink.getY(), 10);
    EXPECT_TRUE(view.editor.isReadOnly());
    view.editor.keyPressed(juce::KeyPress('x'));
    EXPECT_EQ(view.editor.getText(), "WWW");
    EXPECT_FLOAT_EQ(view.editor.getFont().getHeight(), 22.0f);
}

// The pane bases: binding widgets to parameter records, typed values, the
// base layout, the design grid and the section headers.
#include "rig.h"

#include "ui/toolkit/ParameterPane.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <vector>

using namespace sv1test;

namespace {

// A widget that records how the pane bound it.
struct BindingProbe : GenComponent {
    void attachParam(juce::AudioProcessorValueTreeState& tree, int record, juce::String suffix) override {
        attachedRecord = record;
        id = PluginProcessor::getFullParamName(record, 0) + suffix;
        parameterExists = tree.getParameter(id) != nullptr;
    }
    void setBipolar(bool b) override { bipolar = b; }
    void setTextFromValueFunction(std::function<juce::String(double)> f) override { textFromValue = std::move(f); }
    void setValueFromTextFunction(std::function<double(const juce::String&)> f) override {
        valueFromText = std::move(f);
    }

    int attachedRecord = -2;
    juce::String id;
    bool parameterExists = false;
    bool bipolar = false;
    std::function<juce::String(double)> textFromValue;
    std::function<double(const juce::String&)> valueFromText;
};

// A page of one part with nothing of its own.
struct TestPage : ParameterPane {
    TestPage(PluginProcessor& p, int part) : ParameterPane(p, part) {}
};

// A page that paints one section header in red, at (20, 10) over 300
// units, on white.
struct HeaderPage : ParameterPane {
    HeaderPage(PluginProcessor& proc, const char* headerTitle) : ParameterPane(proc, 0), title(headerTitle) {}
    void paint(juce::Graphics& g) override {
        g.fillAll(juce::Colours::white);
        tul::UXDrawContext ctx(g, *this);
        drawHeader(ctx, title, {20, 10, 300, 0}, rightText, {1.0f, 0.0f, 0.0f, 1.0f});
    }
    const char* title;
    const char* rightText = nullptr;
};

} // namespace

TEST_F(EditorTest, WidgetsBindToTheHostParameterOfTheirPart) {
    const auto p = std::make_unique<PluginProcessor>();
    struct Case {
        int pagePart, record, part;
        const char* id;
    };
    // clang-format off
    const Case cases[] = {
        {3, 132, -1, "FilterFreq_P3"},     // sound record of the page's part
        {3, 216, -1, "MasterVolume"},      // exists once
        {3, 242, 0, "SelectedInstrument"}, // the single part's or a once-only record
        {3, 188, 5, "InstEnable_P5"},      // one instrument
        {0, 132, -1, "FilterFreq"},
        {4, 208, -1, "InstVoiceAllocMode_P4"},
    };
    // clang-format on
    for (const Case& c : cases) {
        TestPage page(*p, c.pagePart);
        BindingProbe w;
        page.addComponent(&w, c.record, c.part);
        EXPECT_EQ(w.id, c.id);
        EXPECT_TRUE(w.parameterExists) << c.id;
        EXPECT_EQ(w.attachedRecord, c.record);
        EXPECT_EQ(w.getParentComponent(), &page);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(page.getIndexOfChildComponent(&w), page.getNumChildComponents() - 1);
    }

    // Label and bipolar flag from the table; a record beyond it is unknown.
    TestPage page(*p, 0);
    BindingProbe octave, cutoff, beyond;
    page.addComponent(&octave, 0, -1);
    page.addComponent(&cutoff, 132, -1);
    page.addComponent(&beyond, 300, -1);
    EXPECT_EQ(octave.labelText, "Octave");
    EXPECT_TRUE(octave.bipolar);
    EXPECT_FALSE(cutoff.bipolar);
    EXPECT_EQ(beyond.labelText, "unknown");
    EXPECT_EQ(beyond.id, "unknown");
    EXPECT_EQ(octave.textFromValue(2.0), EditorPane::textFromValue(0, 2.0));
    EXPECT_EQ(cutoff.valueFromText("64"), 0.5);
}

TEST_F(EditorTest, PanesRecordEveryBindingAndTheLastOnePerRecord) {
    const auto p = std::make_unique<PluginProcessor>();
    TestPage page(*p, 0);
    BindingProbe first, second;
    page.addComponent(&first, 132, -1);
    page.addComponent(&second, 132, -1);
    ASSERT_EQ(page.elements.size(), 2u);
    EXPECT_EQ(page.elements[0]->widget, &first);
    EXPECT_EQ(page.elements[1]->widget, &second);
    EXPECT_FALSE(page.elements[0]->ownsWidget);
    EXPECT_EQ(page.elementsByIndex.at(132)->widget, &second);

    // The base layout places each element's design rectangle at the pane's
    // scale.
    page.designWidth = 200;
    page.elements[0]->designRect[0] = 10;
    page.elements[0]->designRect[1] = 20;
    page.elements[0]->designRect[2] = 65;
    page.elements[0]->designRect[3] = 85;
    page.setBounds(0, 0, 300, 100);
    EXPECT_EQ(page.scale, 1.5f);
    EXPECT_EQ(first.getBounds(), juce::Rectangle<int>(15, 30, 97, 127));
    // No design width: scale 1.
    page.designWidth = 0;
    page.setBounds(0, 0, 310, 100);
    EXPECT_EQ(page.scale, 1.0f);
}

TEST_F(EditorTest, TypedValuesFollowEachRecordsUnit) {
    struct Case {
        int record;
        const char* text;
        double value;
    };
    // clang-format off
    const Case cases[] = {
        {132, "64", 0.5},          // FilterFreq: 0 to 127 in 1/128
        {132, "200", 0.9921875},   // limited to 127
        {132, "-5", 0.0},
        {132, "no number", 0.0},
        {132, "nan", 0.0},
        {132, "1e999", 0.9921875},
        {0, "3", 5.0},             // Osc1Octave: -2 to 2
        {102, "0", 0.0078125},     // Lfo1Speed: 0 reads as 1
        {2, "-20", 0.34375},       // Osc1Detune: around 64
        {21, "7.9", 0.875},        // Osc1Volume: eighths
        {12, "30.7", 0.46875},     // Osc1Wave: truncated, 64ths
        {12, "99", 63.0 / 64.0},
        {161, "12.5", 12.5},       // AmpEnvAmnt: as typed
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(EditorPane::valueFromText(c.record, c.text), c.value) << c.record << " " << c.text;
}

TEST_F(EditorTest, ParameterPanesHaveThePartsSuffixAndTheGrid) {
    const auto p = std::make_unique<PluginProcessor>();
    TestPage single(*p, 0), fourth(*p, 4);
    EXPECT_EQ(single.idSuffix, "");
    EXPECT_EQ(fourth.idSuffix, "_P4");
    EXPECT_EQ(fourth.part, 4);
    EXPECT_EQ(fourth.cellWidth, 85);
    EXPECT_EQ(fourth.knobWidth, 65);

    // finalizeLayout gives the page its design size where it stands.
    single.designWidth = 1000;
    single.designHeight = 400;
    single.setBounds(0, 120, 17, 3);
    single.finalizeLayout();
    EXPECT_EQ(single.getBounds(), juce::Rectangle<int>(0, 120, 1000, 400));
}

TEST_F(EditorTest, SectionHeadersScaleWithThePane) {
    const auto p = std::make_unique<PluginProcessor>();
    struct Case {
        float scale;
        juce::Rectangle<int> bar;
        int titleSize, rightSize;
    };
    const Case cases[] = {{1.0f, {20, 10, 300, 16}, 21, 19}, {1.5f, {30, 15, 450, 24}, 31, 29}};
    for (const Case& c : cases) {
        HeaderPage page(*p, "FILTER");
        page.setBounds(0, 0, 600, 100);
        page.scale = c.scale;
        const juce::Image image = page.createComponentSnapshot(page.getLocalBounds());
        // The bar: red inside, white outside.
        EXPECT_EQ(image.getPixelAt(c.bar.getX(), c.bar.getBottom() - 1), juce::Colours::red);
        EXPECT_EQ(image.getPixelAt(c.bar.getRight() - 1, c.bar.getY()), juce::Colours::red);
        EXPECT_EQ(image.getPixelAt(c.bar.getX() - 1, c.bar.getY() + 2), juce::Colours::white);
        EXPECT_EQ(image.getPixelAt(c.bar.getX(), c.bar.getBottom()), juce::Colours::white);
        EXPECT_EQ(image.getPixelAt(c.bar.getRight(), c.bar.getY() + 2), juce::Colours::white);
        EXPECT_EQ(page.font.size, c.titleSize);
        EXPECT_TRUE(page.font.valid);
        // The title is drawn in skin entry 2 inside the bar's left part.
        const juce::Colour title = drawn(NormalSV1Colors[2]);
        bool titleInk = false;
        for (int x = c.bar.getX() + 8; x < c.bar.getX() + 60; ++x)
            for (int y = c.bar.getY(); y < c.bar.getBottom(); ++y)
                titleInk |= image.getPixelAt(x, y) == title;
        EXPECT_TRUE(titleInk);

        page.rightText = "Solo Off";
        page.createComponentSnapshot(page.getLocalBounds());
        EXPECT_EQ(page.font.size, c.rightSize);
    }
}

// A header's right-hand text ("Solo Off" on the oscillator and main pages)
// fits its box at scale 1 and so at every scale: drawn whole, never cut to
// an ellipsis. At scale 1 the box stands where it always did: its centre 19
// units plus half the text's width at the font's own height before the
// bar's end.
TEST_F(EditorTest, AHeadersRightHandTextIsWholeAtEveryScale) {
    const auto p = std::make_unique<PluginProcessor>();
    const juce::Colour bar = juce::Colours::red;
    // The ink of the right-hand half of the bar, where the text stands.
    auto rightInk = [&](const juce::Image& image, float s) {
        const juce::Rectangle<int> half(static_cast<int>(170 * s), static_cast<int>(10 * s) + 1,
                                        static_cast<int>(150 * s) - 1, static_cast<int>(16 * s) - 2);
        return inkOf(image.getClippedImage(half), bar) + half.getPosition();
    };
    for (const char* text : {"Solo Off", "Solo On"}) {
        for (const float s : {1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.5f, 3.0f}) {
            SCOPED_TRACE(juce::String(text) + " at " + juce::String(s));
            HeaderPage page(*p, "OSCILLATOR 1");
            page.setBounds(0, 0, static_cast<int>(340 * s), static_cast<int>(40 * s));
            page.scale = s;
            page.rightText = text;
            const juce::Rectangle<int> ink = rightInk(page.createComponentSnapshot(page.getLocalBounds()), s);

            // The whole text in the same font and size, drawn freely.
            const juce::Font font = skinFont(static_cast<float>(static_cast<int>(19.95f * s)));
            juce::Image whole(juce::Image::ARGB, 400 * 3, 100 * 3, true);
            {
                juce::Graphics g(whole);
                g.fillAll(bar);
                g.setColour(juce::Colours::white);
                g.setFont(font);
                g.drawText(text, whole.getBounds().toFloat(), juce::Justification::centred, false);
            }
            EXPECT_NEAR(ink.getWidth(), inkOf(whole, bar).getWidth(), 2);

            if (s == 1.0f) {
                const float width = juce::Font(SV1getFont()).getStringWidthFloat(text);
                EXPECT_NEAR(ink.getCentreX(), 320.0f - 19.0f - width / 2.0f, 1.5f);
            }
        }
    }
}

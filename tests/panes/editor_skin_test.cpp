// The editor's skins and classic look, the tool pages other parts open, the
// overlay slot, and what the window paints where, in both skins at full and
// half size.
// Cases that need no window; those that do are in tests/editor/editor_skin_test.cpp.
#include "editor_skin_cases.h"
#include "rig.h"

#include "ui/editor/EditorViewRequest.h"
#include "ui/toolkit/SV1LookAndFeel.h"

using namespace sv1test;

TEST_F(EditorTest, TheWindowPaintsFrameAndPagesInTheSkinColours) {
    struct Case {
        bool green;
        float scale;
    };
    for (const Case& c : {Case{false, 1.0f}, Case{true, 1.0f}, Case{false, 0.5f}, Case{true, 0.5f}}) {
        SetUp();
        const auto p = std::make_unique<PluginProcessor>();
        auto editor = openEditor(*p);
        editor->setJadeline(c.green);
        editor->setSize(int(kW * c.scale), int(kH * c.scale));
        const tul::UXColor* table = c.green ? JadelineSV1Colors : NormalSV1Colors;
        const float s = editor->layoutScale;
        auto at = [&](int x, int y) { return pixelAt(*editor, int(x * s), int(y * s)); };
        SCOPED_TRACE(juce::String(c.green ? "green " : "classic ") + juce::String(c.scale));
        // Top bar, left of its browser; bottom bar, left of its logo.
        EXPECT_EQ(at(10, 35), drawn(table[5]));
        EXPECT_EQ(at(300, 785), drawn(table[5]));
        // The gap between the page areas shows the window background.
        EXPECT_EQ(at(700, 527), drawn(table[5]));
        // The overview and the filter-envelope pages, in the page colour
        // (between their controls).
        EXPECT_EQ(at(745, 300), drawn(table[2]));
        EXPECT_EQ(at(685, 580), drawn(table[2]));
        EXPECT_EQ(at(1370, 300), drawn(table[2]));
        // The button columns (left of their buttons): entry 1 at 10 % over the
        // window background.
        const juce::Colour column = drawn(table[5]).overlaidWith(drawn(table[1]).withAlpha(0.1f));
        EXPECT_LE(std::abs(at(4, 300).getRed() - column.getRed()), 1);
        EXPECT_LE(std::abs(at(4, 650).getGreen() - column.getGreen()), 1);
        // The logo of the skin stands at the top bar's right end.
        const GenImageButton& logo =
            c.green ? static_cast<const GenImageButton&>(editor->topPane.jadelineLogo) : editor->topPane.productLogo;
        EXPECT_TRUE(shows(editor->topPane, logo));
        EXPECT_EQ(logo.getX(), int((c.green ? kW - 148 : kW - 150) * s));
        // The maker's logo in the middle of the bottom bar.
        EXPECT_TRUE(shows(editor->bottomPane, editor->bottomPane.makerLogo));
        EXPECT_EQ(editor->bottomPane.makerLogo.getX(), int((kW / 2 - 70) * s));
    }
}

TEST_F(EditorTest, SwitchingToJadelineRecoloursEverythingAtOnce) {
    const auto p = std::make_unique<PluginProcessor>();
    auto editor = openEditor(*p);
    VelmoraASICEditor& e = *editor;
    EXPECT_EQ(pixelAt(e, 745, 300), drawn(NormalSV1Colors[2]));
    // Below the filter envelope's curve, where its fill lies in the skin's
    // curve colour (blue, then green): drawn once before the switch.
    EnvelopeView& envelope = e.filterEnvPanes[0].envelopeView;
    ASSERT_TRUE(e.isParentOf(&envelope));
    (void)pixelAt(envelope, 0, 0); // lays the curve out
    ASSERT_GT(envelope.columnCount, 2);
    const juce::Point<int> fill = [&] {
        const float h = static_cast<float>(envelope.getHeight()) - envelope.marginTop - envelope.marginBottom;
        int c = 1;
        while (c + 1 < envelope.columnCount && !(envelope.columnY[static_cast<std::size_t>(c)] < h - 10.0f))
            ++c;
        return juce::Point<int>(static_cast<int>(envelope.marginLeft) + c,
                                static_cast<int>(envelope.marginTop + envelope.columnY[static_cast<std::size_t>(c)]) +
                                    5);
    }();
    const juce::Colour blueFill = pixelAt(envelope, fill.x, fill.y);
    EXPECT_GT(blueFill.getBlue(), blueFill.getGreen() + 20);
    EXPECT_TRUE(shows(e.topPane, e.topPane.productLogo));
    EXPECT_FALSE(shows(e.topPane, e.topPane.jadelineLogo));

    e.setJadeline(true);
    EXPECT_TRUE(e.greenSkin);
    EXPECT_EQ(pixelAt(e, 745, 300), drawn(JadelineSV1Colors[2]));
    const juce::Colour greenFill = pixelAt(envelope, fill.x, fill.y);
    EXPECT_GT(greenFill.getGreen(), greenFill.getBlue() + 20);
    EXPECT_EQ(pixelAt(e, 700, 527), drawn(JadelineSV1Colors[5]));
    EXPECT_TRUE(shows(e.topPane, e.topPane.jadelineLogo));
    EXPECT_FALSE(shows(e.topPane, e.topPane.productLogo));
    // Popup menus and scroll bars of the shared look-and-feel.
    SV1LookAndFeel& lnf = p->lookAndFeel;
    EXPECT_EQ(lnf.findColour(juce::PopupMenu::backgroundColourId), drawn(JadelineSV1Colors[15]));
    EXPECT_EQ(lnf.findColour(juce::PopupMenu::textColourId), drawn(JadelineSV1Colors[14]));
    EXPECT_EQ(lnf.findColour(juce::ScrollBar::thumbColourId).getARGB(), 0xB2D5FF6Au);
    EXPECT_TRUE(userSettings(*p).getBoolValue("Jadeline", false));
    EXPECT_EQ(p->editorXml->getIntAttribute("Jadeline"), 1);

    // The next editor of a project without a stored skin starts green (once
    // the settings file has been written, which it is within seconds).
    editor.reset();
    ASSERT_TRUE(p->settings.saveIfNeeded());
    const auto other = std::make_unique<PluginProcessor>();
    EXPECT_TRUE(openEditor(*other)->greenSkin);

    // Back to classic blue.
    auto again = openEditor(*other);
    again->setJadeline(false);
    EXPECT_EQ(pixelAt(*again, 745, 300), drawn(NormalSV1Colors[2]));
    EXPECT_EQ(other->lookAndFeel.findColour(juce::ScrollBar::thumbColourId).getARGB(), 0xB288A1C3u);
    EXPECT_TRUE(shows(again->topPane, again->topPane.productLogo));
}

TEST_F(EditorTest, AProjectSavedGreenOpensGreenAndTellsTheSettings) {
    writeSettings({{"Jadeline", "0"}});
    const auto p = std::make_unique<PluginProcessor>();
    p->editorXml = std::make_unique<juce::XmlElement>("Editor");
    p->editorXml->setAttribute("Jadeline", 1);
    auto editor = openEditor(*p);
    EXPECT_TRUE(editor->greenSkin);
    EXPECT_TRUE(userSettings(*p).getBoolValue("Jadeline", false));
    EXPECT_TRUE(shows(editor->topPane, editor->topPane.jadelineLogo));
}

TEST_F(EditorTest, ToolPagesOpenOnRequestAndStayThroughPartSwitches) {
    const auto p = std::make_unique<PluginProcessor>();
    auto editor = openEditor(*p);
    VelmoraASICEditor& e = *editor;
    e.setCurrentPart(4);
    e.showInLowerArea(e.instrumentPanes[4]);

    e.showCalibrationPane();
    EXPECT_TRUE(shows(e, e.calibrationPane));
    EXPECT_FALSE(shows(e, e.instrumentPanes[4]));
    e.setCurrentPart(2);
    EXPECT_TRUE(shows(e, e.calibrationPane));
    EXPECT_TRUE(shows(e, e.mainPanes[2]));

    for (int n : {5, -1, 122}) {
        e.showInLowerArea(e.lfosPanes[2]);
        e.showWaveEditPane(n);
        EXPECT_TRUE(shows(e, e.waveEditPane)) << n;
        EXPECT_FALSE(shows(e, e.lfosPanes[2]));
    }
}

TEST_F(EditorTest, TheOverlayInTheSlotCoversTheWholeWindow) {
    const auto p = std::make_unique<PluginProcessor>();
    auto editor = openEditor(*p);
    VelmoraASICEditor& e = *editor;
    e.currentOverlay = &e.alertDialog;
    e.addAndMakeVisible(e.alertDialog);
    e.setSize(kW * 3, kH * 3);
    EXPECT_EQ(e.alertDialog.getBounds(), e.getLocalBounds());
    // A page switch underneath keeps it on top.
    e.showInUpperArea(e.osc1Panes[0]);
    EXPECT_GT(e.getIndexOfChildComponent(&e.alertDialog), e.getIndexOfChildComponent(&e.osc1Panes[0]));
    e.removeChildComponent(&e.alertDialog);
    e.currentOverlay = nullptr;
}

// A requested page lights its page button's LED alone, as a click would; a
// lower page without a button puts the lower column's LEDs out.
TEST_F(EditorTest, AViewRequestLightsTheButtonsOfThePagesItShows) {
    struct Case {
        const char* text;
        int upperLed;
        int lowerLed;
    };
    const Case cases[] = {
        {"upper=multi;lower=waveenv", UpperLeftPane::kMulti, LowerLeftPane::kWaveEnv},
        {"upper=osc2;lower=lfos", UpperLeftPane::kOsc2, LowerLeftPane::kLfos},
        {"upper=global;lower=instrument", UpperLeftPane::kGlobal, -1},
        {"lower=analyzer", UpperLeftPane::kMain, -1},
        {"lower=preview", UpperLeftPane::kMain, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto p = std::make_unique<PluginProcessor>();
        auto editor = openEditor(*p);
        VelmoraASICEditor& e = *editor;
        EditorViewRequest::Request request;
        juce::String error;
        ASSERT_TRUE(EditorViewRequest::parse(e, c.text, request, error)) << error;
        EditorViewRequest::apply(e, request);
        for (int i = 0; i < UpperLeftPane::kNumButtons; ++i)
            EXPECT_EQ(e.upperLeftPane.pageLeds[static_cast<std::size_t>(i)].button.getToggleState(), i == c.upperLed)
                << "upper " << i;
        for (int i = 0; i < LowerLeftPane::kNumButtons; ++i)
            EXPECT_EQ(e.lowerLeftPane.pageLeds[static_cast<std::size_t>(i)].button.getToggleState(), i == c.lowerLed)
                << "lower " << i;
    }
}

TEST_F(EditorTest, AViewRequestShowsWhatItAsksForOrNothing) {
    const auto p = std::make_unique<PluginProcessor>();
    auto editor = openEditor(*p);
    VelmoraASICEditor& e = *editor;
    EditorViewRequest::Request request;
    juce::String error;
    ASSERT_TRUE(EditorViewRequest::parse(e, "skin=green;classic=1;scale=0.5;upper=osc2;lower=analyzer", request, error))
        << error;
    EditorViewRequest::apply(e, request);
    EXPECT_TRUE(e.greenSkin);
    EXPECT_TRUE(shows(e.bottomPane, e.bottomPane.classicLogo));
    EXPECT_EQ(e.getWidth(), kW / 2);
    EXPECT_TRUE(shows(e, e.osc2Panes[0]));
    EXPECT_TRUE(shows(e, e.analyzerPane));

    for (const char* bad :
         {"skin=blue", "upper=analyzer", "lower=main", "scale=0.4", "scale=1e1", "colour=red", "skin"}) {
        EditorViewRequest::Request refused;
        EXPECT_FALSE(EditorViewRequest::parse(e, bad, refused, error)) << bad;
        EXPECT_TRUE(error.startsWith("cannot show '")) << error;
    }
}

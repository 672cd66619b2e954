// The sound pages of a part (main, oscillator 1 and 2, filter, filter and
// volume envelope): which host parameter each control edits on the single
// part and on an instrument, where the controls stand at full and half
// size, the oscillator solo switches and headers in both skins, the shared
// wavetable controls, the classic look's wavetable knob, the help and
// Calibrate buttons, the global filter revision, and the envelope positions
// the envelope pages read from the sounding voices.
// Cases that need a window; the others are in tests/panes/sound_pages_test.cpp.
#include "pagerig.h"

#include "BinaryData.h"
#include "synth/DSPParams.h"
#include "ui/toolkit/GenSlider.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <vector>

using namespace sv1test;

namespace {

// A section header's bar colour over the page background.
juce::Colour headerBar(const tul::UXColor* skin, int entry) {
    return drawn(skin[2]).overlaidWith(drawn(skin[entry]).withAlpha(0.8f));
}

// Colours equal but for the blending's rounding.
::testing::AssertionResult same(juce::Colour a, juce::Colour b) {
    if (std::abs(a.getRed() - b.getRed()) <= 1 && std::abs(a.getGreen() - b.getGreen()) <= 1 &&
        std::abs(a.getBlue() - b.getBlue()) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.toDisplayString(false) << " is not " << b.toDisplayString(false);
}

} // namespace

TEST_F(EditorTest, SoloSwitchesTakeTheSoloFromTheOtherOscillatorWithoutAGesture) {
    PlayingEditor pe;
    VelmoraASICEditor& e = pe.e();
    MainPane& main = e.mainPanes[0];
    HostRecorder host(param(pe.p(), "SoloOsc"));
    // The header bar left of its title, and the header's right end.
    const auto headerColour = [](EditorPane& page, int y) { return pixelAt(page, 24, y + 3); };

    for (const bool green : {false, true}) {
        e.setJadeline(green);
        const tul::UXColor* skin = green ? JadelineSV1Colors : NormalSV1Colors;
        SCOPED_TRACE(green ? "green" : "classic");
        pe.set(DSPParams::kSoloOsc, 0, 0.0f);
        EXPECT_TRUE(same(headerColour(main, 20), headerBar(skin, 1)));
        EXPECT_TRUE(same(headerColour(main, 240), headerBar(skin, 1)));

        host.clear();
        click(main.osc1Solo.button);
        EXPECT_FLOAT_EQ(param(pe.p(), "SoloOsc").getValue(), 0.5f);
        EXPECT_EQ(host.events, std::vector<std::string>{"value"}) << "no gesture";
        EXPECT_TRUE(same(headerColour(main, 20), headerBar(skin, 4)));
        EXPECT_TRUE(same(headerColour(main, 240), headerBar(skin, 1)));

        click(main.osc2Solo.button);
        EXPECT_FLOAT_EQ(param(pe.p(), "SoloOsc").getValue(), 1.0f);
        EXPECT_TRUE(same(headerColour(main, 20), headerBar(skin, 1)));
        EXPECT_TRUE(same(headerColour(main, 240), headerBar(skin, 4)));
        click(main.osc2Solo.button);
        EXPECT_FLOAT_EQ(param(pe.p(), "SoloOsc").getValue(), 0.0f);

        // The oscillator pages: one setting for every part (step 2:
        // oscillator 2).
        pe.set(DSPParams::kSoloOsc, 0, 2.0f);
        pe.showUpper(e.osc2Panes[4]);
        EXPECT_TRUE(same(headerColour(e.osc2Panes[4], 20), headerBar(skin, 4)));
        pe.showUpper(e.osc1Panes[4]);
        EXPECT_TRUE(same(headerColour(e.osc1Panes[4], 20), headerBar(skin, 1)));
        click(e.osc1Panes[4].soloSwitch.button);
        EXPECT_FLOAT_EQ(param(pe.p(), "SoloOsc").getValue(), 0.5f);
        EXPECT_TRUE(same(headerColour(e.osc1Panes[4], 20), headerBar(skin, 4)));
        click(e.osc1Panes[4].soloSwitch.button);
        EXPECT_FLOAT_EQ(param(pe.p(), "SoloOsc").getValue(), 0.0f);
        pe.showUpper(main);
    }
    EXPECT_EQ(host.count("begin"), 0);
    EXPECT_EQ(host.count("end"), 0);
}

TEST_F(EditorTest, BothOscillatorPagesTurnTheOneWavetableOfTheirPart) {
    PlayingEditor pe;
    VelmoraASICEditor& e = pe.e();
    pe.showUpper(e.osc2Panes[0]);
    e.osc2Panes[0].wavetableList.comboBox.setSelectedId(41, juce::sendNotificationSync);
    pe.tick();
    EXPECT_EQ(param(pe.p(), "Osc1Wavetable").getValue(), 40.0f / 87.0f);
    EXPECT_EQ(e.osc1Panes[0].wavetableList.comboBox.getSelectedId(), 41);
    EXPECT_EQ(static_cast<int>(e.osc1Panes[0].wavetableSelector.slider.getValue()), 40);
    EXPECT_EQ(e.osc2Panes[0].controlTable.tableNumber, 40) << "the control table of the table shown";
    // The wave mode is oscillator 1's on both pages.
    click(e.osc2Panes[0].waveMode.stepButton.button);
    EXPECT_EQ(e.osc1Panes[0].waveMode.currentIndex, e.osc2Panes[0].waveMode.currentIndex);
    EXPECT_EQ(e.osc1Panes[0].waveMode.currentIndex, static_cast<int>(param(pe.p(), "Osc1WaveMode").getValue() + 0.5f));
}

TEST_F(EditorTest, HelpAndCalibrateButtonsOpenTheirPages) {
    PlayingEditor pe;
    VelmoraASICEditor& e = pe.e();
    pe.showUpper(e.osc1Panes[0]);
    click(e.osc1Panes[0].helpSwitch.button);
    ASSERT_EQ(e.currentOverlay, &e.osc1Panes[0].helpDialog);
    const juce::String help = e.osc1Panes[0].helpDialog.helpView.editor.getText();
    EXPECT_TRUE(help.startsWith("\nControl Tables\n\nWavetables are stored in the Sorvane using Control Tables."));
    EXPECT_TRUE(help.endsWith("esp. the 'lucky' ones\ncan give surpising results.\n"));
    EXPECT_EQ(juce::StringArray::fromLines(help).size(), 22);
    click(e.osc1Panes[0].helpDialog);
    EXPECT_EQ(e.currentOverlay, nullptr);

    // Calibrate: a press on the button's image, or beside it.
    for (const bool onImage : {true, false}) {
        pe.showUpper(e.filterPanes[2]);
        pe.showLower(e.ampEnvPanes[2]);
        FilterPane& filter = e.filterPanes[2];
        // The button's image, or the text band below it.
        click(onImage ? static_cast<juce::Component&>(filter.calibrateButton.button) : filter.calibrateButton);
        EXPECT_EQ(e.calibrationPane.getParentComponent(), &e) << onImage;
        EXPECT_EQ(e.ampEnvPanes[2].getParentComponent(), nullptr);
        EXPECT_EQ(filter.getParentComponent(), &e) << "the filter page stays";
    }
    // Without an open editor nothing happens.
    FilterPane alone(pe.p(), 1);
    alone.calibrateClicked();
}

TEST_F(EditorTest, TheFilterRevisionIsOneSettingOfEveryFilterPage) {
    PlayingEditor pe;
    VelmoraASICEditor& e = pe.e();
    pe.showUpper(e.filterPanes[3]);
    HostRecorder host(param(pe.p(), "SV1Revision"));
    click(e.filterPanes[3].revision.button);
    EXPECT_EQ(param(pe.p(), "SV1Revision").getValue(), 1.0f);
    EXPECT_TRUE(host.valuesInsideOneGesture());
    for (int part = 0; part < 9; ++part)
        EXPECT_EQ(e.filterPanes[part].revision.currentIndex, 1) << part;
    EXPECT_EQ(e.filterPanes[5].revision.valueString, EditorPane::textFromValue(239, 1.0));
}

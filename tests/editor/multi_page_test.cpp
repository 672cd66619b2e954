// The multi page: the mode and the instrument count decide which controls
// are on the page; each column edits its own instrument; the Settings
// buttons summarise the windows and open the instrument's settings page;
// the meters and voice LEDs follow the instruments as they play, and a peak
// the audio thread raises is never lost to the page's reading.
// Cases that need a window; the others are in tests/panes/multi_page_test.cpp.
#include "browser_rig.h"
#include "movementrig.h"
#include "multi_page_cases.h"

#include "synth/factorydata.h"
#include "ui/pages/MultiPane.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace sv1test;

TEST_F(EditorTest, EachColumnEditsItsOwnInstrument) {
    PlayedEditor w;
    MultiPane& page = showMulti(w, 8);
    for (MultiPane::InstControls& c : page.columns) {
        const int n = c.part;
        struct Case {
            SV1ParamHandler* handler;
            GenComponent* widget;
            int record;
            juce::String label;
        };
        const Case cases[] = {
            {&c.enableButton, &c.enableButton, 188, "Inst " + juce::String(n)},
            {&c.volumeKnob, &c.volumeKnob, 189, "Volume"},
            {&c.panKnob, &c.panKnob, 190, "Pan"},
            {&c.panModButton, &c.panModButton, 191, "PanMod"},
            {&c.detuneKnob, &c.detuneKnob, 192, "Detune"},
            {&c.transposeButton, &c.transposeButton, 193, "Transp"},
        };
        for (const Case& k : cases) {
            ASSERT_TRUE(k.handler->isAttached());
            EXPECT_EQ(k.handler->attachment->parameter.getParameterID(),
                      PluginProcessor::getFullParamName(k.record, n));
            EXPECT_EQ(k.widget->labelText, k.label);
        }
        EXPECT_FALSE(c.settingsButton.isAttached());
        // Column k starts 146 units after column k - 1.
        const float x = 105.0f + 146.0f * static_cast<float>(n - 1);
        EXPECT_EQ(c.enableButton.getX(), static_cast<int>((x + 7.0f) * page.scale));
        EXPECT_EQ(c.meter.getX(), static_cast<int>((x + 121.0f) * page.scale));
    }
    // The enable popup's menu: Off, On, Solo; Solo chosen as one gesture.
    MultiPane::InstControls& fourth = page.columns[3];
    HostRecorder host(param(w.p(), "InstEnable_P4"));
    pressMiddle(fourth.enableButton);
    runLoopUntil([] { return openMenu() != nullptr; });
    EXPECT_EQ(menuItems(), juce::StringArray({"Off", "On", "Solo"}));
    ASSERT_TRUE(chooseMenuItem("Solo"));
    releaseMiddle(fourth.enableButton);
    EXPECT_EQ(valueOf(w.p(), "InstEnable_P4"), 1.0f);
    EXPECT_TRUE(host.valuesInsideOneGesture());
    EXPECT_EQ(host.count("begin"), 1);
}

TEST_F(EditorTest, ASettingsButtonOpensItsInstrumentsSettings) {
    PlayedEditor w;
    MultiPane& page = showMulti(w, 4);
    w.e().showInLowerArea(w.e().filterEnvPanes[1]);
    pressMiddle(page.columns[2].settingsButton);
    releaseMiddle(page.columns[2].settingsButton);
    EXPECT_TRUE(isChild(w.e(), w.e().instrumentPanes[3]));
    EXPECT_FALSE(isChild(w.e(), w.e().filterEnvPanes[1]));
    EXPECT_NEAR(valueOf(w.p(), "SelectedInstrument"), 2.0f / 7.0f, 1e-6f);
    for (int k = 0; k < MultiPane::kColumns; ++k)
        EXPECT_EQ(lit(page.columns[static_cast<std::size_t>(k)].settingsLed), k == 2) << k;
    for (const SV1LED& led : w.e().lowerLeftPane.pageLeds)
        EXPECT_FALSE(lit(led));
    w.tick();
    EXPECT_EQ(w.e().currentPart, 3);
    EXPECT_TRUE(isChild(w.e(), w.e().instrumentPanes[3]));
    EXPECT_TRUE(lit(page.columns[2].settingsLed));

    // The Wave Env page button puts the amber LEDs out.
    press(w.e().lowerLeftPane.pageButtons[LowerLeftPane::kWaveEnv]);
    EXPECT_TRUE(isChild(w.e(), w.e().waveEnvPanes[3]));
    for (MultiPane::InstControls& c : page.columns)
        EXPECT_FALSE(lit(c.settingsLed));
    // So does a part switch while an envelope page is shown.
    page.settingsClicked(1);
    w.e().showInLowerArea(w.e().lfosPanes[2]);
    w.e().setCurrentPart(4);
    for (MultiPane::InstControls& c : page.columns)
        EXPECT_FALSE(lit(c.settingsLed));

    // SelectedInstrument just below a whole number counts as that number.
    page.parameterChanged("SelectedInstrument", 6.99995f);
    EXPECT_TRUE(lit(page.columns[7].settingsLed));

    // Without an editor a click still selects the instrument.
    MultiPane alone(w.p());
    alone.settingsClicked(4);
    EXPECT_NEAR(valueOf(w.p(), "SelectedInstrument"), 4.0f / 7.0f, 1e-6f);
    EXPECT_TRUE(lit(alone.columns[4].settingsLed));
}

TEST_F(EditorTest, EachColumnsBoxesLoadIntoItsOwnInstrument) {
    PlayedEditor w;
    MultiPane& page = showMulti(w, 8);
    PluginProcessor& p = w.p();
    w.p().guiRefreshRequested = true; // the boxes fill at the next tick
    w.tick();
    const juce::String program = PluginProcessor::textFromLatin1(tul::FactoryProgramNames[3][9]);
    MultiPane::InstControls& sixth = page.columns[5];
    // Placed by the page, under the enable button, 0.9 of a column wide.
    EXPECT_EQ(sixth.presetSelector.bankBox.getParentComponent(), &page);
    EXPECT_EQ(sixth.presetSelector.bankBox.getBounds(),
              juce::Rectangle<int>(static_cast<int>((105.0f + 146.0f * 5 + 7.0f) * page.scale),
                                   static_cast<int>(96.0f * page.scale), static_cast<int>(131.0f * page.scale),
                                   static_cast<int>(28.0f * page.scale)));
    const juce::String before5 = p.presetManager.programNames[5];
    ASSERT_TRUE(choose(sixth.presetSelector.bankBox, "SoundSet 3"));
    ASSERT_TRUE(choose(sixth.presetSelector.programBox, program));
    for (int i = 0; i < 3; ++i) {
        deliverPostedMessages();
        w.tick();
    }
    EXPECT_EQ(p.presetManager.programNames[6], program);
    EXPECT_EQ(p.presetManager.programNames[5], before5);
    EXPECT_EQ(sixth.presetSelector.programBox.comboBox.getText(), program);
}

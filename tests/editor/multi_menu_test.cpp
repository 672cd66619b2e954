// The Multi menu on a button in the open editor: its entries for the
// selected instrument, and what initialising, copying, pasting, cloning and
// exchanging with the single part write into which parts.
// Cases that need a window; the others are in tests/panes/multi_menu_test.cpp.
#include "menu_rig.h"
#include "multi_menu_cases.h"

#include "synth/DSPParams.h"
#include "ui/editor/MultiMenu.h"

using namespace sv1test;

namespace {

constexpr int kSoundEnd = DSPParams::kFirstInstrument; // records 0-187
constexpr int kSettingsEnd = DSPParams::kFirstMulti;   // records 188-208

void selectInstrument(PluginProcessor& p, int n) { setValue(p, 242, static_cast<float>(n - 1) / 7.0f); }

} // namespace

TEST_F(EditorTest, TheMultiMenuOffersPasteOnlyOnceSomethingWasCopied) {
    MenuInEditor m;
    selectInstrument(m.p(), 3);
    EXPECT_EQ(entriesOf(m.menu),
              juce::StringArray({"Init Instrument 3", "-", "Copy Instrument 3", "-", "Clone to all other Instruments",
                                 "Copy from Single", "Paste to Single"}));
    // Chosen from the popup on screen, as a user does.
    ASSERT_TRUE(openByPress(m.menu));
    ASSERT_TRUE(chooseMenuItem("Copy Instrument 3"));
    EXPECT_TRUE(m.menu.clipboardFilled);
    selectInstrument(m.p(), 5);
    EXPECT_EQ(entriesOf(m.menu),
              juce::StringArray({"Init Instrument 5", "-", "Copy Instrument 5", "Paste to Instrument 5", "-",
                                 "Clone to all other Instruments", "Copy from Single", "Paste to Single"}));
}

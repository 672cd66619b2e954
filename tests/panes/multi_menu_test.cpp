// The Multi menu on a button in the open editor: its entries for the
// selected instrument, and what initialising, copying, pasting, cloning and
// exchanging with the single part write into which parts.
// Cases that need no window; those that do are in tests/editor/multi_menu_test.cpp.
#include "menu_rig.h"
#include "multi_menu_cases.h"

#include "synth/DSPParams.h"
#include "ui/editor/MultiMenu.h"

using namespace sv1test;

namespace {

constexpr int kSoundEnd = DSPParams::kFirstInstrument; // records 0-187
constexpr int kSettingsEnd = DSPParams::kFirstMulti;   // records 188-208

// A record's plain value (step index or normalised value) as a normalised
// value.
float normalisedOf(int record, float plain) {
    const int n = DSPParams::Infos[record].numValues;
    return n >= 2 ? plain / static_cast<float>(n - 1) : plain;
}

// A normalised value each (part, record) can hold, different for every part.
float valueFor(int part, int record) {
    const int n = DSPParams::Infos[record].numValues;
    if (n >= 2)
        return static_cast<float>((part * 3 + record) % n) / static_cast<float>(n - 1);
    return static_cast<float>((part * 37 + record * 11) % 101) / 100.0f;
}

// Gives every part's sound and settings values of its own; instrument
// enable stays on.
void fillParts(PluginProcessor& p) {
    for (int part = 0; part <= 8; ++part)
        for (int r = 0; r < (part == 0 ? kSoundEnd : kSettingsEnd); ++r)
            setValue(p, r, r == DSPParams::kInstEnable ? 0.5f : valueFor(part, r), part);
}

// The values of records [first, end) of a part.
std::vector<float> recordsOf(PluginProcessor& p, int part, int first, int end) {
    std::vector<float> v;
    for (int r = first; r < end; ++r)
        v.push_back(valueOf(p, r, part));
    return v;
}

void selectInstrument(PluginProcessor& p, int n) { setValue(p, 242, static_cast<float>(n - 1) / 7.0f); }

} // namespace

TEST_F(EditorTest, CopyAndPasteMoveAnInstrumentsSoundAndSettingsAsALoad) {
    MenuInEditor m;
    fillParts(m.p());
    selectInstrument(m.p(), 3);
    ASSERT_TRUE(choose(m.menu, "Copy Instrument 3"));
    const std::vector<float> copied = recordsOf(m.p(), 3, 0, kSettingsEnd);
    const std::vector<float> single = recordsOf(m.p(), 0, 0, kSoundEnd);
    const std::vector<float> sixth = recordsOf(m.p(), 6, 0, kSettingsEnd);

    selectInstrument(m.p(), 5);
    m.p().guiRefreshRequested = false;
    m.p().cancelVoicesRequested = false;
    ASSERT_TRUE(choose(m.menu, "Paste to Instrument 5"));
    EXPECT_EQ(recordsOf(m.p(), 5, 0, kSettingsEnd), copied);
    EXPECT_EQ(recordsOf(m.p(), 0, 0, kSoundEnd), single);
    EXPECT_EQ(recordsOf(m.p(), 6, 0, kSettingsEnd), sixth);
    // Bracketed like a load: voices cancelled, the load ended.
    EXPECT_TRUE(m.p().cancelVoicesRequested);
    EXPECT_TRUE(m.p().guiRefreshRequested);
    EXPECT_FALSE(m.p().presetLoading);
}

TEST_F(EditorTest, CloningCopiesTheSoundIntoEveryOtherInstrumentAndKeepsTheirSettings) {
    MenuInEditor m;
    fillParts(m.p());
    selectInstrument(m.p(), 8);
    const std::vector<float> sound = recordsOf(m.p(), 8, 0, kSoundEnd);
    std::vector<std::vector<float>> settings;
    for (int part = 1; part <= 8; ++part)
        settings.push_back(recordsOf(m.p(), part, kSoundEnd, kSettingsEnd));
    const std::vector<float> single = recordsOf(m.p(), 0, 0, kSoundEnd);

    ASSERT_TRUE(choose(m.menu, "Clone to all other Instruments"));
    for (int part = 1; part <= 8; ++part) {
        SCOPED_TRACE(part);
        EXPECT_EQ(recordsOf(m.p(), part, 0, kSoundEnd), sound);
        EXPECT_EQ(recordsOf(m.p(), part, kSoundEnd, kSettingsEnd), settings[static_cast<std::size_t>(part - 1)]);
    }
    EXPECT_EQ(recordsOf(m.p(), 0, 0, kSoundEnd), single);
    EXPECT_TRUE(m.menu.clipboardFilled);
}

TEST_F(EditorTest, InitInstrumentResetsOnlyThatInstrumentAndTurnsSoloedOnesOn) {
    MenuInEditor m;
    fillParts(m.p());
    setValue(m.p(), DSPParams::kInstEnable, 1.0f, 6); // instrument 6 soloed
    selectInstrument(m.p(), 2);
    std::vector<std::vector<float>> before;
    for (int part = 0; part <= 8; ++part)
        before.push_back(recordsOf(m.p(), part, 0, part == 0 ? kSoundEnd : kSettingsEnd));

    ASSERT_TRUE(choose(m.menu, "Init Instrument 2"));
    for (int r = 0; r < kSettingsEnd; ++r)
        EXPECT_FLOAT_EQ(valueOf(m.p(), r, 2), normalisedOf(r, PresetManager::initValueOf(r))) << DSPParams::Infos[r].id;
    for (int part : {0, 1, 3, 8})
        EXPECT_EQ(recordsOf(m.p(), part, 0, part == 0 ? kSoundEnd : kSettingsEnd),
                  before[static_cast<std::size_t>(part)])
            << part;
    EXPECT_EQ(valueOf(m.p(), DSPParams::kInstEnable, 6), 0.5f);
    EXPECT_EQ(valueOf(m.p(), 209), 1.0f); // still multi mode
    EXPECT_FALSE(m.p().presetLoading);
}

TEST_F(EditorTest, ExchangesWithTheSinglePartCopyTheSoundOnly) {
    MenuInEditor m;
    fillParts(m.p());
    selectInstrument(m.p(), 3);
    const std::vector<float> third = recordsOf(m.p(), 3, 0, kSettingsEnd);
    const std::vector<float> fourthSettings = recordsOf(m.p(), 4, kSoundEnd, kSettingsEnd);

    // Nothing copied the instrument settings yet: a paste writes the sound
    // and leaves the settings of the instrument as they are.
    ASSERT_TRUE(choose(m.menu, "Paste to Single"));
    EXPECT_EQ(recordsOf(m.p(), 0, 0, kSoundEnd), std::vector<float>(third.begin(), third.begin() + kSoundEnd));
    selectInstrument(m.p(), 4);
    ASSERT_TRUE(choose(m.menu, "Paste to Instrument 4"));
    EXPECT_EQ(recordsOf(m.p(), 4, 0, kSoundEnd), std::vector<float>(third.begin(), third.begin() + kSoundEnd));
    EXPECT_EQ(recordsOf(m.p(), 4, kSoundEnd, kSettingsEnd), fourthSettings);

    // Once an instrument was copied, its settings go with every later paste.
    selectInstrument(m.p(), 7);
    ASSERT_TRUE(choose(m.menu, "Copy Instrument 7"));
    const std::vector<float> seventhSettings = recordsOf(m.p(), 7, kSoundEnd, kSettingsEnd);
    selectInstrument(m.p(), 3);
    ASSERT_TRUE(choose(m.menu, "Paste to Single"));
    selectInstrument(m.p(), 4);
    ASSERT_TRUE(choose(m.menu, "Paste to Instrument 4"));
    EXPECT_EQ(recordsOf(m.p(), 4, kSoundEnd, kSettingsEnd), seventhSettings);

    // Copy from Single: the single sound into the selected instrument.
    setValue(m.p(), 132, 0.123f); // the single part's cutoff
    ASSERT_TRUE(choose(m.menu, "Copy from Single"));
    EXPECT_EQ(recordsOf(m.p(), 4, 0, kSoundEnd), recordsOf(m.p(), 0, 0, kSoundEnd));
    EXPECT_EQ(valueOf(m.p(), 132, 4), 0.123f);
}

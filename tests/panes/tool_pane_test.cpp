// The tool pages in the open editor: the randomizer's groups, resets and
// undo on the shown part; the calibration presets; the development switches
// of the single sound; the hardware link's device list, choice and dumps
// through a test sink; the settings page's input list and switch.
// Cases that need no window; those that do are in tests/editor/tool_pane_test.cpp.
#include "browser_rig.h"
#include "menu_rig.h"
#include "tool_pane_cases.h"

#include "recording.h"
#include "synth/DSPParams.h"

#include <map>
#include <set>

using namespace sv1test;

// The value rule on its own: discrete records (two values or more) move by
// whole steps within the amount and below the limit; continuous ones (no
// value count, or a count of 1) move within the amount, below the limit.
TEST(RandomizerValue, StaysWithinAmountAndLimitForEveryKindOfRecord) {
    struct Case {
        const char* what;
        float v;
        int numValues;
        float amount;
        int mode;
        float limit;
        int r;
        float expected;
    };
    const float step88 = 1.0f / 87.0f;
    const Case cases[] = {
        // 88 wavetables at table 40, amount 0.25: 21 steps either way.
        {"wavetable lowest", 40 * step88, 88, 0.25f, 0, 1.0f, 0, 19 * step88},
        {"wavetable highest", 40 * step88, 88, 0.25f, 0, 1.0f, 42, 61 * step88},
        {"wavetable wraps the draw", 40 * step88, 88, 0.25f, 0, 1.0f, 43, 19 * step88},
        {"wavetable at the top", 1.0f, 88, 0.25f, 0, 1.0f, 21, 87 * step88},
        {"discrete amount 0 stays", 3.0f / 23.0f, 24, 0.0f, 0, 1.0f, 12345, 3.0f / 23.0f},
        {"discrete below the limit", 1.0f, 8, 1.0f, 0, 0.5f, 1003, 3.0f / 7.0f},
        {"discrete at the floor", 1.0f, 8, 1.0f, 0, 0.5f, 1000, 0.0f},
        {"continuous middle", 0.5f, 0, 0.1f, 0, 1.0f, 500, 0.5f},
        {"continuous lowest", 0.5f, 0, 0.1f, 0, 1.0f, 0, 0.4f},
        {"continuous highest", 0.5f, 0, 0.1f, 0, 1.0f, 1000, 0.6f},
        {"square law", 0.5f, 0, 0.1f, 1, 1.0f, 500, 0.4f + 0.2f * 0.25f},
        {"amount 0 above the limit drops to it", 0.95f, 0, 0.0f, 0, 6.0f / 7.0f, 777, 6.0f / 7.0f},
        {"not below 0", 0.05f, 0, 0.25f, 0, 1.0f, 0, 0.0f},
        {"one value counts as continuous", 0.3f, 1, 0.1f, 0, 1.0f, 500, 0.3f},
        {"one value, lowest", 0.3f, 1, 0.1f, 0, 1.0f, 0, 0.2f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RandomizerPane::mutatedValue(c.v, c.numValues, c.amount, c.mode, c.limit, c.r), c.expected, 1e-5f)
            << c.what;
}

TEST_F(EditorTest, PitchAtHalfAmountOrLessNeverTouchesTheGlideModeAndType) {
    ShownEditor w;
    RandomizerPane& pane = w.e().randomizerPane;
    setValue(w.p(), 252, 0.5f);
    setValue(w.p(), 186, 1.0f);
    setValue(w.p(), 185, 3.0f / 6.0f);
    for (int i = 0; i < 20; ++i)
        pane.mutate(2);
    EXPECT_EQ(valueOf(w.p(), 186), 1.0f);
    EXPECT_EQ(valueOf(w.p(), 185), 0.5f);
    // Undo covers the last press only.
    EXPECT_EQ(pane.undoList.size(), kGroupRecords[1].size());
}

TEST_F(EditorTest, UndoRestoresThePartThatWasShownWhenMutating) {
    ShownEditor w;
    RandomizerPane& pane = w.e().randomizerPane;
    showInstrument(w, 2);
    setValue(w.p(), 254, 1.0f);
    const Values before = valuesOf(w.p());
    pane.mutate(4);
    showInstrument(w, 7);
    const Values mutated = valuesOf(w.p());
    pane.undo();
    // Only instrument 2's LFO records moved, and they are back.
    const std::set<juce::String> moved = changedIds(mutated, valuesOf(w.p()));
    EXPECT_FALSE(moved.empty());
    for (const juce::String& id : moved) {
        EXPECT_TRUE(id.endsWith("_P2")) << id;
        EXPECT_EQ(valuesOf(w.p()).at(id), before.at(id)) << id;
    }
}

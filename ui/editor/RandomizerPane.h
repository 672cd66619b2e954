// The randomizer ("MUTATOR"): varies the sound of the part whose pages the
// editor shows. Five groups each name a set of sound records (waves, pitch,
// mix and filter, LFOs, envelopes) with an amount knob, a Mutate and a Reset
// button; the sixth ("Everything") mutates the five at once, each limited to
// its own amount. Undo puts back what the last Mutate press changed. Every
// change is written to the host parameters of the shown part (no gesture),
// so the engine, the pages and the host follow it like any other edit.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/ParameterPane.h"
#include "ui/toolkit/SV1Knob.h"
#include "ui/toolkit/SV1Widgets.h"

#include <vector>

class RandomizerPane : public ParameterPane {
public:
    static constexpr int kNumGroups = 6; // the sixth is "Everything"
    static constexpr int kEverything = 6;

    // One value a Mutate press changed: the full host parameter id and its
    // normalised value before the change.
    struct UndoItem {
        juce::String id;
        float value;
    };

    explicit RandomizerPane(PluginProcessor& processor);

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Mutates one record of the shown part around its value (mode 1 favours
    // small continuous values) and records its old value for Undo.
    void randomizeParam(int recordIndex, float amount, int mode, float limit);
    // Puts one record of the shown part back to the table default (not
    // recorded for Undo). Indices outside the table are ignored.
    void resetParam(int recordIndex);

    // The button actions: group 1 to 5 (6 for Mutate: every group).
    void mutate(int group);
    void reset(int group);
    void undo();

    // The new normalised value of a record with numValues values (0 or 1:
    // continuous) at normalised value v, for an amount, a mode, an upper
    // limit and one draw r (0 or more) of the random generator.
    static float mutatedValue(float v, int numValues, float amount, int mode, float limit, int r);

    // --- Members ----------------------------------------------------------
    SV1Knob amountKnobs[kNumGroups] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    SV1TriggerButton mutateButtons[kNumGroups] = {{"Mutate", 1}, {"Mutate", 1}, {"Mutate", 1},
                                                  {"Mutate", 1}, {"Mutate", 1}, {"Mutate", 1}};
    // The sixth is never shown and has no action.
    SV1TriggerButton resetButtons[kNumGroups] = {{"Reset", 0}, {"Reset", 0}, {"Reset", 0},
                                                 {"Reset", 0}, {"Reset", 0}, {"Reset", 0}};
    SV1TriggerButton undoButton{"Undo", 0};
    int headerX = 20;
    int headerY = 20;
    int headerWidth = 1130;
    std::vector<UndoItem> undoList;
    bool batch = false; // set while "Everything" runs the five groups

private:
    // The amount a group's mutation uses: its knob, limited by the sixth
    // knob while "Everything" runs.
    float groupAmount(int group) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RandomizerPane)
};

// The tuning-table editor of the global page: one of the four user tuning
// tables (for each MIDI key the note it plays and a fine offset, 64 steps to
// the semitone, 64 none) as a list of Key, Pitch and Detune, the selected
// key edited with the Pitch and Detune knobs. Everything else is the shared
// table editor's (UserTableEditor.h).
//
// Threading: message thread only (see UserTableEditor.h for the live table).
#pragma once

#include "ui/editors/UserTableEditor.h"

class TuningTable : public UserTableEditor {
public:
    explicit TuningTable(PluginProcessor& processor);
    ~TuningTable() override;

    juce::String cellText(int row, int column) const override;

    SV1TableKnob pitchKnob{0, 0, 1};
    SV1TableKnob detuneKnob{0, 0, 1};

protected:
    std::uint8_t* liveTableBytes(int t) override;
    std::uint8_t initialByte(int k) const override;
    int byteOfKnob(int knob, int row) const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TuningTable)
};

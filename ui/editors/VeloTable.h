// The velocity-table editor of the global page: one of the four user
// velocity tables (for each incoming velocity the velocity played instead)
// as a list of In Velo and Out Velo, velocities 1 to 127 (velocity 0 has no
// row), the selected row edited with the Out Velo knob. Everything else is
// the shared table editor's (UserTableEditor.h).
//
// Threading: message thread only (see UserTableEditor.h for the live table).
#pragma once

#include "ui/editors/UserTableEditor.h"

class VeloTable : public UserTableEditor {
public:
    explicit VeloTable(PluginProcessor& processor);
    ~VeloTable() override;

    juce::String cellText(int row, int column) const override;

    SV1TableKnob veloKnob{0, 0, 1};

protected:
    std::uint8_t* liveTableBytes(int t) override;
    std::uint8_t initialByte(int k) const override;
    int byteOfKnob(int knob, int row) const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VeloTable)
};

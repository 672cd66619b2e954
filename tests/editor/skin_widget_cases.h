// What the skin widget cases with and without a window share.
#pragma once

#include "ui/toolkit/SV1LookAndFeel.h"
#include "ui/toolkit/SV1Widgets.h"
#include "widget_rig.h"

namespace sv1test {
namespace {

// A table of four rows of nothing.
struct RowsTable : SV1Table {
    RowsTable() {
        table.getHeader().addColumn("Controller", 1, 200);
        addAndMakeVisible(table);
    }
    int getNumRows() override { return 4; }
    void paintRowBackground(juce::Graphics&, int, int, int, bool) override {}
    void paintCell(juce::Graphics&, int, int, int, int, bool) override {}
    void resized() override { table.setBounds(getLocalBounds()); }
};

} // namespace
} // namespace sv1test

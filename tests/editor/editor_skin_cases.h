// What the editor skin cases with and without a window share.
#pragma once

#include "rig.h"
#include "ui/editor/EditorViewRequest.h"
#include "ui/toolkit/SV1LookAndFeel.h"

namespace sv1test {
namespace {

inline bool shows(const juce::Component& parent, const juce::Component& c) { return c.getParentComponent() == &parent; }

// Records the classic-look switch of every pane it is one of.
struct LookProbe : EditorPane {
    explicit LookProbe(PluginProcessor& p) : EditorPane(p, {}) {}
    void setClassicMode(bool classic) override { calls.push_back(classic); }
    std::vector<bool> calls;
};

} // namespace
} // namespace sv1test

// What the ccmap table cases with and without a window share.
#pragma once

#include "page_rig.h"
#include "plugin/FileWrite.h"
#include "plugin/Settings.h"
#include "ui/toolkit/Overlay.h"

#include <string>
#include <utility>
#include <vector>

namespace sv1test {
namespace {

using Pairs = std::vector<std::pair<int, juce::String>>;

// The table's rows as (controller, id) pairs in row order, in the same shape as mapOf, so the two
// can be compared directly.
inline Pairs rowsOf(const MIDICCTable& t) {
    Pairs out;
    for (const MIDICCTable::MapItem& item : t.rows)
        out.emplace_back(item.cc, item.parameterId);
    return out;
}

// The processor's map as (controller, id) pairs in controller and slot order.
inline Pairs mapOf(PluginProcessor& p) {
    Pairs out;
    for (int c = 0; c < ControllerMap::kNumControllers; ++c)
        for (int s = 0; s < ControllerMap::kNumSlots; ++s)
            if (const juce::RangedAudioParameter* parameter = p.ccMap.get(c, s))
                out.emplace_back(c, parameter->paramID);
    return out;
}

// The settings keys of the map that are set.
inline juce::StringArray keysOf(PluginProcessor& p) {
    // Each entry is "key=value", in controller and then slot order, like mapOf.
    juce::StringArray keys;
    for (int c = 0; c < ControllerMap::kNumControllers; ++c)
        for (int s = 0; s < ControllerMap::kNumSlots; ++s)
            if (userSettings(p).containsKey(sv1settings::ccMapKey(c, s)))
                keys.add(sv1settings::ccMapKey(c, s) + "=" + userSettings(p).getValue(sv1settings::ccMapKey(c, s)));
    return keys;
}

// EXPECT rather than ASSERT: a failed write is reported, but the file is still returned.
inline juce::File fileWith(const juce::String& name, const juce::String& text) {
    const juce::File f = home().getChildFile(name);
    EXPECT_TRUE(f.replaceWithText(text));
    return f;
}

// Builds a PROPERTIES root with one VALUE element, holding name and val, for each pair. The tests
// load this text as a controller-map file.
inline juce::String propertiesWith(std::initializer_list<std::pair<const char*, const char*>> values) {
    juce::XmlElement root("PROPERTIES");
    for (const auto& [name, val] : values) {
        auto* e = root.createNewChildElement("VALUE");
        e->setAttribute("name", name);
        e->setAttribute("val", val);
    }
    return root.toString();
}

// Four mappings on three controllers, two of them on controller 74. The table is updated so that
// it lists them as 1, 7, 74 FilterFreq, 74 FilterReso.
struct ShownMapTable : ShownGlobalPage {
    ShownMapTable() {
        p().mapParam(74, "FilterFreq");
        p().mapParam(1, "FilterFreq");
        p().mapParam(74, "FilterReso");
        p().mapParam(7, "MasterVolume");
        table().update();
    }
    MIDICCTable& table() { return page().midiccTable; }
};

} // namespace
} // namespace sv1test

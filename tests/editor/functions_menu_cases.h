// What the functions menu cases with and without a window share.
#pragma once

#include "browser_rig.h"
#include "menu_rig.h"
#include "synth/factorydata.h"
#include "synth/synthdata.h"
#include "synth/sysexloader.h"
#include "tests/support/sysexfiles.h"
#include "ui/editor/FunctionsMenu.h"

namespace sv1test {
namespace {

inline juce::File presetsRoot(PluginProcessor& p) { return juce::File(p.presetManager.userPresetsFolder); }

inline juce::File importFile(const juce::String& name, const Bytes& bytes) {
    const juce::File folder = home().getChildFile("imports");
    folder.createDirectory();
    const juce::File f = folder.getChildFile(name);
    // (An empty write deletes the file: an empty file is created instead.)
    EXPECT_TRUE(bytes.empty() ? f.deleteFile() && f.create().wasOk() : f.replaceWithData(bytes.data(), bytes.size()));
    return f;
}

// The browser of the top bar with a user bank and a program chosen by name,
// as a user's choice leaves it.
inline void showInBrowser(ShownBrowsers& w, const juce::String& bank, const juce::String& program) {
    PresetSelector& b = w.top();
    w.p().presetManager.scanPresetsFolder();
    b.refreshBanks();
    b.selectUserBank(bank);
    b.refreshPrograms();
    b.programBox.comboBox.setSelectedId(0, juce::dontSendNotification);
    for (std::size_t i = 0; i < b.programItems.size(); ++i)
        if (b.programItems[i].name == program)
            b.programBox.comboBox.setSelectedId(static_cast<int>(i) + 1, juce::dontSendNotification);
}

// clang-format off
const juce::StringArray kCommonEntries{"Import from .syx file ...", "Import from .mid file ...", "-",
                                       "Show User Presets Folder", "-", "Cancel all Voices", "-",
                                       "Set Size to 50%", "Set Size to 75%", "Set Size to 100%", "-",
                                       "Website", "Manual", "-", "About"};
// clang-format on

} // namespace
} // namespace sv1test

// The settings file: where it lives, its format and its keys. (The editor's
// use of it is tested with the editor, in tests/editor.)
#include "fixture.h"

#include "plugin/Settings.h"

using namespace sv1test;

namespace {

juce::File settingsFile() { return home().getChildFile("Sorvane 1/Sorvane1.props"); }

sv1settings::SettingsFile& userSettings(PluginProcessor& p) { return *p.settings.getUserSettings(); }

} // namespace

TEST_F(ProcessorTest, SettingsFileLocationFormatAndKeys) {
    const auto options = sv1settings::options();
    EXPECT_EQ(options.applicationName, "Sorvane1");
    EXPECT_EQ(options.filenameSuffix, ".props");
    EXPECT_EQ(options.folderName, "Sorvane 1");
    EXPECT_EQ(options.osxLibrarySubFolder, "Application Support/Velmora");
    EXPECT_FALSE(options.commonToAllUsers);
    EXPECT_FALSE(options.ignoreCaseOfKeyNames);
    EXPECT_EQ(options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ(options.storageFormat, juce::PropertiesFile::storeAsXML);

    {
        const auto pOwner = std::make_unique<PluginProcessor>();
        PluginProcessor& p = *pOwner;
        auto& s = userSettings(p);
        EXPECT_EQ(s.getFile(), settingsFile());
        // A first start: every key takes its default.
        EXPECT_EQ(s.getValue(sv1settings::kMidiOutput, ""), "");
        EXPECT_EQ(s.getValue(sv1settings::kMidiInput, "All"), "All");
        EXPECT_FALSE(s.getBoolValue(sv1settings::kBackgroundAudio, false));
        s.setValue(sv1settings::kMidiOutput, "(disabled)");
        s.setValue(sv1settings::kBackgroundAudio, true);
        s.setValue(sv1settings::kLayoutScale, 1.5);
        // Destroying the processor writes what the delayed save has not yet.
    }
    const auto xml = juce::XmlDocument::parse(settingsFile());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PROPERTIES");
    std::map<juce::String, juce::String> stored;
    for (auto* e : xml->getChildWithTagNameIterator("VALUE"))
        stored[e->getStringAttribute("name")] = e->getStringAttribute("val");
    EXPECT_EQ(stored["MidiOutput"], "(disabled)");
    EXPECT_EQ(stored["BackgroundAudio"], "1");
    EXPECT_EQ(stored["LayoutScale"], "1.5");

    // The next instance reads them; key names are case-sensitive.
    const auto nextOwner = std::make_unique<PluginProcessor>();
    PluginProcessor& next = *nextOwner;
    EXPECT_EQ(userSettings(next).getValue("MidiOutput", ""), "(disabled)");
    EXPECT_EQ(userSettings(next).getValue("midioutput", ""), "");
}

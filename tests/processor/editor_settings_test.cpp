// The settings file, and the editor window sizing itself from it and from
// the processor's stored "Editor" element.
#include "fixture.h"

#include "plugin/Settings.h"
#include "ui/editor/VelmoraASICEditor.h"

#include <cmath>

using namespace sv1test;

namespace {

constexpr int kW = VelmoraASICEditor::kDesignWidth;
constexpr int kH = VelmoraASICEditor::kDesignHeight;

juce::File settingsFile() { return home().getChildFile("Sorvane 1/Sorvane1.props"); }

// Writes a settings file as the framework stores it.
void writeSettings(std::initializer_list<std::pair<const char*, const char*>> values) {
    juce::XmlElement root("PROPERTIES");
    for (const auto& [name, val] : values) {
        auto* e = root.createNewChildElement("VALUE");
        e->setAttribute("name", name);
        e->setAttribute("val", val);
    }
    ASSERT_TRUE(settingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE(root.writeTo(settingsFile()));
}

// The editor as a host handles it: made through the processor, and on
// deletion first detached from it, then deleted before the processor.
struct CloseEditor {
    void operator()(VelmoraASICEditor* editor) const {
        editor->processor.editorBeingDeleted(editor);
        delete editor;
    }
};
using EditorPtr = std::unique_ptr<VelmoraASICEditor, CloseEditor>;

EditorPtr openEditor(PluginProcessor& p) {
    auto* editor = dynamic_cast<VelmoraASICEditor*>(p.createEditorIfNeeded());
    EXPECT_NE(editor, nullptr);
    return EditorPtr(editor);
}

juce::PropertiesFile& userSettings(PluginProcessor& p) { return *p.settings.getUserSettings(); }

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

TEST_F(ProcessorTest, EditorOpensAtTheNaturalSizeOnAFreshSystem) {
    const auto pOwner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *pOwner;
    auto editor = openEditor(p);
    EXPECT_EQ(editor->getWidth(), kW);
    EXPECT_EQ(editor->getHeight(), kH);
    EXPECT_EQ(editor->naturalWidth, kW);
    EXPECT_EQ(editor->naturalHeight, kH);
    EXPECT_EQ(editor->layoutScale, 1.0f);
    EXPECT_FALSE(editor->greenSkin);
    EXPECT_FALSE(editor->classicMode);
    EXPECT_TRUE(editor->isResizable());
    EXPECT_EQ(editor->getConstrainer()->getMinimumWidth(), kW / 2);
    EXPECT_EQ(editor->getConstrainer()->getMinimumHeight(), kH / 2);
    EXPECT_NEAR(editor->getConstrainer()->getFixedAspectRatio(), double(kW) / kH, 1e-6);
    // The skin switches store what they were given; the scale stays
    // unwritten until it changes.
    auto& s = userSettings(p);
    EXPECT_EQ(s.getValue("ClassicMode", "?"), "0");
    EXPECT_EQ(s.getValue("Jadeline", "?"), "0");
    EXPECT_FALSE(s.containsKey("LayoutScale"));
    EXPECT_TRUE(editor->isTimerRunning());
    EXPECT_EQ(editor->getTimerInterval(), VelmoraASICEditor::kTimerMs);
    EXPECT_EQ(VelmoraASICEditor::kTimerMs, 5);
}

TEST_F(ProcessorTest, CreateEditorSetsUpTheLookAndFeelAndKeepsAStoredElement) {
    const auto pOwner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *pOwner;
    p.editorXml = std::make_unique<juce::XmlElement>("Editor");
    p.editorXml->setAttribute("Restored", "yes");
    const juce::XmlElement* restored = p.editorXml.get();
    p.guiRefreshRequested = false;
    {
        auto editor = openEditor(p);
        EXPECT_TRUE(p.guiRefreshRequested.load());
        EXPECT_EQ(p.editorXml.get(), restored);
        EXPECT_EQ(p.editorXml->getStringAttribute("Restored"), "yes");
        EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &p.lookAndFeel);
        EXPECT_EQ(&editor->getLookAndFeel(), &p.lookAndFeel);
        EXPECT_EQ(p.lookAndFeel.popupParent.getComponent(), editor.get());

        // Combo-box popups open inside the editor.
        juce::ComboBox box;
        juce::Label label;
        editor->addAndMakeVisible(box);
        EXPECT_EQ(p.lookAndFeel.getOptionsForComboBoxPopupMenu(box, label).getParentComponent(), editor.get());
        EXPECT_EQ(p.lookAndFeel.getOptionsForComboBoxPopupMenu(box, label).getTargetComponent(), &box);
    }
    // With the editor gone, popups fall back to the desktop.
    EXPECT_EQ(p.lookAndFeel.popupParent.getComponent(), nullptr);
}

TEST_F(ProcessorTest, ResizingStoresTheScaleAndTheGeometryWhileOpen) {
    {
        const auto pOwner = std::make_unique<PluginProcessor>();
        PluginProcessor& p = *pOwner;
        auto editor = openEditor(p);
        ASSERT_NE(p.editorXml, nullptr);
        editor->setBounds(0, 0, kW * 3 / 2, kH * 3 / 2);
        EXPECT_EQ(editor->layoutScale, 1.5f);
        EXPECT_EQ(userSettings(p).getDoubleValue("LayoutScale", 0.0), 1.5);
        // The stored element follows the open window.
        EXPECT_EQ(p.editorXml->getIntAttribute("Width"), kW * 3 / 2);
        EXPECT_EQ(p.editorXml->getIntAttribute("Height"), kH * 3 / 2);
        EXPECT_EQ(p.editorXml->getIntAttribute("Jadeline", -1), 0);
        editor->setTopLeftPosition(12, 34);
        EXPECT_EQ(p.editorXml->getIntAttribute("X"), 12);
        EXPECT_EQ(p.editorXml->getIntAttribute("Y"), 34);

        // The same scale again writes nothing.
        userSettings(p).removeValue("LayoutScale");
        editor->setSize(kW * 3 / 2, kH * 3 / 2 + 7);
        EXPECT_FALSE(userSettings(p).containsKey("LayoutScale"));
        EXPECT_EQ(p.editorXml->getIntAttribute("Height"), kH * 3 / 2 + 7);

        // Closing writes the last geometry; the next editor of this
        // processor opens with it whatever the scale says.
        editor->setSize(kW * 2, kH * 2);
        editor->setSize(kW / 2 + 100, kH);
        userSettings(p).setValue("LayoutScale", 3.0);
        editor.reset();
        EXPECT_EQ(p.editorXml->getIntAttribute("Width"), kW / 2 + 100);
        editor = openEditor(p);
        EXPECT_EQ(editor->getWidth(), kW / 2 + 100);
        EXPECT_EQ(editor->getHeight(), kH);
        userSettings(p).setValue("LayoutScale", 1.5);
    }
    // A new instance has no stored element: the user's scale decides.
    const auto otherOwner = std::make_unique<PluginProcessor>();
    PluginProcessor& other = *otherOwner;
    auto editor = openEditor(other);
    EXPECT_EQ(editor->getWidth(), kW * 3 / 2);
    EXPECT_EQ(editor->getHeight(), kH * 3 / 2);
}

TEST_F(ProcessorTest, SettingsDecideSkinAndScale) {
    struct Case {
        std::initializer_list<std::pair<const char*, const char*>> settings;
        bool green, classic;
        int width, height;
    };
    const Case cases[] = {
        {{}, false, false, kW, kH},
        {{{"Jadeline", "1"}}, true, false, kW, kH},
        {{{"ClassicMode", "1"}, {"Jadeline", "0"}}, false, true, kW, kH},
        {{{"jadeline", "1"}, {"CLASSICMODE", "1"}}, false, false, kW, kH}, // other letter cases: other keys
        {{{"LayoutScale", "0.75"}}, false, false, kW * 3 / 4, kH * 3 / 4},
        // Scales no window can have are ignored.
        {{{"LayoutScale", "0"}}, false, false, kW, kH},
        {{{"LayoutScale", "-2"}}, false, false, kW, kH},
        {{{"LayoutScale", "nan"}}, false, false, kW, kH},
        {{{"LayoutScale", "1e300"}}, false, false, kW, kH},
        {{{"LayoutScale", "scale"}}, false, false, kW, kH},
    };
    for (const Case& c : cases) {
        SetUp();
        writeSettings(c.settings);
        const auto pOwner = std::make_unique<PluginProcessor>();
        PluginProcessor& p = *pOwner;
        auto editor = openEditor(p);
        SCOPED_TRACE(settingsFile().loadFileAsString());
        EXPECT_EQ(editor->greenSkin, c.green);
        EXPECT_EQ(editor->classicMode, c.classic);
        EXPECT_EQ(editor->getWidth(), c.width);
        EXPECT_EQ(editor->getHeight(), c.height);
        EXPECT_EQ(p.editorXml->getIntAttribute("Jadeline", -1), c.green ? 1 : 0);
    }
    // A settings file that is not one behaves as an empty one.
    SetUp();
    ASSERT_TRUE(settingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE(settingsFile().replaceWithText("\x01\x02 not xml <<<"));
    const auto pOwner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *pOwner;
    auto editor = openEditor(p);
    EXPECT_EQ(editor->getWidth(), kW);
    EXPECT_FALSE(editor->greenSkin);
}

TEST_F(ProcessorTest, StoredElementDecidesSizeAndSkin) {
    struct Case {
        const char* width;
        const char* height;
        const char* jadeline;
        int expectedWidth, expectedHeight;
        bool green;
    };
    const Case cases[] = {
        {"800", "700", "1", 800, 700, true}, // used as stored, aspect or not
        {"1200", "768", "0", 1200, 768, false},
        {nullptr, nullptr, "1", kW, kH, true},
        {"1200", nullptr, nullptr, 1200, kH, false},
        // Sizes no window can have are ignored.
        {"0", "500", nullptr, kW, kH, false},
        {"-800", "-600", nullptr, kW, kH, false},
        {"99999999", "600", nullptr, kW, kH, false},
    };
    for (const Case& c : cases) {
        SetUp();
        const auto pOwner = std::make_unique<PluginProcessor>();
        PluginProcessor& p = *pOwner;
        p.editorXml = std::make_unique<juce::XmlElement>("Editor");
        if (c.width != nullptr)
            p.editorXml->setAttribute("Width", c.width);
        if (c.height != nullptr)
            p.editorXml->setAttribute("Height", c.height);
        if (c.jadeline != nullptr)
            p.editorXml->setAttribute("Jadeline", c.jadeline);
        SCOPED_TRACE(p.editorXml->toString());
        auto editor = openEditor(p);
        EXPECT_EQ(editor->getWidth(), c.expectedWidth);
        EXPECT_EQ(editor->getHeight(), c.expectedHeight);
        EXPECT_EQ(editor->greenSkin, c.green);
        EXPECT_EQ(userSettings(p).getBoolValue("Jadeline", !c.green), c.green);
        // The scale follows the width the window got.
        if (c.expectedWidth != kW) {
            EXPECT_NEAR(userSettings(p).getDoubleValue("LayoutScale", 0.0), double(c.expectedWidth) / kW, 1e-6);
        }
    }
}

TEST_F(ProcessorTest, TimerTakesTheRefreshRequestAndShowsTheLoadedProgram) {
    const auto pOwner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *pOwner;
    auto editor = openEditor(p);
    EXPECT_EQ(editor->titleLabel.getText(), "Sorvane 1");
    EXPECT_EQ(editor->programLabel.getText(), "First Light");

    p.presetManager.programNames[0] = "Glass Pad";
    p.guiRefreshRequested = false;
    editor->timerCallback();
    EXPECT_EQ(editor->programLabel.getText(), "First Light"); // no request, no re-read

    p.guiRefreshRequested = true;
    editor->timerCallback();
    EXPECT_FALSE(p.guiRefreshRequested.load());
    EXPECT_EQ(editor->programLabel.getText(), "Glass Pad");
}

TEST_F(ProcessorTest, EditorPaintsInTheChosenSkin) {
    const auto pOwner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *pOwner;
    auto editor = openEditor(p);
    auto corner = [&] { return editor->createComponentSnapshot({0, 0, 4, 4}).getPixelAt(1, 1); };
    const juce::Colour classic = corner();
    editor->setJadeline(true);
    EXPECT_TRUE(userSettings(p).getBoolValue("Jadeline", false));
    EXPECT_EQ(p.editorXml->getIntAttribute("Jadeline"), 1);
    const juce::Colour green = corner();
    EXPECT_NE(classic, green);
    EXPECT_GT(green.getGreen(), green.getBlue());
    EXPECT_GT(classic.getBlue(), classic.getGreen());
}

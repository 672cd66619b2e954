// The controller-map table: the rows it lists, single selection, deleting
// one mapping or all with the one-step undo, and controller-map files:
// saving exactly the map, loading and adding, and files that must leave the
// map as it was.
// Cases that need no window; those that do are in tests/editor/ccmap_table_test.cpp.
#include "ccmap_table_cases.h"
#include "page_rig.h"

#include "plugin/FileWrite.h"
#include "plugin/Settings.h"
#include "ui/toolkit/Overlay.h"

#include <string>
#include <utility>
#include <vector>

using namespace sv1test;

namespace {

// The open editor's message overlay on screen with this text in it.
bool reported(VelmoraASICEditor& e, const juce::String& part) {
    return e.currentOverlay == &e.alertDialog && e.alertDialog.messageView.editor.getText().contains(part);
}

} // namespace

// A save writes the map as it is, nothing of the file it replaces, and
// replaces the file only when the new one is complete.
TEST_F(EditorTest, SavingWritesExactlyTheMapAndReportsAFailure) {
    ShownMapTable w;
    MIDICCTable& t = w.table();
    const juce::File file = fileWith("mine.ccmap", propertiesWith({{"CCMap5_3", "FilterReso"}, {"Other", "x"}}));
    ASSERT_TRUE(t.saveMappings(file));
    const std::unique_ptr<juce::XmlElement> saved = juce::parseXML(file);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getTagName(), "PROPERTIES");
    juce::StringArray written;
    for (const juce::XmlElement* e : saved->getChildIterator())
        written.add(e->getTagName() + " " + e->getStringAttribute("name") + "=" + e->getStringAttribute("val"));
    EXPECT_EQ(written, juce::StringArray({"VALUE CCMap1_0=FilterFreq", "VALUE CCMap7_0=MasterVolume",
                                          "VALUE CCMap74_0=FilterFreq", "VALUE CCMap74_1=FilterReso"}));
    EXPECT_EQ(home().getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*.ccmap.*"), 0);

    // A disk that fills up while the map is written: said, and the file
    // saved before is as it was.
    juce::MemoryBlock before;
    ASSERT_TRUE(file.loadFileAsData(before));
    w.p().mapParam(9, "FilterFreq");
    {
        const sv1file::ScopedWriteFault full({sv1file::WriteFault::Step::write, 100, 0});
        closeCurrentOverlay(w.p());
        EXPECT_FALSE(t.saveMappings(file));
        EXPECT_TRUE(reported(w.e(), "could not be saved"));
    }
    juce::MemoryBlock after;
    ASSERT_TRUE(file.loadFileAsData(after));
    EXPECT_TRUE(after == before);
    EXPECT_EQ(home().getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*.ccmap.*"), 0);

    // An empty map: the root and nothing else.
    w.p().deleteAllCCMappings();
    const juce::File empty = home().getChildFile("empty.ccmap");
    ASSERT_TRUE(t.saveMappings(empty));
    const std::unique_ptr<juce::XmlElement> none = juce::parseXML(empty);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->getTagName(), "PROPERTIES");
    EXPECT_EQ(none->getNumChildElements(), 0);

    // Places a file cannot go: said, and nothing there changes.
    const juce::File folder = home().getChildFile("taken.ccmap");
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_TRUE(folder.getChildFile("inside").replaceWithText("kept"));
    for (const juce::File& bad : {folder, home().getChildFile("no such folder/mappings.ccmap")}) {
        SCOPED_TRACE(bad.getFullPathName());
        closeCurrentOverlay(w.p());
        EXPECT_FALSE(t.saveMappings(bad));
        EXPECT_TRUE(reported(w.e(), "could not be saved"));
    }
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_EQ(folder.getChildFile("inside").loadFileAsString(), "kept");
    EXPECT_FALSE(home().getChildFile("no such folder").exists());
}

// Files that hold nothing to load leave the map, its settings and the undo
// buffer as they were, and the user is told.
TEST_F(EditorTest, ABadControllerMapFileLeavesTheMapAsItWas) {
    ShownMapTable w;
    MIDICCTable& t = w.table();
    const Pairs before = mapOf(w.p());
    const juce::StringArray keys = keysOf(w.p());

    // Built as std::string: a juce::String counts its characters on every
    // length() and copies itself on every append, which for a megabyte of text
    // takes the sanitizer run most of a minute.
    std::string hugeText = "<PROPERTIES>";
    while (hugeText.size() < (1u << 20) + 10)
        hugeText += "<VALUE name=\"CCMap1_0\" val=\"FilterFreq\"/>";
    hugeText += "</PROPERTIES>";
    const juce::String huge(hugeText);
    std::string deepText;
    for (int i = 0; i < 50000; ++i)
        deepText += "<PROPERTIES>";
    const juce::String deep(deepText);
    const juce::File folder = home().getChildFile("folder.ccmap");
    ASSERT_TRUE(folder.createDirectory());
    struct Case {
        const char* what;
        juce::File file;
        const char* said;
    };
    const Case cases[] = {
        {"empty", fileWith("empty.ccmap", ""), "not a controller map"},
        {"foreign keys", fileWith("foreign.ccmap", propertiesWith({{"MidiOutput", "x"}, {"ccmap1_0", "FilterFreq"}})),
         "holds no mapping"},
        {"unknown ids", fileWith("unknown.ccmap", propertiesWith({{"CCMap1_0", "NoSuchParameter"}, {"CCMap2_0", ""}})),
         "holds no mapping"},
        {"huge", fileWith("huge.ccmap", huge), "too large"},
        {"nested without end", fileWith("deep.ccmap", deep), "not a controller map"},
        {"no XML", fileWith("text.ccmap", "CCMap1_0=FilterFreq"), "not a controller map"},
        {"other root", fileWith("root.ccmap", "<MAP><VALUE name=\"CCMap1_0\" val=\"FilterFreq\"/></MAP>"),
         "not a controller map"},
        {"a folder", folder, "could not be read"},
        {"missing", home().getChildFile("missing.ccmap"), "could not be read"},
    };
    for (const Case& c : cases)
        for (bool add : {false, true}) {
            SCOPED_TRACE(juce::String(c.what) + (add ? " (add)" : " (load)"));
            closeCurrentOverlay(w.p());
            EXPECT_FALSE(t.loadMappings(c.file, add));
            EXPECT_EQ(mapOf(w.p()), before);
            EXPECT_EQ(keysOf(w.p()), keys);
            EXPECT_TRUE(reported(w.e(), c.said)) << w.e().alertDialog.messageView.editor.getText();
            EXPECT_FALSE(t.undoAvailable);
        }
}

// A control's Learn MIDI and Un-learn refresh the table on the global page.
TEST_F(EditorTest, LearningAndUnlearningOnAControlRefreshTheTable) {
    ShownMapTable w;
    MIDICCTable& t = w.table();
    SV1Knob& knob = w.page().stereoWidthKnob;
    w.p().prepareToPlay(48000.0, 64);
    knob.menuResult(SV1ParamHandler::kLearnMidi, 0);
    closeCurrentOverlay(w.p());
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 20, 64), 0);
    w.p().processBlock(buffer, midi);
    ASSERT_TRUE(runLoopUntil([&t] { return t.rows.size() == 5; }));
    EXPECT_EQ(t.rows[2].cc, 20);
    EXPECT_EQ(t.rows[2].parameterId, "StereoWdith");

    knob.menuResult(SV1ParamHandler::kUnlearnMidi, 0);
    EXPECT_EQ(rowsOf(t), (Pairs{{1, "FilterFreq"}, {7, "MasterVolume"}, {74, "FilterFreq"}, {74, "FilterReso"}}));
}

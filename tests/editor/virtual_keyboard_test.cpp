// Computer-keyboard note input in the editor window: keys reach the
// editor's key listener through the window's peer, and the notes they play
// are counted where they reach the processor's audio callback.
#include "ear.h"
#include "rig.h"

#include <string>

using namespace sv1test;

namespace {

Bytes noteOn(int note, int velocity) { return hex({0x90, note, velocity}); }
Bytes noteOff(int note, int velocity = 102) { return hex({0x80, note, velocity}); }

// An editor in a window whose key state the test sets: `down` holds the
// characters of the keys that are down.
struct KeyboardRig {
    KeyboardRig() {
        showInWindow(*editor);
        editor->keyboard.isKeyDown = [this](int key) {
            return down.find(static_cast<char32_t>(key)) != std::u32string::npos;
        };
        p.keyboardEnabled = true;
    }

    struct Heard {
        std::vector<Bytes> messages;
        std::string printed;
    };

    // The keys down after a key event of direction isDown: what reached the
    // processor and what was printed.
    Heard keys(std::u32string nowDown, bool isDown) {
        down = std::move(nowDown);
        ::testing::internal::CaptureStdout();
        editor->getPeer()->handleKeyUpOrDown(isDown);
        Heard heard;
        heard.printed = ::testing::internal::GetCapturedStdout();
        heard.messages = ear.listen();
        return heard;
    }
    // A key pressed and released.
    Heard tap(char32_t key) {
        Heard heard = keys(std::u32string(1, key), true);
        keys(U"", false);
        return heard;
    }

    std::unique_ptr<PluginProcessor> owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    ProcessorEar ear{p};
    std::u32string down;
    EditorPtr editor = openEditor(p);
};

} // namespace

TEST_F(EditorTest, ComputerKeysPlayNotesFromTheBaseNote) {
    KeyboardRig rig;
    struct Step {
        std::u32string down;
        bool isDown;
        std::vector<Bytes> heard;
    };
    const Step steps[] = {
        {U"y", true, {noteOn(60, 102)}}, // 0.8 x 127 rounded
        {U"", false, {noteOff(60)}},
        {U"s", true, {noteOn(61, 102)}},
        {U"s\u00F6", true, {noteOn(75, 102)}}, // o umlaut: 15 semitones up
        {U"\u00F6", false, {noteOff(61)}},
        {U"\u00F6-", true, {noteOn(76, 102)}},
        {U"", false, {noteOff(76), noteOff(75)}}, // ascending key order: "-" first
        {U"q", true, {}},                         // not a watched key
    };
    for (const Step& s : steps)
        EXPECT_EQ(rig.keys(s.down, s.isDown).messages, s.heard) << rig.down.size();
    EXPECT_EQ(rig.ear.noteOns, rig.ear.noteOffs);
}

TEST_F(EditorTest, OctaveAndVelocityKeysMoveTheBaseNoteAndTheVelocity) {
    KeyboardRig rig;
    struct Step {
        char32_t key;
        const char* printed;
        std::vector<Bytes> heard;
    };
    const Step steps[] = {
        {U'>', "octave 72\n", {}},      {U'>', "octave 84\n", {}},    {U'>', "octave 96\n", {}},
        {U'>', "octave 108\n", {}},     {U'>', "octave 120\n", {}},   {U'>', "octave 120\n", {}}, // the top
        {U'-', "", {noteOn(124, 102)}}, // 136 folded down by an octave
        {U'+', "velocity 0.9\n", {}},   {U'+', "velocity 1.0\n", {}}, {U'+', "velocity 1.0\n", {}}, // the top
        {U'y', "", {noteOn(120, 127)}},
    };
    for (const Step& s : steps) {
        const KeyboardRig::Heard heard = rig.keys(std::u32string(1, s.key), true);
        EXPECT_EQ(heard.printed, s.printed);
        EXPECT_EQ(heard.messages, s.heard) << s.printed;
        rig.keys(U"", false);
    }
    for (int i = 0; i < 10; ++i)
        rig.tap(U'<');
    EXPECT_EQ(rig.editor->keyboard.baseNote, 0);
    EXPECT_EQ(rig.tap(U'<').printed, "octave 0\n");
    for (int i = 0; i < 12; ++i)
        rig.tap(U'*');
    EXPECT_EQ(rig.tap(U'*').printed, "velocity 0.1\n");
    EXPECT_EQ(rig.tap(U'x').messages, std::vector<Bytes>{noteOn(2, 13)});
}

TEST_F(EditorTest, ComputerKeysDoNothingWhileTheFlagIsOff) {
    KeyboardRig rig;
    rig.p.keyboardEnabled = false;
    for (const char32_t key : {U'y', U'>', U'+'}) {
        const KeyboardRig::Heard heard = rig.keys(std::u32string(1, key), true);
        EXPECT_TRUE(heard.messages.empty());
        EXPECT_EQ(heard.printed, "");
    }
    EXPECT_EQ(rig.editor->keyboard.baseNote, 60);
    rig.keys(U"", false);
    // Keys that went down while the flag was off are not stopped either.
    rig.p.keyboardEnabled = true;
    EXPECT_EQ(rig.keys(U"y", true).messages, std::vector<Bytes>{noteOn(60, 102)});
}

TEST_F(EditorTest, EveryKeyStopsTheNoteItStarted) {
    // A press and a release in one call: each key goes by its own state.
    {
        KeyboardRig rig;
        rig.keys(U"y", true);
        EXPECT_EQ(rig.keys(U"x", true).messages, (std::vector<Bytes>{noteOn(62, 102), noteOff(60)}));
        EXPECT_EQ(rig.keys(U"", false).messages, std::vector<Bytes>{noteOff(62)});
    }
    // An octave change while a key is held: its release stops its own note.
    {
        KeyboardRig rig;
        rig.keys(U"y", true);
        rig.keys(U"y>", true);
        rig.keys(U"y", false);
        EXPECT_EQ(rig.keys(U"", false).messages, std::vector<Bytes>{noteOff(60)});
        EXPECT_EQ(rig.keys(U"y", true).messages, std::vector<Bytes>{noteOn(72, 102)});
    }
    // Closing the editor with keys held stops their notes.
    {
        KeyboardRig rig;
        rig.keys(U"xy", true);
        rig.editor.reset();
        EXPECT_EQ(rig.ear.listen(), (std::vector<Bytes>{noteOff(62), noteOff(60)}));
        EXPECT_EQ(rig.ear.noteOns, 2);
        EXPECT_EQ(rig.ear.noteOffs, 2);
    }
}

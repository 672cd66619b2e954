// The save dialog: a user preset written into a chosen or a new bank, listed
// by the browser and bringing the sound back when loaded; names that could
// leave the presets folder, hide the preset or pose as a factory bank
// refused; writes that fail reported; both leaving the disk and the
// recorded names as they were.
#include "browser_rig.h"
#include "host_window.h"

#include "recording.h"

#include "plugin/FileWrite.h"
#include "synth/factorydata.h"

#include <X11/keysym.h>

#include <cerrno>
#include <cstring>
#include <map>

using namespace sv1test;

namespace {

juce::File userPresetsRoot(PluginProcessor& p) { return juce::File(p.presetManager.userPresetsFolder); }

// Everything below the presets folder: each path with its content (folders
// with an empty one).
std::map<juce::String, juce::String> diskOf(PluginProcessor& p) {
    std::map<juce::String, juce::String> disk;
    const juce::File root = userPresetsRoot(p);
    for (const juce::File& f : root.findChildFiles(juce::File::findFilesAndDirectories, true, "*")) {
        juce::MemoryBlock content;
        if (f.existsAsFile())
            f.loadFileAsData(content);
        disk[f.getRelativePathFrom(root)] = (f.isDirectory() ? "dir " : "file ") + content.toBase64Encoding();
    }
    return disk;
}

juce::String namesOf(PresetManager& pm) {
    juce::String s;
    for (int part = 0; part < PresetManager::kNumParts; ++part)
        s << pm.bankNames[part] << "/" << pm.programNames[part] << ";";
    return s << (pm.isMulti ? "multi" : "single") << (pm.isFactory ? " factory" : "");
}

// The dialog opened from the top bar's Save button.
SaveDialogOverlay& openDialog(ShownBrowsers& w) {
    press(w.top().saveButton);
    deliverPostedMessages();
    return w.top().saveDialog;
}

// The label of the bank box, where a new bank's name is typed.
juce::Label* bankLabel(SaveDialogOverlay& d) {
    for (juce::Component* c : d.bankBox.comboBox.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(c))
            return label;
    return nullptr;
}

// Chooses "[ New ]" and types a bank name into the editor that opens.
void typeNewBank(SaveDialogOverlay& d, const juce::String& bank) {
    ASSERT_TRUE(choose(d.bankBox, SaveDialogOverlay::kNewBankEntry));
    juce::Label* label = bankLabel(d);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(runLoopUntil([&] { return label->getCurrentTextEditor() != nullptr; }));
    EXPECT_EQ(label->getCurrentTextEditor()->getText(), SaveDialogOverlay::kNewBankName);
    label->getCurrentTextEditor()->setText(bank, true);
}

void save(SaveDialogOverlay& d, const juce::String& name) {
    d.nameField.editor.setText(name, true);
    clickButtonDirectly(d.saveButton.button);
    deliverPostedMessages();
}

} // namespace

TEST_F(EditorTest, ASavedPresetIsListedAndBringsItsSoundBack) {
    ShownBrowsers w;
    PluginProcessor& p = w.p();
    Recording sent;
    p.hardwareManager.setOutput(std::make_unique<RecordingOutput>(sent));
    param(p, "SendLiveParamsToHW").setValueNotifyingHost(1.0f);

    // A factory program selected: the dialog offers "User" and its name.
    ASSERT_TRUE(choose(w.top().bankBox, "SoundSet 1"));
    ASSERT_TRUE(choose(w.top().programBox, PluginProcessor::textFromLatin1(tul::FactoryProgramNames[1][2])));
    w.settle();
    param(p, "FilterFreq").setValueNotifyingHost(0.3f);
    SaveDialogOverlay& d = openDialog(w);
    ASSERT_EQ(w.e().currentOverlay, &d);
    EXPECT_EQ(d.bankBox.comboBox.getText(), "User");
    EXPECT_EQ(d.nameField.editor.getText(), PluginProcessor::textFromLatin1(tul::FactoryProgramNames[1][2]));
    EXPECT_TRUE(d.nameField.editor.hasKeyboardFocus(true));
    EXPECT_EQ(entriesOf(d.bankBox.comboBox).joinIntoString("|"), "User|-|[ New ]");

    sent.clear();
    save(d, "My Pad");
    EXPECT_EQ(w.e().currentOverlay, nullptr);
    EXPECT_TRUE(userPresetsRoot(p).getChildFile("My Pad.sv1").existsAsFile());
    EXPECT_EQ(p.presetManager.bankNames[0], "User");
    EXPECT_EQ(p.presetManager.programNames[0], "My Pad");
    EXPECT_EQ(sent.messages(), 1); // the saved sound to the hardware, in single mode
    // The browser shows it; nothing was loaded.
    EXPECT_EQ(w.top().bankBox.comboBox.getText(), "User");
    EXPECT_EQ(w.top().programBox.comboBox.getText(), "My Pad");
    EXPECT_FLOAT_EQ(param(p, "FilterFreq").getValue(), 0.3f);

    // A new bank, in multi mode (no dump then).
    param(p, "MultiMode").setValueNotifyingHost(1.0f);
    param(p, "FilterFreq").setValueNotifyingHost(0.6f);
    w.settle();
    sent.clear();
    SaveDialogOverlay& again = openDialog(w);
    EXPECT_EQ(again.bankBox.comboBox.getText(), "User");
    typeNewBank(again, "Keys");
    save(again, "Bell");
    EXPECT_EQ(w.e().currentOverlay, nullptr);
    EXPECT_TRUE(userPresetsRoot(p).getChildFile("Keys/Bell.sv1").existsAsFile());
    EXPECT_EQ(sent.messages(), 0);
    EXPECT_TRUE(p.presetManager.isMulti);
    EXPECT_EQ(w.top().bankBox.comboBox.getText(), "Keys");
    EXPECT_TRUE(entriesOf(w.top().bankBox.comboBox).contains("Keys"));
    EXPECT_EQ(entriesOf(w.top().programBox.comboBox).joinIntoString("|"), "#Singles|-|#Multis|Bell");

    // Loading each brings its sound back.
    ASSERT_TRUE(choose(w.top().bankBox, "User"));
    ASSERT_TRUE(choose(w.top().programBox, "My Pad"));
    w.settle();
    EXPECT_FLOAT_EQ(param(p, "FilterFreq").getValue(), 0.3f);
    EXPECT_EQ(param(p, "MultiMode").getValue(), 0.0f);
    ASSERT_TRUE(choose(w.top().bankBox, "Keys"));
    ASSERT_TRUE(choose(w.top().programBox, "Bell"));
    w.settle();
    EXPECT_FLOAT_EQ(param(p, "FilterFreq").getValue(), 0.6f);
    EXPECT_EQ(param(p, "MultiMode").getValue(), 1.0f);

    // Saving under an existing name replaces the file.
    param(p, "FilterFreq").setValueNotifyingHost(0.8f);
    SaveDialogOverlay& third = openDialog(w);
    EXPECT_EQ(third.bankBox.comboBox.getText(), "Keys");
    EXPECT_EQ(third.nameField.editor.getText(), "Bell");
    save(third, "Bell");
    param(p, "FilterFreq").setValueNotifyingHost(0.1f);
    p.presetManager.loadUserProgram("Keys", "Bell");
    EXPECT_FLOAT_EQ(param(p, "FilterFreq").getValue(), 0.8f);

    // Cancel closes and writes nothing; an empty name does nothing at all.
    const auto disk = diskOf(p);
    SaveDialogOverlay& fourth = openDialog(w);
    fourth.nameField.editor.setText({}, true);
    clickButtonDirectly(fourth.saveButton.button);
    EXPECT_EQ(w.e().currentOverlay, &fourth);
    clickButtonDirectly(fourth.cancelButton.button);
    EXPECT_EQ(w.e().currentOverlay, nullptr);
    EXPECT_EQ(diskOf(p), disk);
}

// The box takes its skin's colours when it is painted, and a colour change
// once rebuilt its text field, ending a bank name being typed: on a busy
// machine the dialog's first paint came after "[ New ]" had opened it.
TEST_F(EditorTest, ABankNameBeingTypedSurvivesTheBoxTakingNewColours) {
    ShownBrowsers w;
    SaveDialogOverlay& d = openDialog(w);
    typeNewBank(d, "Keys");
    juce::Label* label = bankLabel(d);
    ASSERT_NE(label, nullptr);

    // The other skin's colours, as the box's next paint sets them.
    w.e().setJadeline(!w.e().greenSkin);
    (void)d.bankBox.createComponentSnapshot(d.bankBox.getLocalBounds());
    ASSERT_EQ(bankLabel(d), label);
    juce::TextEditor* typing = label->getCurrentTextEditor();
    ASSERT_NE(typing, nullptr);
    EXPECT_EQ(typing->getText(), "Keys");
    const juce::Colour text = d.bankBox.comboBox.findColour(juce::ComboBox::textColourId);
    EXPECT_EQ(text, drawn((w.e().greenSkin ? JadelineSV1Colors : NormalSV1Colors)[10]));
    EXPECT_EQ(label->findColour(juce::Label::textColourId), text);
    EXPECT_EQ(typing->findColour(juce::TextEditor::textColourId), text);

    save(d, "Bell");
    EXPECT_TRUE(userPresetsRoot(w.p()).getChildFile("Keys/Bell.sv1").existsAsFile());
}

// Every refused name and every failed write: an alert says why, the disk and
// the recorded names stay as they were, and closing the alert brings the
// dialog back with what was typed.
TEST_F(EditorTest, RefusedNamesAndFailedWritesChangeNothing) {
    ShownBrowsers w;
    PluginProcessor& p = w.p();
    const juce::File root = userPresetsRoot(p);
    // A plain file where a bank folder would go, a folder where a preset
    // file would go, and a preset with a name so long that its file can be
    // created but the copy written beside it cannot.
    ASSERT_TRUE(root.getChildFile("Blocked").replaceWithText("not a folder"));
    ASSERT_TRUE(root.getChildFile("Pad.sv1").createDirectory().wasOk());
    ASSERT_TRUE(root.getChildFile("Pad.sv1/inside").replaceWithText("kept"));
    // (A 247-character name leaves a file name of 251 bytes, while the copy
    // beside it needs at least 258 of the 255 a file name may have.)
    const juce::String longName = juce::String::repeatedString("n", 247);
    {
        juce::FileOutputStream out(root.getChildFile(longName + ".sv1"));
        ASSERT_TRUE(out.openedOk());
        out.writeText("an old preset", false, false, nullptr);
    }
    const juce::String tooLong = juce::String::repeatedString("x", 300);
    p.presetManager.loadFactoryProgram(0, 4, 0);
    w.settle();

    struct Case {
        juce::String bank; // typed as a new bank unless it is "User"
        juce::String name;
    };
    // clang-format off
    const Case cases[] = {
        // Refused bank names.
        {"   ", "Pad"}, {".", "Pad"}, {"..", "Pad"}, {".hidden", "Pad"}, {"a/b", "Pad"}, {"../out", "Pad"},
        {"back\\slash", "Pad"}, {"c:d", "Pad"}, {"tab\there", "Pad"},
        {"Factory", "Pad"}, {"SoundSet 3", "Pad"}, {p.presetManager.getFactoryBankNames()[8], "Pad"},
        // Refused preset names.
        {"User", "   "}, {"User", "."}, {"User", ".."}, {"User", ".x"}, {"User", "a/b"}, {"User", "a\\b"},
        {"User", "a:b"}, {"Fresh", "../../escape"},
        // Writes that fail.
        {"Blocked", "Pad"},             // the bank folder is a file
        {tooLong, "Pad"},                // a bank name no folder can have
        {"User", tooLong},               // a file name no file can have
        {"User", "Pad"},                 // a folder in the way
        {"User", longName},              // an existing preset whose new copy cannot be written
        {"User", longName + "n"},        // a new one: the empty file made is removed again
        {"Fresh", longName + "n"},       // and the bank folder made for it too
    };
    // clang-format on
    const auto disk = diskOf(p);
    const juce::String names = namesOf(p.presetManager);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bank.substring(0, 20) + " | " + c.name.substring(0, 20));
        SaveDialogOverlay& d = openDialog(w);
        ASSERT_EQ(w.e().currentOverlay, &d);
        if (c.bank != "User")
            typeNewBank(d, c.bank);
        save(d, c.name);
        EXPECT_EQ(w.e().currentOverlay, &w.e().alertDialog);
        EXPECT_TRUE(w.e().alertDialog.messageView.editor.getText().contains("was not saved"));
        EXPECT_EQ(diskOf(p), disk);
        EXPECT_EQ(namesOf(p.presetManager), names);
        // Back to the dialog, with the name typed.
        clickButtonDirectly(w.e().alertDialog.button1.button);
        EXPECT_EQ(w.e().currentOverlay, &d);
        EXPECT_EQ(d.nameField.editor.getText(), c.name);
        EXPECT_EQ(d.bankBox.comboBox.getText(), c.bank);
        clickButtonDirectly(d.cancelButton.button);
    }
    EXPECT_EQ(w.e().currentOverlay, nullptr);
}

// The keyboard alone: typed over the selected name, Return saves and Escape
// cancels while the name field has the focus; a refusal's alert takes
// Return too and gives the dialog back with the focus in the name.
TEST_F(EditorTest, TheSaveDialogTakesReturnAndEscapeWhileTheNameIsTyped) {
    ShownBrowsers w;
    PluginProcessor& p = w.p();
    const juce::KeyPress enter(juce::KeyPress::returnKey);
    const juce::KeyPress escape(juce::KeyPress::escapeKey);
    auto type = [&](const juce::String& text) {
        for (const juce::juce_wchar c : text)
            pressKey(w.e(), juce::KeyPress(static_cast<int>(c), {}, c));
    };
    const auto disk = diskOf(p);
    SaveDialogOverlay& d = openDialog(w);
    type("Lead");
    EXPECT_EQ(d.nameField.editor.getText(), "Lead");
    pressKey(w.e(), escape);
    EXPECT_EQ(w.e().currentOverlay, nullptr);
    EXPECT_EQ(diskOf(p), disk);

    openDialog(w);
    type(".Lead");
    pressKey(w.e(), enter);
    ASSERT_EQ(w.e().currentOverlay, &w.e().alertDialog); // refused: begins with a dot
    EXPECT_EQ(diskOf(p), disk);
    pressKey(w.e(), enter);
    ASSERT_EQ(w.e().currentOverlay, &d);
    EXPECT_TRUE(d.nameField.editor.hasKeyboardFocus(true));
    EXPECT_EQ(d.nameField.editor.getText(), ".Lead");
    d.nameField.editor.selectAll();
    type("Lead");
    pressKey(w.e(), enter);
    EXPECT_EQ(w.e().currentOverlay, nullptr);
    EXPECT_TRUE(userPresetsRoot(p).getChildFile("Lead.sv1").existsAsFile());
    EXPECT_EQ(p.presetManager.programNames[0], "Lead");
}

// A disk that is full or fails while the preset is written: saving over a
// preset keeps the old one byte for byte, a new preset leaves no file, the
// alert says why, and the recorded names stay as they were.
TEST_F(EditorTest, ASaveOnAFailingDiskKeepsTheOldPresetAndSaysSo) {
    ShownBrowsers w;
    PluginProcessor& p = w.p();
    save(openDialog(w), "Mine");
    ASSERT_TRUE(userPresetsRoot(p).getChildFile("Mine.sv1").existsAsFile());
    ASSERT_EQ(w.e().currentOverlay, nullptr);
    param(p, "FilterFreq").setValueNotifyingHost(0.25f); // a state unlike the saved one
    const auto disk = diskOf(p);
    const juce::String names = namesOf(p.presetManager);

    using Step = sv1file::WriteFault::Step;
    const sv1file::WriteFault faults[] = {
        {Step::write, 0, 0}, {Step::write, 4096, 0}, {Step::flush, 0, 0}, {Step::close, 0, 0}, {Step::rename, 0, 0}};
    for (const sv1file::WriteFault& fault : faults)
        for (const char* name : {"Mine", "Another"}) {
            SCOPED_TRACE(juce::String(static_cast<int>(fault.step)) + " " + juce::String(fault.bytes) + " " + name);
            SaveDialogOverlay& d = openDialog(w);
            // The settings' delayed save is written now, so that only the
            // preset's write meets the fault (a slow run would reach it).
            ASSERT_TRUE(p.settings.saveIfNeeded());
            {
                const sv1file::ScopedWriteFault failing(fault);
                save(d, name);
                EXPECT_EQ(failing.attempts(), 1);
            }
            ASSERT_EQ(w.e().currentOverlay, &w.e().alertDialog);
            const juce::String message = w.e().alertDialog.messageView.editor.getText();
            EXPECT_TRUE(message.contains("was not saved")) << message;
            if (fault.step == Step::write) {
                EXPECT_TRUE(message.contains(std::strerror(ENOSPC))) << message;
            }
            EXPECT_EQ(diskOf(p), disk);
            EXPECT_EQ(namesOf(p.presetManager), names);
            clickButtonDirectly(w.e().alertDialog.button1.button);
            clickButtonDirectly(d.cancelButton.button);
        }

    // The same save on a disk that works.
    save(openDialog(w), "Mine");
    EXPECT_EQ(w.e().currentOverlay, nullptr);
    EXPECT_NE(diskOf(p), disk);
}

// The dialog in a host's window (host_window.h): the editor a child window
// of another program's window, which takes the keyboard focus at every
// click as hosts under a window manager do, and the user's clicks and keys
// going through the X server. Every opening takes the name typed over the
// selected one, however the dialog before it was left, and after the host
// closed its window and opened it again.
TEST_F(EditorTest, EveryOpeningInAHostsWindowTakesTheTypedName) {
    const auto p = std::make_unique<PluginProcessor>();
    HostWindow host(kW, kH);
    ASSERT_TRUE(host.ok()) << host.error();
    auto editor = openEditor(*p);
    VelmoraASICEditor& e = *editor;
    // The plug-in's wrapper attaches a plain component holding the editor.
    juce::Component view;
    view.setSize(e.getWidth(), e.getHeight());
    view.addAndMakeVisible(e);
    ASSERT_TRUE(host.embed(view));
    SaveDialogOverlay& d = e.topPane.presetSelector.saveDialog;
    auto clickCentre = [&host](juce::Component& c) { host.click(c, c.getLocalBounds().getCentre()); };

    enum class End { returnKey, escapeKey, cancelButton };
    struct Step {
        const char* name;
        End end;
        bool reopenFirst;
    };
    const Step steps[] = {
        {"alpha", End::returnKey, false}, {"beta", End::returnKey, false},   {"gamma", End::escapeKey, false},
        {"delta", End::returnKey, false}, {"eps", End::cancelButton, false}, {"zeta", End::returnKey, false},
        {"eta", End::returnKey, true},    {"theta", End::returnKey, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.reopenFirst) {
            ASSERT_TRUE(host.closeAndReopen());
        }
        clickCentre(e.topPane.presetSelector.saveButton.button);
        ASSERT_TRUE(runLoopUntil([&] { return e.currentOverlay == &d; }));
        host.type(s.name);
        ASSERT_TRUE(runLoopUntil([&] { return d.nameField.editor.getText() == s.name; }))
            << "the name reads \"" << d.nameField.editor.getText() << "\"";
        switch (s.end) {
        case End::returnKey: host.pressKey(XK_Return); break;
        case End::escapeKey: host.pressKey(XK_Escape); break;
        case End::cancelButton: clickCentre(d.cancelButton.button); break;
        }
        ASSERT_TRUE(runLoopUntil([&] { return e.currentOverlay == nullptr; }));
        EXPECT_EQ(userPresetsRoot(*p).getChildFile(juce::String(s.name) + ".sv1").existsAsFile(),
                  s.end == End::returnKey);
    }
}

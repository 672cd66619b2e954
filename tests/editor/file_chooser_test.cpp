// The editor's file choosers (the imports, the controller-map files): whole
// on the display at every window size, their buttons within reach, and the
// controller-map save proposing a folder that exists without making one.
//
// The system's own dialog, where there is one, is another program's window;
// these tests look at the framework's dialog box, which opens otherwise.
#include "page_rig.h"

#include "ui/editor/FunctionsMenu.h"

#include <functional>

using namespace sv1test;

namespace {

// The chooser's dialog box once it is open (it opens modal).
juce::FileChooserDialogBox* openChooserBox() {
    // Asks for the current modal component on every call; the cast gives null when nothing modal
    // is open or when it is not a chooser box.
    auto box = [] { return dynamic_cast<juce::FileChooserDialogBox*>(juce::Component::getCurrentlyModalComponent()); };
    // The wait's result is ignored: on timeout the final lookup returns null, which each caller
    // asserts against.
    runLoopUntil([&] { return box() != nullptr; }, 3000);
    return box();
}

template <typename Wanted>
Wanted* findChild(juce::Component& root, const std::function<bool(Wanted&)>& matches = {}) {
    for (juce::Component* child : root.getChildren()) {
        if (auto* w = dynamic_cast<Wanted*>(child); w != nullptr && (!matches || matches(*w)))
            return w;
        if (Wanted* inside = findChild<Wanted>(*child, matches))
            return inside;
    }
    return nullptr;
}

juce::Button* buttonOf(juce::Component& root, const juce::String& text) {
    // The button's text must match exactly, case included.
    return findChild<juce::Button>(root, [&](juce::Button& b) { return b.getButtonText() == text; });
}

// Closes the open chooser with its Cancel button, as a user does.
void cancelChooser(juce::FileChooserDialogBox& box) {
    juce::Button* cancel = buttonOf(box, "Cancel");
    // A failed assertion returns from this function before any click.
    ASSERT_NE(cancel, nullptr);
    const juce::Point<float> at = cancel->getLocalBounds().getCentre().toFloat();
    mouseDown(*cancel, at);
    mouseUp(*cancel, at);
    // The box does not close during the click itself, so the loop waits until no modal component
    // remains.
    EXPECT_TRUE(runLoopUntil([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 3000));
}

bool systemDialogAvailable() { return juce::FileChooser::isPlatformDialogAvailable(); }

} // namespace

TEST_F(EditorTest, FileChoosersOpenWholeOnTheDisplayAtEveryWindowSize) {
    // The platform dialog cannot be inspected as a component, so these checks only apply where the
    // framework's own box opens.
    if (systemDialogAvailable())
        GTEST_SKIP() << "the system's own file dialog would open";
    ShownGlobalPage w;
    FunctionsMenu& menu = w.e().topPane.functionsMenu;
    MIDICCTable& table = w.page().midiccTable;
    struct Chooser {
        const char* name;
        std::function<void()> open;
        const char* confirm;
    };
    const Chooser choosers[] = {
        {"sysex import", [&] { menu.importSysexFile(); }, "Open"},
        {"MIDI file import", [&] { menu.importMidiFile(); }, "Open"},
        {"controller map save", [&] { ASSERT_TRUE(pressAndChoose(table.editButton, "Save Mappings to File")); },
         "Save"},
        {"controller map load", [&] { ASSERT_TRUE(pressAndChoose(table.editButton, "Load Mappings from File")); },
         "Open"},
    };
    for (const float scale : {0.5f, 1.0f, 2.0f}) {
        // The natural size times the scale, truncated toward zero: 0.5 halves it and 2.0 doubles
        // it.
        w.e().setSize(static_cast<int>(kW * scale), static_cast<int>(kH * scale));
        for (const Chooser& c : choosers) {
            SCOPED_TRACE(juce::String(c.name) + " at scale " + juce::String(scale));
            // The two controller-map choosers are opened through the table's edit-button popup, as
            // a user would open them.
            c.open();
            juce::FileChooserDialogBox* box = openChooserBox();
            ASSERT_NE(box, nullptr);
            // A window of its own, at least its natural size, inside the
            // user area of its display.
            EXPECT_EQ(box->getParentComponent(), nullptr);
            EXPECT_TRUE(box->isOnDesktop());
            const juce::Rectangle<int> area = box->getScreenBounds();
            const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(area);
            ASSERT_NE(display, nullptr);
            EXPECT_TRUE(display->userArea.contains(area)) << area.toString() << " in " << display->userArea.toString();
            EXPECT_GE(area.getWidth(), 600);
            EXPECT_GE(area.getHeight(), 500);
            // Both the confirm button and Cancel must lie inside the box's screen area and be
            // showing, so they can be reached at every size.
            for (const char* text : {c.confirm, "Cancel"}) {
                juce::Button* b = buttonOf(*box, text);
                ASSERT_NE(b, nullptr) << text;
                EXPECT_TRUE(area.contains(b->getScreenBounds())) << text;
                EXPECT_TRUE(b->isShowing()) << text;
            }
            // Each chooser is cancelled before the next one opens, so the modal lookup always
            // finds the box that was just opened.
            cancelChooser(*box);
        }
    }
}

TEST_F(EditorTest, SavingMappingsProposesAFolderThatExistsAndMakesNone) {
    if (systemDialogAvailable())
        GTEST_SKIP() << "the system's own file dialog would open";
    ShownGlobalPage w;
    MIDICCTable& table = w.page().midiccTable;
    const juce::File documents = home().getChildFile("Documents");
    const juce::File maps = home().getChildFile("maps");
    struct Case {
        const char* what;
        std::function<void()> before;
        juce::File folder;
    };
    // The cases run in order and share the home folder. Documents, created in the second case, is
    // still there for the third, whose removed last folder falls back to it; the fourth points at
    // an existing maps folder.
    const Case cases[] = {
        {"a fresh home", [] {}, home()},
        {"a documents folder", [&] { ASSERT_TRUE(documents.createDirectory()); }, documents},
        {"a last folder since removed", [&] { table.lastFolder = home().getChildFile("gone").getFullPathName(); },
         documents},
        {"a last folder",
         [&] {
             ASSERT_TRUE(maps.createDirectory());
             table.lastFolder = maps.getFullPathName();
         },
         maps},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        ASSERT_TRUE(pressAndChoose(table.editButton, "Save Mappings to File"));
        juce::FileChooserDialogBox* box = openChooserBox();
        ASSERT_NE(box, nullptr);
        juce::FileBrowserComponent* browser = findChild<juce::FileBrowserComponent>(*box);
        ASSERT_NE(browser, nullptr);
        // The proposal is the expected folder joined with "mappings.ccmap".
        EXPECT_EQ(browser->getSelectedFile(0), c.folder.getChildFile("mappings.ccmap"));
        cancelChooser(*box);
        // Nothing was made: no folder, no file.
        EXPECT_EQ(home().findChildFiles(juce::File::findFiles, true, "*.ccmap").size(), 0);
        // Documents exists only in the cases where it was made beforehand, that is, every case
        // whose expected folder is not home itself.
        EXPECT_EQ(documents.exists(), c.folder != home());
        // The removed last folder is not recreated when it is proposed.
        EXPECT_FALSE(home().getChildFile("gone").exists());
    }
}

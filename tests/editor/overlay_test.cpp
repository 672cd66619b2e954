// The overlay dialogs: one at a time in the editor's slot, covering the
// window; the alert's buttons answer its callback; presses close the help
// and About panels; layouts follow the window; the About text.
// Cases that need a window; the others are in tests/panes/overlay_test.cpp.
#include "widget_rig.h"

#include "ui/toolkit/AboutDialog.h"
#include "ui/toolkit/HelpDialog.h"
#include "ui/toolkit/Overlay.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <regex>

using namespace sv1test;

namespace {

int childCount(VelmoraASICEditor& e, const juce::Component& c) {
    int n = 0;
    for (const juce::Component* child : e.getChildren())
        n += child == &c ? 1 : 0;
    return n;
}

// In the slot, a child once, above every page (only the window's resize
// grips, which stay on top of everything, lie above it), over the whole
// window.
bool onScreen(VelmoraASICEditor& e, const juce::Component& overlay) {
    const int index = e.getIndexOfChildComponent(&overlay);
    for (int i = index + 1; i < e.getNumChildComponents(); ++i)
        if (!e.getChildComponent(i)->isAlwaysOnTop())
            return false;
    return e.currentOverlay == &overlay && childCount(e, overlay) == 1 && overlay.getBounds() == e.getLocalBounds();
}

void clickAt(juce::Component& c, juce::Point<float> at) {
    mouseDown(c, at);
    mouseUp(c, at);
}

// A press that closes the overlay it lands on: released over the editor.
void pressClosing(juce::Component& c, juce::Point<float> at, VelmoraASICEditor& e) {
    mouseDown(c, at);
    mouseUp(e, e.getLocalPoint(&c, at));
}

// A point of an image button that its image covers (presses on transparent
// pixels go through it).
juce::Point<float> opaquePoint(GenImageButton& b) {
    for (int y = 0; y < b.button.getHeight(); ++y)
        for (int x = 0; x < b.button.getWidth(); ++x)
            if (b.button.contains(juce::Point<int>(x, y)))
                return b.getLocalPoint(&b.button, juce::Point<int>(x, y)).toFloat();
    return {};
}

} // namespace

TEST_F(EditorTest, TheAlertShowsItsButtonsAndAnswersItsCallback) {
    ShownEditor w;
    AlertDialog& alert = w.e().alertDialog;
    std::vector<bool> answers;
    auto remember = [&](bool yes) { answers.push_back(yes); };

    // One button: at the centre.
    alert.show("Delete the bank?", {}, "Cancel", remember);
    ASSERT_TRUE(onScreen(w.e(), alert));
    EXPECT_EQ(alert.messageView.editor.getText(), "Delete the bank?");
    EXPECT_EQ(alert.button1.getParentComponent(), nullptr);
    EXPECT_EQ(alert.button2.getBounds(), juce::Rectangle<int>(687 - 55, 402 + 40, 110, 30));
    EXPECT_EQ(alert.messageView.getBounds(), juce::Rectangle<int>(687 - 250, 402 - 90, 500, 120));
    clickButtonDirectly(alert.button2.button);
    EXPECT_EQ(w.e().currentOverlay, nullptr);
    EXPECT_EQ(alert.getParentComponent(), nullptr);
    EXPECT_EQ(answers, std::vector<bool>{false});

    // Two buttons: 2 on the left, 1 on the right; shown again it is still
    // one child.
    alert.show("Delete the bank?", "Delete", "Cancel", remember);
    alert.show("Delete the preset?", "Delete", "Keep", remember);
    ASSERT_TRUE(onScreen(w.e(), alert));
    EXPECT_EQ(alert.messageView.editor.getText(), "Delete the preset?");
    EXPECT_EQ(alert.button2.getBounds().getX(), 687 - 150);
    EXPECT_EQ(alert.button1.getBounds().getX(), 687 + 40);
    EXPECT_EQ(alert.button2.button.getButtonText(), "Keep");
    clickButtonDirectly(alert.button1.button);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_EQ(w.e().currentOverlay, nullptr);

    // A press on the dimmed area does nothing to the alert.
    alert.show("Busy", {}, {}, {});
    clickAt(alert, {10, 10});
    EXPECT_TRUE(onScreen(w.e(), alert));
}

TEST_F(EditorTest, OverlaysCoverTheWindowOneAtATime) {
    ShownEditor w;
    HelpDialog help(w.p());
    AboutDialog about(w.p());
    int answers = 0;
    w.e().alertDialog.show("Learning", {}, "Cancel", [&](bool) { ++answers; });

    // The help takes the alert off without telling it.
    help.show("Line one\nLine two");
    EXPECT_TRUE(onScreen(w.e(), help));
    EXPECT_EQ(w.e().alertDialog.getParentComponent(), nullptr);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(help.helpView.editor.getText(), "Line one\nLine two");

    // A press anywhere on the help, its text included, closes it.
    pressClosing(help.helpView, {20, 20}, w.e());
    EXPECT_EQ(w.e().currentOverlay, nullptr);
    EXPECT_EQ(help.getParentComponent(), nullptr);

    // The About panel: its text is set by its owner, then it goes on screen.
    about.makerLogo.onClick = [] {};
    int logoClicks = 0;
    about.productLogo.onClick = [&] { ++logoClicks; };
    about.textView.editor.setText(AboutDialog::aboutText(), true);
    ASSERT_TRUE(putOverlayOnScreen(about));
    EXPECT_TRUE(onScreen(w.e(), about));
    // A logo keeps its own click and the panel stays.
    clickAt(about.productLogo, opaquePoint(about.productLogo));
    EXPECT_EQ(logoClicks, 1);
    EXPECT_TRUE(onScreen(w.e(), about));
    pressClosing(about.textView, {30, 30}, w.e());
    EXPECT_EQ(w.e().currentOverlay, nullptr);

    // The editor must not keep pointers to these local overlays.
    help.show("again");
    closeCurrentOverlay(w.p());
    EXPECT_EQ(w.e().currentOverlay, nullptr);
}

TEST_F(EditorTest, OverlaysTakeReturnAndEscapeFromTheKeyboard) {
    ShownEditor w;
    const juce::KeyPress enter(juce::KeyPress::returnKey);
    const juce::KeyPress escape(juce::KeyPress::escapeKey);
    // Return is the default button (button 1), Escape the cancel button
    // (button 2); a lone button takes both. -1: no answer, still shown.
    struct Case {
        const char *button1, *button2;
        juce::KeyPress key;
        int answer;
    };
    // clang-format off
    const Case cases[] = {
        {"Delete", "Cancel", enter, 1},  {"Delete", "Cancel", escape, 0},
        {"OK", "", escape, 1},           {"OK", "", enter, 1},
        {"", "Cancel", enter, 0},        {"", "Cancel", escape, 0},
        {"Delete", "Cancel", juce::KeyPress('y', {}, 'y'), -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(juce::String(c.button1) + "/" + c.button2 + " " + c.key.getTextDescription());
        int answer = -1;
        w.e().alertDialog.show("Sure?", c.button1, c.button2, [&](bool yes) { answer = yes ? 1 : 0; });
        EXPECT_TRUE(w.e().alertDialog.hasKeyboardFocus(true));
        pressKey(w.e(), c.key);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(w.e().currentOverlay == &w.e().alertDialog, c.answer < 0);
        closeCurrentOverlay(w.p());
    }

    // Escape closes the help and the About panels; Return leaves them.
    HelpDialog help(w.p());
    AboutDialog about(w.p());
    help.show("Help text");
    pressKey(w.e(), enter);
    EXPECT_EQ(w.e().currentOverlay, &help);
    pressKey(w.e(), escape);
    EXPECT_EQ(w.e().currentOverlay, nullptr);
    ASSERT_TRUE(putOverlayOnScreen(about));
    pressKey(w.e(), escape);
    EXPECT_EQ(w.e().currentOverlay, nullptr);
    EXPECT_EQ(about.getParentComponent(), nullptr);
}

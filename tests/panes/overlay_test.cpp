// The overlay dialogs: one at a time in the editor's slot, covering the
// window; the alert's buttons answer its callback; presses close the help
// and About panels; layouts follow the window; the About text.
// Cases that need no window; those that do are in tests/editor/overlay_test.cpp.
#include "widget_rig.h"

#include "ui/toolkit/AboutDialog.h"
#include "ui/toolkit/HelpDialog.h"
#include "ui/toolkit/Overlay.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <regex>

using namespace sv1test;

namespace {} // namespace

TEST_F(EditorTest, OverlaysDimTheWindowAndFollowItsSize) {
    ShownEditor w;
    w.e().alertDialog.show("Message", "OK", {}, {});
    const tul::UXColor* skin = NormalSV1Colors;
    const juce::Image image = w.e().createComponentSnapshot(w.e().getLocalBounds());
    // The top bar (entry 5) under black at 30 %; the alert's panel in entry
    // 17, outlined in grey.
    const juce::Colour dimmed = image.getPixelAt(300, 20);
    const juce::Colour expected = drawn(skin[5]).interpolatedWith(juce::Colours::black, 0.3f);
    EXPECT_NEAR(dimmed.getRed(), expected.getRed(), 2);
    EXPECT_NEAR(dimmed.getGreen(), expected.getGreen(), 2);
    EXPECT_NEAR(dimmed.getBlue(), expected.getBlue(), 2);
    const int left = 687 - 290;
    const int top = 402 - 100;
    EXPECT_EQ(image.getPixelAt(left + 5, top + 5), drawn(skin[17]));
    EXPECT_EQ(image.getPixelAt(left, top + 100), juce::Colour(0xff666666));
    EXPECT_EQ(image.getPixelAt(left + 100, top), juce::Colour(0xff666666));

    HelpDialog help(w.p());
    help.show("Help text");
    // Resized while shown: the panel stays centred, the text 20 units in.
    w.e().setSize(1031, 604); // 0.75 of the natural size
    w.settle();
    EXPECT_EQ(help.getBounds(), w.e().getLocalBounds());
    const juce::Rectangle<int> text = help.helpView.getBounds();
    EXPECT_NEAR(text.getCentreX(), 1031 / 2, 2);
    EXPECT_NEAR(text.getCentreY(), 604 / 2, 2);
    EXPECT_NEAR(text.getWidth(), 680 * 0.75, 1);
}

TEST_F(EditorTest, TheAboutPanelHangsItsTextAndLogosFromAFifthOfTheHeight) {
    const auto p = std::make_unique<PluginProcessor>();
    AboutDialog about(*p);
    about.designWidth = 1375;
    about.designHeight = 1000;
    about.setBounds(0, 0, 1375, 1000);
    about.resized();
    EXPECT_EQ(about.textView.getBounds(), juce::Rectangle<int>(687 - 250, 259, 500, 530)); // T = 199
    EXPECT_EQ(about.productLogo.getY(), 219);
    EXPECT_EQ(about.productLogo.getX(), 687 - 245);
    EXPECT_EQ(about.makerLogo.getY(), 239);
    EXPECT_EQ(about.productLogo.getHeight(), 150 * 420 / 1090); // from the image's aspect

    const juce::String text = AboutDialog::aboutText();
    const std::string s = text.toStdString();
    const std::size_t version = s.find("\n\nVersion 1.2.1\n");
    ASSERT_NE(version, std::string::npos);
    EXPECT_EQ(version, 361u); // the credits
    EXPECT_EQ(s.substr(0, 5), "\n    ");
    EXPECT_EQ(s.substr(version - 5, 5), "\n    ");
    EXPECT_TRUE(std::regex_search(
        s, std::regex("\nCompiled at [A-Z][a-z]{2} [ 123][0-9] [0-9]{4}, [0-9]{2}:[0-9]{2}:[0-9]{2}\n")));
    // The maker's notice closes it: the trademarks, then the licence and
    // where its text is, where no reservation of rights may stand.
    const juce::StringArray notice =
        juce::StringArray::fromLines(text.fromLastOccurrenceOf("\nCompiled at ", false, false));
    ASSERT_EQ(notice.size(), 4);
    EXPECT_TRUE(notice[1].contains("trademarks"));
    EXPECT_TRUE(notice[2].contains("free software under GPL-3.0-or-later"));
    EXPECT_TRUE(notice[3].contains("LICENSE"));
    EXPECT_FALSE(text.containsIgnoreCase("rights reserved"));
}

TEST_F(EditorTest, WithoutAnOpenEditorOverlaysShowNothing) {
    const auto p = std::make_unique<PluginProcessor>();
    AlertDialog alert(*p);
    HelpDialog help(*p);
    help.helpView.editor.setText("before");
    alert.show("Import failed", "OK", {}, {});
    help.show("after");
    EXPECT_EQ(alert.messageView.editor.getText(), "Import failed"); // the content changes all the same
    EXPECT_EQ(help.helpView.editor.getText(), "before");            // the help's does not
    EXPECT_FALSE(putOverlayOnScreen(help));
    closeCurrentOverlay(*p);
}

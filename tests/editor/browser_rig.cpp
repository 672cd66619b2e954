/*
 * Helpers that drive the preset browsers and the save path the way a user does: boxes are opened
 * with the mouse, and entries are chosen through the accessibility press of the open list.
 * ShownBrowsers adds the browsers of chosen instruments to the shown editor and removes them again
 * when it goes. Each step that posts messages or starts loads is followed by running the message
 * loop, so that checks see the result.
 */
#include "browser_rig.h"

namespace sv1test {

// The iterator is built with true, so entries inside submenus are flattened into the same list in
// menu order.
juce::StringArray entriesOf(juce::ComboBox& box) {
    juce::StringArray out;
    for (juce::PopupMenu::MenuItemIterator it(*box.getRootMenu(), true); it.next();) {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.isSeparator)
            out.add("-");
        else if (item.isSectionHeader)
            out.add("#" + item.text);
        else
            out.add(item.text);
    }
    return out;
}

bool choose(GenComboBox& box, const juce::String& text, int nth) {
    const juce::Point<float> centre = box.comboBox.getLocalBounds().getCentre().toFloat();
    mouseDown(box.comboBox, centre);
    mouseUp(box.comboBox, centre);
    // The list opens asynchronously after the click, so the loop runs until a menu exists.
    if (!runLoopUntil([] { return openMenu() != nullptr; })) {
        ADD_FAILURE() << "the list did not open";
        return false;
    }
    juce::Component* menu = openMenu();
    for (juce::Component* item : menu->getChildren()) {
        // Only entries with this title and a press action count towards nth. For example, nth 1
        // skips the first such match and presses the second.
        juce::AccessibilityHandler* handler = item->getAccessibilityHandler();
        // Headings carry a title too, but no press.
        if (handler == nullptr || handler->getTitle() != text ||
            !handler->getActions().contains(juce::AccessibilityActionType::press) || nth-- > 0)
            continue;
        handler->getActions().invoke(juce::AccessibilityActionType::press);
        // Waiting for the menu to close and then delivering posted messages lets the box's change
        // report run before the caller checks anything.
        runLoopUntil([] { return openMenu() == nullptr; });
        deliverPostedMessages();
        return true;
    }
    ADD_FAILURE() << "no entry '" << text << "' in " << menuItems().joinIntoString("|");
    // The list is dismissed so that the next step does not start with a menu still open.
    dismissMenus();
    return false;
}

void press(GenImageButton& b) { clickButtonDirectly(b.button); }

ShownBrowsers::ShownBrowsers() { settle(); }

// Each browser leaves the panes and its boxes leave the editor before the vector frees it, so the
// editor keeps no pointer to it.
ShownBrowsers::~ShownBrowsers() {
    for (const auto& browser : instruments) {
        e().allPanes.erase(std::find(e().allPanes.begin(), e().allPanes.end(), browser.get()));
        e().removeChildComponent(&browser->bankBox);
        e().removeChildComponent(&browser->programBox);
    }
}

PresetSelector& ShownBrowsers::instrument(int part) {
    auto browser = std::make_unique<PresetSelector>(p(), part, false);
    // As the multi page shows them: the two boxes alone. They lie over the
    // bottom bar, where no page shown later can cover them.
    const int x = 100 + 450 * static_cast<int>(instruments.size());
    constexpr int kBottomBarY = 770;
    browser->bankBox.setScaledBounds(x, kBottomBarY, 170, 28, 1.0f);
    browser->programBox.setScaledBounds(x + 190, kBottomBarY, 200, 28, 1.0f);
    e().addAndMakeVisible(browser->bankBox);
    e().addAndMakeVisible(browser->programBox);
    e().allPanes.push_back(browser.get());
    browser->newStateLoaded();
    instruments.push_back(std::move(browser));
    return *instruments.back();
}

void ShownBrowsers::settle() {
    for (int i = 0; i < 3; ++i)
        ShownEditor::settle();
}

void writeUserPreset(PluginProcessor& p, const juce::String& bank, const juce::String& name, bool multi) {
    // MultiMode is set before the state is taken, so the file is written as a multi or a single
    // preset.
    param(p, "MultiMode").setValueNotifyingHost(multi ? 1.0f : 0.0f);
    juce::MemoryBlock state;
    p.getStateInformation(state);
    const juce::File file(p.presetManager.getUserProgramPath(bank, name));
    // In a void function, a failed ASSERT returns at once, leaving the rest unwritten.
    ASSERT_NE(file, juce::File());
    ASSERT_TRUE(file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE(file.replaceWithData(state.getData(), state.getSize()));
}

float plainOf(PluginProcessor& p, const juce::String& id) {
    juce::RangedAudioParameter& r = param(p, id);
    return r.convertFrom0to1(r.getValue());
}

} // namespace sv1test

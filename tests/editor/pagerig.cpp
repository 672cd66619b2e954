#include "pagerig.h"

namespace sv1test {

PlayingEditor::PlayingEditor() : editor(openEditor(rig.p)) {
    show(*editor);
    tick();
}

void PlayingEditor::tick() {
    editor->timerCallback();
    deliverPostedMessages();
}

void PlayingEditor::set(int record, int part, float engineValue) {
    rig.set(record, part, engineValue);
    deliverPostedMessages(); // the bindings deliver changes from the message thread at once, the fan-out at the tick
    tick();
}

void PlayingEditor::showUpper(EditorPane& page) {
    editor->showInUpperArea(page);
    tick();
}

void PlayingEditor::showLower(EditorPane& page) {
    editor->showInLowerArea(page);
    tick();
}

void click(juce::Component& c) {
    // Released where it was pressed, through the window: the press may take
    // the component off the screen (a button that hides itself).
    juce::Component* window = c.getTopLevelComponent();
    const juce::Point<float> at = window->getLocalPoint(&c, c.getLocalBounds().getCentre().toFloat());
    mouseDown(*window, at);
    mouseUp(*window, at);
    deliverPostedMessages();
}

void pressAndRelease(GenImageButton& button) { click(button.button); }

bool chooseFrom(GenImageButton& menuButton, const juce::String& item) {
    pressAndRelease(menuButton);
    runLoopUntil([] { return openMenu() != nullptr; });
    if (chooseMenuItem(item))
        return true;
    dismissMenus();
    return false;
}

juce::StringArray itemsOf(GenImageButton& menuButton) {
    pressAndRelease(menuButton);
    runLoopUntil([] { return openMenu() != nullptr; });
    juce::StringArray items = menuItems();
    dismissMenus();
    return items;
}

} // namespace sv1test

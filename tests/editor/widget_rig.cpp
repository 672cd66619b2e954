/*
 * Implements the widget-test helpers. HostRecorder listens to one parameter for as long as it
 * exists and appends "begin", "end" and "value" strings in arrival order; tests then count them or
 * check how they nest. The menu helpers look through every desktop window for a showing component
 * named "menu", read its items' titles through their accessibility handlers, and press an item or
 * dismiss all menus. After a press or a dismissal they spin the loop until no menu shows and
 * deliver posted messages, so the menu's answer has run before they return. ShownEditor opens and
 * shows an editor and runs one timer tick.
 */
#include "widget_rig.h"

namespace sv1test {

// The listener is added here and removed in the destructor, so the recorder must not outlive the
// parameter it watches.
HostRecorder::HostRecorder(juce::RangedAudioParameter& p) : parameter(p) { parameter.addListener(this); }

HostRecorder::~HostRecorder() { parameter.removeListener(this); }

void HostRecorder::parameterValueChanged(int, float value) {
    events.push_back("value");
    lastValue = value;
}

void HostRecorder::parameterGestureChanged(int, bool starting) { events.push_back(starting ? "begin" : "end"); }

int HostRecorder::count(const std::string& kind) const {
    return static_cast<int>(std::count(events.begin(), events.end(), kind));
}

// Tracks gesture depth. "begin value end" gives true; a value before any begin, a second begin
// before an end, or a begin never ended (depth 1 at the close) gives false.
bool HostRecorder::valuesInsideOneGesture() const {
    int depth = 0;
    for (const std::string& e : events) {
        if (e == "begin" && ++depth > 1)
            return false;
        if (e == "end" && --depth < 0)
            return false;
        if (e == "value" && depth != 1)
            return false;
    }
    return depth == 0;
}

namespace {

// Children are searched last to first, before the component itself, so the deepest and front-most
// showing "menu" is the one found.
juce::Component* findMenu(juce::Component& c) {
    for (int i = c.getNumChildComponents(); --i >= 0;)
        if (juce::Component* found = findMenu(*c.getChildComponent(i)))
            return found;
    return c.getName() == "menu" && c.isShowing() ? &c : nullptr;
}

} // namespace

juce::Component* openMenu() {
    auto& desktop = juce::Desktop::getInstance();
    // Desktop components are walked from the highest index down, so a menu in a window of its own
    // or inside the editor is found the same way.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (juce::Component* menu = findMenu(*desktop.getComponent(i)))
            return menu;
    return nullptr;
}

juce::StringArray menuItems() {
    juce::StringArray texts;
    if (juce::Component* menu = openMenu())
        for (juce::Component* item : menu->getChildren())
            if (juce::AccessibilityHandler* handler = item->getAccessibilityHandler())
                texts.add(handler->getTitle());
    return texts;
}

bool chooseMenuItem(const juce::String& text) {
    juce::Component* menu = openMenu();
    if (menu == nullptr)
        return false;
    for (juce::Component* item : menu->getChildren())
        if (juce::AccessibilityHandler* handler = item->getAccessibilityHandler())
            if (handler->getTitle() == text) {
                handler->getActions().invoke(juce::AccessibilityActionType::press);
                // The press is answered asynchronously. Waiting for the menu to close, then
                // delivering what it posted, lets the chosen item's callback run before true is
                // returned.
                runLoopUntil([] { return openMenu() == nullptr; });
                deliverPostedMessages();
                return true;
            }
    return false;
}

void dismissMenus() {
    juce::PopupMenu::dismissAllActiveMenus();
    runLoopUntil([] { return openMenu() == nullptr; });
    deliverPostedMessages();
}

// The processor is declared before the editor, so it is constructed first and openEditor receives
// a live processor.
ShownEditor::ShownEditor() : processor(std::make_unique<PluginProcessor>()), editor(openEditor(*processor)) {
    show(*editor);
    editor->timerCallback(); // delivers what the editor posted when it opened
}

// Posted messages are delivered both before and after the tick, so the tick sees earlier posts and
// its own posts are delivered before settle returns.
void ShownEditor::settle() {
    deliverPostedMessages();
    editor->timerCallback();
    deliverPostedMessages();
}

} // namespace sv1test

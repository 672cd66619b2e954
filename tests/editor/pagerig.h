// What the sound-page tests share: a prepared processor that plays notes
// block by block with its editor open and shown (rig.h: show), a page put on
// screen as the page buttons put it, and presses on skin buttons, menus and
// list rows as a user makes them.
#pragma once

#include "playrig.h"
#include "widget_rig.h"

namespace sv1test {

struct PlayingEditor {
    PlayingEditor();
    PlayRig rig;
    EditorPtr editor;
    PluginProcessor& p() { return rig.p; }
    VelmoraASICEditor& e() { return *editor; }

    // One tick of the editor's timer, then the messages it posted.
    void tick();
    // Sets a host parameter of a record for a part to an engine value (a
    // step index or a normalised value) and lets the editor deliver it.
    void set(int record, int part, float engineValue);
    // The page in its page area, as its page button shows it.
    void showUpper(EditorPane& page);
    void showLower(EditorPane& page);
};

// A left press and release in the middle of a component (a skin button's
// image, a click area), with the messages it posts run.
void click(juce::Component& c);
// A press on a skin button's image and its release where it was pressed
// (the press may take the button off the screen).
void pressAndRelease(GenImageButton& button);
// Opens a menu button's menu and chooses an item; false when the item is
// not in the menu (the menu is then closed).
bool chooseFrom(GenImageButton& menuButton, const juce::String& item);
// The texts of a menu button's menu as it opens (then closed again).
juce::StringArray itemsOf(GenImageButton& menuButton);

} // namespace sv1test

// The file choosers of the editor (imports, controller-map files).
//
// A chooser is a window of its own, never a child of the editor: inside the
// editor it would be clipped to the window, and at small sizes its buttons
// would lie outside it. As its own window it opens at its natural size,
// centred on the display and kept inside the display's user area, whatever
// the editor's size.
//
// Threading: message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The system's own dialog where there is one; the framework's dialog box
// otherwise.
std::unique_ptr<juce::FileChooser> makeFileChooser(const juce::String& title, const juce::File& start,
                                                   const juce::String& pattern);

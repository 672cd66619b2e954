// The editor's shared message overlay: a text and up to two buttons that
// answer a yes/no callback, drawn over the whole window while it is the
// editor's current overlay. The editor owns the one instance; its content
// and the other overlays come with the overlay dialogs' own work.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/EditorPane.h"

class AlertDialog : public EditorPane {
public:
    explicit AlertDialog(PluginProcessor& processor);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AlertDialog)
};

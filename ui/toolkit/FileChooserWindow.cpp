#include "ui/toolkit/FileChooserWindow.h"

std::unique_ptr<juce::FileChooser> makeFileChooser(const juce::String& title, const juce::File& start,
                                                   const juce::String& pattern) {
    // No parent component: the framework's dialog box then goes on the
    // desktop by itself instead of into the parent.
    return std::make_unique<juce::FileChooser>(title, start, pattern, true, false, nullptr);
}

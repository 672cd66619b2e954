#include "ui/toolkit/VirtualKeyboard.h"

VirtualKeyboard::VirtualKeyboard(PluginProcessor& owner) : processor(owner) {}

bool VirtualKeyboard::keyPressed(const juce::KeyPress&, juce::Component*) { return false; }

// Note input is gated by the processor's keyboard-enable flag, which is
// never set: no key changes anything.
bool VirtualKeyboard::keyStateChanged(bool, juce::Component*) { return false; }

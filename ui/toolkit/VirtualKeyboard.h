// Computer-keyboard note input of the editor window: two rows of a German
// keyboard play 17 semitones from the base note ("y" plays the base note,
// "-" 16 semitones above it), "<" and ">" move the base note down and up by
// an octave, "*" and "+" lower and raise the velocity by 0.1. The notes go
// to the processor's keyboard state on MIDI channel 1 while the processor's
// keyboard-enable flag is set; without it no key changes anything. Key
// events are never consumed.
//
// Each key keeps its own up/down state and the note it started, so a key
// always stops the note it played (whatever the base note is now and
// whatever else changed in the same call), and every note still sounding is
// stopped when the listener goes with the editor.
//
// Threading: message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class PluginProcessor;

class VirtualKeyboard : public juce::KeyListener {
public:
    static constexpr int kChannel = 1;
    static constexpr int kNumKeys = 21;
    static constexpr int kStartBaseNote = 60;
    static constexpr float kStartVelocity = 0.8f;

    // One watched key: its character, its semitone above the base note (-1
    // for the octave and velocity keys), whether it is down, and the note it
    // started and has not stopped yet (-1 for none).
    struct Key {
        juce::juce_wchar character;
        int semitone;
        bool down;
        int sounding;
    };

    // Records the state of every watched key as it is now.
    explicit VirtualKeyboard(PluginProcessor& processor);
    // Stops the notes of the keys still held.
    ~VirtualKeyboard() override;

    bool keyPressed(const juce::KeyPress& key, juce::Component* originator) override;
    // Looks at every watched key, in ascending order of its character code,
    // and acts on each one whose state changed since it was last looked at.
    bool keyStateChanged(bool isKeyDown, juce::Component* originator) override;

    // Stops every note a key started.
    void releaseAll();

    PluginProcessor& processor;
    std::array<Key, kNumKeys> keys;
    int baseNote = kStartBaseNote;   // 0 to 120, in octaves
    float velocity = kStartVelocity; // 0.1 to 1.0
    // Whether the key of a character is down now: the window system's key
    // state (no key is down where there is no window system), unless a test
    // puts its own in.
    std::function<bool(int keyCode)> isKeyDown;

private:
    void keyWentDown(Key& key);
    void keyWentUp(Key& key);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VirtualKeyboard)
};

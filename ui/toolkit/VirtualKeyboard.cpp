/*
 * Turns the watched computer keys into note-on and note-off calls on the processor's keyboard
 * state, and the octave and velocity keys into changes of baseNote and velocity, each printed to
 * standard output. keyStateChanged is the only entry point that acts: it polls isKeyDown for every
 * watched key and calls keyWentDown or keyWentUp for each whose recorded state differs. A note key
 * keeps the note it started in sounding, which keyWentUp and releaseAll use to stop that exact
 * note.
 */
#include "ui/toolkit/VirtualKeyboard.h"

#include "plugin/PluginProcessor.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr juce::juce_wchar kOctaveDown = '<';
constexpr juce::juce_wchar kOctaveUp = '>';
constexpr juce::juce_wchar kSofter = '*';
constexpr juce::juce_wchar kLouder = '+';
constexpr int kNoNote = -1;
constexpr int kOctave = 12;
constexpr int kHighestBase = 120;
constexpr float kVelocityStep = 0.1f;
constexpr float kSoftest = 0.1f;
constexpr float kLoudest = 1.0f;

// The watched keys in ascending order of character code, each with its
// semitone (-1: octave and velocity keys).
constexpr std::pair<juce::juce_wchar, int> kKeyMap[VirtualKeyboard::kNumKeys] = {
    {'*', -1}, {'+', -1}, {',', 12}, {'-', 16}, {'.', 14}, {'<', -1}, {'>', -1},
    {'b', 7},  {'c', 4},  {'d', 3},  {'g', 6},  {'h', 8},  {'j', 10}, {'l', 13},
    {'m', 11}, {'n', 9},  {'s', 1},  {'v', 5},  {'x', 2},  {'y', 0},  {0xF6, 15}, // 0xF6: o umlaut
};

bool windowSystemKeyIsDown(int keyCode) {
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        return false; // no window system to ask
    return juce::KeyPress::isKeyCurrentlyDown(keyCode);
}

} // namespace

// Reading each key's state now means a key already held when the listener is made starts nothing;
// its later release finds no sounding note and does nothing.
VirtualKeyboard::VirtualKeyboard(PluginProcessor& owner) : processor(owner), isKeyDown(windowSystemKeyIsDown) {
    for (int i = 0; i < kNumKeys; ++i)
        keys[static_cast<std::size_t>(i)] = {kKeyMap[i].first, kKeyMap[i].second,
                                             isKeyDown(static_cast<int>(kKeyMap[i].first)), kNoNote};
}

VirtualKeyboard::~VirtualKeyboard() { releaseAll(); }

bool VirtualKeyboard::keyPressed(const juce::KeyPress&, juce::Component*) { return false; }

bool VirtualKeyboard::keyStateChanged(bool, juce::Component*) {
    if (!processor.keyboardEnabled.load())
        return false;
    // Each key by its own new state: one call can carry a press of one key
    // and a release of another.
    for (Key& key : keys) {
        const bool down = isKeyDown(static_cast<int>(key.character));
        if (down == key.down)
            continue;
        key.down = down;
        if (down)
            keyWentDown(key);
        else
            keyWentUp(key);
    }
    return false;
}

void VirtualKeyboard::keyWentDown(Key& key) {
    if (key.semitone >= 0) {
        // Notes above 127 drop by whole octaves: base 120 plus semitone 16 is 136, played as 124.
        int note = baseNote + key.semitone;
        while (note > 127)
            note -= kOctave;
        processor.keyboardState.noteOn(kChannel, note, velocity);
        key.sounding = note;
        return;
    }
    switch (key.character) {
    case kSofter:
        velocity = std::max(velocity - kVelocityStep, kSoftest);
        std::printf("velocity %.1f\n", static_cast<double>(velocity));
        break;
    case kLouder:
        velocity = std::min(velocity + kVelocityStep, kLoudest);
        std::printf("velocity %.1f\n", static_cast<double>(velocity));
        break;
    case kOctaveDown:
        // baseNote moves only by whole octaves within 0 to 120: "<" at 0 and ">" at 120 leave it
        // unchanged but still print it.
        if (baseNote >= kOctave)
            baseNote -= kOctave;
        std::printf("octave %d\n", baseNote);
        break;
    case kOctaveUp:
        if (baseNote <= kHighestBase - kOctave)
            baseNote += kOctave;
        std::printf("octave %d\n", baseNote);
        break;
    default: break;
    }
    std::fflush(stdout);
}

void VirtualKeyboard::keyWentUp(Key& key) {
    // Octave and velocity keys never set sounding, so releasing them does nothing; the note-off
    // uses the velocity in force now.
    if (key.sounding == kNoNote)
        return;
    processor.keyboardState.noteOff(kChannel, key.sounding, velocity);
    key.sounding = kNoNote;
}

void VirtualKeyboard::releaseAll() {
    for (Key& key : keys)
        keyWentUp(key);
}

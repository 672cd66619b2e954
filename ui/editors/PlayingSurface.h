// The playing surface: a touch keyboard of one row of fields, one per MIDI
// note of a chosen scale, with a scroll strip along its top edge. A press
// plays the field's note with a velocity from how far down the field it
// lands; several fingers (input sources) play at once. Moving sideways
// plays each field entered ("Gliss"), scrolls the keyboard ("Slide", the
// first finger down only) or does nothing ("Fixed"); with "Poly AT",
// moving up and down sets the key pressure of the finger's note.
//
// Notes and pressure go as three-byte channel-1 messages to the
// processor's playing-surface queue, which the audio callback plays at the
// start of its next block; the scroll position goes to the host parameter
// "KeyboardOffset". The six keyboard parameters (KeyboardHorizMode to
// KeyboardOffset) reach the surface through applyKeyboardParameters, which
// its owner calls whenever one of them changes.
//
// Every note the surface starts is stopped: when its finger leaves the
// field or is released, when the scale changes, when a finger's record is
// reused, and when the surface leaves the screen or goes. The queue always
// keeps room for the note-offs of the notes sounding.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/GenComponent.h"

#include <map>
#include <vector>

class PluginProcessor;

class PlayingSurface : public GenComponent {
public:
    struct Field {
        int note = 0;
        bool isRoot = false;
        juce::String label;                           // the scale's name of the pitch class and the octave
        bool raised = false;                          // a black key of the chromatic scale
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f; // pixels of the surface
        bool sounding = false;                        // a note-on went out and no note-off yet
    };

    // One finger (or the mouse) that is down.
    struct Finger {
        int source = -1;
        int fieldIndex = -1;   // the field it plays, -1 for none
        float velocity = 0.0f; // 0.05 to 1
        juce::uint32 time = 0; // millisecond counter when it went down
        int lastX = 0, lastY = 0;
        float pressure = 0.0f; // 0 to 1
    };

    static constexpr int kNumScaleTypes = 24;
    static constexpr int kStartScale = 5; // major
    static constexpr int kStartRoot = 0;  // C
    static constexpr float kStartSize = 15.0f;
    static constexpr int kStripHeight = 20; // pixels: presses above scroll

    explicit PlayingSurface(PluginProcessor& processor);
    ~PlayingSurface() override;

    // Scale type 0 to 23 and root pitch class 0 to 11. Ignored for another
    // type, or when both equal the current ones; otherwise every note
    // sounding is stopped, no finger plays a field any more, and the fields
    // are rebuilt for the new scale.
    void setScale(int scaleType, int rootNote);
    // Places every field from the surface's size, `size` and `offset`.
    void layoutFields();
    void setScaledBounds(int x, int y, int width, int height, float scale) override;
    // The raised fields first, then the plain ones; -1 when none is hit.
    int findFieldIdx(float x, float y) const;

    // Reads the six keyboard parameters from the tree and applies them in
    // this order: horizontal mode, vertical mode, size, offset, scale and
    // root.
    void applyKeyboardParameters();

    // Input, one finger at a time: the mouse handlers pass their input
    // source's index; positions are in pixels of the surface.
    void press(int source, juce::Point<int> at);
    void drag(int source, juce::Point<int> at);
    void release(int source);

    // Stops every note sounding and forgets every finger and the strip drag.
    void releaseAll();

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // A surface that leaves the screen gets no more releases.
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    PluginProcessor& processor;
    int scale = -1; // scale type
    int root = -1;
    int notesPerOctave = 7;
    std::vector<Field> fields; // ascending notes
    int plainCount = 0;
    std::map<int, Finger> fingers; // by input source index
    int primaryFinger = -1;        // the finger that may slide the keyboard
    bool glissMode = true;
    bool slideMode = true;
    bool polyPressure = false;
    bool stripDrag = false;
    int stripSource = -1; // the finger that drags the strip
    int stripLastX = 0;
    float offset = 0.0f;     // index of the first visible plain field, fractional
    float size = kStartSize; // plain fields across the width

private:
    bool validField(int index) const { return index >= 0 && index < static_cast<int>(fields.size()); }
    // The largest offset: plain fields beyond those across the width.
    float offsetRange() const { return static_cast<float>(plainCount) - size; }
    float clampedOffset(float value) const;
    // Writes the scroll position to "KeyboardOffset".
    void storeOffset();
    // Note messages. A note-on goes out only while the queue keeps room for
    // its note-off and those of every note sounding; key pressure only
    // while it keeps room for those note-offs.
    bool startNote(Finger& finger, int fieldIndex, float velocity);
    void endNote(Finger& finger);
    // Stops the note of every finger and of every field still sounding; the
    // fingers stay, playing no field.
    void stopAllNotes();
    void sendPressure(int note, float pressure);
    bool send(int status, int note, int value);
    int notesOwed() const;
    void updatePrimaryFinger();
    juce::Colour mix(float a1, float a2, float alpha) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlayingSurface)
};

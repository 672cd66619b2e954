// The user-wave editor page: a list of the 122 user waves, a view of the
// chosen wave's 128-sample cycle on which the user draws it with the mouse,
// and an Edit menu that fills the wave from a shape (sine, triangle,
// square, saw), a random factory wave or the wave an oscillator of the
// current part plays, copies and pastes it, and undoes the last change (a
// second undo redoes). The clipboard and the undo buffer belong to the page,
// not to a wave: they survive wave, part and program changes.
//
// Every change writes the wave memory's user wave and rebuilds all 24 user
// wavetables at once (any user control table may use the wave), so the
// oscillators play the new wave from their next block.
//
// Threading: message thread only. The user waves belong to the message
// thread; the rebuild writes the wavetables that voices read through the
// wave memory's atomic byte stores (synth/synthdata.h).
#pragma once

#include "synth/synthdata.h"
#include "ui/editors/WavetableView.h"
#include "ui/toolkit/ParameterPane.h"
#include "ui/toolkit/SV1Controls.h"
#include "ui/toolkit/SV1Widgets.h"

#include <cstdint>

class WaveEditPane : public ParameterPane {
public:
    static constexpr int kCyclePoints = 128;

    explicit WaveEditPane(PluginProcessor& processor);
    ~WaveEditPane() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    // A preset or state load may have replaced the user waves.
    void newStateLoaded() override;

    // Shows user wave n (0 to 121, wave id 246 + n): its view draws that
    // wave and its list selects item n + 1, with notification. Other n
    // change nothing.
    void selectUserWave(int n);
    // The view shows the list's wave.
    void showSelectedWave();

    // Drawing on the view: sample index 0 to 127 and value -128 to 127 under
    // the pointer at a press and at each drag step; the release.
    void drawPress(int index, int value);
    void drawDrag(int index, int value);
    void drawRelease();

    // The Edit menu, rebuilt before every opening.
    void buildMenu();

    // The selected user wave, 1 to 122 (the list's item id), or 0 for none.
    int selectedUserWave() const;
    // Its 64 bytes in wave memory, or null for none.
    std::uint8_t* selectedWaveBytes();

    SV1ComboBox waveSelector;
    WavetableView waveView; // sample mode: the selected wave's cycle, drawn on
    SV1MenuButton editButton{"Edit", 0, 0};
    std::uint8_t undoWave[dsp::kWaveBytes] = {};
    std::uint8_t clipboardWave[dsp::kWaveBytes] = {};
    bool clipboardValid = false;
    bool undoValid = false;
    bool drawing = false;
    int lastIndex = 0;

private:
    void saveUndo();
    // After a change of the selected wave: the view redrawn, every user
    // wavetable rebuilt.
    void waveChanged();
    // Writes sample i of the cycle (the mirrored sample follows).
    void writeSample(int i, int value);
    // Replaces the selected wave with 64 bytes of a computed wavetable.
    void copyFromWavetable(int table, int position);
    void copyFactoryWave(int factoryRow);
    void loadFromOscillator(int oscillator);
    void undo();
    void paste();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WaveEditPane)
};

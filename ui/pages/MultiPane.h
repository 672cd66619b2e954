// The page of multi mode: the switch between single and multi mode, the
// number of instruments in play and the multi volume, and one column per
// instrument in play with its bank and program boxes, its enable state
// (Off, On, Solo), transpose, detune, pan modulation, pan and volume, a
// Settings button that opens the instrument's settings page and shows a
// summary of its key and velocity windows, a red LED lit while the
// instrument has a voice that is active and not released, an amber LED on
// the selected instrument, and a stereo meter of the instrument's output.
//
// The page keeps no state of its own: mode, count, windows and selection
// are read from the parameter tree, voices and levels from the engine, each
// time they are needed.
//
// Threading: message thread only. The meters take the block peaks the audio
// thread raises in each part's two meter records with an atomic exchange
// (tul::VU::read), so a peak raised meanwhile is never lost; the rest of a
// record (level, hold, display) belongs to this page alone. The parts feed
// their meters only while this page shows them (DSPKernel::Part::
// metersWatched), which the page raises on screen and lowers off screen.
// Voice states and flags are atomics.
#pragma once

#include "ui/editor/PresetSelector.h"
#include "ui/pages/PagePlacement.h"
#include "ui/toolkit/Displays.h"
#include "ui/toolkit/ParameterPane.h"
#include "ui/toolkit/SV1Controls.h"
#include "ui/toolkit/SV1Knob.h"

#include <array>

// The small knob of an instrument column: gray, its label in a column to
// its left, right-aligned.
class InstSmallKnob : public SV1Knob {
public:
    InstSmallKnob();
};

// The small popup button of an instrument column (gray, or red for the
// enable button): its label in a column to its left, the image right of it
// and the value text over the image's top.
class InstSmallPopupButton : public SV1PopupButton {
public:
    explicit InstSmallPopupButton(int colour);

    // As an image button, then the image inside the insets with no band
    // left for the label (it stands beside the image).
    void setScaledBounds(int x, int y, int width, int height, float scale) override;
};

// A column's Settings button: bound to nothing, its press opens the
// instrument's settings page, and its value text is the summary of the
// instrument's key and velocity windows, on one line.
class InstSettingsButton : public InstSmallPopupButton {
public:
    InstSettingsButton();
    void paint(juce::Graphics& g) override;
};

class MultiPane : public ParameterPane {
public:
    static constexpr int kColumns = 8;

    // One instrument's column; its widgets are children of the page.
    struct InstControls {
        InstControls(PluginProcessor& processor, int partNumber)
            : part(partNumber), presetSelector(processor, partNumber, false) {}
        InstControls(const InstControls&) = delete;
        InstControls& operator=(const InstControls&) = delete;

        const int part; // 1 to 8
        // The instrument's browser: only its bank and program boxes appear,
        // as children of the page.
        PresetSelector presetSelector;
        InstSmallKnob volumeKnob;
        InstSmallKnob panKnob;
        InstSmallKnob detuneKnob;
        InstSmallPopupButton panModButton{0};
        InstSmallPopupButton transposeButton{0};
        InstSmallPopupButton enableButton{1};
        InstSettingsButton settingsButton;
        SV1LED voiceLed{0};
        SV1LED settingsLed{2};
        SV1VUMeter meter;
    };

    explicit MultiPane(PluginProcessor& processor);
    ~MultiPane() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Shows the controls the mode and count call for, takes a fresh reading
    // of every part's meters and clears their held values, and lays out.
    void willShow() override;
    // The columns' bank and program boxes show what was loaded.
    void newStateLoaded() override;
    // Steps the meters and voice LEDs of the columns in play while the page
    // is on screen in multi mode.
    void timerUpdate() override;
    // Mode and count: which controls are shown; the selected instrument:
    // the settings LEDs; an instrument's key or velocity window: its
    // column's summary.
    void parameterChanged(const juce::String& id, float value) override;

    // Makes the controls of multi mode and of the columns in play children
    // of the page, removes the others, and repaints.
    void updateControls();
    // Switches the eight instrument columns' Settings LEDs off without
    // notification; the editor calls it whenever an envelope or LFO page
    // takes the lower area.
    void deselectSettingsLEDs();
    // Column k's Settings button: instrument k + 1's settings page in the
    // editor's lower area, that instrument selected, its LED alone lit.
    void settingsClicked(int column);

    // The summary of a part's key and velocity windows: empty for the full
    // ranges (keys 0 to 127, velocities 1 to 127), else "C1:B2 ", "Velo
    // 1-64" or both ("C1:B2 v1-64").
    static juce::String rangeSummary(int keyLow, int keyHigh, int veloLow, int veloHigh);

    // Multi mode is on exactly when the switch reads 1.0.
    bool multiModeOn() const;
    // Instruments in play, 1 to 8.
    int instrumentCount() const;

    // --- Members, in construction order ----------------------------------
    SV1LEDSelector modeSelector;
    SV1ComboBox countBox;
    SV1Knob volumeKnob{0, 0, 1};
    std::array<InstControls, kColumns> columns;

private:
    // One meter step of column's part; clear: then forget its held values.
    void stepMeters(int column, bool clear);
    void updateRangeSummary(int column);
    // Feeds the parts' meters only while the page reads them.
    void watchMeters(bool on);
    void showColumn(InstControls& c, bool shown);
    void setSettingsLed(int column);

    // Layout values (design units), from the grid: the MULTI header stands
    // at (margin, margin), knobWidth long; the instruments' columns from
    // instrumentsX, each columnWidth wide.
    int instrumentsX = 0;
    float columnWidth = 0.0f;

    // Where the widgets of each column that no binding places stand (the
    // meter last: it alone is not a GenComponent).
    enum ColumnPlace { kBankBox, kProgramBox, kSettingsButton, kVoiceLed, kSettingsLed, kMeter, kColumnPlaces };
    pageplacement::DesignRect placements[kColumns][kColumnPlaces] = {};

    juce::RangedAudioParameter* multiModeParameter = nullptr;
    juce::RangedAudioParameter* countParameter = nullptr;
    juce::String windowIds[kColumns][4]; // key low, key high, velocity low, velocity high
    bool metersWatched = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MultiPane)
};

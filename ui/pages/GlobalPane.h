// The global page: what belongs to the whole instrument rather than to one
// sound. MASTER (volume, stereo width), CONTROLLER (the four controller
// assignments W to Z: the global ones in single mode, the multi ones in
// multi mode, in the same four places), PITCH (master tune, and the single
// sound's temperament in either mode), the tuning-table and velocity-table
// editors with the choosers of the user table each shows, and the MIDI
// controller-map table.
//
// The choosers are no parameters: a new page starts on user table 1 in
// both editors.
//
// Threading: message thread only. The table editors write the processor's
// live tables (see UserTableEditor.h, MIDICCTable.h).
#pragma once

#include "ui/editors/MIDICCTable.h"
#include "ui/editors/TuningTable.h"
#include "ui/editors/VeloTable.h"
#include "ui/toolkit/ParameterPane.h"
#include "ui/toolkit/SV1Controls.h"
#include "ui/toolkit/SV1Knob.h"

class GlobalPane : public ParameterPane {
public:
    explicit GlobalPane(PluginProcessor& processor);
    ~GlobalPane() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void willShow() override;
    void newStateLoaded() override;
    void parameterChanged(const juce::String& id, float value) override;

    // The controller-map table reads the processor's map again (after a
    // MIDI learn or un-learn).
    void updateControllerMapTable();

    // --- Members, in construction order ------------------------------------
    SV1Knob masterVolumeKnob{1, 0, 1};
    SV1Knob stereoWidthKnob{0, 0, 1};
    SV1Knob masterTuneKnob{0, 0, 1};
    SV1PopupButton temperamentPopup{0};
    SV1PopupButton controlPopups[4]{SV1PopupButton{0}, SV1PopupButton{0}, SV1PopupButton{0}, SV1PopupButton{0}};
    SV1PopupButton multiControlPopups[4]{SV1PopupButton{0}, SV1PopupButton{0}, SV1PopupButton{0}, SV1PopupButton{0}};
    SV1ComboBox tuningTableChooser;
    TuningTable tuningTable;
    SV1ComboBox veloTableChooser;
    VeloTable veloTable;
    MIDICCTable midiccTable;

private:
    // Design x and width of a section, in design units.
    struct Section {
        int x, width;
    };
    void showControllerSet(bool multi);
    // A chooser's choice (item id 1 to 4) becomes its editor's table number.
    static void chooseTable(const SV1ComboBox& chooser, UserTableEditor& editor);

    Section master{}, controller{}, pitch{}, tuningTables{}, velocityTables{};
    int topRowY = 0;
    int mapSectionY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GlobalPane)
};

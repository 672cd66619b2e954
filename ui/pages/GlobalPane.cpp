/*
 * Builds the global page. The constructor derives each top-row section's position from the
 * previous one, registers the master, pitch and both controller sets with their records, and sets
 * up two table choosers that load their editors. Only one controller set is a child at a time.
 * parameterChanged swaps the sets when MultiMode changes, and paint reads the same parameter to
 * name the CONTROLLER header. resized places both sets in the same four cells.
 */
#include "ui/pages/GlobalPane.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"

namespace {

// The controller records are consecutive from kControlW and from kMultiControlW, and the loops
// below step through them by this count.
constexpr int kControllers = 4;

// Design units beyond the page grid.
constexpr int kSectionGap = 30;       // between the sections of the top row
constexpr int kControllerIndent = 50; // CONTROLLER starts this far right of MASTER's end
constexpr int kMapSectionDrop = 20;   // MIDI CC MAP header below the controls' cells
constexpr int kChooserNarrower = 60;  // a chooser is this much narrower than its section
constexpr int kChooserHeight = 25;
constexpr int kTableBelowChooser = 35; // a table's top below its chooser's top
constexpr int kTableHeight = 356;
constexpr int kMapTableBelowHeader = 30;
constexpr int kMapTableHeight = 254;
// The grid that setGridDesignSize turns into the page's design size.
constexpr int kColumns = 15;
constexpr int kRows = 2;

// Each list must hold at least UserTableEditor::kNumTables names, because setUpChooser reads that
// many entries.
const char* const kTuningChoices[] = {"User Tuning Table 1", "User Tuning Table 2", "User Tuning Table 3",
                                      "User Tuning Table 4"};
const char* const kVelocityChoices[] = {"User Velocity Table 1", "User Velocity Table 2", "User Velocity Table 3",
                                        "User Velocity Table 4"};

} // namespace

// Part 0 is passed to the base page.
GlobalPane::GlobalPane(PluginProcessor& p) : ParameterPane(p, 0), tuningTable(p), veloTable(p), midiccTable(p) {
    // Layout values from the page grid.
    master = {margin, 2 * cellWidth - gap};
    // The controller section's x is master's width plus the indent. It does not add master's x.
    controller = {master.width + kControllerIndent, 4 * cellWidth - gap};
    // The pitch, tuning and velocity sections each start 30 units past the end of the section
    // before them.
    pitch = {controller.x + controller.width + kSectionGap, 2 * cellWidth - gap};
    tuningTables = {pitch.x + pitch.width + kSectionGap, (7 * cellWidth) / 2 - gap};
    velocityTables = {tuningTables.x + tuningTables.width + kSectionGap, 3 * cellWidth - gap};
    topRowY = margin;
    // The map header sits below the top row's header and one cell of controls, plus the margin and
    // 20.
    mapSectionY = headerHeight + cellHeight + margin + kMapSectionDrop;
    setGridDesignSize(kColumns, kRows);

    // Registers each control with its record without making it visible through addAndMakeVisible
    // here.
    addComponent(&masterVolumeKnob, DSPParams::kMasterVolume, -1);
    addComponent(&stereoWidthKnob, DSPParams::kStereoWidth, -1);
    addComponent(&masterTuneKnob, DSPParams::kMasterTune, -1);
    addComponent(&temperamentPopup, DSPParams::kTemperament, -1);
    // The four single-mode popups bind kControlW to kControlW + 3.
    for (int k = 0; k < kControllers; ++k)
        addComponent(&controlPopups[k], DSPParams::kControlW + k, -1);
    // The multi popups bind the matching multi records and get the same registration as the single
    // set.
    for (int k = 0; k < kControllers; ++k)
        addComponent(&multiControlPopups[k], DSPParams::kMultiControlW + k, -1);
    // A new page shows the single-mode set until the editor delivers
    // MultiMode.
    for (SV1PopupButton& popup : multiControlPopups)
        removeChildComponent(&popup);

    // Items get ids 1 to kNumTables, since the combo box starts empty and each id is the item
    // count so far plus one.
    auto setUpChooser = [this](SV1ComboBox& chooser, const char* const* choices, UserTableEditor& editor) {
        // Captures chooser and editor by reference; both are members of this page, like the
        // chooser that stores the callback.
        chooser.onChange = [this, &chooser, &editor] { chooseTable(chooser, editor); };
        for (int k = 0; k < UserTableEditor::kNumTables; ++k)
            chooser.comboBox.addItem(choices[k], chooser.comboBox.getNumItems() + 1);
        // Asynchronously, so the change callback loads the table once the
        // page is built.
        chooser.comboBox.setSelectedId(1, juce::sendNotificationAsync);
        addAndMakeVisible(chooser);
        addAndMakeVisible(editor);
    };
    setUpChooser(tuningTableChooser, kTuningChoices, tuningTable);
    setUpChooser(veloTableChooser, kVelocityChoices, veloTable);
    addAndMakeVisible(midiccTable);
}

GlobalPane::~GlobalPane() = default;

// --- Layout ----------------------------------------------------------------------

void GlobalPane::resized() {
    // The scale comes from the page's width, and every rectangle below is given in design units at
    // that scale.
    scale = scaleForWidth();
    const float s = scale;
    const int y = topRowY + headerHeight;
    // Column k of a section starts k cells right of the section's x.
    auto column = [this](const Section& section, int k) { return section.x + k * cellWidth; };

    masterVolumeKnob.setScaledBounds(column(master, 0), y, knobWidth, cellHeight, s);
    stereoWidthKnob.setScaledBounds(column(master, 1), y, knobWidth, cellHeight, s);
    for (int k = 0; k < kControllers; ++k) {
        controlPopups[k].setScaledBounds(column(controller, k), y, knobWidth, cellHeight, s);
        // Both sets get the same rectangles, so the one that is a child shows in the same place
        // after a swap.
        multiControlPopups[k].setScaledBounds(column(controller, k), y, knobWidth, cellHeight, s);
    }
    masterTuneKnob.setScaledBounds(column(pitch, 0), y, knobWidth, cellHeight, s);
    temperamentPopup.setScaledBounds(column(pitch, 1), y, knobWidth, cellHeight, s);

    // Both tables sit 35 units below the top of their choosers.
    const int tableY = y + kTableBelowChooser;
    tuningTableChooser.setScaledBounds(tuningTables.x, y, tuningTables.width - kChooserNarrower, kChooserHeight, s);
    tuningTable.setScaledBounds(tuningTables.x, tableY, tuningTables.width, kTableHeight, s);
    veloTableChooser.setScaledBounds(velocityTables.x, y, velocityTables.width - kChooserNarrower, kChooserHeight, s);
    veloTable.setScaledBounds(velocityTables.x, tableY, velocityTables.width, kTableHeight, s);
    // The map table takes the controller section's x and width under its own header.
    midiccTable.setScaledBounds(controller.x, mapSectionY + kMapTableBelowHeader, controller.width, kMapTableHeight, s);
}

// --- Hooks -----------------------------------------------------------------------

void GlobalPane::willShow() { midiccTable.update(); }

// A preset load or state restore may have replaced the user tables.
void GlobalPane::newStateLoaded() {
    // Each table is reloaded before its controls are updated, so the controls show the new
    // contents.
    tuningTable.reloadTable();
    tuningTable.updateControls();
    veloTable.reloadTable();
    veloTable.updateControls();
}

void GlobalPane::parameterChanged(const juce::String& id, float value) {
    // Any value above zero counts as multi mode here, while paint tests the normalized value for
    // exactly 1.
    if (id == "MultiMode")
        showControllerSet(value > 0.0f);
}

// Rereads the processor's controller map into the table.
void GlobalPane::updateControllerMapTable() { midiccTable.update(); }

// --- Callbacks -------------------------------------------------------------------

void GlobalPane::showControllerSet(bool multi) {
    repaint(); // the header names the set
    SV1PopupButton* shown = multi ? multiControlPopups : controlPopups;
    SV1PopupButton* hidden = multi ? controlPopups : multiControlPopups;
    for (int k = 0; k < kControllers; ++k) {
        // The popup is made visible before it is added, so it shows once it is a child, and the
        // other set's popup is removed.
        shown[k].setVisible(true);
        addChildComponent(shown[k]);
        removeChildComponent(&hidden[k]);
    }
}

void GlobalPane::chooseTable(const SV1ComboBox& chooser, UserTableEditor& editor) {
    const int id = chooser.comboBox.getSelectedId();
    // An id outside 1 to kNumTables, such as 0 when nothing is selected, leaves the editor as it
    // is.
    if (id < 1 || id > UserTableEditor::kNumTables)
        return;
    // Ids start at 1 and table numbers at 0: id 1 loads table 0.
    editor.tableNumber = id - 1;
    editor.reloadTable();
    editor.updateControls();
}

// --- Painting --------------------------------------------------------------------

void GlobalPane::paint(juce::Graphics& g) {
    const juce::RangedAudioParameter* multiMode = processor.parameters.getParameter("MultiMode");
    // Multi mode shows only when the parameter exists and its normalized value is exactly 1.
    const bool multi = multiMode != nullptr && multiMode->getValue() == 1.0f;
    const SectionHeader headers[] = {
        {"MASTER", master.x, topRowY, master.width},
        {multi ? "CONTROLLER (Multi)" : "CONTROLLER", controller.x, topRowY, controller.width},
        {"PITCH", pitch.x, topRowY, pitch.width},
        {"TUNING TABLES", tuningTables.x, topRowY, tuningTables.width},
        {"VELOCITY TABLES", velocityTables.x, topRowY, velocityTables.width},
        {"MIDI CC MAP", controller.x, mapSectionY, controller.width},
    };
    // The map header uses mapSectionY, so it sits under the top row in the controller's columns.
    paintPage(g, headers);
}

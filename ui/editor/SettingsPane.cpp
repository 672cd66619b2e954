/*
 * Builds the settings page's widgets and lays them out in one row under three headers. The MIDI
 * input box and the background-audio switch read and write the per-user settings directly. The
 * keyboard widgets are bound to their records through addComponent. updateMidiDevices() rebuilds
 * the input list before the box pops up and in willShow(), without notification, so only the
 * user's own pick writes the setting.
 */
#include "ui/editor/SettingsPane.h"

#include "plugin/PluginProcessor.h"
#include "plugin/Settings.h"
#include "synth/DSPParams.h"
#include "ui/editor/ToolPaneSupport.h"

namespace {

// Each header is a name, x, y and width in design units; the third one also sets the page width.
constexpr ParameterPane::SectionHeader kHeaders[] = {
    {"MIDI DEVICES", 20, 20, 180}, {"BACKGROUND AUDIO", 240, 20, 180}, {"KEYBOARD", 460, 20, 490}};

// Layout in design units: one row of knob cells under the headers; the
// switch keeps its natural height with its lower edge on the row's.
constexpr int kInputBoxX = 20, kInputBoxWidth = 150;
constexpr int kSwitchX = 240;
// The keyboard widgets sit in columns starting at the keyboard header's x of 460.
constexpr int kHorizontalX = 460, kVerticalX = 545, kRangeX = 672, kScaleX = 799, kRootX = 884;

} // namespace

SettingsPane::SettingsPane(PluginProcessor& processor) : ParameterPane(processor, 0), inputNames(systemMidiInputNames) {
    // For example, 460 + 490 + 15 gives a page width of 965.
    designWidth = kHeaders[2].x + kHeaders[2].width + 15;
    // The height holds the header, two cell heights and a 30-unit margin.
    designHeight = headerHeight + 2 * cellHeight + 30;

    addAndMakeVisible(midiInputBox);
    midiInputBox.setLabel("MIDI Input");
    midiInputBox.labelMode = 2;
    midiInputBox.comboBox.onBeforePopup = [this] { updateMidiDevices(); };
    // Runs only for the user's choice: the refreshes select silently.
    midiInputBox.onChange = [this] {
        // This stores the shown text, which is a device name or one of "(None)" and "All".
        this->processor.settings.getUserSettings()->setValue(sv1settings::kMidiInput, midiInputBox.comboBox.getText());
    };
    addAndMakeVisible(backgroundAudioSwitch);
    backgroundAudioSwitch.onToggle = [this](bool on) {
        this->processor.settings.getUserSettings()->setValue(sv1settings::kBackgroundAudio, on);
    };

    // Only the keyboard widgets are bound to parameters; the box and the switch go through the
    // settings file.
    addComponent(&horizontalButton, DSPParams::kKeyboardHorizMode, -1);
    addComponent(&verticalButton, DSPParams::kKeyboardVertMode, -1);
    addComponent(&scaleButton, DSPParams::kKeyboardScale, -1);
    addComponent(&rootButton, DSPParams::kKeyboardRoot, -1);
    addComponent(&rangeKnob, DSPParams::kKeyboardSize, -1);
}

void SettingsPane::willShow() {
    updateMidiDevices();
    // The switch is read from the settings each time the page is shown, and is off when nothing is
    // stored.
    backgroundAudioSwitch.setState(
        processor.settings.getUserSettings()->getBoolValue(sv1settings::kBackgroundAudio, false));
}

void SettingsPane::updateMidiDevices() {
    juce::ComboBox& box = midiInputBox.comboBox;
    box.clear(juce::dontSendNotification);
    // "All" is used when nothing is stored.
    const juce::String stored = processor.settings.getUserSettings()->getValue(sv1settings::kMidiInput, kAllInputs);
    juce::StringArray items{kNoInput, kAllInputs};
    if (inputNames)
        items.addArray(inputNames());
    // Ids start at 1, so "(None)" is 1, "All" is 2 and the devices follow from 3.
    box.addItemList(items, 1);
    // A stored device that is not listed finds no match; the box shows nothing, and since no
    // notification runs, the stored name is kept.
    const int match = items.indexOf(stored);
    if (match >= 0)
        box.setSelectedId(match + 1, juce::dontSendNotification);
    box.repaint();
}

void SettingsPane::paint(juce::Graphics& g) { paintPage(g, kHeaders); }

void SettingsPane::resized() {
    scale = scaleForWidth();
    const int rowY = kHeaders[0].y + headerHeight;
    midiInputBox.setScaledBounds(kInputBoxX, rowY, kInputBoxWidth, cellHeight, scale);
    // The switch's lower edge goes on the row's bottom, rowY + cellHeight.
    placeBottomAt(backgroundAudioSwitch, kSwitchX, rowY + cellHeight, knobWidth, scale);
    horizontalButton.setScaledBounds(kHorizontalX, rowY, knobWidth, cellHeight, scale);
    verticalButton.setScaledBounds(kVerticalX, rowY, knobWidth, cellHeight, scale);
    rangeKnob.setScaledBounds(kRangeX, rowY, knobWidth, cellHeight, scale);
    scaleButton.setScaledBounds(kScaleX, rowY, knobWidth, cellHeight, scale);
    rootButton.setScaledBounds(kRootX, rowY, knobWidth, cellHeight, scale);
}

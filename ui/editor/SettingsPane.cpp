#include "ui/editor/SettingsPane.h"

#include "plugin/PluginProcessor.h"
#include "plugin/Settings.h"
#include "ui/editor/ToolPaneSupport.h"

namespace {

constexpr ParameterPane::SectionHeader kHeaders[] = {
    {"MIDI DEVICES", 20, 20, 180}, {"BACKGROUND AUDIO", 240, 20, 180}, {"KEYBOARD", 460, 20, 490}};

// Records of the keyboard controls.
constexpr int kHorizontalRecord = 245, kVerticalRecord = 246, kScaleRecord = 247, kRootRecord = 248,
              kRangeRecord = 249;

// Layout in design units: one row of widgets 85 high from y 50; the switch
// keeps its natural height with its lower edge on the row's.
constexpr int kRowY = 50, kRowBottom = 135, kRowHeight = 85, kWidgetWidth = 65;
constexpr int kInputBoxX = 20, kInputBoxWidth = 150;
constexpr int kSwitchX = 240;
constexpr int kHorizontalX = 460, kVerticalX = 545, kRangeX = 672, kScaleX = 799, kRootX = 884;

} // namespace

SettingsPane::SettingsPane(PluginProcessor& processor)
    : ParameterPane(processor, 0), inputNames(systemMidiInputNames) {
    designWidth = kHeaders[2].x + kHeaders[2].width + 15;
    designHeight = headerHeight + 2 * cellHeight + 30;

    addAndMakeVisible(midiInputBox);
    midiInputBox.setLabel("MIDI Input");
    midiInputBox.labelMode = 2;
    midiInputBox.comboBox.onBeforePopup = [this] { updateMidiDevices(); };
    // Runs only for the user's choice: the refreshes select silently.
    midiInputBox.onChange = [this] {
        this->processor.settings.getUserSettings()->setValue(sv1settings::kMidiInput, midiInputBox.comboBox.getText());
    };
    addAndMakeVisible(backgroundAudioSwitch);
    backgroundAudioSwitch.onToggle = [this](bool on) {
        this->processor.settings.getUserSettings()->setValue(sv1settings::kBackgroundAudio, on);
    };

    addComponent(&horizontalButton, kHorizontalRecord, -1);
    addComponent(&verticalButton, kVerticalRecord, -1);
    addComponent(&scaleButton, kScaleRecord, -1);
    addComponent(&rootButton, kRootRecord, -1);
    addComponent(&rangeKnob, kRangeRecord, -1);
}

void SettingsPane::willShow() {
    updateMidiDevices();
    backgroundAudioSwitch.setState(processor.settings.getUserSettings()->getBoolValue(sv1settings::kBackgroundAudio, false));
}

void SettingsPane::updateMidiDevices() {
    juce::ComboBox& box = midiInputBox.comboBox;
    box.clear(juce::dontSendNotification);
    const juce::String stored = processor.settings.getUserSettings()->getValue(sv1settings::kMidiInput, kAllInputs);
    juce::StringArray items{kNoInput, kAllInputs};
    if (inputNames)
        items.addArray(inputNames());
    box.addItemList(items, 1);
    const int match = items.indexOf(stored);
    if (match >= 0)
        box.setSelectedId(match + 1, juce::dontSendNotification);
    box.repaint();
}

void SettingsPane::paint(juce::Graphics& g) { paintPage(g, kHeaders); }

void SettingsPane::resized() {
    scale = scaleForWidth();
    midiInputBox.setScaledBounds(kInputBoxX, kRowY, kInputBoxWidth, kRowHeight, scale);
    placeBottomAt(backgroundAudioSwitch, kSwitchX, kRowBottom, kWidgetWidth, scale);
    horizontalButton.setScaledBounds(kHorizontalX, kRowY, kWidgetWidth, kRowHeight, scale);
    verticalButton.setScaledBounds(kVerticalX, kRowY, kWidgetWidth, kRowHeight, scale);
    rangeKnob.setScaledBounds(kRangeX, kRowY, kWidgetWidth, kRowHeight, scale);
    scaleButton.setScaledBounds(kScaleX, kRowY, kWidgetWidth, kRowHeight, scale);
    rootButton.setScaledBounds(kRootX, kRowY, kWidgetWidth, kRowHeight, scale);
}

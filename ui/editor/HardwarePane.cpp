#include "ui/editor/HardwarePane.h"

#include "plugin/PluginProcessor.h"
#include "plugin/Settings.h"
#include "synth/programimage.h"
#include "ui/editor/ParameterWrites.h"
#include "ui/editor/ToolPaneSupport.h"

namespace {

// Its own width; the editor widens it like every lower-area page.
constexpr int kDesignWidth = 270;

constexpr ParameterPane::SectionHeader kHardwareHeaders[] = {{"HARDWARE CONTROL", 20, 20, 235},
                                                             {"SEND TO HARDWARE", 295, 20, 235}};

// Layout in design units: the list in the first row of cells under the
// headers; the switches and buttons keep their natural height with their
// lower edges on the row's.
constexpr int kOutputBoxX = 20, kOutputBoxWidth = 150;
constexpr int kLiveX = 190, kParamsX = 295, kWavesX = 380, kForwardX = 465;

} // namespace

HardwarePane::HardwarePane(PluginProcessor& processor)
    : ParameterPane(processor, 0), outputNames(systemMidiOutputNames) {
    designWidth = kDesignWidth;
    designHeight = headerHeight + 2 * cellHeight + 30;

    addAndMakeVisible(midiOutputBox);
    midiOutputBox.setLabel("MIDI Output");
    midiOutputBox.labelMode = 2;
    midiOutputBox.comboBox.onBeforePopup = [this] { updateMidiDevices(); };
    // Runs only for the user's choice: the refreshes select silently.
    midiOutputBox.onChange = [this] { chooseOutput(); };
    addAndMakeVisible(paramsButton);
    paramsButton.onTrigger = [this] { sendParams(); };
    addAndMakeVisible(wavesButton);
    wavesButton.onTrigger = [this] { sendWaves(); };
    addComponent(&liveSwitch, DSPParams::kSendLiveParamsToHW, -1);
    addComponent(&forwardSwitch, DSPParams::kForwardMidiToHW, -1);
}

void HardwarePane::willShow() { updateMidiDevices(); }

void HardwarePane::updateMidiDevices() {
    juce::ComboBox& box = midiOutputBox.comboBox;
    box.clear(juce::dontSendNotification);
    const juce::String stored = processor.settings.getUserSettings()->getValue(sv1settings::kMidiOutput, {});
    juce::StringArray items{HardwareManager::kDisabledChoice};
    if (outputNames)
        items.addArray(outputNames());
    box.addItemList(items, 1);
    // The last device of that name, as the hardware manager opens it.
    int match = 0;
    for (int i = 1; i < items.size(); ++i)
        if (items[i] == stored)
            match = i;
    box.setSelectedId(match + 1, juce::dontSendNotification);
    box.repaint();
}

void HardwarePane::chooseOutput() {
    const juce::ComboBox& box = midiOutputBox.comboBox;
    if (box.getSelectedId() >= 2)
        processor.hardwareManager.setMidiOutput(box.getText());
    else
        processor.hardwareManager.closeMidiOutput();
    processor.settings.getUserSettings()->setValue(sv1settings::kMidiOutput, box.getText());
}

void HardwarePane::sendParams() {
    const juce::RangedAudioParameter* multiMode = parameterwrites::find(processor, DSPParams::kMultiMode, 0);
    if (multiMode != nullptr && multiMode->getValue() == 1.0f)
        return; // a multi has no program dump
    juce::uint8 image[tul::kProgramBytes] = {};
    processor.fillBPRD(image, tul::kProgramBytes);
    processor.hardwareManager.sendBPRD(image);
}

void HardwarePane::sendWaves() { processor.hardwareManager.sendUWVD(&processor.kernel.synthData.wavetable); }

void HardwarePane::paint(juce::Graphics& g) { paintPage(g, kHardwareHeaders); }

void HardwarePane::resized() {
    scale = scaleForWidth();
    const int rowY = kHardwareHeaders[0].y + headerHeight;
    const int rowBottom = rowY + cellHeight;
    midiOutputBox.setScaledBounds(kOutputBoxX, rowY, kOutputBoxWidth, cellHeight, scale);
    placeBottomAt(liveSwitch, kLiveX, rowBottom, knobWidth, scale);
    placeBottomAt(paramsButton, kParamsX, rowBottom, knobWidth, scale);
    placeBottomAt(wavesButton, kWavesX, rowBottom, knobWidth, scale);
    placeBottomAt(forwardSwitch, kForwardX, rowBottom, knobWidth, scale);
}

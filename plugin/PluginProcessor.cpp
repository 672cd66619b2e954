#include "plugin/PluginProcessor.h"

#include "ui/editor/VelmoraASICEditor.h"

PluginProcessor::PluginProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)) {}

PluginProcessor::~PluginProcessor() = default;

const juce::String PluginProcessor::getName() const { return "Sorvane 1"; }

void PluginProcessor::prepareToPlay(double, int) {}

void PluginProcessor::releaseResources() {}

bool PluginProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const {
    // Any two-channel main output; input buses are not looked at.
    return !layouts.outputBuses.isEmpty() && layouts.outputBuses.getReference(0).size() == 2;
}

void PluginProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    buffer.clear();
}

double PluginProcessor::getTailLengthSeconds() const { return 0.0; }
bool PluginProcessor::acceptsMidi() const { return true; }
bool PluginProcessor::producesMidi() const { return true; }
bool PluginProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* PluginProcessor::createEditor() { return new VelmoraASICEditor(*this); }
bool PluginProcessor::hasEditor() const { return true; }

// Hosts that list programs reject a program without a name.
int PluginProcessor::getNumPrograms() { return 1; }
int PluginProcessor::getCurrentProgram() { return 0; }
void PluginProcessor::setCurrentProgram(int) {}
const juce::String PluginProcessor::getProgramName(int) { return "Default"; }
void PluginProcessor::changeProgramName(int, const juce::String&) {}

void PluginProcessor::getStateInformation(juce::MemoryBlock&) {}
void PluginProcessor::setStateInformation(const void*, int) {}

// The plug-in entry point: the VST3 wrapper creates one processor per instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new PluginProcessor(); }

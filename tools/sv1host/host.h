// Loading a VST3 bundle the way a DAW does: through the bundle's exported
// factory, with JUCE's VST3 hosting. Nothing of the plug-in's code is linked.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>
#include <vector>

namespace sv1host {

struct LoadedPlugin {
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// Loads the first plug-in class of the bundle at path (relative paths are
// taken from the working folder). Needs a JUCE message manager on this thread.
bool loadPlugin(const std::string& path, double sampleRate, int blockSize, LoadedPlugin& out, std::string& error);

// The plug-in's own component state, as a DAW stores it in a project.
bool getComponentState(juce::AudioPluginInstance& instance, juce::MemoryBlock& out, std::string& error);
// Hands a component state to the plug-in (component and controller), as a DAW
// does when it reopens a project.
void setComponentState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& state);

// Sets the parameters named by ID=VALUE texts (the VST3 parameter id or the
// name, as `params` prints them; normalised value 0 to 1 in plain decimal
// notation), as
// a host's automation or a user's knob would. False with error set for a
// malformed text (usage) or an id the plug-in lacks (failure); usage tells
// which.
bool setParameters(juce::AudioPluginInstance& instance, const std::vector<std::string>& settings, std::string& error,
                   bool& usage);

// The names of the programs the plug-in lists through its VST3 unit info,
// every program list in order. JUCE's own program calls only see programs
// behind a program-change parameter; hosts that list programs ask the units.
std::vector<juce::String> getUnitProgramNames(juce::AudioPluginInstance& instance);

// Whole-file reads with a size cap, so a wrong path cannot exhaust memory.
bool readFile(const std::string& path, std::size_t maxBytes, juce::MemoryBlock& out, std::string& error);

// Checks that there is a display to open windows on and, on X11, installs
// the error handler a console program needs there (a program that is not a
// JUCE application dies in Xlib's default handler on atoms JUCE expects
// from a bare X server). False with error set ("no display: ...").
bool prepareDisplay(std::string& error);

// A top-level window for the plug-in's view, on the desktop but not shown:
// the caller shows it once the view is in it. Null with error set when it
// gets no native window (no server behind the display). Needs
// prepareDisplay and a JUCE message manager.
std::unique_ptr<juce::DocumentWindow> openHostWindow(std::string& error);

// The freshly loaded plug-in's parameter named name (the plug-in names its
// parameters after their ids), or null.
juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& instance, const juce::String& name);

} // namespace sv1host

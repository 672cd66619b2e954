// info, params, save-state, editor.
#include "commands.h"
#include "host.h"
#include "options.h"

#include <cstdio>
#include <cstdlib>

namespace sv1host {

namespace {

// What a DAW would use when it only scans or saves.
constexpr double kIdleRate = 44100.0;
constexpr int kIdleBlock = 512;

bool restoreStateFile(juce::AudioPluginInstance& instance, const std::string& path, std::string& error) {
    juce::MemoryBlock state;
    if (!readFile(path, kMaxStateBytes, state, error))
        return false;
    setComponentState(instance, state);
    return true;
}

// Loads the bundle named first on the command line at the idle settings,
// restores the component state given with --state, if any, then sets the
// parameters given with --set. Returns 0, or the exit code of the failure.
int openForScan(const char* command, const ParsedArgs& p, LoadedPlugin& plugin) {
    std::string error;
    if (!loadPlugin(p.positional[0], kIdleRate, kIdleBlock, plugin, error) ||
        (p.has("--state") && !restoreStateFile(*plugin.instance, p.value("--state"), error)))
        return failure(error);
    bool usage = false;
    if (p.has("--set") && !setParameters(*plugin.instance, p.values.at("--set"), error, usage))
        return usage ? usageError(command, error) : failure(error);
    return 0;
}

void printBuses(juce::AudioPluginInstance& instance, bool isInput) {
    const char* kind = isInput ? "input" : "output";
    const int count = instance.getBusCount(isInput);
    std::printf("%s buses: %d\n", kind, count);
    for (int i = 0; i < count; ++i) {
        const auto* bus = instance.getBus(isInput, i);
        std::printf("%s bus %d: %s, %d channels%s\n", kind, i, bus->getName().toRawUTF8(),
                    bus->getLastEnabledLayout().size(), bus->isEnabled() ? "" : " (inactive)");
    }
}

const char* yesNo(bool b) { return b ? "yes" : "no"; }

} // namespace

int runInfo(const Args& args) {
    ParsedArgs p;
    std::string error;
    if (!parseArgs(args, {}, p, error))
        return usageError("info", error);
    if (p.positional.size() != 1)
        return usageError("info", "info takes one bundle path");

    juce::ScopedJuceInitialiser_GUI juce;
    LoadedPlugin plugin;
    if (!loadPlugin(p.positional[0], kIdleRate, kIdleBlock, plugin, error))
        return failure(error);
    const juce::PluginDescription& d = plugin.description;
    juce::AudioPluginInstance& instance = *plugin.instance;
    std::printf("name: %s\n", d.name.toRawUTF8());
    std::printf("vendor: %s\n", d.manufacturerName.toRawUTF8());
    std::printf("category: %s\n", d.category.toRawUTF8());
    std::printf("version: %s\n", d.version.toRawUTF8());
    std::printf("instrument: %s\n", yesNo(d.isInstrument));
    printBuses(instance, true);
    printBuses(instance, false);
    std::printf("midi input: %s\n", yesNo(instance.acceptsMidi()));
    std::printf("midi output: %s\n", yesNo(instance.producesMidi()));
    std::printf("parameters: %d\n", instance.getParameters().size());
    const std::vector<juce::String> programs = getUnitProgramNames(instance);
    std::printf("programs: %zu\n", programs.size());
    for (std::size_t i = 0; i < programs.size(); ++i)
        std::printf("program %zu: %s\n", i, programs[i].toRawUTF8());
    std::printf("editor: %s\n", yesNo(instance.hasEditor()));
    return 0;
}

int runParams(const Args& args) {
    ParsedArgs p;
    std::string error;
    if (!parseArgs(args, {{"--state", false}, {"--set", true}}, p, error))
        return usageError("params", error);
    if (p.positional.size() != 1)
        return usageError("params", "params takes one bundle path");

    juce::ScopedJuceInitialiser_GUI juce;
    LoadedPlugin plugin;
    if (const int status = openForScan("params", p, plugin))
        return status;
    juce::AudioPluginInstance& instance = *plugin.instance;
    // index, VST3 parameter id, name, normalised value, value text, automatable
    const auto& params = instance.getParameters();
    for (int i = 0; i < params.size(); ++i) {
        const juce::AudioProcessorParameter* param = params[i];
        const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*>(param);
        const juce::String id = hosted != nullptr ? hosted->getParameterID() : juce::String(i);
        std::printf("%d\t%s\t%s\t%.6g\t%s\t%s\n", i, id.toRawUTF8(), param->getName(1024).toRawUTF8(),
                    static_cast<double>(param->getValue()), param->getCurrentValueAsText().toRawUTF8(),
                    param->isAutomatable() ? "automatable" : "fixed");
    }
    return 0;
}

int runSaveState(const Args& args) {
    ParsedArgs p;
    std::string error;
    if (!parseArgs(args, {{"--state", false}, {"--set", true}}, p, error))
        return usageError("save-state", error);
    if (p.positional.size() != 2)
        return usageError("save-state", "save-state takes a bundle path and a file to write");

    juce::ScopedJuceInitialiser_GUI juce;
    LoadedPlugin plugin;
    if (const int status = openForScan("save-state", p, plugin))
        return status;
    juce::AudioPluginInstance& instance = *plugin.instance;
    juce::MemoryBlock state;
    if (!getComponentState(instance, state, error))
        return failure(error);
    const juce::File out =
        juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(p.positional[1].c_str()));
    if (!out.replaceWithData(state.getData(), state.getSize()))
        return failure("cannot write " + p.positional[1]);
    std::printf("state: %zu bytes\n", state.getSize());
    return 0;
}

int runEditor(const Args& args) {
    ParsedArgs p;
    std::string error;
    if (!parseArgs(args, {{"--seconds", false}}, p, error))
        return usageError("editor", error);
    if (p.positional.size() != 1)
        return usageError("editor", "editor takes one bundle path");
    if (!p.has("--seconds"))
        return usageError("editor", "editor needs --seconds");
    double seconds = 0;
    if (!parseSeconds(p.value("--seconds"), 0.0, true, 3600.0, "--seconds", seconds, error))
        return usageError("editor", error);

#if JUCE_LINUX || JUCE_BSD
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == 0)
        return failure("no display: DISPLAY is not set");
    if (!installXErrorHandler())
        return failure("no display: the X11 library cannot be loaded");
#else
    const char* display = "";
#endif

    juce::ScopedJuceInitialiser_GUI juce;
    // The window comes first: JUCE's embedding of the plug-in's view crashes
    // when there is no X connection behind it.
    juce::DocumentWindow window("sv1host", juce::Colours::black, juce::DocumentWindow::closeButton);
    window.setUsingNativeTitleBar(true);
    window.setVisible(true);
    const juce::ComponentPeer* peer = window.getPeer();
    if (peer == nullptr || peer->getNativeHandle() == nullptr)
        return failure(std::string("no native window: cannot reach the display ") + display);

    LoadedPlugin plugin;
    if (!loadPlugin(p.positional[0], kIdleRate, kIdleBlock, plugin, error))
        return failure(error);
    juce::AudioPluginInstance& instance = *plugin.instance;
    if (!instance.hasEditor())
        return failure("the plug-in has no editor");
    std::unique_ptr<juce::AudioProcessorEditor> editor(instance.createEditorIfNeeded());
    if (editor == nullptr)
        return failure("the plug-in created no editor view");

    window.setName(plugin.description.name);
    window.setContentNonOwned(editor.get(), true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(static_cast<int>(seconds * 1000.0));
    std::printf("editor: %dx%d, open for %g s\n", editor->getWidth(), editor->getHeight(), seconds);
    // The editor must go before the instance that made it.
    window.clearContentComponent();
    editor.reset();
    return 0;
}

} // namespace sv1host

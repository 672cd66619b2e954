// info, params, save-state, editor, snapshot.
#include "commands.h"
#include "host.h"
#include "options.h"
#include "xdisplay.h"

#include "ui/editor/EditorViewRequest.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace sv1host {

namespace {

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

// A private virtual display holds a window of the largest scale (4 x
// 1375 x 805).
constexpr int kVirtualScreenWidth = 5600;
constexpr int kVirtualScreenHeight = 3300;

// How long a snapshot lets the plug-in's view settle (parameter changes
// carried to it, its timer run, its window painted, a list it opens a moment
// after opening shown) before reading it. A busy machine can take a second
// for the first paint of a full editor alone.
constexpr int kSnapshotSettleMs = 2000;

// How long the editor command lets a new window settle before it drags the
// view's grip, and how long each step of the drag takes.
constexpr int kGripSettleMs = 3000;
constexpr int kDragStepMs = 40;
// How long a size item or a grip drag may take to reach the window on a
// loaded machine before the editor's time starts.
constexpr int kResizeWaitMs = 60000;
constexpr int kResizePollMs = 50;

// A page name as the plug-in's view request takes it.
bool isPageName(const std::string& name) {
    return !name.empty() && name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") == std::string::npos;
}

// A temporary HOME for the plug-in, removed with this object: a snapshot
// neither reads nor changes the user's settings and presets.
class TemporaryHome {
public:
    TemporaryHome() {
        char pattern[] = "/tmp/sv1host-snapshot-XXXXXX";
        if (const char* dir = mkdtemp(pattern)) {
            folder = juce::File(juce::String::fromUTF8(dir));
            if (const char* old = std::getenv("HOME"))
                previous = old;
            setenv("HOME", dir, 1);
        }
    }
    ~TemporaryHome() {
        if (folder == juce::File())
            return;
        setenv("HOME", previous.c_str(), 1);
        folder.deleteRecursively();
    }
    bool ok() const { return folder != juce::File(); }

private:
    juce::File folder;
    std::string previous;
};

// Shows the part through the plug-in's own parameters, as a user or the
// host's automation would: single mode for part 0, otherwise multi mode with
// instrument part selected.
bool showPart(juce::AudioPluginInstance& instance, int part, std::string& error) {
    juce::AudioProcessorParameter* multiMode = findParameter(instance, "MultiMode");
    juce::AudioProcessorParameter* instrument = findParameter(instance, "SelectedInstrument");
    if (multiMode == nullptr || instrument == nullptr) {
        error = "the plug-in has no MultiMode and SelectedInstrument parameters";
        return false;
    }
    if (part > 0)
        instrument->setValueNotifyingHost(static_cast<float>(part - 1) / 7.0f);
    multiMode->setValueNotifyingHost(part > 0 ? 1.0f : 0.0f);
    return true;
}

// Plays the notes (velocity 100, channel 1) and keeps them held for
// kHoldSeconds of audio, so that the views that follow the voices show
// them. The instance stays prepared.
constexpr double kHoldSeconds = 2.0;

// A block of audio for every channel of the instance (at least one).
juce::AudioBuffer<float> blockBuffer(const juce::AudioPluginInstance& instance) {
    const int channels = std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    return juce::AudioBuffer<float>(std::max(channels, 1), kIdleBlock);
}

void holdNotes(juce::AudioPluginInstance& instance, const std::vector<int>& notes) {
    instance.enableAllBuses();
    instance.prepareToPlay(kIdleRate, kIdleBlock);
    juce::AudioBuffer<float> buffer = blockBuffer(instance);
    juce::MidiBuffer midi;
    // One block first: the settings given on the command line reach the
    // engine (the instruments' solo state among them) before the notes.
    buffer.clear();
    instance.processBlock(buffer, midi);
    for (const int note : notes)
        midi.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), 0);
    const int blocks = static_cast<int>(kHoldSeconds * kIdleRate / kIdleBlock);
    for (int b = 0; b < blocks; ++b) {
        buffer.clear();
        instance.processBlock(buffer, midi);
        midi.clear();
    }
}

// While a snapshot's editor settles with notes held, the notes go on
// sounding: blocks are played in real time on a thread of their own, as a
// host's audio thread plays them, so that meters and markers move. The MIDI
// the plug-in sends out meanwhile is kept (its first events) for printing.
class KeepPlaying : private juce::Thread {
public:
    KeepPlaying(juce::AudioPluginInstance& instance, bool on) : juce::Thread("sv1host audio"), instance(instance) {
        if (on)
            startThread();
    }
    ~KeepPlaying() override { stop(); }

    void stop() { stopThread(kStopWaitMs); }

    // One line per event the plug-in sent out: "midi out: " and its bytes
    // in hex. Call after stop.
    void printMidiOut() const {
        for (const std::vector<juce::uint8>& e : midiOut) {
            std::string line = "midi out:";
            for (const juce::uint8 b : e) {
                char hex[4];
                std::snprintf(hex, sizeof hex, " %02x", b);
                line += hex;
            }
            std::printf("%s\n", line.c_str());
        }
    }

private:
    static constexpr int kStopWaitMs = 2000;
    static constexpr std::size_t kMaxMidiOut = 64;

    void run() override {
        juce::AudioBuffer<float> buffer = blockBuffer(instance);
        juce::MidiBuffer midi;
        const double blockMs = 1000.0 * kIdleBlock / kIdleRate;
        double due = juce::Time::getMillisecondCounterHiRes();
        while (!threadShouldExit()) {
            buffer.clear();
            midi.clear();
            instance.processBlock(buffer, midi);
            for (const juce::MidiMessageMetadata e : midi)
                if (midiOut.size() < kMaxMidiOut)
                    midiOut.emplace_back(e.data, e.data + e.numBytes);
            due += blockMs;
            const double now = juce::Time::getMillisecondCounterHiRes();
            if (due > now)
                wait(static_cast<int>(due - now));
        }
    }

    juce::AudioPluginInstance& instance;
    std::vector<std::vector<juce::uint8>> midiOut; // the audio thread's until stop
};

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
    if (!parseArgs(args, {{"--seconds", false}, {"--size-item", false}, {"--grip-drag", false}}, p, error))
        return usageError("editor", error);
    if (p.positional.size() != 1)
        return usageError("editor", "editor takes one bundle path");
    if (!p.has("--seconds"))
        return usageError("editor", "editor needs --seconds");
    double seconds = 0;
    if (!parseSeconds(p.value("--seconds"), 0.0, true, 3600.0, "--seconds", seconds, error))
        return usageError("editor", error);
    std::string sizeItem;
    if (p.has("--size-item")) {
        sizeItem = p.value("--size-item");
        if (sizeItem != "50" && sizeItem != "75" && sizeItem != "100")
            return usageError("editor", "--size-item must be 50, 75 or 100: '" + sizeItem + "'");
    }
    long gripX = 0, gripY = 0;
    if (p.has("--grip-drag")) {
        const std::string drag = p.value("--grip-drag");
        const std::size_t colon = drag.find(':');
        if (colon == std::string::npos || !parseInt(drag.substr(0, colon), -4000, 4000, "--grip-drag", gripX, error) ||
            !parseInt(drag.substr(colon + 1), -4000, 4000, "--grip-drag", gripY, error))
            return usageError("editor", "--grip-drag takes DX:DY in pixels: '" + drag + "'");
    }

    if (!prepareDisplay(error))
        return failure(error);
    juce::ScopedJuceInitialiser_GUI juce;
    const std::unique_ptr<juce::DocumentWindow> windowOwner = openHostWindow(error);
    if (windowOwner == nullptr)
        return failure(error);
    juce::DocumentWindow& window = *windowOwner;

    LoadedPlugin plugin;
    if (!loadPlugin(p.positional[0], kIdleRate, kIdleBlock, plugin, error))
        return failure(error);
    juce::AudioPluginInstance& instance = *plugin.instance;
    if (!instance.hasEditor())
        return failure("the plug-in has no editor");
    if (!sizeItem.empty())
        setenv(EditorViewRequest::kEnvironmentVariable, ("sizeitem=" + sizeItem).c_str(), 1);
    std::unique_ptr<juce::AudioProcessorEditor> editor(instance.createEditorIfNeeded());
    unsetenv(EditorViewRequest::kEnvironmentVariable);
    if (editor == nullptr)
        return failure("the plug-in created no editor view");

    window.setName(plugin.description.name);
    window.setContentNonOwned(editor.get(), true);
    // In the middle of the display, with room around it for a drag of the
    // grip either way.
    window.centreWithSize(window.getWidth(), window.getHeight());
    window.setVisible(true);
    auto* messages = juce::MessageManager::getInstance();
    const juce::Rectangle<int> opened = editor->getBounds();
    if (p.has("--grip-drag")) {
        // The view's top-left corner grip, once the window is up.
        messages->runDispatchLoopUntil(kGripSettleMs);
        const juce::Point<int> grip = editor->getScreenPosition() + juce::Point<int>(6, 4);
        if (!dragPointer(
                grip.x, grip.y, static_cast<int>(gripX), static_cast<int>(gripY),
                [messages] { messages->runDispatchLoopUntil(kDragStepMs); }, error))
            return failure(error);
    }
    if (!sizeItem.empty() || p.has("--grip-drag")) {
        // The editor's own time starts once the resize has landed: on a busy
        // machine the first paint that the size item waits for, or the drag's
        // last events, may come long after the window shows.
        for (int waited = 0; editor->getBounds().getWidth() == opened.getWidth() && waited < kResizeWaitMs;
             waited += kResizePollMs)
            messages->runDispatchLoopUntil(kResizePollMs);
    }
    messages->runDispatchLoopUntil(static_cast<int>(seconds * 1000.0));
    std::printf("editor: %dx%d, open for %g s\n", editor->getWidth(), editor->getHeight(), seconds);
    // The editor must go before the instance that made it.
    window.clearContentComponent();
    editor.reset();
    return 0;
}

int runSnapshot(const Args& args) {
    ParsedArgs p;
    std::string error;
    if (!parseArgs(args,
                   {{"-o", false},
                    {"--part", false},
                    {"--upper", false},
                    {"--lower", false},
                    {"--skin", false},
                    {"--classic-look", false, true},
                    {"--scale", false},
                    {"--state", false},
                    {"--set", true},
                    {"--hold", true},
                    {"--views", false, true},
                    {"--preset", false},
                    {"--open", false},
                    {"--press", false, true}},
                   p, error))
        return usageError("snapshot", error);
    if (p.positional.size() != 1)
        return usageError("snapshot", "snapshot takes one bundle path");
    if (!p.has("-o"))
        return usageError("snapshot", "snapshot needs -o OUT.png");
    long part = -1;
    if (p.has("--part") && !parseInt(p.value("--part"), 0, 8, "--part", part, error))
        return usageError("snapshot", error);
    double scale = 0.0;
    if (p.has("--scale") && !parseSeconds(p.value("--scale"), 0.5, false, 4.0, "--scale", scale, error))
        return usageError("snapshot", error);
    std::vector<int> held;
    if (p.has("--hold"))
        for (const std::string& text : p.values.at("--hold")) {
            long note = 0;
            if (!parseInt(text, 0, 127, "--hold", note, error))
                return usageError("snapshot", error);
            held.push_back(static_cast<int>(note));
        }
    juce::StringArray request;
    if (p.has("--skin")) {
        const std::string skin = p.value("--skin");
        if (skin != "classic" && skin != "green")
            return usageError("snapshot", "--skin must be classic or green: '" + skin + "'");
        request.add("skin=" + juce::String(skin));
    }
    if (p.has("--classic-look"))
        request.add("classic=1");
    if (p.has("--scale"))
        request.add("scale=" + juce::String(p.value("--scale")));
    if (p.has("--preset")) {
        const std::string preset = p.value("--preset");
        if (preset.empty() || preset.find_first_not_of("0123456789:") != std::string::npos)
            return usageError("snapshot", "--preset takes BANK:PROGRAM: '" + preset + "'");
        request.add("preset=" + juce::String(preset));
    }
    if (p.has("--open")) {
        const std::string list = p.value("--open");
        if (list != "banks" && list != "programs")
            return usageError("snapshot", "--open must be banks or programs: '" + list + "'");
        request.add("open=" + juce::String(list));
    }
    for (const char* area : {"--upper", "--lower"}) {
        if (!p.has(area))
            continue;
        if (!isPageName(p.value(area)))
            return usageError("snapshot", std::string(area) + " takes a page name of lower-case letters and digits: '" +
                                              p.value(area) + "'");
        request.add(juce::String(area + 2) + "=" + juce::String(p.value(area)));
    }
    if (p.has("--views"))
        request.add("views=" + juce::String(part > 0 ? part : 0));
    const bool press = p.has("--press");
    if (press) {
        if (!p.has("--lower") || p.value("--lower") != "preview")
            return usageError("snapshot", "--press needs --lower preview");
        request.add("press=1");
    }

    // Where there is no display, a private virtual one as large as the
    // largest window.
    VirtualDisplay virtualDisplay;
    const char* display = std::getenv("DISPLAY");
    if ((display == nullptr || *display == 0) &&
        !virtualDisplay.start(kVirtualScreenWidth, kVirtualScreenHeight, error))
        return failure(error);
    if (!prepareDisplay(error))
        return failure(error);
    const TemporaryHome home;
    if (!home.ok())
        return failure("cannot make a temporary home folder");
    const juce::String requestText = request.joinIntoString(";");
    setenv(EditorViewRequest::kEnvironmentVariable, requestText.toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    const std::unique_ptr<juce::DocumentWindow> window = openHostWindow(error);
    if (window == nullptr)
        return failure(error);
    LoadedPlugin plugin;
    if (const int status = openForScan("snapshot", p, plugin))
        return status;
    juce::AudioPluginInstance& instance = *plugin.instance;
    if (part >= 0 && !showPart(instance, static_cast<int>(part), error))
        return failure(error);
    if (!held.empty() || press)
        holdNotes(instance, held);
    std::unique_ptr<juce::AudioProcessorEditor> editor(instance.createEditorIfNeeded());
    unsetenv(EditorViewRequest::kEnvironmentVariable);
    if (editor == nullptr)
        return failure("the plug-in created no editor view");
    KeepPlaying playing(instance, !held.empty() || press);
    window->setName(plugin.description.name);
    window->setContentNonOwned(editor.get(), true);
    window->setTopLeftPosition(0, 0);
    window->setVisible(true);
    // The pointer of a fresh display rests at its centre, where it would
    // light whatever control lies under it; a picture shows the view untouched.
    const juce::Rectangle<int> desk = juce::Desktop::getInstance().getDisplays().getTotalBounds(false);
    juce::Desktop::setMousePosition(desk.getBottomRight() - juce::Point<int>(1, 1));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(kSnapshotSettleMs);

    // The view's area of the window, in the display's pixels.
    const juce::ComponentPeer* peer = window->getPeer();
    const double toPixels = peer != nullptr ? peer->getPlatformScaleFactor() : 1.0;
    const juce::Rectangle<int> area =
        (window->getLocalArea(editor.get(), editor->getLocalBounds()).toDouble() * toPixels).toNearestInt();
    const juce::Rectangle<int> screen = juce::Desktop::getInstance().getDisplays().getTotalBounds(false);
    if (!screen.contains(window->getScreenBounds())) {
        window->clearContentComponent();
        editor.reset();
        return failure("the display's screen (" + std::to_string(screen.getWidth()) + "x" +
                       std::to_string(screen.getHeight()) + ") cannot hold the whole window (" +
                       std::to_string(window->getWidth()) + "x" + std::to_string(window->getHeight()) +
                       "); with xvfb-run, give it a larger 24-bit screen: -s '-screen 0 1920x1200x24'");
    }
    std::vector<std::uint32_t> pixels;
    const bool captured =
        peer != nullptr && captureXWindow(reinterpret_cast<unsigned long>(peer->getNativeHandle()), area.getX(),
                                          area.getY(), area.getWidth(), area.getHeight(), pixels, error);
    playing.stop();
    window->clearContentComponent();
    editor.reset(); // before the instance that made it
    if (!captured)
        return failure(peer == nullptr ? std::string("the window has no native peer") : error);

    juce::Image image(juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
    {
        const juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                data.setPixelColour(x, y, juce::Colour(pixels[static_cast<std::size_t>(y * area.getWidth() + x)]));
    }
    const juce::File out =
        juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(p.value("-o").c_str()));
    out.deleteFile();
    juce::FileOutputStream stream(out);
    juce::PNGImageFormat png;
    if (!stream.openedOk() || !png.writeImageToStream(image, stream))
        return failure("cannot write " + p.value("-o"));
    std::printf("snapshot: %dx%d written to %s\n", area.getWidth(), area.getHeight(), p.value("-o").c_str());
    playing.printMidiOut();
    return 0;
}

} // namespace sv1host

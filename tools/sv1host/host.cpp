/*
 * Loads a VST3 bundle through JUCE's VST3 hosting and drives the resulting instance as a DAW
 * would; every call after loadPlugin takes the instance it produces. Component state passes
 * between callers and the plug-in as raw bytes, wrapped into and unwrapped from the XML blob that
 * JUCE's host uses for get/setStateInformation. Parameters are set by id or name, and program
 * names are read from the VST3 unit info behind the JUCE wrapper. On Linux and BSD, prepareDisplay
 * must run before openHostWindow so X errors do not end the process.
 */
#include "host.h"
#include "options.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <cstdlib>
#include <dlfcn.h>

namespace sv1host {

namespace {

// Joins path onto the current working directory, so "build/a.vst3" names a folder under wherever
// the program was started.
juce::File resolve(const std::string& path) {
    return juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(path.c_str()));
}

// JUCE's VST3 host keeps the component and controller states in one XML
// element; these are its names.
constexpr const char* kHostStateTag = "VST3PluginState";
constexpr const char* kComponentTag = "IComponent";

} // namespace

// Fills out only on success; error gets a one-line reason on each failure. For a bundle with
// several plug-in classes, the first one findAllTypesForFile lists is used.
bool loadPlugin(const std::string& path, double sampleRate, int blockSize, LoadedPlugin& out, std::string& error) {
    const juce::File bundle = resolve(path);
    if (!bundle.isDirectory() || !bundle.hasFileExtension(".vst3")) {
        error = "not a VST3 bundle (a folder named *.vst3): " + path;
        return false;
    }
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, bundle.getFullPathName());
    if (types.isEmpty()) {
        error = "no VST3 plug-in class could be loaded from " + path;
        return false;
    }
    out.description = *types.getFirst();
    juce::String message;
    // The instance is created for sampleRate and blockSize; JUCE's message is appended to the
    // error only when it is non-empty.
    out.instance = format.createInstanceFromDescription(out.description, sampleRate, blockSize, message);
    if (out.instance == nullptr) {
        error = "cannot create the plug-in from " + path + (message.isEmpty() ? "" : ": " + message.toStdString());
        return false;
    }
    return true;
}

bool getComponentState(juce::AudioPluginInstance& instance, juce::MemoryBlock& out, std::string& error) {
    juce::MemoryBlock hostState;
    instance.getStateInformation(hostState);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize()));
    const juce::XmlElement* component =
        xml != nullptr && xml->hasTagName(kHostStateTag) ? xml->getChildByName(kComponentTag) : nullptr;
    out.reset();
    // The component child holds the state as base64 text. A blob that is not JUCE's wrapped XML, a
    // missing child and text that does not decode all count as no state.
    if (component == nullptr || !out.fromBase64Encoding(component->getAllSubText())) {
        error = "the plug-in returned no component state";
        return false;
    }
    return true;
}

// Builds the same tag and child layout that getComponentState reads, so bytes taken from there can
// be handed back here unchanged; no controller child is written.
void setComponentState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& state) {
    juce::XmlElement xml(kHostStateTag);
    xml.createNewChildElement(kComponentTag)->addTextElement(state.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary(xml, hostState);
    instance.setStateInformation(hostState.getData(), static_cast<int>(hostState.getSize()));
}

bool setParameters(juce::AudioPluginInstance& instance, const std::vector<std::string>& settings, std::string& error,
                   bool& usage) {
    // Texts are applied in order, so settings before a bad one are already in effect when false is
    // returned.
    for (const std::string& text : settings) {
        const auto eq = text.find('=');
        double value = 0;
        // usage stays true through the split and the value parse and turns false only once the
        // text is well formed, so an unknown id reports as a failure rather than a usage error.
        usage = true;
        if (eq == std::string::npos || eq == 0) {
            error = "--set takes ID=VALUE, not '" + text + "'";
            return false;
        }
        if (!parseSeconds(text.substr(eq + 1), 0.0, false, 1.0, "--set value", value, error))
            return false;
        usage = false;
        const juce::String id = juce::String::fromUTF8(text.substr(0, eq).c_str());
        juce::AudioProcessorParameter* found = nullptr;
        // Compares every parameter's VST3 id (for JUCE hosted parameters) and its name; when
        // several match, the last one wins.
        for (juce::AudioProcessorParameter* param : instance.getParameters()) {
            const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*>(param);
            if ((hosted != nullptr && hosted->getParameterID() == id) || param->getName(1024) == id)
                found = param;
        }
        if (found == nullptr) {
            error = "the plug-in has no parameter " + text.substr(0, eq);
            return false;
        }
        found->setValueNotifyingHost(static_cast<float>(value));
    }
    return true;
}

std::vector<juce::String> getUnitProgramNames(juce::AudioPluginInstance& instance) {
    // Only a VST3 instance calls visitVST3Client; for any other format, component stays null and
    // the result is empty.
    struct ComponentFinder : juce::ExtensionsVisitor {
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } finder;
    instance.getExtensions(finder);

    std::vector<juce::String> names;
    Steinberg::Vst::IUnitInfo* units = nullptr;
    // A successful queryInterface adds a reference to units, which the release at the end gives
    // back.
    if (finder.component == nullptr ||
        finder.component->queryInterface(Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**>(&units)) !=
            Steinberg::kResultOk ||
        units == nullptr)
        return names;
    for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list) {
        Steinberg::Vst::ProgramListInfo info{};
        if (units->getProgramListInfo(list, info) != Steinberg::kResultOk)
            continue;
        for (Steinberg::int32 i = 0; i < info.programCount; ++i) {
            Steinberg::Vst::String128 name{};
            // An unreadable name still gets an entry, an empty string, so positions keep matching
            // program indices: lists of 3 and 2 programs always give 5 names.
            if (units->getProgramName(info.id, i, name) != Steinberg::kResultOk)
                name[0] = 0;
            // String128 holds 128 UTF-16 units; zeroing the last one bounds the conversion even
            // when the plug-in filled the buffer without a terminator.
            name[127] = 0;
            names.emplace_back(
                juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(name)));
        }
    }
    units->release();
    return names;
}

bool readFile(const std::string& path, std::size_t maxBytes, juce::MemoryBlock& out, std::string& error) {
    const juce::File file = resolve(path);
    if (!file.existsAsFile()) {
        error = "no such file: " + path;
        return false;
    }
    // The size is checked before loading, so an oversized file is never read; a file of exactly
    // maxBytes is accepted.
    if (file.getSize() > static_cast<juce::int64>(maxBytes)) {
        error = "file too large (over " + std::to_string(maxBytes) + " bytes): " + path;
        return false;
    }
    out.reset();
    if (!file.loadFileAsData(out)) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

namespace {

#if JUCE_LINUX || JUCE_BSD
// Plain function pointer types replace Xlib's, so no X11 header is needed. The installed handler
// ignores every error by returning 0. Returns false when the library or its symbol is missing.
bool installXErrorHandler() {
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    // The same library JUCE loads later; the handler is process-wide, so it
    // also covers the plug-in's own copy of JUCE.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    if (x11 == nullptr)
        return false;
    auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"));
    if (set == nullptr)
        return false;
    set([](void*, void*) { return 0; });
    return true;
}
#endif

std::string displayName() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr ? display : "";
}

} // namespace

bool prepareDisplay(std::string& error) {
#if JUCE_LINUX || JUCE_BSD
    if (displayName().empty()) {
        error = "no display: DISPLAY is not set";
        return false;
    }
    if (!installXErrorHandler()) {
        error = "no display: the X11 library cannot be loaded";
        return false;
    }
#endif
    error.clear();
    return true;
}

std::unique_ptr<juce::DocumentWindow> openHostWindow(std::string& error) {
    // The window comes first: JUCE's embedding of the plug-in's view crashes
    // when there is no X connection behind it.
    auto window =
        std::make_unique<juce::DocumentWindow>("sv1host", juce::Colours::black, juce::DocumentWindow::closeButton);
    window->setUsingNativeTitleBar(true);
    // Not shown yet: shown empty, a window manager maps it at a size of
    // nothing and may hand that size back after the view has set its own,
    // which then shrinks the view to its smallest size.
    const juce::ComponentPeer* peer = window->getPeer();
    // Only a window on the desktop has a peer. A null peer or native handle means there is no
    // connection to the display server, and the display name is put into the error.
    if (peer == nullptr || peer->getNativeHandle() == nullptr) {
        error = "no native window: cannot reach the display " + displayName();
        return nullptr;
    }
    return window;
}

// Matches on the name only and returns the first match, unlike setParameters, which also tries ids
// and keeps the last match.
juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& instance, const juce::String& name) {
    for (juce::AudioProcessorParameter* parameter : instance.getParameters())
        if (parameter->getName(1024) == name)
            return parameter;
    return nullptr;
}

} // namespace sv1host

// controller: the bundle's component and edit controller created and
// connected directly through the VST3 interfaces, without JUCE's hosting
// (which sets the component state on the controller as soon as it loads a
// plug-in, and asks for controller assignments only within their range). It
// shows what a host that reads the controller first sees, and what the
// controller answers to any controller-assignment question.
#include "commands.h"
#include "options.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <public.sdk/source/common/memorystream.h>

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <vector>

namespace sv1host {

namespace {

using namespace Steinberg;

// The least a plug-in may ask of its host: a name, and no objects.
class MinimalHost : public Vst::IHostApplication {
public:
    tresult PLUGIN_API getName(Vst::String128 name) override {
        static const char kName[] = "sv1host";
        for (std::size_t i = 0; i < sizeof kName; ++i)
            name[i] = static_cast<Vst::TChar>(kName[i]);
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override {
        *obj = nullptr;
        return kNotImplemented;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (FUnknownPrivate::iidEqual(iid, Vst::IHostApplication::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

struct MidiMapQuery {
    long channel;
    long controller;
};

bool parseMidiMap(const std::string& text, MidiMapQuery& out, std::string& error) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        error = "--midi-map takes CHANNEL:CONTROLLER, not '" + text + "'";
        return false;
    }
    return parseInt(text.substr(0, colon), -32768, 32767, "--midi-map channel", out.channel, error) &&
           parseInt(text.substr(colon + 1), -32768, 32767, "--midi-map controller", out.controller, error);
}

std::string idText(Vst::ParamID id) { return std::to_string(static_cast<unsigned long>(id)); }

} // namespace

int runController(const Args& args) {
    ParsedArgs p;
    std::string error;
    if (!parseArgs(args, {{"--midi-map", true}}, p, error))
        return usageError("controller", error);
    if (p.positional.size() != 1)
        return usageError("controller", "controller takes one bundle path");
    std::vector<MidiMapQuery> queries;
    if (p.has("--midi-map"))
        for (const std::string& text : p.values.at("--midi-map")) {
            MidiMapQuery q{};
            if (!parseMidiMap(text, q, error))
                return usageError("controller", error);
            queries.push_back(q);
        }

    const juce::File bundle =
        juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(p.positional[0].c_str()));
    if (!bundle.isDirectory() || !bundle.hasFileExtension(".vst3"))
        return failure("not a VST3 bundle (a folder named *.vst3): " + p.positional[0]);
    const juce::File library = bundle.getChildFile("Contents/x86_64-linux")
                                   .getChildFile(bundle.getFileNameWithoutExtension() + ".so");
    void* module = dlopen(library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        return failure("cannot load " + library.getFullPathName().toStdString());
    using EntryFunction = bool (*)(void*);
    using ExitFunction = bool (*)();
    using FactoryFunction = IPluginFactory* (*)();
    const auto entry = reinterpret_cast<EntryFunction>(dlsym(module, "ModuleEntry"));
    const auto exit = reinterpret_cast<ExitFunction>(dlsym(module, "ModuleExit"));
    const auto getFactory = reinterpret_cast<FactoryFunction>(dlsym(module, "GetPluginFactory"));
    if (entry == nullptr || exit == nullptr || getFactory == nullptr || !entry(module))
        return failure("the bundle lacks the VST3 module exports");

    int status = 0;
    {
        MinimalHost host;
        IPtr<IPluginFactory> factory = owned(getFactory());
        IPtr<Vst::IComponent> component;
        for (int32 i = 0; factory != nullptr && i < factory->countClasses() && component == nullptr; ++i) {
            PClassInfo info{};
            if (factory->getClassInfo(i, &info) != kResultOk ||
                std::strcmp(info.category, kVstAudioEffectClass) != 0)
                continue;
            Vst::IComponent* raw = nullptr;
            if (factory->createInstance(info.cid, Vst::IComponent::iid, reinterpret_cast<void**>(&raw)) == kResultOk)
                component = owned(raw);
        }
        TUID controllerId{};
        Vst::IEditController* rawController = nullptr;
        if (component == nullptr || component->initialize(&host) != kResultOk ||
            component->getControllerClassId(controllerId) != kResultOk ||
            factory->createInstance(controllerId, Vst::IEditController::iid,
                                    reinterpret_cast<void**>(&rawController)) != kResultOk)
            return failure("the bundle gave no component and edit controller");
        IPtr<Vst::IEditController> controller = owned(rawController);
        controller->initialize(&host);
        FUnknownPtr<Vst::IConnectionPoint> componentPoint(component);
        FUnknownPtr<Vst::IConnectionPoint> controllerPoint(controller);
        if (componentPoint != nullptr && controllerPoint != nullptr) {
            componentPoint->connect(controllerPoint);
            controllerPoint->connect(componentPoint);
        }

        // What the controller shows before anything sets its state, against
        // what it shows once it has been given the component's state.
        const int32 count = controller->getParameterCount();
        std::vector<Vst::ParameterInfo> infos(static_cast<std::size_t>(count));
        std::vector<Vst::ParamValue> start(infos.size());
        for (int32 i = 0; i < count; ++i) {
            controller->getParameterInfo(i, infos[static_cast<std::size_t>(i)]);
            start[static_cast<std::size_t>(i)] = controller->getParamNormalized(infos[static_cast<std::size_t>(i)].id);
        }
        MemoryStream state;
        if (component->getState(&state) != kResultOk) {
            status = failure("the component returned no state");
        } else {
            state.seek(0, IBStream::kIBSeekSet, nullptr);
            controller->setComponentState(&state);
            int differing = 0;
            std::string lines;
            for (int32 i = 0; i < count; ++i) {
                const auto k = static_cast<std::size_t>(i);
                const Vst::ParamValue after = controller->getParamNormalized(infos[k].id);
                if (after == start[k])
                    continue;
                ++differing;
                lines += "differs\t" + idText(infos[k].id) + "\t" +
                         juce::String(juce::CharPointer_UTF16(
                             reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(infos[k].title)))
                             .toStdString() +
                         "\t" + std::to_string(start[k]) + "\t" + std::to_string(after) + "\n";
            }
            std::printf("parameters: %d\n", static_cast<int>(count));
            std::printf("start values differing from the component state: %d\n%s", differing, lines.c_str());
        }

        FUnknownPtr<Vst::IMidiMapping> midiMapping(controller);
        for (const MidiMapQuery& q : queries) {
            Vst::ParamID id = 0;
            const bool assigned =
                midiMapping != nullptr &&
                midiMapping->getMidiControllerAssignment(0, static_cast<int16>(q.channel),
                                                         static_cast<Vst::CtrlNumber>(q.controller), id) == kResultTrue;
            std::printf("midi map %ld %ld: %s\n", q.channel, q.controller, assigned ? idText(id).c_str() : "none");
        }

        if (componentPoint != nullptr && controllerPoint != nullptr) {
            controllerPoint->disconnect(componentPoint);
            componentPoint->disconnect(controllerPoint);
        }
        controller->terminate();
        component->terminate();
    }
    exit();
    return status;
}

} // namespace sv1host

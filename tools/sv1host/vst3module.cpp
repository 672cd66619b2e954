/*
 * Loads a .vst3 bundle's Linux shared library with dlopen, enters it through ModuleEntry and keeps
 * its plug-in factory. From that factory it creates a component and the component's edit
 * controller, each initialised with MinimalHost as the host context. The calls go in this order:
 * open, createComponent, createController on that component, then optionally a Connection joining
 * the two. The module's destructor releases the factory and calls ModuleExit, so every object made
 * here must be released first.
 */
#include "vst3module.h"

#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace sv1host {

using namespace Steinberg;

tresult PLUGIN_API MinimalHost::getName(Vst::String128 name) {
    static const char kName[] = "sv1host";
    // sizeof includes the terminating NUL, so the copied name is terminated; it is far shorter
    // than the 128 characters String128 holds.
    for (std::size_t i = 0; i < sizeof kName; ++i)
        name[i] = static_cast<Vst::TChar>(kName[i]);
    return kResultOk;
}

// This host makes no objects for the plug-in: obj is nulled and the answer is kNotImplemented.
tresult PLUGIN_API MinimalHost::createInstance(TUID, TUID, void** obj) {
    *obj = nullptr;
    return kNotImplemented;
}

// Answers only for IHostApplication and FUnknown, handing out itself. Reference counting is a
// no-op (addRef and release return 1), so the caller owns the object's lifetime.
tresult PLUGIN_API MinimalHost::queryInterface(const TUID iid, void** obj) {
    if (FUnknownPrivate::iidEqual(iid, Vst::IHostApplication::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
        *obj = this;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// The factory is released before ModuleExit, and the library is never dlclosed. When open failed
// before storing exitModule, nothing is called.
Vst3Module::~Vst3Module() {
    factory = nullptr;
    if (exitModule != nullptr)
        exitModule();
}

bool Vst3Module::open(const std::string& bundlePath, std::string& error) {
    // No JUCE here: the run-loop test host, which links none, opens bundles
    // through this too.
    namespace fs = std::filesystem;
    std::error_code ec;
    // Absolute and normalised, so "./Synth.vst3" and "Synth.vst3/" name the same folder. A
    // trailing separator leaves an empty filename, and the parent step removes it.
    fs::path bundle = fs::absolute(bundlePath, ec).lexically_normal();
    if (!bundle.has_filename())
        bundle = bundle.parent_path(); // a trailing separator
    if (ec || !fs::is_directory(bundle, ec) || bundle.extension() != ".vst3") {
        error = "not a VST3 bundle (a folder named *.vst3): " + bundlePath;
        return false;
    }
    // For /p/Synth.vst3 this is /p/Synth.vst3/Contents/x86_64-linux/Synth.so.
    const fs::path file = bundle / "Contents" / "x86_64-linux" / (bundle.stem().string() + ".so");
    // RTLD_NOW resolves every symbol at load, so missing ones fail here. RTLD_LOCAL keeps the
    // library's symbols out of the global namespace.
    library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        error = "cannot load " + file.string();
        return false;
    }
    using EntryFunction = bool (*)(void*);
    using FactoryFunction = IPluginFactory* (*)();
    const auto entry = reinterpret_cast<EntryFunction>(dlsym(library, "ModuleEntry"));
    const auto exit = reinterpret_cast<bool (*)()>(dlsym(library, "ModuleExit"));
    const auto getFactory = reinterpret_cast<FactoryFunction>(dlsym(library, "GetPluginFactory"));
    // ModuleEntry runs only once all three exports are found. If it fails, exitModule stays null,
    // so ModuleExit is never called.
    if (entry == nullptr || exit == nullptr || getFactory == nullptr || !entry(library)) {
        error = "the bundle lacks the VST3 module exports";
        return false;
    }
    exitModule = exit;
    // owned() adopts the reference the factory returned without adding another.
    factory = owned(getFactory());
    if (factory == nullptr) {
        error = "the bundle gave no plug-in factory";
        return false;
    }
    return true;
}

IPtr<Vst::IComponent> Vst3Module::createComponent(Vst::IHostApplication& host) {
    // Classes of other categories, and instances that cannot be created, are skipped. An instance
    // whose initialize fails is released when its IPtr goes out of scope, and the next class is
    // tried.
    for (int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i) {
        PClassInfo info{};
        if (factory->getClassInfo(i, &info) != kResultOk || std::strcmp(info.category, kVstAudioEffectClass) != 0)
            continue;
        Vst::IComponent* raw = nullptr;
        if (factory->createInstance(info.cid, Vst::IComponent::iid, reinterpret_cast<void**>(&raw)) != kResultOk)
            continue;
        IPtr<Vst::IComponent> component = owned(raw);
        if (component->initialize(&host) == kResultOk)
            return component;
    }
    return nullptr;
}

// Needs open to have succeeded, since the factory is used without a check.
IPtr<Vst::IEditController> Vst3Module::createController(Vst::IComponent& component, Vst::IHostApplication& host) {
    TUID controllerId{};
    Vst::IEditController* raw = nullptr;
    if (component.getControllerClassId(controllerId) != kResultOk ||
        factory->createInstance(controllerId, Vst::IEditController::iid, reinterpret_cast<void**>(&raw)) != kResultOk)
        return nullptr;
    IPtr<Vst::IEditController> controller = owned(raw);
    controller->initialize(&host);
    return controller;
}

// Each FUnknownPtr asks its object for IConnectionPoint. The two are connected both ways only when
// both provide it, and otherwise nothing is connected.
Connection::Connection(Vst::IComponent* component, Vst::IEditController* controller)
    : componentPoint(component), controllerPoint(controller) {
    if (componentPoint != nullptr && controllerPoint != nullptr) {
        componentPoint->connect(controllerPoint);
        controllerPoint->connect(componentPoint);
    }
}

// Disconnects in the reverse order of connecting, and only when the constructor connected the
// pair.
Connection::~Connection() {
    if (componentPoint != nullptr && controllerPoint != nullptr) {
        controllerPoint->disconnect(componentPoint);
        componentPoint->disconnect(controllerPoint);
    }
}

} // namespace sv1host

// A bundle's component (and edit controller) created directly through the
// VST3 interfaces, as a host written against the SDK's hosting classes does,
// without JUCE's hosting. Used where JUCE's host would hide what a plug-in
// does with a host that asks less of it (or asks differently).
#pragma once

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <string>

namespace sv1host {

// The least a plug-in may ask of its host: a name, and no objects.
class MinimalHost : public Steinberg::Vst::IHostApplication {
public:
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** obj) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// The bundle's shared library, loaded and entered; left again (and the
// library kept loaded, as hosts do) by the destructor. Every plug-in object
// must be released before it.
class Vst3Module {
public:
    Vst3Module() = default;
    ~Vst3Module();
    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    // False with error set when path is not a bundle or lacks the exports.
    bool open(const std::string& bundlePath, std::string& error);

    // The first audio-module class of the factory, created and initialised
    // with host. Null when there is none.
    Steinberg::IPtr<Steinberg::Vst::IComponent> createComponent(Steinberg::Vst::IHostApplication& host);

    // The component's edit controller, created and initialised with host;
    // null when it has none.
    Steinberg::IPtr<Steinberg::Vst::IEditController> createController(Steinberg::Vst::IComponent& component,
                                                                      Steinberg::Vst::IHostApplication& host);

private:
    void* library = nullptr;
    bool (*exitModule)() = nullptr;
    Steinberg::IPtr<Steinberg::IPluginFactory> factory;
};

// The component and its controller connected to each other, as hosts
// connect them; disconnected again by the destructor.
class Connection {
public:
    Connection(Steinberg::Vst::IComponent* component, Steinberg::Vst::IEditController* controller);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

private:
    Steinberg::FUnknownPtr<Steinberg::Vst::IConnectionPoint> componentPoint;
    Steinberg::FUnknownPtr<Steinberg::Vst::IConnectionPoint> controllerPoint;
};

} // namespace sv1host

// controller: the bundle's component and edit controller created and
// connected directly through the VST3 interfaces, without JUCE's hosting
// (which sets the component state on the controller as soon as it loads a
// plug-in, and asks for controller assignments only within their range). It
// shows what a host that reads the controller first sees, and what the
// controller answers to any controller-assignment question.
#include "commands.h"
#include "options.h"
#include "vst3module.h"

#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <public.sdk/source/common/memorystream.h>

#include <juce_core/juce_core.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace sv1host {

namespace {

using namespace Steinberg;

struct MidiMapQuery {
    long channel;
    long controller;
};

// Splits at the first colon. Each half must be an integer in -32768..32767, the int16 range, so a
// pair outside what the controller expects still reaches it. For example, "0:200" asks about
// channel 0, controller 200. A text with no colon fails with its own message.
bool parseMidiMap(const std::string& text, MidiMapQuery& out, std::string& error) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        error = "--midi-map takes CHANNEL:CONTROLLER, not '" + text + "'";
        return false;
    }
    return parseInt(text.substr(0, colon), -32768, 32767, "--midi-map channel", out.channel, error) &&
           parseInt(text.substr(colon + 1), -32768, 32767, "--midi-map controller", out.controller, error);
}

// Prints the id as an unsigned decimal, the same form resolveParam-style names accept as an id.
std::string idText(Vst::ParamID id) { return std::to_string(static_cast<unsigned long>(id)); }

} // namespace

// Returns 2 for a bad command line. Returns 1 if the bundle won't open, no controller comes, or
// the component gives no state. Otherwise it returns 0.
int runController(const Args& args) {
    ParsedArgs p;
    std::string error;
    if (!parseArgs(args, {{"--midi-map", true}}, p, error))
        return usageError("controller", error);
    if (p.positional.size() != 1)
        return usageError("controller", "controller takes one bundle path");
    // Every --midi-map is parsed before the bundle is opened, so a bad one fails without loading
    // anything.
    std::vector<MidiMapQuery> queries;
    if (p.has("--midi-map"))
        for (const std::string& text : p.values.at("--midi-map")) {
            MidiMapQuery q{};
            if (!parseMidiMap(text, q, error))
                return usageError("controller", error);
            queries.push_back(q);
        }

    Vst3Module module;
    if (!module.open(p.positional[0], error))
        return failure(error);

    // A missing state only sets the exit status, so the MIDI-map queries and the teardown still
    // run.
    int status = 0;
    {
        // Inside this scope, the host, component, controller and connection are released before
        // `module`, declared outside it, is destroyed. This also holds on the early return.
        MinimalHost host;
        IPtr<Vst::IComponent> component = module.createComponent(host);
        IPtr<Vst::IEditController> controller =
            component != nullptr ? module.createController(*component, host) : nullptr;
        // A null component also ends here, because the controller is then never created.
        if (controller == nullptr)
            return failure("the bundle gave no component and edit controller");
        auto connection = std::make_unique<Connection>(component, controller);

        // What the controller shows before anything sets its state, against
        // what it shows once it has been given the component's state.
        const int32 count = controller->getParameterCount();
        std::vector<Vst::ParameterInfo> infos(static_cast<std::size_t>(count));
        std::vector<Vst::ParamValue> start(infos.size());
        for (int32 i = 0; i < count; ++i) {
            controller->getParameterInfo(i, infos[static_cast<std::size_t>(i)]);
            // These start values are read before anything has set the controller's state.
            start[static_cast<std::size_t>(i)] = controller->getParamNormalized(infos[static_cast<std::size_t>(i)].id);
        }
        MemoryStream state;
        if (component->getState(&state) != kResultOk) {
            status = failure("the component returned no state");
        } else {
            // getState leaves the stream at its end. Without the rewind, setComponentState would
            // read from the end.
            state.seek(0, IBStream::kIBSeekSet, nullptr);
            controller->setComponentState(&state);
            int differing = 0;
            std::string lines;
            for (int32 i = 0; i < count; ++i) {
                const auto k = static_cast<std::size_t>(i);
                const Vst::ParamValue after = controller->getParamNormalized(infos[k].id);
                // The comparison is exact, so any change in value counts as differing.
                if (after == start[k])
                    continue;
                ++differing;
                // Each line holds, tab-separated, the id, the UTF-16 title converted to UTF-8, the
                // value before and the value after.
                lines += "differs\t" + idText(infos[k].id) + "\t" +
                         juce::String(juce::CharPointer_UTF16(
                                          reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(infos[k].title)))
                             .toStdString() +
                         "\t" + std::to_string(start[k]) + "\t" + std::to_string(after) + "\n";
            }
            std::printf("parameters: %d\n", static_cast<int>(count));
            std::printf("start values differing from the component state: %d\n%s", differing, lines.c_str());
        }

        // This is null when the controller has no IMidiMapping. Every query then prints "none".
        FUnknownPtr<Vst::IMidiMapping> midiMapping(controller);
        for (const MidiMapQuery& q : queries) {
            Vst::ParamID id = 0;
            // Only bus 0 is asked about, and only kResultTrue counts as an assignment.
            const bool assigned =
                midiMapping != nullptr &&
                midiMapping->getMidiControllerAssignment(0, static_cast<int16>(q.channel),
                                                         static_cast<Vst::CtrlNumber>(q.controller), id) == kResultTrue;
            std::printf("midi map %ld %ld: %s\n", q.channel, q.controller, assigned ? idText(id).c_str() : "none");
        }

        // The connection is dropped first, then the controller is terminated, then the component.
        connection.reset();
        controller->terminate();
        component->terminate();
    }
    return status;
}

} // namespace sv1host

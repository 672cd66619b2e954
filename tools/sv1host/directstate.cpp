// direct-state and direct-values: what the component and its edit controller
// take from a host written against the VST3 interfaces, and what they
// answer. direct-state hands over a state through a stream that behaves as
// the caller says (short reads, a declared size, no end); direct-values gives
// every parameter values that are no numbers, through the controller and in
// a process call, and looks at what the state then holds.
#include "commands.h"
#include "hostlists.h"
#include "options.h"
#include "vst3module.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

namespace sv1host {

namespace {

using namespace Steinberg;

std::string readFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    ok = static_cast<bool>(in) || in.eof();
    return s.str();
}

const char* verdict(tresult r) { return r == kResultOk ? "taken" : r == kResultFalse ? "refused" : "other answer"; }

// Where the wrapper's bypass value lies in a state it wrote: the kind byte of
// the "Bypass" property in its part after the container (2 on, 3 off); npos
// when the state holds no such property.
std::size_t bypassByte(const std::string& state) {
    static const std::string property("Bypass\0\x01\x01", 9);
    const auto at = state.rfind(property);
    return at == std::string::npos || at + property.size() >= state.size() ? std::string::npos : at + property.size();
}

const char* bypass(const std::string& state) {
    const auto at = bypassByte(state);
    return at == std::string::npos ? "none" : state[at] == '\x02' ? "on" : state[at] == '\x03' ? "off" : "other";
}

// The document of a state container: its bytes after the 8-byte header, as
// many as its length says (and the state holds).
std::unique_ptr<juce::XmlElement> stateDocument(const std::string& state) {
    if (state.size() <= 8)
        return nullptr;
    const auto length = juce::ByteOrder::littleEndianInt(state.data() + 4);
    const std::size_t n = std::min<std::size_t>(length, state.size() - 8);
    return juce::XmlDocument::parse(juce::String::fromUTF8(state.data() + 8, static_cast<int>(n)));
}

// Parameter values in a state's parameter tree that are no finite numbers
// ("nan", "inf", "-inf" as the framework writes them).
int nonFiniteValues(const juce::XmlElement* document) {
    int count = 0;
    const juce::XmlElement* tree = document != nullptr ? document->getFirstChildElement() : nullptr;
    for (const juce::XmlElement* e = tree != nullptr ? tree->getFirstChildElement() : nullptr; e != nullptr;
         e = e->getNextElement()) {
        const juce::String text = e->getStringAttribute("value").toLowerCase();
        if (text.contains("nan") || text.contains("inf"))
            ++count;
    }
    return count;
}

// The stored value text of one parameter in a state's parameter tree.
juce::String storedValue(const juce::XmlElement* document, const juce::String& id) {
    const juce::XmlElement* tree = document != nullptr ? document->getFirstChildElement() : nullptr;
    for (const juce::XmlElement* e = tree != nullptr ? tree->getFirstChildElement() : nullptr; e != nullptr;
         e = e->getNextElement())
        if (e->getStringAttribute("id") == id)
            return e->getStringAttribute("value");
    return "(none)";
}

juce::String title(const Vst::ParameterInfo& info) {
    return juce::String(
        juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(info.title)));
}

void toString128(const char* text, Vst::String128 out) {
    std::size_t i = 0;
    for (; text[i] != 0 && i < 127; ++i)
        out[i] = static_cast<Vst::TChar>(text[i]);
    out[i] = 0;
}

bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// FILE@HOW: the state in FILE handed over as HOW says, a comma-separated
// list of piece=N (reads of at most N bytes), size=N (the size the stream
// declares; the file's size by default), no-size (no ISizeableStream) and
// endless (filler for ever after the file's bytes); bypass-on first hands the
// instance its own state with the wrapper's bypass switched on.
bool parseStateCase(const std::string& text, StateStream& stream, bool& bypassFirst, std::string& error) {
    const auto at = text.rfind('@');
    const std::string file = text.substr(0, at);
    bool ok = false;
    stream.bytes = readFile(file, ok);
    if (!ok || stream.bytes.size() > kMaxStateBytes) {
        error = "cannot read " + file;
        return false;
    }
    stream.declaredSize = static_cast<int64>(stream.bytes.size());
    std::istringstream how(at == std::string::npos ? std::string() : text.substr(at + 1));
    std::string item;
    while (std::getline(how, item, ',')) {
        long n = 0;
        if (item == "no-size")
            stream.sizeable = false;
        else if (item == "endless")
            stream.endless = true;
        else if (item == "bypass-on")
            bypassFirst = true;
        else if (item.rfind("piece=", 0) == 0 && parseInt(item.substr(6), 1, 1L << 30, "piece", n, error))
            stream.piece = n;
        else if (item.rfind("size=", 0) == 0 && parseInt(item.substr(5), -(1L << 40), 1L << 40, "size", n, error))
            stream.declaredSize = n;
        else {
            if (error.empty())
                error = "--case takes FILE@piece=N,size=N,no-size,endless,bypass-on; not '" + item + "'";
            return false;
        }
    }
    return true;
}

} // namespace

int runDirectState(const Args& args) {
    static const char* kName = "direct-state";
    ParsedArgs p;
    std::string error;
    if (!parseArgs(args, {{"--case", true}}, p, error))
        return usageError(kName, error);
    if (p.positional.size() != 1)
        return usageError(kName, "direct-state takes one bundle path");
    if (!p.has("--case"))
        return usageError(kName, "direct-state needs --case FILE[@HOW]");
    std::vector<StateStream> streams;
    std::vector<bool> bypassFirst;
    for (const std::string& text : p.values.at("--case")) {
        StateStream stream;
        bool first = false;
        if (!parseStateCase(text, stream, first, error))
            return usageError(kName, error);
        streams.push_back(stream);
        bypassFirst.push_back(first);
    }

    Vst3Module module;
    if (!module.open(p.positional[0], error))
        return failure(error);
    MinimalHost host;
    for (std::size_t k = 0; k < streams.size(); ++k) {
        // Each case meets a new instance.
        IPtr<Vst::IComponent> component = module.createComponent(host);
        if (component == nullptr)
            return failure("the bundle gave no component");
        StateStream& stream = streams[k];
        if (bypassFirst[k]) {
            StateStream own;
            own.bytes = componentState(*component);
            const auto at = bypassByte(own.bytes);
            if (at == std::string::npos)
                return failure("the component's state holds no bypass");
            own.bytes[at] = '\x02';
            own.declaredSize = static_cast<int64>(own.bytes.size());
            if (component->setState(&own) != kResultOk || std::string(bypass(componentState(*component))) != "on")
                return failure("the bypass could not be switched on through the state");
        }
        const std::string before = componentState(*component);
        const double started = threadSeconds();
        const tresult result = component->setState(&stream);
        const double took = threadSeconds() - started;
        const std::string after = componentState(*component);
        component->terminate();
        std::printf("case %zu: setState %s; bytes read %lld; state changed: %s; equals the one given: %s\n", k + 1,
                    verdict(result), static_cast<long long>(stream.bytesRead), before == after ? "no" : "yes",
                    after == stream.bytes ? "yes" : "no");
        std::printf("case %zu bypass: %s\n", k + 1, bypass(after));
        std::printf("case %zu setState took %.1f ms of this thread's CPU time\n", k + 1, took * 1e3);

        // What the instance saved, as a host reopens its project with it: a
        // new instance, the whole state at once.
        IPtr<Vst::IComponent> reopened = module.createComponent(host);
        if (reopened == nullptr)
            return failure("the bundle gave no component");
        StateStream saved = StateStream::whole(after);
        const tresult again = reopened->setState(&saved);
        const std::string resaved = componentState(*reopened);
        reopened->terminate();
        std::printf("case %zu reopened: setState %s; its save equals the one reopened: %s\n", k + 1, verdict(again),
                    resaved == after ? "yes" : "no");
    }
    return 0;
}

int runDirectValues(const Args& args) {
    static const char* kName = "direct-values";
    ParsedArgs p;
    std::string error;
    if (!parseArgs(args, {{"--probe", false}}, p, error))
        return usageError(kName, error);
    if (p.positional.size() != 1)
        return usageError(kName, "direct-values takes one bundle path");
    if (!p.has("--probe"))
        return usageError(kName, "direct-values needs --probe NAME (a continuous parameter)");
    const juce::String probe(p.value("--probe"));

    Vst3Module module;
    if (!module.open(p.positional[0], error))
        return failure(error);
    MinimalHost host;
    IPtr<Vst::IComponent> component = module.createComponent(host);
    FUnknownPtr<Vst::IAudioProcessor> processor(component);
    IPtr<Vst::IEditController> controller = component != nullptr ? module.createController(*component, host) : nullptr;
    if (processor == nullptr || controller == nullptr)
        return failure("the bundle gave no audio processor and edit controller");
    auto connection = std::make_unique<Connection>(component, controller);

    const int32 count = controller->getParameterCount();
    std::vector<Vst::ParameterInfo> infos(static_cast<std::size_t>(std::max(count, 0)));
    Vst::ParamID probeId = 0;
    bool haveProbe = false;
    for (int32 i = 0; i < count; ++i) {
        controller->getParameterInfo(i, infos[static_cast<std::size_t>(i)]);
        if (title(infos[static_cast<std::size_t>(i)]) == probe) {
            probeId = infos[static_cast<std::size_t>(i)].id;
            haveProbe = true;
        }
    }
    if (!haveProbe)
        return failure("no parameter titled " + probe.toStdString());
    const double kNonFinite[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity()};

    // The edit controller, as a host's automation or a control surface reaches it.
    int accepted = 0, readNonFinite = 0, moved = 0;
    for (const Vst::ParameterInfo& info : infos)
        for (const double v : kNonFinite) {
            const double was = controller->getParamNormalized(info.id);
            accepted += controller->setParamNormalized(info.id, v) == kResultOk ? 1 : 0;
            const double now = controller->getParamNormalized(info.id);
            readNonFinite += std::isfinite(now) ? 0 : 1;
            moved += same(was, now) ? 0 : 1;
        }
    std::printf("parameters: %d\n", count);
    std::printf("setParamNormalized with NaN or an infinity: taken %d, read back as no number %d, values moved %d\n",
                accepted, readNonFinite, moved);

    // (A choice takes any text it does not know as its first entry.)
    int textsTaken = 0, nonFiniteGiven = 0;
    for (const Vst::ParameterInfo& info : infos)
        for (const char* text : {"nan", "inf", "-inf", "NaN", "infinity"}) {
            Vst::String128 string{};
            toString128(text, string);
            Vst::ParamValue value = 0.5;
            if (controller->getParamValueByString(info.id, string, value) == kResultOk) {
                ++textsTaken;
                nonFiniteGiven += std::isfinite(value) ? 0 : 1;
            }
        }
    std::printf("getParamValueByString with texts of no number: values of no number given %d (texts taken as a "
                "number %d)\n",
                nonFiniteGiven, textsTaken - nonFiniteGiven);

    // A process call: every parameter gets a point that is no number; then
    // the probe gets 0.25 followed by NaN.
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, 44100.0};
    processor->setupProcessing(setup);
    component->setActive(true);
    processor->setProcessing(true);
    std::vector<float> left(512), right(512);
    float* channels[2] = {left.data(), right.data()};
    Vst::AudioBusBuffers output{};
    output.numChannels = 2;
    output.channelBuffers32 = channels;
    ParamChanges changes;
    const auto processWith = [&](ParamChanges& params) {
        Vst::ProcessData data{};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = 512;
        data.numOutputs = 1;
        data.outputs = &output;
        data.inputParameterChanges = &params;
        return processor->process(data);
    };
    processWith(changes);
    const std::string before = componentState(*component);
    for (std::size_t i = 0; i < infos.size(); ++i) {
        int32 index = 0;
        changes.addParameterData(infos[i].id, index)->addPoint(static_cast<int32>(i % 512), kNonFinite[i % 3], index);
    }
    processWith(changes);
    const std::string after = componentState(*component);
    std::printf("a process call with a point of no number for every parameter: state changed: %s, values of no "
                "number in it: %d\n",
                before == after ? "no" : "yes", nonFiniteValues(stateDocument(after).get()));

    changes.queues.clear();
    int32 index = 0;
    Vst::IParamValueQueue* queue = changes.addParameterData(probeId, index);
    queue->addPoint(0, 0.25, index);
    queue->addPoint(100, kNonFinite[0], index);
    processWith(changes);
    std::printf("%s after 0.25 and then NaN in one call: %s\n", probe.toRawUTF8(),
                storedValue(stateDocument(componentState(*component)).get(), probe).toRawUTF8());

    processor->setProcessing(false);
    component->setActive(false);
    connection.reset();
    controller->terminate();
    component->terminate();
    return 0;
}

} // namespace sv1host

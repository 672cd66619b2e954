// The state blob and the controller map as a host meets them: saving and
// restoring a full state (every parameter away from its start-up value,
// every user wave, control table, tuning and velocity table edited; goal:
// each under 20 ms), restoring the worst states and opening the worst
// settings file the checked-text gate lets through, the wrapper's own part
// of a state at its worst, and the audio callback
// with eight controllers mapped to eight parameters each, every controller
// moving in every block, against the same MIDI with nothing mapped.
#include "bench/processor/bench_main.h"
#include "plugin/CheckedText.h"
#include "plugin/ControllerMapFile.h"
#include "plugin/PluginProcessor.h"
#include "plugin/Settings.h"
#include "plugin/StateBlob.h"
#include "plugin/WrapperStatePart.h"
#include "tests/support/stateblob.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every parameter, every user table: a state as full as a user's.
void fill(PluginProcessor& p, int seed) {
    int k = seed;
    for (juce::AudioProcessorParameter* ap : p.getParameters()) {
        auto* param = dynamic_cast<juce::RangedAudioParameter*>(ap);
        if (param == nullptr)
            continue;
        ++k;
        const int steps = param->getNumSteps();
        param->setValueNotifyingHost(dynamic_cast<juce::AudioParameterChoice*>(param) != nullptr
                                         ? static_cast<float>(k % steps) / static_cast<float>(steps - 1)
                                         : static_cast<float>((k * 37) % 101) / 100.0f);
    }
    tul::SynthData& d = p.kernel.synthData;
    dsp::SV1Wavetable& m = d.wavetable;
    for (int w = 0; w < dsp::kNumUserWaves; ++w)
        for (int i = 0; i < dsp::kWaveBytes; ++i)
            m.userWaves[w][i] = static_cast<std::uint8_t>(w * 5 + i * 3 + seed);
    for (int u = 0; u < dsp::kNumUserTables; ++u)
        for (int i = 0; i < dsp::kTablePositions; ++i)
            m.userControlTables[u][i] =
                i % 4 == 0 ? static_cast<std::uint16_t>((u * 17 + i + seed) % 368) : dsp::kEmptyWaveId;
    m.generateAllUserWavetables(true);
    std::uint8_t bytes[tul::kUserTuningBytes];
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < tul::kUserTuningBytes; ++i)
            bytes[i] = static_cast<std::uint8_t>((i + t + seed) & 127);
        d.storeUserTuning(t, bytes);
        d.storeUserVelocities(t, bytes);
    }
}

void BM_GetStateInformation(benchmark::State& state) {
    auto p = std::make_unique<PluginProcessor>();
    fill(*p, 1);
    juce::MemoryBlock block;
    for (auto _ : state) {
        p->getStateInformation(block);
        benchmark::DoNotOptimize(block.getData());
    }
    state.counters["state_bytes"] = static_cast<double>(block.getSize());
}
BENCHMARK(BM_GetStateInformation)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The saved state of an instance filled with fill(seed).
juce::MemoryBlock fullState(int seed) {
    auto source = std::make_unique<PluginProcessor>();
    fill(*source, seed);
    juce::MemoryBlock block;
    source->getStateInformation(block);
    return block;
}

// Two full states restored in turn, so every restore changes every value
// and rebuilds the user wavetables.
void BM_SetStateInformation(benchmark::State& state) {
    const juce::MemoryBlock blocks[2] = {fullState(1), fullState(2)};
    auto p = std::make_unique<PluginProcessor>();
    int turn = 0;
    for (auto _ : state) {
        const juce::MemoryBlock& b = blocks[turn++ & 1];
        p->setStateInformation(b.getData(), static_cast<int>(b.getSize()));
    }
}
BENCHMARK(BM_SetStateInformation)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The checked-text gate every reader passes its text through, on a full
// state's document repeated to some 4 MB (bytes per second reported; goal:
// well under a tenth of a second per MB), and the gate with the parse
// behind it on one full state.
void BM_CheckText(benchmark::State& state) {
    const juce::MemoryBlock block = fullState(1);
    const std::string document(static_cast<const char*>(block.getData()) + 8, block.getSize() - 9);
    std::string text = "<r>";
    while (text.size() < (4u << 20))
        text += document.substr(document.find("<Sorvane1"));
    text += "</r>";
    for (auto _ : state)
        benchmark::DoNotOptimize(
            sv1text::check(text.data(), text.size(), {text.size(), sv1text::kMaxDepth, 1 << 20, 1 << 20, 1 << 20}));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_CheckText)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_CheckAndParseState(benchmark::State& state) {
    const juce::MemoryBlock block = fullState(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(sv1state::parse(block.getData(), block.getSize()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(block.getSize()));
}
BENCHMARK(BM_CheckAndParseState)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// --- The worst texts the checked-text gate lets through ---------------------
//
// What a restore costs for the texts within a reader's bounds (bytes,
// elements, attributes of one element, distinct names) that cost it the
// most: gate, parse and the restore's own use of the document. Reported as
// bytes per second (goal: well under a second per MB) with the text's size
// and counts.

// The least bound of one kind the text passes: the text's own count.
int countOf(const std::string& text, int sv1text::Limits::*field) {
    sv1text::Limits limits{text.size(), sv1text::kMaxDepth, 1 << 24, 1 << 24, 1 << 24};
    int low = 0, high = 1 << 24;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        limits.*field = mid;
        if (sv1text::check(text.data(), text.size(), limits) == sv1text::Verdict::ok)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

void reportCounts(benchmark::State& state, const std::string& text) {
    state.counters["MB"] = static_cast<double>(text.size()) / (1 << 20);
    state.counters["elements"] = countOf(text, &sv1text::Limits::maxElements);
    state.counters["attributes"] = countOf(text, &sv1text::Limits::maxAttributes);
    state.counters["names"] = countOf(text, &sv1text::Limits::maxNames);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

std::string documentOf(const juce::MemoryBlock& block) {
    return std::string(static_cast<const char*>(block.getData()) + 8, block.getSize() - 9);
}

// Shapes of the worst passing state, all built on a full state:
//  0 its parameter tree filled to the element bound with elements of the
//    most attributes ("id" last, so every look-up walks them all), their
//    names the rest of the name bound;
//  1 the same with names of some 1,000 bytes that differ only at their end,
//    to the byte bound;
//  2 the parameter tree filled to the element bound with parameters (each
//    id many times over, every one applied);
//  3 one value making the text as large as the byte bound;
//  4 the same value made of entity references ("&amp;");
//  5 text between elements made of character references ("&#233;"), to the
//    byte bound;
//  6 an attribute of the parameter tree made of references to characters
//    the writer escapes ("&quot;"), to the byte bound: the restore counts
//    what its save would write of it (plugin/StateRoom.h).
std::string worstState(int shape) {
    const std::string full = documentOf(fullState(1));
    const sv1text::Limits& limits = sv1state::kTextLimits;
    const std::size_t treeEnd = full.find("</state>");
    const int elements = countOf(full, &sv1text::Limits::maxElements);
    const int names = countOf(full, &sv1text::Limits::maxNames);
    const int freeElements = limits.maxElements - elements;
    const int freeNames = limits.maxNames - names;
    std::string more;
    if (shape == 0 || shape == 1) {
        const std::string prefix = shape == 0 ? "n" : std::string(990, 'n');
        const std::size_t room = limits.maxBytes - full.size() - 64;
        int k = 0;
        for (int e = 0; e < freeElements; ++e) {
            std::string element = "<PARAM";
            for (int a = 0; a + 1 < limits.maxAttributes; ++a)
                element += " " + prefix + std::to_string(k++ % freeNames) + "=\"\"";
            element += " id=\"x\"/>";
            if (more.size() + element.size() > room)
                break;
            more += element;
        }
    } else if (shape == 2) {
        std::vector<std::string> ids;
        const auto processor = std::make_unique<PluginProcessor>();
        for (juce::AudioProcessorParameter* ap : processor->getParameters())
            if (auto* p = dynamic_cast<juce::RangedAudioParameter*>(ap))
                ids.push_back(p->paramID.toStdString());
        for (int e = 0; e < freeElements; ++e)
            more += "<PARAM id=\"" + ids[static_cast<std::size_t>(e) % ids.size()] + "\" value=\"0.5\"/>";
    } else {
        const auto filled = [&](const std::string& unit, std::size_t room) {
            std::string out;
            out.reserve(room);
            while (out.size() + unit.size() <= room)
                out += unit;
            return out;
        };
        const std::size_t room = limits.maxBytes - full.size() - 32;
        if (shape == 5) {
            const std::size_t end = full.rfind("</Sorvane1>");
            return full.substr(0, end) + filled("&#233;", room) + full.substr(end);
        }
        if (shape == 6) {
            const std::size_t tree = full.find("<state") + 6;
            return full.substr(0, tree) + " pad=\"" + filled("&quot;", room) + "\"" + full.substr(tree);
        }
        const std::size_t info = full.find("<Info") + 5;
        return full.substr(0, info) + " pad=\"" + filled(shape == 4 ? "&amp;" : "x", room) + "\"" + full.substr(info);
    }
    return full.substr(0, treeEnd) + more + full.substr(treeEnd);
}

void BM_RestoreWorstPassingState(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    const char* const labels[] = {"most attributes",     "long names",         "most parameters",     "one long value",
                                  "a value of entities", "text of references", "a tree value escaped"};
    state.SetLabel(labels[shape]);
    const std::string text = worstState(shape);
    if (sv1text::check(text.data(), text.size(), sv1state::kTextLimits) != sv1text::Verdict::ok) {
        state.SkipWithError("the text does not pass the gate");
        return;
    }
    const juce::MemoryBlock blob = sv1test::blobOfText(text);
    auto p = std::make_unique<PluginProcessor>();
    for (auto _ : state)
        p->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    reportCounts(state, text);
}
BENCHMARK(BM_RestoreWorstPassingState)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The settings file that costs a new instance the most within its bounds
// (every look-up of a key compares it with the keys in turn): every element
// a key of its own, short ("many keys"), or as long as the byte bound lets
// them be and alike up to their end ("long keys"); and a full settings file
// of ours. Timed: the check, the load and the 1,024 look-ups of the
// controller map, as an instance opens its settings.
std::string fullSettings() {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
    for (const char* key : {sv1settings::kMidiOutput, sv1settings::kMidiInput, sv1settings::kBackgroundAudio,
                            sv1settings::kLayoutScale, sv1settings::kClassicMode, sv1settings::kJadeline})
        text += std::string("  <VALUE name=\"") + key + "\" val=\"1\"/>\n";
    for (int c = 0; c < ControllerMap::kNumControllers; ++c)
        for (int slot = 0; slot < ControllerMap::kNumSlots; ++slot)
            text += "  <VALUE name=\"" + sv1settings::ccMapKey(c, slot).toStdString() + "\" val=\"" +
                    PluginProcessor::getFullParamName((c * 8 + slot) % 188, 8).toStdString() + "\"/>\n";
    return text + "</PROPERTIES>\n";
}

std::string worstSettings(bool longKeys) {
    const sv1text::Limits& limits = sv1settings::kTextLimits;
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
    const int keys = limits.maxElements - 1;
    const std::size_t keyBytes = longKeys ? (limits.maxBytes - 200) / static_cast<std::size_t>(keys) - 32 : 12;
    for (int k = 0; k < keys; ++k) {
        // Each look-up of the map's keys compares some characters of each.
        const std::string key = "CCMap" + std::to_string(k % 128) + "_" + std::to_string(k);
        text +=
            "  <VALUE name=\"" + std::string(keyBytes - std::min(keyBytes, key.size()), 'K') + key + "\" val=\"v\"/>\n";
    }
    return text + "</PROPERTIES>\n";
}

void BM_OpenWorstPassingSettings(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    const char* const labels[] = {"many keys", "long keys", "a full settings file"};
    state.SetLabel(labels[shape]);
    const std::string text = shape == 2 ? fullSettings() : worstSettings(shape == 1);
    const juce::File file = sv1settings::options().getDefaultFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithData(text.data(), text.size());
    for (auto _ : state) {
        sv1settings::SettingsFile settings(sv1settings::options());
        if (settings.getAllProperties().size() != countOf(text, &sv1text::Limits::maxElements) - 1) {
            state.SkipWithError("the file was not read whole");
            break;
        }
        for (int c = 0; c < ControllerMap::kNumControllers; ++c)
            for (int slot = 0; slot < ControllerMap::kNumSlots; ++slot)
                benchmark::DoNotOptimize(settings.getValue(sv1settings::ccMapKey(c, slot)));
    }
    file.deleteFile();
    reportCounts(state, text);
}
BENCHMARK(BM_OpenWorstPassingSettings)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The controller-map file a read costs the most for within its bounds:
// every element a key of its own, as long as the byte bound lets them be,
// alike up to their end.
void BM_ReadWorstPassingMap(benchmark::State& state) {
    const sv1text::Limits& limits = ccmapfile::kTextLimits;
    const int keys = limits.maxElements - 1;
    const std::size_t keyBytes = (limits.maxBytes - 200) / static_cast<std::size_t>(keys) - 40;
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
    for (int k = 0; k < keys; ++k) {
        const std::string key = std::to_string(k);
        text += "<VALUE name=\"" + std::string(keyBytes - key.size(), 'K') + key + "\" val=\"FilterFreq\"/>\n";
    }
    text += "</PROPERTIES>\n";
    std::vector<ccmapfile::Mapping> out;
    for (auto _ : state)
        benchmark::DoNotOptimize(ccmapfile::readText(
            text.data(), text.size(), [](const juce::String&) { return true; }, out));
    reportCounts(state, text);
}
BENCHMARK(BM_ReadWorstPassingMap)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// --- The wrapper's own part of a state -------------------------------------
//
// What the VST3 wrapper spends on its part of a host's state before the
// processor's restore: the bounded walk, and for a whole tree the
// framework's read of it. Shapes:
//  0 the part accepted that costs the most: trees of 16 children each, as
//    many as fit in 4,096 bytes (993 trees, 4,034 bytes);
//  1 a tree announcing 2^31-1 properties and holding none (refused; 132 s
//    in the framework's reader);
//  2 trees nested 60,000 deep, 300 KB (refused; it overflowed the stack);
//  3 arrays nested 60,000 deep, some 400 KB (refused).

// Compressed integers as the framework writes them.
std::string compressed(std::uint32_t n) {
    std::string bytes;
    for (; n > 0; n >>= 8)
        bytes.push_back(static_cast<char>(n & 0xFF));
    return static_cast<char>(bytes.size()) + bytes;
}

std::string worstWrapperPart(int shape) {
    if (shape == 0) {
        // Trees "c" of no properties: three full levels of 16 children each,
        // then as many third-level trees given 16 children of their own as fit.
        const std::string leaf = std::string("c\0", 2) + compressed(0) + compressed(0);
        const std::string parent = std::string("c\0", 2) + compressed(0) + compressed(16);
        const std::size_t fullBytes = 17 * parent.size() + 256 * leaf.size();
        std::size_t grown = (sv1::kMaxWrapperPartBytes - fullBytes) / (parent.size() + 15 * leaf.size());
        std::string part = parent;
        for (int a = 0; a < 16; ++a) {
            part += parent;
            for (int b = 0; b < 16; ++b) {
                if (grown == 0) {
                    part += leaf;
                    continue;
                }
                --grown;
                part += parent;
                for (int c = 0; c < 16; ++c)
                    part += leaf;
            }
        }
        return part;
    }
    if (shape == 1)
        return std::string("JUCEPrivateData\0", 16) + compressed(0x7FFFFFFF);
    std::string part;
    if (shape == 2) {
        for (int level = 1; level < 60000; ++level)
            part += std::string("t\0", 2) + compressed(0) + compressed(1);
        return part + std::string("t\0", 2) + compressed(0) + compressed(0);
    }
    std::vector<std::string> heads;
    std::size_t inner = 6; // an integer: size, kind and four bytes
    for (int k = 0; k < 60000; ++k) {
        heads.push_back(compressed(static_cast<std::uint32_t>(1 + 2 + inner)) + '\x07' + compressed(1));
        inner += heads.back().size();
    }
    part = std::string("JUCEPrivateData\0", 16) + compressed(1) + std::string("a\0", 2);
    for (auto h = heads.rbegin(); h != heads.rend(); ++h)
        part += *h;
    return part + compressed(5) + '\x01' + std::string(4, '\0') + compressed(0);
}

void BM_WrapperPart(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    const char* const labels[] = {"most trees accepted", "2^31-1 properties announced", "trees 60,000 deep",
                                  "arrays 60,000 deep"};
    state.SetLabel(labels[shape]);
    const std::string part = worstWrapperPart(shape);
    const sv1::WrapperPartVerdict expected =
        shape == 0 ? sv1::WrapperPartVerdict::tree : sv1::WrapperPartVerdict::outOfBounds;
    if (sv1::checkWrapperPart(part.data(), part.size()) != expected) {
        state.SkipWithError("the part is not judged as its shape says");
        return;
    }
    int trees = 0;
    for (auto _ : state)
        if (sv1::checkWrapperPart(part.data(), part.size()) == sv1::WrapperPartVerdict::tree)
            trees += juce::ValueTree::readFromData(part.data(), part.size()).isValid() ? 1 : 0;
    benchmark::DoNotOptimize(trees);
    state.counters["bytes"] = static_cast<double>(part.size());
}
BENCHMARK(BM_WrapperPart)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

// Args: block size, whether the controllers are mapped. Eight controllers
// (16 to 23), each mapped to eight sound parameters of part 0, each moving
// in every block; one voice sounding.
void BM_ProcessBlockMappedControllers(benchmark::State& state) {
    const int block = static_cast<int>(state.range(0));
    const bool mapped = state.range(1) != 0;
    state.SetLabel(mapped ? "8x8 mapped" : "unmapped");
    constexpr double kRate = 48000.0;
    constexpr int kControllers = 8;
    constexpr int kFirstController = 16;

    auto p = std::make_unique<PluginProcessor>();
    if (mapped)
        for (int c = 0; c < kControllers; ++c)
            for (int s = 0; s < ControllerMap::kNumSlots; ++s) // sound records 2 to 65
                p->mapParam(kFirstController + c, PluginProcessor::getFullParamName(2 + c * 8 + s, 0));
    p->prepareToPlay(kRate, block);
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    midi.addEvent(juce::MidiMessage::noteOn(1, 57, static_cast<juce::uint8>(100)), 0);
    p->processBlock(buffer, midi);

    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        midi.clear();
        for (int c = 0; c < kControllers; ++c)
            midi.addEvent(juce::MidiMessage::controllerEvent(1, kFirstController + c, (turn * 7 + c * 13) & 127),
                          (c * block) / kControllers);
        ++turn;
        state.ResumeTiming();
        p->processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0)[block - 1]);
    }
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * block / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProcessBlockMappedControllers)
    ->ArgsProduct({{128, 512}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.3);

} // namespace

int main(int argc, char** argv) { return sv1bench::runWithScratchHome(argc, argv); }

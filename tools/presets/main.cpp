// sv1presetgen SOURCEDIR OUTDIR: builds the three built-in preset banks from
// SOURCEDIR/bank*.txt and writes their stored states to OUTDIR/bankN/NN.sv1
// with OUTDIR/index.txt, the registration table the plug-in's build embeds
// (cmake/EmbedPresets.cmake). The committed files live in
// resources/presets/; `ninja regen-presets` refreshes them and a test checks
// that this program reproduces them byte for byte.
//
// Every state is read back before it is written: it must parse and hold
// exactly the values built, in its version's shape.
#include "presetgen.h"

#include "plugin/StateBlob.h"

#include <juce_core/juce_core.h>

#include <cstdio>

namespace {

using namespace presetgen;

constexpr int kQuillEntries = 193;
constexpr int kNinePartEntries = 1854;
constexpr int kEarliestEntries = 1837;

void readBack(const Bank& bank, const Preset& preset, const juce::MemoryBlock& blob) {
    const auto failWith = [&](const std::string& what) {
        throw soundgen::Error(bank.name + " / " + preset.name + ": read back, " + what);
    };
    const std::unique_ptr<juce::XmlElement> root = sv1state::parse(blob.getData(), blob.getSize());
    if (root == nullptr)
        failWith("not a stored state");
    const juce::XmlElement* state = sv1state::firstChildElement(*root);
    const std::vector<StoredValue> values = storedValues(bank, preset);
    if (state == nullptr || state->getNumChildElements() != static_cast<int>(values.size()))
        failWith("parameter count differs");
    int i = 0;
    for (const juce::XmlElement* param : state->getChildIterator()) {
        const StoredValue& v = values[static_cast<std::size_t>(i++)];
        if (param->getStringAttribute("id") != juce::String(v.id) ||
            static_cast<float>(param->getDoubleAttribute("value")) != v.value)
            failWith("value of " + v.id + " differs");
    }
    const std::size_t n = values.size();
    if (bank.number == 6 ? n != kQuillEntries : (n != kNinePartEntries && n != kEarliestEntries))
        failWith("holds " + std::to_string(n) + " values, not as many as its version saved");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sv1presetgen SOURCEDIR OUTDIR\n");
        return 2;
    }
    const juce::File outDir = juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]);
    try {
        juce::String index = "# The built-in preset banks in bank order, written by sv1presetgen from\n"
                             "# tools/presets; do not edit. bank NUMBER NAME / preset FILE NAME (tabs).\n";
        int earliest = 0;
        for (int b = 0; b < kNumBanks; ++b) {
            const Bank bank = readBank(argv[1], b);
            index << "bank\t" << bank.number << "\t" << bank.name << "\n";
            for (std::size_t p = 0; p < bank.presets.size(); ++p) {
                const Preset& preset = bank.presets[p];
                juce::MemoryBlock blob;
                writeBlob(bank, preset, blob);
                readBack(bank, preset, blob);
                earliest += storedValues(bank, preset).size() == kEarliestEntries;
                const std::string rel = presetFile(bank.number, static_cast<int>(p));
                const juce::File file = outDir.getChildFile(rel);
                if (!file.getParentDirectory().createDirectory().wasOk() ||
                    !file.replaceWithData(blob.getData(), blob.getSize()))
                    throw soundgen::Error("cannot write " + file.getFullPathName().toStdString());
                index << "preset\t" << rel << "\t" << preset.name << "\n";
            }
        }
        if (earliest != 1)
            throw soundgen::Error("exactly one preset was saved before filter calibration, not " +
                                  std::to_string(earliest));
        if (!outDir.getChildFile("index.txt").replaceWithText(index, false, false, "\n"))
            throw soundgen::Error("cannot write the index");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sv1presetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}

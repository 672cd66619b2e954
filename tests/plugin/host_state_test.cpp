// Saving and restoring the plug-in's component state through the host.
#include "hostrun.h"
#include "tests/support/starttags.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace sv1test;

namespace {

// The VST3 wrapper appends its own private data to the processor's state;
// that data holds the bypass switch, so a state with bypass on is the
// processor's state with one byte changed.
const std::string kBypassOff = std::string("Bypass\0\x01\x01\x03", 10);
const std::string kBypassOn = std::string("Bypass\0\x01\x01\x02", 10);

// A column of a parameter's line in `sv1host params`: index, id, name,
// value, text, automatable.
std::string paramColumn(const std::string& paramsOutput, const std::string& name, int column) {
    const std::string key = "\t" + name + "\t";
    const auto at = paramsOutput.find(key);
    if (at == std::string::npos)
        return "";
    auto start = at + key.size();
    for (int c = 3; c < column; ++c)
        start = paramsOutput.find('\t', start) + 1;
    return paramsOutput.substr(start, paramsOutput.find('\t', start) - start);
}

std::string paramText(const std::string& paramsOutput, const std::string& name) {
    return paramColumn(paramsOutput, name, 4);
}

std::string paramValue(const std::string& paramsOutput, const std::string& name) {
    return paramColumn(paramsOutput, name, 3);
}

// The component state of a plug-in whose own state is empty: the wrapper's
// trailer alone, as the wrapper writes it: eight zero bytes, its private
// data (bypass off), the private data's size as a 64-bit number (29), its
// identifier. A project file holding it with byte 44 (the size's highest
// byte) set to 0x85 made the wrapper read outside the state.
// clang-format off
const std::string kTrailerOnlyState = std::string(8, '\0') +
                                      std::string("JUCEPrivateData\0\x01\x01" "Bypass\0\x01\x01\x03\0", 29) +
                                      std::string("\x1d\0\0\0\0\0\0\0", 8) + "JUCEPrivateData";
// clang-format on
constexpr std::size_t kTrailerSizeField = 8 + 29; // first byte of the size

} // namespace

TEST(HostState, SavedStateRestoresToTheSameBytes) {
    const std::string first = tempPath("first.state");
    const std::string second = tempPath("second.state");
    HostResult r = runHost({"save-state", bundle(), first});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fileExists(first));
    r = runHost({"save-state", bundle(), second, "--state", first});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readBytes(second), readBytes(first));
}

TEST(HostState, RestoredStateReachesThePlugin) {
    const std::string saved = tempPath("default.state");
    ASSERT_EQ(runHost({"save-state", bundle(), saved}).status, 0);
    std::string bytes = readBytes(saved);
    const auto at = bytes.find(kBypassOff);
    ASSERT_NE(at, std::string::npos) << "no bypass entry in the saved state";
    bytes.replace(at, kBypassOn.size(), kBypassOn);
    const std::string bypassed = tempPath("bypassed.state");
    writeBytes(bypassed, bytes);

    const HostResult params = runHost({"params", bundle(), "--state", bypassed});
    ASSERT_EQ(params.status, 0) << params.err;
    EXPECT_EQ(paramText(params.out, "Bypass"), "On");

    const std::string again = tempPath("again.state");
    ASSERT_EQ(runHost({"save-state", bundle(), again, "--state", bypassed}).status, 0);
    EXPECT_EQ(readBytes(again), bytes);

    const std::string out = tempPath("bypassed.wav");
    const HostResult render = runHost({"render", bundle(), "-o", out, "--seconds", "0.2", "--state", bypassed});
    EXPECT_EQ(render.status, 0) << render.err;
    EXPECT_EQ(readWav(out).error, "");
}

TEST(HostState, ForeignBytesAsStateDoNotBreakThePlugin) {
    const std::string junk = tempPath("junk.state");
    std::string bytes;
    for (int i = 0; i < 4096; ++i)
        bytes.push_back(static_cast<char>((i * 7919) >> 3));
    writeBytes(junk, bytes);
    const std::string empty = tempPath("empty.state");
    writeBytes(empty, "");
    for (const std::string& state : {junk, empty}) {
        SCOPED_TRACE(state);
        const std::string out = tempPath("after-junk.state");
        const HostResult r = runHost({"save-state", bundle(), out, "--state", state});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fileExists(out));
    }
}

// Damaged wrapper trailers, tried as a user whose project file is damaged:
// the plug-in loads and the wrapper's private data is ignored; what the
// plug-in's own part holds is still restored.
TEST(HostState, ADamagedWrapperTrailerIsIgnored) {
    ASSERT_EQ(kTrailerOnlyState.size(), 60u);
    const std::string saved = tempPath("set.state");
    ASSERT_EQ(runHost({"save-state", bundle(), saved, "--set", "Osc1Detune=0.8"}).status, 0);
    const std::string state = readBytes(saved);
    // Every saved state ends in this trailer.
    ASSERT_GT(state.size(), kTrailerOnlyState.size());
    EXPECT_EQ(state.substr(state.size() - 52), kTrailerOnlyState.substr(8));

    struct Case {
        std::string name;
        std::string bytes;
        bool ownPartRestored;
    };
    std::vector<Case> cases;
    std::string damaged = kTrailerOnlyState;
    damaged[44] = '\x85';
    cases.push_back({"the damaged project file", damaged, false});
    for (std::size_t i = kTrailerSizeField; i < kTrailerSizeField + 8; ++i) {
        std::string flipped = kTrailerOnlyState;
        flipped[i] = static_cast<char>(~flipped[i]);
        cases.push_back({"size byte " + std::to_string(i) + " inverted", flipped, false});
    }
    std::string full = state;
    full[full.size() - 16] = '\x85';
    cases.push_back({"a saved state with its size's highest byte damaged", full, true});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = tempPath("damaged.state");
        writeBytes(file, c.bytes);
        const HostResult r = runHost({"params", bundle(), "--state", file});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(paramText(r.out, "Bypass"), "Off");
        EXPECT_EQ(paramValue(r.out, "Osc1Detune"), c.ownPartRestored ? "0.8" : "0.5");
    }
}

// The wrapper's controller-assignment table covers 16 channels of 130
// controllers; a host asking outside it learns of no assignment.
TEST(HostState, ControllerAssignmentsOutsideTheTableHaveNone) {
    const HostResult r = runHost({"controller", bundle(), "--midi-map", "0:7", "--midi-map", "15:129", "--midi-map",
                                  "15:130", "--midi-map", "16:0", "--midi-map", "-1:0", "--midi-map", "0:-1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("midi map 0 7: none"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("midi map 15 129: none"), std::string::npos) << r.out;
    for (const char* q : {"15 130", "16 0", "-1 0", "0 -1"})
        EXPECT_NE(r.out.find(std::string("midi map ") + q + ": none"), std::string::npos) << q << "\n" << r.out;
}

// A host that reads the edit controller of a new instance sees the values
// the instance plays (its start-up sounds), not the parameters' defaults:
// nothing moves when the host later gives it the component state.
TEST(HostState, ANewInstanceShowsTheHostTheValuesItPlays) {
    const HostResult r = runHost({"controller", bundle()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("parameters: "), std::string::npos);
    EXPECT_NE(r.out.find("start values differing from the component state: 0\n"), std::string::npos) << r.out;
}

// Changed parameters saved by one host process come back in another with
// the same values and the same sound.
TEST(HostState, SavedParametersComeBackInANewProcess) {
    const std::vector<std::string> settings = {"--set", "Osc1Detune=0.8",  "--set", "FilterFreq=0.3",
                                               "--set", "Osc1Octave_P2=1", "--set", "MasterVolume=0.5"};
    auto with = [&settings](std::vector<std::string> args) {
        args.insert(args.end(), settings.begin(), settings.end());
        return args;
    };
    const std::string saved = tempPath("changed.state");
    ASSERT_EQ(runHost(with({"save-state", bundle(), saved})).status, 0);

    const HostResult restored = runHost({"params", bundle(), "--state", saved});
    const HostResult direct = runHost(with({"params", bundle()}));
    ASSERT_EQ(restored.status, 0) << restored.err;
    ASSERT_EQ(direct.status, 0) << direct.err;
    EXPECT_EQ(paramValue(restored.out, "Osc1Detune"), "0.8");
    EXPECT_EQ(paramValue(restored.out, "FilterFreq"), "0.3");
    EXPECT_EQ(paramValue(restored.out, "MasterVolume"), "0.5");
    EXPECT_EQ(restored.out, direct.out);

    const std::string fromState = tempPath("from-state.wav");
    const std::string fromSettings = tempPath("from-settings.wav");
    const std::string plain = tempPath("plain.wav");
    const std::vector<std::string> play = {"--note", "57:100:0:0.3", "--seconds", "0.5"};
    auto render = [&play](std::vector<std::string> args) {
        args.insert(args.end(), play.begin(), play.end());
        return runHost(args).status;
    };
    ASSERT_EQ(render({"render", bundle(), "-o", fromState, "--state", saved}), 0);
    ASSERT_EQ(render(with({"render", bundle(), "-o", fromSettings})), 0);
    ASSERT_EQ(render({"render", bundle(), "-o", plain}), 0);
    const Wav a = readWav(fromState);
    const Wav b = readWav(fromSettings);
    ASSERT_EQ(a.error, "");
    ASSERT_FALSE(a.samples.empty());
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_NE(a.samples, readWav(plain).samples); // the settings are heard
}

// The randomised state round of a host's quality check over every
// parameter: what the host reads after setting a value is what it reads
// after saving, setting others and restoring. A discrete value reads as the
// step the instrument plays from the moment it is set. Of the fixed
// parameters only the wrapper's MIDI controller parameters (no part of any
// state) and SoloOsc (switched off by every restore) may move.
TEST(HostState, RandomisedStateRoundsMoveNoParameter) {
    std::vector<std::string> args = {"state-round", bundle()};
    for (const int seed : {1,    2,     3,     7,     42,    99,    123,   777,   1000,   2024,
                           4711, 12345, 31337, 44021, 50000, 59859, 65535, 99999, 123456, 2147483})
        args.insert(args.end(), {"--seed", std::to_string(seed)});
    const HostResult r = runHost(args);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* seed : {"44021", "59859"})
        EXPECT_NE(r.out.find(std::string("seed ") + seed + ": 0 automatable parameters moved"), std::string::npos)
            << r.out.substr(0, 4000);
    EXPECT_NE(r.out.find("automatable parameters moved in all rounds: 0 "), std::string::npos) << r.out.substr(0, 4000);
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("moved\t", 0) != 0)
            continue;
        const auto name = line.substr(line.find('\t', 6) + 1);
        EXPECT_TRUE(name.rfind("MIDI CC ", 0) == 0 || name.rfind("SoloOsc\t", 0) == 0) << line;
    }
}

// Project states from outside, through the bundle as a host meets them: text
// that is not UTF-8 (a run of bytes FF in a closing tag, a value) is refused
// and the start-up values stay; a state whose elements are written with start
// and end tags restores what it holds.
TEST(HostState, StatesOfOtherWritersAndDamagedTextThroughTheBundle) {
    auto blob = [](const std::string& text) {
        const auto n = static_cast<std::uint32_t>(text.size());
        return "VC2!" +
               std::string{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                           static_cast<char>(n >> 24)} +
               text;
    };
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Sorvane1><state>";
    const HostResult fresh = runHost({"params", bundle()});
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    for (const auto& [what, text] :
         {std::pair<std::string, std::string>{"bytes FF in a closing tag",
                                              head + "</s" + std::string(1000000, '\xFF') + ">"},
          {"a value that is not UTF-8",
           head + "<PARAM id=\"FilterFreq\" value=\"O\x84\xA6\xBB\x9D\"/></state></Sorvane1>"}}) {
        SCOPED_TRACE(what);
        const std::string file = tempPath("damaged-text.state");
        writeBytes(file, blob(text));
        const HostResult r = runHost({"params", bundle(), "--state", file});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, fresh.out);
    }

    const std::string saved = tempPath("set-for-tags.state");
    ASSERT_EQ(runHost({"save-state", bundle(), saved, "--set", "Osc1Detune=0.8"}).status, 0);
    const std::string state = readBytes(saved);
    const std::uint32_t length = static_cast<std::uint8_t>(state[4]) | static_cast<std::uint8_t>(state[5]) << 8 |
                                 static_cast<std::uint8_t>(state[6]) << 16 |
                                 static_cast<std::uint32_t>(static_cast<std::uint8_t>(state[7])) << 24;
    // The document, without the zero byte after it.
    const std::string text = withStartAndEndTags(state.substr(8, length));
    const std::string tagged = tempPath("start-and-end-tags.state");
    writeBytes(tagged, blob(text) + '\0');
    const HostResult r = runHost({"params", bundle(), "--state", tagged});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(paramValue(r.out, "Osc1Detune"), "0.8");
    EXPECT_EQ(r.out, runHost({"params", bundle(), "--state", saved}).out);
}

// What a DAW sees when it scans the built bundle.
#include "hostrun.h"

#include "synth/DSPParams.h"
#include "synth/synthdata.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>

using namespace sv1test;

namespace {

std::vector<std::vector<std::string>> tabRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            fields.push_back(line.substr(from, tab - from));
        fields.push_back(line.substr(from));
        rows.push_back(fields);
    }
    return rows;
}

} // namespace

TEST(HostInfo, ReportsTheClassBusesAndPrograms) {
    const HostResult r = runHost({"info", bundle()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto info = parseInfo(r.out);
    const std::map<std::string, std::string> expected = {
        {"name", "Sorvane 1"},
        {"vendor", "Velmora"},
        {"category", "Instrument|Synth"},
        {"version", "1.2.1"},
        {"instrument", "yes"},
        {"input buses", "0"},
        {"output buses", "1"},
        {"output bus 0", "Output, 2 channels"},
        {"midi input", "yes"},
        {"midi output", "yes"},
        // Hosts that list programs reject one without a name.
        {"programs", "1"},
        // Named after the start-up sound of the single part.
        {"program 0", "First Light"},
        {"editor", "yes"},
    };
    for (const auto& [key, value] : expected) {
        ASSERT_TRUE(info.count(key)) << "missing '" << key << "' in\n" << r.out;
        EXPECT_EQ(info.at(key), value) << key;
    }
}

// The host parameters of the tree in host order: (record, id).
static std::vector<std::pair<int, std::string>> expectedParameters() {
    std::vector<std::pair<int, std::string>> list;
    auto add = [&list](int record, int part) {
        std::string id = DSPParams::Infos[record].id;
        if (part != 0)
            id += "_P" + std::to_string(part);
        list.emplace_back(record, id);
    };
    for (int r = 0; r < DSPParams::kFirstInstrument; ++r)
        add(r, 0);
    for (int part = 1; part <= 8; ++part)
        for (int r = 0; r < DSPParams::kFirstInstrument; ++r)
            add(r, part);
    for (int part = 1; part <= 8; ++part)
        for (int r = DSPParams::kFirstInstrument; r < DSPParams::kFirstMulti; ++r)
            add(r, part);
    for (int r = DSPParams::kFirstMulti; r < DSPParams::kNumInfos; ++r)
        add(r, 0);
    return list;
}

TEST(HostInfo, ParameterListMatchesTheCountAndCarriesIdsAndTexts) {
    const HostResult info = runHost({"info", bundle()});
    const HostResult params = runHost({"params", bundle()});
    ASSERT_EQ(info.status, 0) << info.err;
    ASSERT_EQ(params.status, 0) << params.err;

    const auto rows = tabRows(params.out);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(std::to_string(rows.size()), parseInfo(info.out)["parameters"]);

    std::set<std::string> ids;
    bool sawBypass = false;
    int controllerProxies = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        ASSERT_EQ(row.size(), 6u) << "row " << i;
        EXPECT_EQ(row[0], std::to_string(i));
        EXPECT_TRUE(ids.insert(row[1]).second) << "duplicate id " << row[1];
        const double value = std::stod(row[3]);
        EXPECT_GE(value, 0.0) << row[2];
        EXPECT_LE(value, 1.0) << row[2];
        if (row[2].rfind("MIDI CC ", 0) == 0)
            ++controllerProxies;
        if (row[2] == "Bypass") {
            sawBypass = true;
            EXPECT_EQ(row[4], "Off");
        }
    }
    EXPECT_TRUE(sawBypass);
    // VST3 hosts deliver controllers, pitch bend and channel pressure only
    // through these proxies: 16 channels x (128 controllers + 2).
    EXPECT_EQ(controllerProxies, 16 * 130);
}

// A record's value in a new instance, as a step index or a normalised value:
// the single part plays program 0 of the first factory set, the instruments
// the init sound, everything else is at its default.
static float startUpValue(int record, int part, const std::uint8_t* program) {
    const DSPParams::Info& r = DSPParams::Infos[record];
    if (record < DSPParams::kFirstInstrument) {
        if (part == 0)
            return r.hwNumber >= 0 ? DSPParams::ConvertFromHW(record, program[r.hwNumber]) : r.defaultValue;
        if (r.initValue != -1.0f)
            return r.initValue;
    }
    return r.defaultValue;
}

TEST(HostInfo, TreeParametersComeInHostOrderWithTheStartUpSoundAndAutomation) {
    const auto soundData = std::make_unique<tul::SynthData>();
    const std::uint8_t* program = soundData->getFactoryProgramData(0, 0, false);
    ASSERT_NE(program, nullptr);

    const HostResult params = runHost({"params", bundle()});
    ASSERT_EQ(params.status, 0) << params.err;
    const auto rows = tabRows(params.out);
    const auto expected = expectedParameters();
    ASSERT_EQ(expected.size(), 1911u);
    // The tree's parameters first, then only the wrapper's own.
    ASSERT_EQ(rows.size(), expected.size() + 1 + 16 * 130);
    int automatable = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [record, id] = expected[i];
        const auto& row = rows[i];
        // Host order: the sound of parts 0 to 8, the instrument settings of
        // parts 1 to 8, then the records every part shares.
        constexpr std::size_t kSounds = 9 * DSPParams::kFirstInstrument;
        constexpr std::size_t kInstrument = DSPParams::kFirstMulti - DSPParams::kFirstInstrument;
        const int part = i < kSounds                     ? static_cast<int>(i / DSPParams::kFirstInstrument)
                         : i < kSounds + 8 * kInstrument ? 1 + static_cast<int>((i - kSounds) / kInstrument)
                                                         : 0;
        SCOPED_TRACE(id);
        ASSERT_EQ(row.size(), 6u);
        EXPECT_EQ(row[2], id);
        const bool canAutomate = DSPParams::CanAutomate(record);
        EXPECT_EQ(row[5], canAutomate ? "automatable" : "fixed");
        automatable += canAutomate ? 1 : 0;

        // The start-up value and its text.
        const DSPParams::Info& r = DSPParams::Infos[record];
        const float value = startUpValue(record, part, program);
        float plain = value;
        double normalised = value;
        if (r.numValues >= 2) {
            plain = static_cast<float>(static_cast<int>(value + 0.0001));
            normalised = plain / (r.numValues - 1);
        }
        EXPECT_NEAR(std::stod(row[3]), normalised, 1e-5);
        char text[DSPParams::kTextSize] = {};
        DSPParams::PrintParam(record, plain, text);
        EXPECT_EQ(row[4], text);
    }
    EXPECT_LT(automatable, 1911);
    EXPECT_GT(automatable, 0);
    EXPECT_EQ(rows[expected.size()][2], "Bypass");
}

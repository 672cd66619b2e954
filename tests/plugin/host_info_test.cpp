// What a DAW sees when it scans the built bundle.
#include "hostrun.h"

#include <gtest/gtest.h>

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
        {"program 0", "Default"},
        {"editor", "yes"},
    };
    for (const auto& [key, value] : expected) {
        ASSERT_TRUE(info.count(key)) << "missing '" << key << "' in\n" << r.out;
        EXPECT_EQ(info.at(key), value) << key;
    }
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
        ASSERT_EQ(row.size(), 5u) << "row " << i;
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

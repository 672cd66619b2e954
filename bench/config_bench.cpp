// What every preparation pays for the engine's configuration files: the
// read of all group files when one holds the most a group file may (the
// byte bound of line feeds, or of lines of the longest name and value) and
// when one is past the bound (ignored unread). Goal: a few milliseconds.
#include "engine/config.h"
#include "engine/file.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Arg: 0 the bound of line feeds, 1 the bound of full lines, 2 one byte
// past the bound.
void BM_ReadConfigGroups(benchmark::State& state) {
    char folder[] = "/tmp/sv1-config-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr || !CosFileManager::SetDataFolder(folder)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const int shape = static_cast<int>(state.range(0));
    const char* const labels[] = {"line feeds", "full lines", "past the bound"};
    state.SetLabel(labels[shape]);
    std::string text;
    if (shape == 1) {
        const std::string line =
            std::string(tul::kConfigMaxFileText, 'n') + "\t" + std::string(tul::kConfigMaxFileText, 'v') + "\r\n";
        while (text.size() + line.size() <= tul::kConfigMaxFileBytes)
            text += line;
    } else {
        text.assign(tul::kConfigMaxFileBytes + (shape == 2 ? 1 : 0), '\n');
    }
    mkdir((std::string(folder) + "/config").c_str(), 0755);
    std::ofstream(std::string(folder) + "/config/group-midi", std::ios::binary) << text;

    tul::Config::bindStore();
    for (auto _ : state)
        tul::Config::readStore();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    std::system((std::string("rm -rf '") + folder + "'").c_str());
}
BENCHMARK(BM_ReadConfigGroups)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

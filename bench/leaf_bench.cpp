// Cost of the engine's leaf services: configuration lookups and reading,
// a preparation's tuning set-up, and the per-block tempo and pitch work.
#include "engine/config.h"
#include "engine/file.h"
#include "engine/scale.h"
#include "engine/time.h"
#include "engine/tuning.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

// The "audio" group at its worst: every user-tuning key of all eight tunings
// present, each octave pattern complete.
void fillFullAudioGroup() {
    // Clearing the cache group after binding the store leaves the group holding only the entries
    // this function sets.
    tul::Config::bindStore();
    tul::ConfigCacheGroup& audio = tul::sConfigCache[tul::kConfigAudio];
    audio.clear();
    char key[64];
    // Each tuning gets one entry per note: notes below 60 are "skip", note 60 is "root", every
    // later C (72, 84, …, since 72 % 12 == 0) is "repeat:2/1", and every other note above 60 is
    // "+1". For example, note 61 gives "+1" and note 72 gives "repeat:2/1".
    for (int k = 0; k < tul::kNumUserTunings; ++k) {
        for (int n = 0; n < tul::kNumNotes; ++n) {
            std::snprintf(key, sizeof key, "UserTuning%dNote%d", k, n);
            const int degree = n % 12;
            const char* value = n < 60 ? "skip" : (n == 60 ? "root" : (degree == 0 ? "repeat:2/1" : "+1"));
            audio.setEntry(key, value);
        }
        std::snprintf(key, sizeof key, "UserTuning%dName", k);
        audio.setEntry(key, "Bench");
    }
    // "Bench" is the same value every UserTuning%dName entry above was given.
    audio.setEntry("Tuning", "Bench");
}

// Fills the mappings group with kConfigEntries keys "Key0", "Key1", …, each valued "1", then times
// one integer lookup of "Key1199". That key is the last one written when kConfigEntries is 1200,
// the line count the store benchmark's comment gives.
void BM_ConfigLookupLastOfFullGroup(benchmark::State& state) {
    tul::Config::bindStore();
    tul::ConfigCacheGroup& g = tul::sConfigCache[tul::kConfigMappings];
    g.clear();
    for (int i = 0; i < tul::kConfigEntries; ++i)
        g.setEntry(("Key" + std::to_string(i)).c_str(), "1");
    for (auto _ : state) {
        int v = 0;
        // The lookup writes into v, so both the call's result and v go through DoNotOptimize to
        // keep the read from being dropped.
        benchmark::DoNotOptimize(tul::Config::readInt(tul::kConfigMappings, "Key1199", v));
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_ConfigLookupLastOfFullGroup);

// One ensemble's tuning set-up at preparation (nine per preparation).
void BM_TuningInitFromFullConfig(benchmark::State& state) {
    // The group is filled once, outside the loop, so each iteration times only the set-up from the
    // same unchanged entries.
    fillFullAudioGroup();
    auto tuning = std::make_unique<tul::Tuning>();
    for (auto _ : state) {
        tuning->initFromConfig();
        // Reading entry 127 of the eighth user tuning's table keeps the set-up's result live; the
        // full group holds all eight tunings.
        benchmark::DoNotOptimize(tuning->userTunings[7].table[127]);
    }
}
BENCHMARK(BM_TuningInitFromFullConfig)->Unit(benchmark::kMillisecond);

// Reading all six group files, each with 1200 lines.
void BM_ReadStoreFullFiles(benchmark::State& state) {
    // mkdtemp rewrites the trailing XXXXXX in place, so tmpl holds the created folder's path on
    // success.
    char tmpl[] = "/tmp/sv1-bench-config-XXXXXX";
    if (!mkdtemp(tmpl)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string dir = tmpl;
    // The six files are written below this data folder, under config/group-<name>, each line a
    // key, a tab and a value: "Key0\t0", "Key1\t1", and so on.
    CosFileManager::SetDataFolder(dir.c_str());
    mkdir((dir + "/config").c_str(), 0755);
    for (const char* name : {"midi", "screen", "mappings", "pitch", "audio", "plexon"}) {
        std::ofstream f(dir + "/config/group-" + name);
        for (int i = 0; i < tul::kConfigEntries; ++i)
            f << "Key" << i << '\t' << i << '\n';
    }
    tul::Config::bindStore();
    // Only the read is timed. Writing the files happens once before the loop, and the folder is
    // removed after it.
    for (auto _ : state)
        tul::Config::readStore();
    std::system(("rm -rf '" + dir + "'").c_str());
}
BENCHMARK(BM_ReadStoreFullFiles)->Unit(benchmark::kMillisecond);

void BM_PitchForNote(benchmark::State& state) {
    tul::Tuning tuning;
    // Temperament 2 is computed once, so the loop times only the lookup.
    tuning.tuningIndex = 2;
    tuning.computeTemperament();
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tuning.pitchForNote(n));
        // The note steps by 7 modulo 128 (0, 7, …, 126, 5, 12, …). Because 7 is odd, the sequence
        // visits all 128 notes before repeating.
        n = (n + 7) & 127;
    }
}
BENCHMARK(BM_PitchForNote);

void BM_ScaleCreate(benchmark::State& state) {
    tul::Scale scale;
    int type = 0;
    for (auto _ : state) {
        // The same value is passed as both arguments. type cycles through every scale type, so
        // each scale's creation is timed in turn.
        scale.create(type, type);
        benchmark::DoNotOptimize(scale.count);
        type = (type + 1) % tul::kNumScaleTypes;
    }
}
BENCHMARK(BM_ScaleCreate);

// The tempo work of one 16-sample block.
void BM_TimeBlock(benchmark::State& state) {
    auto host = std::make_unique<tul::ParamHost>();
    tul::Time time;
    // The time object is bound to the heap host before sync and tempo are set. The position
    // carries a valid tempo of 128, so each update sees host tempo.
    time.init(*host);
    time.syncValue = 1.0f;
    tul::HostPosition position;
    position.tempoValid = true;
    position.tempo = 128.0;
    for (auto _ : state) {
        // One update followed by one advance stands for one 16-sample block's tempo work.
        time.update(position);
        time.advance();
        benchmark::DoNotOptimize(time.beatPosition);
    }
}
BENCHMARK(BM_TimeBlock);

} // namespace

/*
 * resetProcessState sets each engine and synth global back to its start value. ResetBeforeEachTest
 * calls it from gtest's OnTestStart once installProcessStateReset has appended it.
 * ParamTableRestorer copies the parameter table and its name hash when built and writes both back
 * when destroyed.
 */
#include "process_state.h"

#include "engine/config.h"
#include "engine/debug.h"
#include "engine/file.h"
#include "engine/params.h"
#include "synth/dsp.h"
#include "synth/limiter.h"
#include "synth/synthtimbre.h"
#include "synth/synthvoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace sv1test {

namespace {

// The seeds the generators start a process with.
constexpr std::uint32_t kStartSeed = 1846;

class ResetBeforeEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { resetProcessState(); }
};

} // namespace

void resetProcessState() {
    tul::sLogQueue.reset();
    dsp::dsp_sample_rate = 44100.0;
    dsp::clip_count = 0;
    dsp::clip_min = 0.0f;
    dsp::clip_max = 0.0f;
    tul::SynthTimbre::randMemGen = kStartSeed;
    tul::SynthTimbre::jitterRNG = kStartSeed;
    tul::SynthVoice::startPositionGen = kStartSeed;
    // Each cache group is emptied before the store is unbound.
    for (tul::ConfigCacheGroup& group : tul::sConfigCache)
        group.clear();
    tul::ConfigCacheGroup::ConfigCache = nullptr;
    tul::gConfig = false;
    // The data folder changes only when a default one can be found; otherwise it stays as it was.
    char folder[CosFileManager::kPathSize] = {};
    if (CosFileManager::DefaultDataFolder(folder))
        CosFileManager::SetDataFolder(folder);
}

struct ParamTableRestorer::Saved {
    std::vector<tul::Param> infos{std::begin(tul::Param::infos), std::end(tul::Param::infos)};
    // HashToPid is two-dimensional; its byte size over sizeof(int) gives the element count, read
    // flat from its first element.
    std::vector<int> hash{&tul::Param::HashToPid[0][0],
                          &tul::Param::HashToPid[0][0] + sizeof tul::Param::HashToPid / sizeof(int)};
};

// Saved's member initializers take the copy here.
ParamTableRestorer::ParamTableRestorer() : saved(std::make_unique<Saved>()) {}

ParamTableRestorer::~ParamTableRestorer() {
    std::copy(saved->infos.begin(), saved->infos.end(), std::begin(tul::Param::infos));
    std::copy(saved->hash.begin(), saved->hash.end(), &tul::Param::HashToPid[0][0]);
}

void installProcessStateReset() {
    // gtest owns the listener once appended.
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
}

} // namespace sv1test

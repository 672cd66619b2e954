#include "engine/debug.h"
#include "engine/ensemble.h"
#include "engine/params.h"
#include "support/capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>

using sv1test::logRingContents;

namespace {

class Endpoints : public ::testing::Test {
protected:
    void SetUp() override {
        tul::Param::Init();
        ens = std::make_unique<tul::Ensemble>();
    }
    tul::Timbre& timbre() { return ens->timbres[0]; }
    std::unique_ptr<tul::Ensemble> ens;
};

int countOf(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (size_t p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + 1))
        ++n;
    return n;
}

} // namespace

TEST_F(Endpoints, ConstructionMarksChangedByScope) {
    tul::ParamHost& h = timbre().paramHost;
    EXPECT_TRUE(h.slots[0].changed);     // scope 1
    EXPECT_TRUE(h.slots[1420].changed);  // scope 2
    EXPECT_TRUE(h.slots[1418].changed);  // scope 3
    EXPECT_FALSE(h.slots[1459].changed); // scope 4
    EXPECT_FALSE(h.slots[617].changed);  // scope 5
    EXPECT_FALSE(h.slots[10].changed);   // never registered
    EXPECT_EQ(h.slots[700].pid, 700);
    EXPECT_STREQ(h.paramHostName(), "Timbre::ParamHost");
    EXPECT_STREQ(ens->paramHostName(), "Ensemble::ParamHost");
    EXPECT_STREQ(ens->master.paramHost.paramHostName(), "Master::ParamHost");
    EXPECT_STREQ(timbre().performer.paramHost.paramHostName(), "Performer::ParamHost");
    EXPECT_STREQ(ens->voices[3].paramHost.paramHostName(), "ParamHost");
    EXPECT_STREQ(h.chunkQueue.name(), "unnamed");
}

TEST_F(Endpoints, ValuesReachBoundTargetsOnlyWhenDrained) {
    float voiceTarget = 0.0f, masterTarget = 0.0f;
    ens->voices[2].paramHost.bind(40, &voiceTarget);
    ens->master.paramHost.bind(40, &masterTarget);
    timbre().setParam(40, 0.7f);
    EXPECT_EQ(voiceTarget, 0.0f);
    EXPECT_TRUE(ens->voices[2].paramHost.slots[40].pending);
    ens->voices[2].paramHost.processQueues();
    ens->master.paramHost.processQueues();
    EXPECT_EQ(voiceTarget, 0.7f);
    EXPECT_EQ(masterTarget, 0.7f);
    EXPECT_TRUE(ens->voices[2].paramHost.slots[40].changed);
    EXPECT_FALSE(ens->voices[2].paramHost.slots[40].pending);
    // Endpoints that do not bind the pid get nothing queued.
    EXPECT_TRUE(ens->voices[1].paramHost.valueQueue.empty());
    EXPECT_TRUE(timbre().paramHost.valueQueue.empty());
}

TEST_F(Endpoints, VoicesOfAnotherTimbreAreSkipped) {
    float target = 0.0f;
    tul::Timbre other;
    ens->voices[5].owner = &other;
    ens->voices[5].paramHost.bind(40, &target);
    timbre().setParam(40, 0.3f);
    EXPECT_TRUE(ens->voices[5].paramHost.valueQueue.empty());
}

TEST_F(Endpoints, FullRingDropsAndReportsFortyOneTimes) {
    float target = 0.0f;
    tul::ParamHost& h = ens->voices[0].paramHost;
    h.setParamHostName("Voice 0::ParamHost");
    h.bind(40, &target);
    for (int i = 0; i < 8191; ++i)
        timbre().setParam(40, static_cast<float>(i));
    EXPECT_TRUE(h.valueQueue.full());
    EXPECT_EQ(h.valueQueue.dropCount(), 0);

    const std::string before = logRingContents();
    for (int i = 0; i < 45; ++i)
        timbre().setParam(40, 9000.0f + i);
    const std::string added = logRingContents().substr(before.size());
    EXPECT_EQ(countOf(added, "[0] Voice 0::ParamHost queue full. data will be dropped.\n"), 40);
    EXPECT_EQ(countOf(added, "[0] Voice 0::ParamHost queue full. data will be dropped. No further reporting.\n"), 1);
    EXPECT_EQ(h.valueQueue.dropCount(), 45);
    // The slot still answers the dropped value until a later one is applied.
    EXPECT_EQ(h.slots[40].queuedValue, 9044.0f);

    h.processQueues();
    EXPECT_EQ(target, 8190.0f);
    timbre().setParam(40, 1.5f);
    h.processQueues();
    EXPECT_EQ(target, 1.5f);
}

TEST_F(Endpoints, WrongPids) {
    const std::string before = logRingContents();
    timbre().setParam(1503, 1.0f);
    timbre().setParam(-1, 1.0f);
    EXPECT_EQ(logRingContents(),
              before + "[0] Timbre::setParam: Wrong pid 1503!\n[0] Timbre::setParam: Wrong pid -1!\n");
    EXPECT_EQ(timbre().getParam(1503), 0.0f);
    EXPECT_EQ(timbre().getParam(-7), 0.0f);
    unsigned char chunk[32] = {1};
    timbre().setParamChunk(1503, chunk);
    timbre().setParamChunk(-1, chunk);
    EXPECT_FALSE(timbre().chunkSet[0]);
    // A record with a wrong pid in a ring is skipped with a message.
    ens->voices[0].paramHost.valueQueue.put({2000, 1.0f});
    const std::string mid = logRingContents();
    ens->voices[0].paramHost.processQueues();
    EXPECT_EQ(logRingContents(), mid + "[0] ParamHost::processQueues: pid 2000!\n");
}

TEST_F(Endpoints, GetParamLookupOrder) {
    tul::Timbre& t = timbre();
    // A pid that nobody binds is answered from the store while it is 0 or more.
    t.setParam(700, 0.25f);
    EXPECT_EQ(t.getParam(700), 0.25f);
    t.setParam(700, -0.5f);
    EXPECT_EQ(t.getParam(700), 0.0f);

    // Ensemble binding comes first, and its queued value answers before the drain.
    float ensTarget = 0.9f;
    ens->bind(1413, &ensTarget);
    EXPECT_EQ(t.getParam(1413), 0.9f);
    t.setParam(1413, 0.4f);
    EXPECT_EQ(t.getParam(1413), 0.4f);
    ens->processQueues();
    EXPECT_EQ(ensTarget, 0.4f);
    ensTarget = 0.6f; // the owner changed its member: the ensemble answers it
    EXPECT_EQ(t.getParam(1413), 0.6f);

    // Store not set (-1): the timbre, performer, master, then a voice endpoint.
    float timbreTarget = 0.11f, performerTarget = 0.22f, masterTarget = 0.33f, voiceTarget = 0.44f;
    t.paramHost.bind(800, &timbreTarget);
    t.performer.paramHost.bind(800, &performerTarget);
    EXPECT_EQ(t.getParam(800), 0.11f);
    t.performer.paramHost.bind(801, &performerTarget);
    ens->master.paramHost.bind(801, &masterTarget);
    EXPECT_EQ(t.getParam(801), 0.22f);
    ens->master.paramHost.bind(802, &masterTarget);
    EXPECT_EQ(t.getParam(802), 0.33f);
    ens->voices[0].paramHost.bind(803, &voiceTarget);
    EXPECT_EQ(t.getParam(803), 0.44f);
    EXPECT_EQ(t.cachedVoice, 0);
    EXPECT_EQ(t.getParam(804), 0.0f);

    // A negative value set is answered through the binding endpoint.
    t.setParam(800, -2.0f);
    EXPECT_EQ(t.getParam(800), -2.0f); // queued value of the timbre's endpoint
    t.paramHost.processQueues();
    EXPECT_EQ(t.getParam(800), -2.0f);
    t.resetValues();
    timbreTarget = 0.5f;
    EXPECT_EQ(t.getParam(800), 0.5f);
}

TEST_F(Endpoints, ChunksReachChunkTargets) {
    unsigned char target[32] = {};
    unsigned char data[32];
    for (int i = 0; i < 32; ++i)
        data[i] = static_cast<unsigned char>(i + 1);
    ens->master.paramHost.bindChunk(900, target);
    timbre().setParamChunk(900, data);
    EXPECT_TRUE(timbre().chunkSet[900]);
    EXPECT_EQ(target[0], 0);
    ens->master.paramHost.processQueues();
    EXPECT_EQ(std::memcmp(target, data, 32), 0);
    EXPECT_TRUE(ens->master.paramHost.slots[900].changed);
}

TEST_F(Endpoints, NewestActiveVoice) {
    tul::Timbre& t = timbre();
    EXPECT_EQ(t.getNewestActiveVoice(), nullptr);
    ens->voices[3].state = tul::kVoiceActive;
    ens->voices[3].onsetTime = 100;
    ens->voices[6].state = tul::kVoiceReleasing;
    ens->voices[6].onsetTime = 100;
    EXPECT_EQ(t.getNewestActiveVoice(), &ens->voices[3]);
    ens->voices[6].onsetTime = 116;
    EXPECT_EQ(t.getNewestActiveVoice(), &ens->voices[6]);
    ens->voices[6].cancelled = true;
    EXPECT_EQ(t.getNewestActiveVoice(), &ens->voices[3]);
    tul::Timbre loose;
    EXPECT_EQ(loose.getNewestActiveVoice(), nullptr);
}

TEST_F(Endpoints, TraceRecordsEverySetAndStaysInRange) {
    auto second = std::make_unique<tul::Ensemble>();
    const unsigned start = tul::gParamTrace.writeIndex[0].load();
    timbre().time.sampleClock = 4096;
    timbre().setParam(631, 0.5f, 3);
    const tul::ParamTraceEntry& e = tul::gParamTrace.entries[0][start % tul::kParamTraceSize];
    EXPECT_EQ(e.pid.load(), 631);
    EXPECT_EQ(e.value.load(), 0.5f);
    EXPECT_EQ(e.time.load(), 4096u);
    EXPECT_EQ(e.source.load(), 3);

    // Two instances writing at once, each from its own audio thread, more
    // than a ring's worth each: every write lands inside the ring, and every
    // field of every entry holds what one of the writers stored (a writer
    // stalled mid-entry for a whole ring may leave an entry of mixed fields,
    // never a broken one; the thread sanitizer run checks that the writers
    // never race on an entry).
    const int perThread = 20000;
    second->timbres[0].time.sampleClock = 16;
    std::thread a([&] {
        for (int i = 0; i < perThread; ++i)
            timbre().setParam(700, 0.1f);
    });
    std::thread b([&] {
        for (int i = 0; i < perThread; ++i)
            second->timbres[0].setParam(701, 0.2f);
    });
    a.join();
    b.join();
    EXPECT_EQ(tul::gParamTrace.writeIndex[0].load() - start, 1u + 2u * perThread);
    int broken = 0;
    for (const tul::ParamTraceEntry& entry : tul::gParamTrace.entries[0]) {
        const int pid = entry.pid.load();
        const float value = entry.value.load();
        const std::uint64_t time = entry.time.load();
        const bool written = (pid == 700 || pid == 701) && (value == 0.1f || value == 0.2f) &&
                             (time == 4096u || time == 16u) && entry.source.load() == 4;
        broken += written ? 0 : 1;
    }
    EXPECT_EQ(broken, 0);
}

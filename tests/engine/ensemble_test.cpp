// The ensemble: its state after preparation and configuration, and its MIDI
// input (keys, voices, sustain, latches, controllers, pitch bend, pressure,
// all-notes-off).
#include "engine/config.h"
#include "engine/ensemble.h"
#include "engine/file.h"
#include "engine/performer.h"
#include "support/capture.h"
#include "support/ensemblerig.h"
#include "support/voicerig.h"
#include "synth/dbtogain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using sv1test::EnsembleRig;
using tul::NoteMap;

namespace {

// A bound, empty configuration store.
class EnsembleTest : public ::testing::Test {
protected:
    void SetUp() override {
        tul::Config::bindStore();
        for (auto& g : tul::sConfigCache)
            g.clear();
    }
    static void config(int group, const char* name, const char* value) {
        ASSERT_TRUE(tul::Config::write(group, name, value));
    }
};

// Everything of an ensemble a preparation decides, as named numbers, so that
// two ensembles can be compared entry by entry.
using Snapshot = std::vector<std::pair<std::string, double>>;

void addHost(Snapshot& s, const std::string& name, const tul::ParamHost& h) {
    for (int pid = 0; pid < tul::kNumParams; ++pid) {
        const tul::ParamHost::Slot& slot = h.slots[pid];
        if (slot.target)
            s.push_back({name + " value " + std::to_string(pid), *slot.target});
        s.push_back({name + " changed " + std::to_string(pid), slot.changed});
        s.push_back({name + " pending " + std::to_string(pid), slot.pending});
    }
    s.push_back({name + " queued", h.valueQueue.size()});
    s.push_back({name + " drops", h.valueQueue.dropCount()});
}

Snapshot snapshot(tul::Ensemble& e) {
    Snapshot s;
    tul::Timbre& t = e.timbres[0];
    tul::Performer& p = t.performer;
    for (int pid = 0; pid < tul::kNumParams; ++pid) {
        s.push_back({"getParam " + std::to_string(pid), t.getParam(pid)});
        s.push_back({"stored " + std::to_string(pid), t.values[pid]});
        s.push_back({"ccForPid " + std::to_string(pid), e.ccForPid[pid]});
    }
    addHost(s, "ensemble", e);
    addHost(s, "timbre", t.paramHost);
    addHost(s, "performer", p.paramHost);
    addHost(s, "master", e.master.paramHost);
    for (int n = 0; n < tul::kNumVoices; ++n) {
        tul::Voice& v = e.voices[n];
        const std::string vn = "voice " + std::to_string(n);
        addHost(s, vn, v.paramHost);
        s.push_back({vn + " state", v.state.load()});
        s.push_back({vn + " silenced", v.silenced.load()});
        s.push_back({vn + " cancelled", v.cancelled.load()});
        s.push_back({vn + " owned", v.owner == &t});
        s.push_back({vn + " level", v.levelVelocity});
        s.push_back({vn + " group", e.voiceGroup[n]});
        s.push_back({vn + " named " + v.paramHost.paramHostName(), 1});
    }
    for (int c = 0; c < tul::Ensemble::kNumControllers; ++c)
        s.push_back({"pidForCC " + std::to_string(c), e.pidForCC[c]});
    for (int k = 0; k < 128; ++k) {
        s.push_back({"key " + std::to_string(k), p.keys.keyState[k]});
        s.push_back({"velocity " + std::to_string(k), p.keys.velocity[k]});
        s.push_back({"pressure " + std::to_string(k), t.pressurePerNote[k]});
        s.push_back({"bend " + std::to_string(k), t.pitchBendPerNote[k]});
        s.push_back({"source " + std::to_string(k), p.sourcePerKey[k]});
        s.push_back({"pitch " + std::to_string(k), e.tuning.pitchForNote(k)});
    }
    const std::pair<const char*, double> fields[] = {
        {"active", t.active},
        {"current", e.currentTimbre == &t},
        {"timbre mode", e.timbreMode},
        {"pitch bend", t.pitchBend},
        {"wheel", t.modWheel},
        {"foot", t.footController},
        {"controllers listed", t.controllerCount},
        {"channel pressure", t.channelPressure},
        {"per-note pressure flag", t.pressureIsPerNote},
        {"voices per note", t.voicesPerNote},
        {"keyboard offset", t.keyboardOffset},
        {"first key", static_cast<double>(t.firstKeyTime)},
        {"tempo", t.time.tempo},
        {"clock", static_cast<double>(t.time.sampleClock)},
        {"beat", t.time.beatPosition},
        {"transpose", e.tuning.transpose},
        {"tuning", e.tuning.tuningIndex},
        {"root", e.tuning.root},
        {"note-on count", e.noteOnCount},
        {"key changed", p.keys.changed},
        {"last key", p.keys.lastKey},
        {"pedal", p.keys.sustainPedal},
        {"previous note", p.keys.previousNote},
        {"latch", p.latch},
        {"chord latch", p.chordLatch},
        {"drive", p.drive},
        {"mono", p.monoFlag},
        {"return to held key", p.allocator.returnToHeldKey},
        {"section", p.player.running},
        {"player active", p.player.active},
        {"generator type", p.player.generatorType},
        {"track 0 plays the off generator", p.player.tracks[0].generator == &p.player.offGenerator},
        {"sequencer position", p.player.sequencer.position},
        {"arp key", p.player.arpeggiator.currentKey},
        {"last note-on", static_cast<double>(p.lastNoteOnTime)},
        {"main volume", e.mainVolume.current},
        {"limiter on", e.master.limiterOn},
        {"filter b0", e.finalColorFilter.b0},
        {"sounding", e.soundingVoices},
    };
    for (const auto& f : fields)
        s.push_back({f.first, f.second});
    return s;
}

void expectSame(const Snapshot& a, const Snapshot& b) {
    ASSERT_EQ(a.size(), b.size());
    int reported = 0;
    for (size_t i = 0; i < a.size() && reported < 10; ++i) {
        const bool same = a[i].second == b[i].second || (std::isnan(a[i].second) && std::isnan(b[i].second));
        if (a[i].first != b[i].first || !same) {
            ADD_FAILURE() << a[i].first << " = " << a[i].second << " vs " << b[i].first << " = " << b[i].second;
            ++reported;
        }
    }
}

} // namespace

// The expected values below are what getParam reports straight after one preparation, with no
// block run, so any queued defaults that the first block would apply are not yet visible here.
TEST_F(EnsembleTest, PreparationSetsDescriptorDefaultsAndTheFixedValues) {
    EnsembleRig rig;
    rig.prepare();
    tul::Ensemble& e = *rig.ens;
    tul::Timbre& t = rig.timbre();

    struct Expect {
        int pid;
        float value;
    };
    const Expect values[] = {
        {1418, 0.0f},        {1419, 0.0f}, {1421, 0.0f}, {1422, 23.0f},     {1413, 0.8f}, {1414, 0.0f}, {1416, 1.0f},
        {1417, 0.84313726f}, {617, 0.0f},  {1411, 0.0f}, {616, 0.2631579f}, {588, 0.5f},  {589, 0.5f},  {1403, 0.0f},
    };
    // Floats are compared within a few units in the last place, so values such as 0.84313726 need
    // not be exact binary fractions.
    for (const Expect& x : values)
        EXPECT_FLOAT_EQ(t.getParam(x.pid), x.value) << "pid " << x.pid;

    // Every registered descriptor of scope 1 to 3 got its default, except
    // TimbreMode and the two split keys set afterwards; scopes 4 and 5 did not.
    for (int pid = 0; pid < tul::kNumParams; ++pid) {
        // Slots whose descriptor carries a different pid are unregistered and skipped; 1418, 1421
        // and 1422 are skipped because they are set after the defaults pass.
        const tul::Param& p = tul::Param::infos[pid];
        if (p.pid != pid || pid == 1418 || pid == 1421 || pid == 1422)
            continue;
        if (p.scope >= 1 && p.scope <= 3)
            EXPECT_EQ(t.values[pid], p.defaultValue) << p.name;
        else
            EXPECT_EQ(t.values[pid], -1.0f) << p.name;
    }
    // The stored entry for 1418 stays at -1 even though getParam reports 0 for it in the table
    // above, so getParam and the stored values can differ.
    EXPECT_EQ(t.values[1418], -1.0f);
    // The timbre's endpoint starts out changed exactly for scopes 1 and 2.
    for (int pid = 0; pid < tul::kNumParams; ++pid) {
        // This loop covers every pid, registered or not, so an unregistered slot must start
        // unchanged unless its scope reads 1 or 2.
        const int scope = tul::Param::infos[pid].scope;
        EXPECT_EQ(t.paramHost.slots[pid].changed, scope == 1 || scope == 2) << "pid " << pid;
    }

    EXPECT_TRUE(t.active);
    EXPECT_EQ(e.currentTimbre, &t);
    EXPECT_EQ(e.timbreMode, 0);
    // The groups cycle as 2 - n % 3: voice 0 gets 2, voice 1 gets 1, voice 2 gets 0, voice 3 gets
    // 2 again, and so on.
    const int groups[8] = {2, 1, 0, 2, 1, 0, 2, 1};
    for (int n = 0; n < 8; ++n) {
        tul::Voice& v = e.voices[n];
        EXPECT_EQ(v.owner, &t);
        EXPECT_EQ(v.state.load(), tul::kVoiceIdle);
        EXPECT_TRUE(v.silenced.load());
        EXPECT_EQ(e.voiceGroup[n], groups[n]);
        EXPECT_EQ(std::string(v.paramHost.paramHostName()), "Voice " + std::to_string(n) + "::ParamHost");
        // The meter reads each voice's third output buffer in place; this compares addresses, not
        // samples.
        EXPECT_EQ(e.meters[n].input, v.out[2]);
    }
    for (int c = 0; c < tul::Ensemble::kNumControllers; ++c)
        EXPECT_EQ(e.pidForCC[c], -1);

    tul::Performer& p = rig.performer();
    EXPECT_TRUE(p.keys.allOff());
    EXPECT_EQ(p.keys.previousNote, -1);
    EXPECT_FALSE(p.keys.sustainPedal);
    EXPECT_FALSE(p.latch);
    EXPECT_FALSE(p.chordLatch);
    EXPECT_FALSE(p.drive);
    EXPECT_FALSE(p.player.running);
    EXPECT_EQ(p.sourcePerKey[64], -1);
    EXPECT_FALSE(p.allocator.returnToHeldKey);
    EXPECT_FLOAT_EQ(t.footController, 0.5f);
    EXPECT_EQ(t.controllerCount, 0);
    EXPECT_EQ(t.voicesPerNote, 1);

    EXPECT_FALSE(e.master.limiterOn);
    // The release expected is the attack divided by 100: 0.03528 / 100 = 0.0003528.
    EXPECT_NEAR(e.mainLimiter.attack, 0.03528f, 1e-7f);
    EXPECT_NEAR(e.mainLimiter.release, 0.0003528f, 1e-9f);
    EXPECT_EQ(dsp::gStandardTables.dbToGain.load(), dsp::DbToGain);
    EXPECT_EQ(t.time.sampleClock, 0u);
    // 380 × 0.2631579 is about 100.0, so the expected tempo is about 120; the float is widened to
    // double first so the expectation matches the computation bit for bit.
    EXPECT_DOUBLE_EQ(t.time.tempo, 20.0 + 380.0 * static_cast<double>(0.2631579f));

    // Matrix sources: controller values, the key, the lanes.
    const tul::ModMatrix& m = t.modMatrix;
    // Matrix sources point at live timbre and player fields, so the matrix sees each change
    // without copying.
    EXPECT_EQ(m.sources[15].value, &t.smoothedPitchBend);
    EXPECT_EQ(m.sources[17].value, &t.smoothedPressure);
    EXPECT_EQ(m.sources[22].value, &t.controllerTable[22]);
    EXPECT_EQ(m.sources[31].value, &t.controllerTable[31]);
    EXPECT_TRUE(m.sources[32].unipolar);
    EXPECT_FALSE(m.sources[33].unipolar);
    EXPECT_EQ(m.sources[49].value, &p.player.sequencer.lanes[7]);
    // These sources carry no value pointer at all after preparation.
    for (int i : {0, 1, 13, 16, 18, 35, 37, 39})
        EXPECT_EQ(m.sources[i].value, nullptr) << "source " << i;
}

// The filter's state is checked directly through its five coefficients and the gains they imply,
// without running any audio through it.
TEST_F(EnsembleTest, FinalColourFilterIsABassShelfScaledBy07) {
    EnsembleRig rig;
    rig.prepare();
    const dsp::SecondOrderDirect1Stereo& f = rig.ens->finalColorFilter;
    // The coefficients of the shelf with Butterworth poles at 170 Hz and
    // V = 10^0.38, the feed-forward ones times 0.7.
    const double k = std::tan(M_PI * 170.0 / 250000.0), v = std::pow(10.0, 0.38);
    const double d = 1.0 + std::sqrt(2.0) * k + k * k;
    const double expected[5] = {(2.0 - 2.0 * k * k) / d, (std::sqrt(2.0) * k - 1.0 - k * k) / d,
                                0.7 * (1.0 + std::sqrt(2.0 * v) * k + v * k * k) / d, 0.7 * (2.0 * v * k * k - 2.0) / d,
                                0.7 * (1.0 + v * k * k - std::sqrt(2.0 * v) * k) / d};
    // f1 and f2 are the feedback coefficients, added to past outputs, which is why they enter the
    // gains below with a minus sign at 0 Hz.
    const float actual[5] = {f.f1, f.f2, f.b0, f.b1, f.b2};
    // The tolerance is relative, 2e-6 of each coefficient, because the filter holds them as
    // floats.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(actual[i], expected[i], 2e-6 * std::fabs(expected[i])) << "coefficient " << i;
    // Gain at 0 Hz: the shelf's +7.6 dB (within the float coefficients'
    // precision); at the Nyquist frequency: none.
    const double dc = (f.b0 + f.b1 + f.b2) / (1.0 - f.f1 - f.f2);
    // At z = -1 the odd terms change sign; only the 0.7 scale should remain.
    const double nyquist = (f.b0 - f.b1 + f.b2) / (1.0 + f.f1 - f.f2);
    EXPECT_NEAR(dc, 0.7 * v, 0.01);
    EXPECT_NEAR(nyquist, 0.7, 1e-3);
}

// A second preparation, or one after playing, must leave every entry in the snapshot equal to that
// of a single preparation.
TEST_F(EnsembleTest, PreparingTwiceGivesTheStateOfPreparingOnce) {
    EnsembleRig once;
    once.prepare();
    EnsembleRig twice;
    twice.prepare();
    twice.prepare();
    // Preparation queues defaults that the first block applies.
    once.drain();
    twice.drain();
    expectSame(snapshot(*once.ens), snapshot(*twice.ens));

    // Played, bent and sustained in between: the next preparation clears it.
    EnsembleRig played;
    played.prepare();
    played.on(60);
    played.on(64);
    played.pedal(true);
    played.off(60);
    played.cc(7, 0.3f);
    played.ens->setPitchBend(0, 0.7f, 0, 0, 0, -1);
    played.ens->setAfterTouch(0, 64, 0.5f, 0, 0, 0);
    played.setPerformer(610, 1.0f);
    // Running blocks and voice calculations moves the voices out of their queued states, so the
    // next preparation has to reset live voices and not just queued ones.
    for (int b = 0; b < 4; ++b) {
        played.block();
        for (tul::Voice& v : played.ens->voices)
            v.calc16();
    }
    played.prepare();
    played.drain();
    Snapshot a = snapshot(*once.ens);
    Snapshot b = snapshot(*played.ens);
    expectSame(a, b);
}

// rig.now is the timestamp the rig passes with each event; the values 1000 to 4000 show up as the
// recorded note, onset and release times.
TEST_F(EnsembleTest, NotesUpdateTheKeyMapAndRequestVoices) {
    EnsembleRig rig;
    rig.prepare();
    tul::Ensemble& e = *rig.ens;
    NoteMap& keys = rig.keys();

    rig.now = 1000;
    rig.on(60, 0.5f);
    EXPECT_EQ(keys.keyState[60], NoteMap::kHeld);
    EXPECT_FLOAT_EQ(keys.velocity[60], 0.5f);
    EXPECT_EQ(keys.noteOnTime[60], 1000u);
    EXPECT_EQ(keys.lastKey, 60);
    EXPECT_EQ(rig.timbre().firstKeyTime, 1000u);
    EXPECT_EQ(rig.state(0), tul::kVoiceOnsetQueued);
    EXPECT_EQ(rig.voice(0).queued.note, 60);
    // The first key has no earlier note, so the glide start is -1.
    EXPECT_EQ(rig.voice(0).queued.previousNote, -1);
    EXPECT_EQ(rig.voice(0).queued.time, 1000);
    EXPECT_EQ(rig.takeOnset(), 60);
    // After the onset is taken, getParam for 1472 returns the key's note number.
    EXPECT_FLOAT_EQ(rig.timbre().getParam(1472), 60.0f); // the note report

    rig.now = 2000;
    rig.on(64, 0.9f);
    EXPECT_EQ(rig.voice(1).queued.note, 64);
    EXPECT_EQ(rig.voice(1).queued.previousNote, 60); // the glide start
    EXPECT_EQ(rig.timbre().firstKeyTime, 1000u);     // keys were down already

    rig.now = 3000;
    rig.off(60, 0.3f);
    EXPECT_EQ(keys.keyState[60], NoteMap::kUp);
    EXPECT_EQ(rig.state(0), tul::kVoiceReleaseQueued);
    EXPECT_FLOAT_EQ(rig.voice(0).queuedReleaseVelocity, 0.3f);
    EXPECT_EQ(rig.voice(0).queuedReleaseTime, 3000);
    EXPECT_EQ(rig.performer().lastKeyUpTime, 3000u);

    // A note-on with velocity 0 is the note-off.
    rig.now = 4000;
    rig.on(64, 0.0f);
    EXPECT_EQ(keys.keyState[64], NoteMap::kUp);
    EXPECT_EQ(rig.state(1), tul::kVoiceReleaseQueued);
    EXPECT_FLOAT_EQ(rig.voice(1).queuedReleaseVelocity, 0.0f);
    // Three events so far (60, 64, then 64 at velocity 0), yet the count is 2: a velocity-0
    // note-on is not counted as a note-on.
    EXPECT_EQ(e.noteOnCount, 2);

    // Notes outside 0 to 127 count and are reported, nothing else.
    for (int note : {128, -1, 1000}) {
        // Each out-of-range note-on is counted and stored in 1472, which moves the count from 2 to
        // 5 in three passes, but it touches no key or voice.
        rig.on(note);
        EXPECT_EQ(rig.timbre().values[1472], static_cast<float>(note));
        rig.off(note);
    }
    EXPECT_EQ(e.noteOnCount, 5);
    EXPECT_TRUE(keys.allOff());
    // Voice 2 was never requested, because no valid note arrived after 64.
    EXPECT_EQ(rig.state(2), tul::kVoiceIdle);
    EXPECT_EQ(rig.takeOnset(), 64);
}

// Only the note count moves: it is incremented before the inactive timbre turns the note away.
TEST_F(EnsembleTest, AnInactiveTimbreAdmitsNothing) {
    EnsembleRig rig;
    rig.prepare();
    rig.timbre().active = false;
    rig.on(60);
    // Controller 4 would otherwise set the foot controller, as the controller test shows; here the
    // foot controller keeps its prepared 0.5.
    rig.cc(4, 0.9f);
    rig.ens->setWheel(0, 1.0f, 0, 0, 0);
    EXPECT_TRUE(rig.keys().allOff());
    EXPECT_EQ(rig.state(0), tul::kVoiceIdle);
    EXPECT_EQ(rig.timbre().values[1472], -1.0f); // not reported either
    EXPECT_EQ(rig.ens->noteOnCount, 1);
    EXPECT_FLOAT_EQ(rig.timbre().footController, 0.5f);
    EXPECT_FLOAT_EQ(rig.timbre().modWheel, 0.0f);
    EXPECT_EQ(rig.ens->getKeyboardOffset(), 0);
    // -1 means no forwarding port is reported for the inactive timbre.
    EXPECT_EQ(rig.ens->getForwardingPort(0, 0), -1);
}

TEST_F(EnsembleTest, SustainPedalHoldsReleasesUntilItRises) {
    EnsembleRig rig;
    rig.prepare();
    NoteMap& keys = rig.keys();
    rig.pedal(true);
    rig.on(60);
    // calc16 moves voice 0 from onset-queued to active, so the pedal is shown holding a sounding
    // voice.
    rig.voice(0).calc16(); // active
    rig.off(60);
    EXPECT_EQ(keys.keyState[60], NoteMap::kSustained);
    // A key held by the pedal keeps no velocity.
    EXPECT_FLOAT_EQ(keys.velocity[60], 0.0f);
    EXPECT_EQ(rig.state(0), tul::kVoiceActive);

    // Pressed again under the pedal: a new voice, the old one sounds on.
    rig.on(60);
    EXPECT_EQ(rig.state(1), tul::kVoiceOnsetQueued);
    EXPECT_EQ(rig.state(0), tul::kVoiceActive);
    rig.voice(1).calc16();
    rig.off(60);

    // A key pressed and let go before its voice ever started.
    rig.on(62);
    rig.off(62);
    EXPECT_EQ(rig.state(2), tul::kVoiceOnsetQueued);

    // Pressing an already-down pedal must not release or requeue anything.
    rig.pedal(true); // no change
    rig.now = 5000;
    rig.pedal(false);
    for (int v : {0, 1, 2}) {
        // Lifting the pedal releases every held voice at the pedal's own time, 5000, and with
        // velocity 0, whatever state each voice was in.
        EXPECT_EQ(rig.state(v), tul::kVoiceReleaseQueued) << "voice " << v;
        EXPECT_EQ(rig.voice(v).queuedReleaseTime, 5000);
        EXPECT_FLOAT_EQ(rig.voice(v).queuedReleaseVelocity, 0.0f);
    }
    EXPECT_TRUE(keys.allOff());
    EXPECT_FALSE(keys.sustainPedal);
}

TEST_F(EnsembleTest, LatchKeepsReleasedKeysUntilPressedAgain) {
    EnsembleRig rig;
    rig.prepare();
    NoteMap& keys = rig.keys();
    // Performer parameters take effect only inside a block, hence the block before the latch is
    // checked.
    rig.setPerformer(610, 1.0f);
    rig.block();
    ASSERT_TRUE(rig.performer().latch);

    rig.on(60);
    rig.on(64);
    rig.off(60);
    rig.off(64);
    EXPECT_EQ(keys.keyState[60], NoteMap::kLatched);
    // A latched key's voice keeps its queued onset; letting go of the key does not release it.
    EXPECT_EQ(rig.state(0), tul::kVoiceOnsetQueued);

    // A second press switches the latched key off without a new note.
    rig.on(60);
    EXPECT_EQ(keys.keyState[60], NoteMap::kUp);
    EXPECT_EQ(rig.state(0), tul::kVoiceReleaseQueued);
    // Pressing a latched key again releases it and takes no voice: voice 2 stays idle.
    EXPECT_EQ(rig.state(2), tul::kVoiceIdle);

    // Switching the latch off releases what is still latched.
    rig.setPerformer(610, 0.0f);
    rig.block();
    EXPECT_FALSE(rig.performer().latch);
    EXPECT_EQ(keys.keyState[64], NoteMap::kUp);
    EXPECT_EQ(rig.state(1), tul::kVoiceReleaseQueued);
    EXPECT_EQ(rig.voice(1).queuedReleaseTime, 0);
}

// At the 250000 Hz rate, 20000 samples are 0.08 s and 25000 samples are exactly 0.1 s.
TEST_F(EnsembleTest, ChordLatchReplacesTheChordAfterOneTenthOfASecond) {
    EnsembleRig rig;
    rig.prepare();
    NoteMap& keys = rig.keys();
    rig.setPerformer(611, 1.0f);
    rig.block();

    rig.now = 100000;
    rig.on(60);
    rig.now += 20000; // 0.08 s: the same chord
    rig.on(64);
    rig.off(60);
    rig.off(64);
    EXPECT_EQ(keys.keyState[60], NoteMap::kLatched);
    EXPECT_EQ(keys.keyState[64], NoteMap::kLatched);

    // The last key-down was at 120000; the new key comes at 145001, 25001 samples or 0.100004 s
    // later, which starts a new chord.
    rig.now += 25001; // just over 0.1 s after the last key-down
    rig.on(67);
    EXPECT_EQ(keys.keyState[60], NoteMap::kUp);
    EXPECT_EQ(keys.keyState[64], NoteMap::kUp);
    EXPECT_EQ(keys.keyState[67], NoteMap::kHeld);
    EXPECT_EQ(rig.state(0), tul::kVoiceReleaseQueued);
    EXPECT_EQ(rig.state(1), tul::kVoiceReleaseQueued);
    // Keys replaced by a new chord are released with time 0, not at the new key's time.
    EXPECT_EQ(rig.voice(0).queuedReleaseTime, 0);
    EXPECT_EQ(rig.state(2), tul::kVoiceOnsetQueued);

    // Within 0.1 s the next key adds to the chord.
    rig.now += 25000;
    rig.on(71);
    EXPECT_EQ(keys.keyState[67], NoteMap::kHeld);
    EXPECT_EQ(rig.state(2), tul::kVoiceOnsetQueued);
}

TEST_F(EnsembleTest, ControllersReachParametersThroughTheControllerMap) {
    // Controller map entries are written before the rig prepares, because preparation reads them.
    config(tul::kConfigPitch, "PidForCC7", "1413");  // MainVolume, continuous
    config(tul::kConfigPitch, "PidForCC20", "1418"); // TimbreMode: 3 values
    config(tul::kConfigPitch, "PidForCC21", "1503"); // no such pid
    config(tul::kConfigPitch, "PidForCC22", "");     // empty: pid 0, 5 values
    config(tul::kConfigPitch, "PidForCC119", "1414");
    config(tul::kConfigPitch, "PidForCC120", "1415"); // beyond the map
    EnsembleRig rig;
    rig.prepare();
    tul::Ensemble& e = *rig.ens;
    tul::Timbre& t = rig.timbre();
    // The map also records the reverse direction, from pid to controller.
    EXPECT_EQ(e.pidForCC[7], 1413);
    EXPECT_EQ(e.ccForPid[1413], 7);
    // Pid 1503 is stored in the map as it is, even though the comment on its entry calls it no
    // such pid.
    EXPECT_EQ(e.pidForCC[21], 1503);
    EXPECT_EQ(e.pidForCC[22], 0);
    // Controller 120 lies past the map, so pid 1415 gets no controller.
    EXPECT_EQ(e.ccForPid[1415], -1);

    struct Case {
        int controller;
        float value;
        int pid;
        float expected;
    };
    // The stepped results match truncating value × (steps - 1). For 1418 with 3 steps: 0.75 × 2 =
    // 1.5 gives 1, and 0.2 × 2 = 0.4 gives 0. For pid 0 with 5 steps: 0.6 × 4 = 2.4 gives 2.
    const Case cases[] = {
        {7, 0.5f, 1413, 0.5f},  {20, 0.75f, 1418, 1.0f}, {20, 1.0f, 1418, 2.0f}, {20, 0.0f, 1418, 0.0f},
        {20, 0.2f, 1418, 0.0f}, {22, 1.0f, 0, 4.0f},     {22, 0.6f, 0, 2.0f},    {119, 0.25f, 1414, 0.25f},
    };
    for (const Case& c : cases) {
        rig.cc(c.controller, c.value);
        EXPECT_FLOAT_EQ(t.getParam(c.pid), c.expected) << "controller " << c.controller << " value " << c.value;
    }

    // The controller list: each controller once, with its latest value.
    ASSERT_EQ(t.controllerCount, 4);
    EXPECT_EQ(t.controllerList[1].controller, 20);
    EXPECT_FLOAT_EQ(t.controllerList[1].value, 0.2f);
    // Controller 21 enters the list even though its pid does not exist, and controller 4 both
    // enters the list and sets the foot controller, giving 6.
    rig.cc(21, 0.4f);
    rig.cc(4, 0.3f);
    EXPECT_EQ(t.controllerCount, 6);
    EXPECT_FLOAT_EQ(t.footController, 0.3f);
    // Controller numbers at or past 120, or below 0, leave the list unchanged.
    for (int c : {120, 127, -1, -100}) {
        rig.cc(c, 1.0f);
        EXPECT_EQ(t.controllerCount, 6) << c;
    }
    EXPECT_EQ(t.values[1415], 0.0f); // its default, never the controller's value
}

TEST_F(EnsembleTest, PitchBendWheelAndPressureReachTheControllerState) {
    EnsembleRig rig;
    rig.prepare();
    tul::Ensemble& e = *rig.ens;
    tul::Timbre& t = rig.timbre();

    // The last argument selects the note: -1 is the channel bend, 60 is a per-note bend for key
    // 60, and 128 lies past the per-note table.
    e.setPitchBend(0, 0.75f, 0, 0, 0, -1);
    e.setPitchBend(0, 0.25f, 0, 0, 0, 60);
    e.setPitchBend(0, 1.0f, 0, 0, 0, 128);
    EXPECT_FLOAT_EQ(t.pitchBend, 0.75f);
    EXPECT_FLOAT_EQ(t.pitchBendPerNote[60], 0.25f);
    // 127 is checked as the neighbour that a note-128 write would hit if it were not turned away.
    EXPECT_FLOAT_EQ(t.pitchBendPerNote[127], 0.0f);

    e.setWheel(0, 0.6f, 0, 0, 0);
    EXPECT_FLOAT_EQ(t.modWheel, 0.6f);

    t.pressureIsPerNote = true;
    e.setAfterTouch(0, 61, 0.7f, 0, 0, 0);
    EXPECT_FLOAT_EQ(t.pressurePerNote[61], 0.7f);
    EXPECT_FLOAT_EQ(t.lastPerNotePressure, 0.7f);
    // setAfterTouch clears the per-note flag that was set just before the call.
    EXPECT_FALSE(t.pressureIsPerNote);

    e.setChannelPressure(0, 0.4f, 0, 0, 0, -1);
    EXPECT_FLOAT_EQ(t.channelPressure, 0.4f);
    // With a note given, channel pressure goes to that note's entry and leaves the channel value
    // at 0.4.
    e.setChannelPressure(0, 0.2f, 0, 0, 0, 62);
    EXPECT_FLOAT_EQ(t.pressurePerNote[62], 0.2f);
    EXPECT_FLOAT_EQ(t.channelPressure, 0.4f);

    t.pressureIsPerNote = true;
    e.setAfterTouch(0, 300, 0.9f, 0, 0, 0);
    // Note 300 is outside the table, so the last per-note pressure stays at 0.2, from the per-note
    // channel pressure for key 62; the flag is still cleared.
    EXPECT_FLOAT_EQ(t.lastPerNotePressure, 0.2f);
    EXPECT_FALSE(t.pressureIsPerNote);

    // A new key starts without pressure.
    rig.on(61);
    // Key 61 had pressure 0.7 from before; the note-on resets it to 0.
    EXPECT_FLOAT_EQ(t.pressurePerNote[61], 0.0f);
}

TEST_F(EnsembleTest, AllNotesOffEndsEveryVoiceAtOnceAndKeepsTheKeys) {
    using Entry = void (*)(tul::Ensemble&);
    // All three entries must give the same result: every voice stopped at once, with the keys left
    // down.
    const std::pair<const char*, Entry> entries[] = {
        {"allNotesOff", [](tul::Ensemble& e) { e.allNotesOff(0, 0, 0); }},
        {"allSoundOff", [](tul::Ensemble& e) { e.allSoundOff(0, 0); }},
        {"midiReset", [](tul::Ensemble& e) { e.midiReset(0, 0, 0); }},
    };
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.first);
        EnsembleRig rig;
        rig.prepare();
        for (int note : {60, 64, 67})
            rig.on(note);
        for (int v = 0; v < 3; ++v)
            rig.voice(v).calc16();
        // The output is filled with 0.5 so the test can tell which voices had their buffers
        // cleared.
        for (int v = 0; v < 3; ++v)
            for (float& x : rig.voice(v).out[2])
                x = 0.5f;
        // These values yield the end time checked below: 1000 + 160 = 1160.
        rig.voice(1).samplesSinceOnset = 160;
        rig.voice(1).onsetTime = 1000;
        // A stolen voice whose fade ran keeps its waiting onset.
        rig.voice(2).state.store(tul::kVoiceOnsetQueued);
        rig.voice(2).cancelled.store(true);

        entry.second(*rig.ens);
        for (int v = 0; v < 8; ++v) {
            tul::Voice& voice = rig.voice(v);
            EXPECT_EQ(voice.state.load(), v == 2 ? tul::kVoiceOnsetQueued : tul::kVoiceIdle) << v;
            EXPECT_TRUE(voice.silenced.load());
            EXPECT_FALSE(voice.cancelled.load());
            EXPECT_FLOAT_EQ(voice.levelVelocity, 0.0f);
            EXPECT_FLOAT_EQ(voice.out[2][0], v == 2 ? 0.5f : 0.0f);
        }
        EXPECT_EQ(rig.voice(1).endTime, 1160);
        // Key 64 stays held in the key map even though its voice has stopped.
        EXPECT_EQ(rig.keys().keyState[64], NoteMap::kHeld);
    }
}

TEST_F(EnsembleTest, SplitAndLayeredModesKeepTheSingleAssignment) {
    // 1 and 2 need a second timbre, and 7 and -1 are outside the modes; in every case the mode
    // stays 0.
    for (int mode : {1, 2, 7, -1}) {
        EnsembleRig rig;
        rig.prepare();
        rig.on(60);
        rig.voice(0).calc16();
        rig.ens->setTimbreMode(mode);
        EXPECT_EQ(rig.ens->timbreMode, 0);
        EXPECT_TRUE(rig.timbre().active);
        // The call still stops the sounding voice 0, even though the mode does not change.
        EXPECT_EQ(rig.state(0), tul::kVoiceIdle);
        for (tul::Voice& v : rig.ens->voices)
            EXPECT_EQ(v.owner, &rig.timbre());
        // A new note afterwards must still find a voice of the single timbre.
        rig.on(62);
        EXPECT_EQ(rig.takeOnset(), 62) << "mode " << mode;
    }
    EXPECT_NE(sv1test::logRingContents().find("Ensemble::setTimbreMode: mode 1 needs a second timbre"),
              std::string::npos);
}

// A real configuration folder, read as a preparation reads it, written with
// either line end and with or without an end on the last line.
TEST_F(EnsembleTest, ConfigurationFolderSetsTuningControllerMapAndSync) {
    // mkdtemp replaces the XXXXXX in place, so tmpl then holds the folder's name.
    char tmpl[] = "/tmp/sv1-ensemble-config-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    ASSERT_TRUE(CosFileManager::SetDataFolder(dir.c_str()));
    auto writeGroup = [&](const std::string& group, const std::string& content) {
        // mkdir runs on every write; once the folder exists, the call fails and its result is
        // ignored.
        mkdir((dir + "/config").c_str(), 0755);
        // Binary mode keeps "\r\n" as written, so the CRLF styles reach the reader unchanged.
        std::ofstream(dir + "/config/group-" + group, std::ios::binary) << content;
    };

    struct Style {
        const char* name;
        std::string end;
        bool lastLineEnded;
    };
    for (const Style& style :
         {Style{"LF", "\n", true}, Style{"CRLF", "\r\n", true}, Style{"LF, last line unended", "\n", false},
          Style{"CRLF, last line unended", "\r\n", false}}) {
        SCOPED_TRACE(style.name);
        auto file = [&](std::initializer_list<const char*> lines) {
            std::string text;
            for (const char* line : lines)
                text += line + style.end;
            if (!style.lastLineEnded)
                text.resize(text.size() - style.end.size());
            return text;
        };
        writeGroup("audio", file({"Transpose\t-12", "Tuning\tUser 3", "TuningRoot\t5", "StandardFreq\t442"}));
        writeGroup("pitch", file({"PidForCC7\t1413", "PidForCC1\t610"}));
        writeGroup("midi", file({"TimeSync\t1"}));
        writeGroup("plexon", file({"FinalColor\t1"}));
        // The folder is read into the cache before the rig prepares, so the preparation sees the
        // new groups.
        tul::Config::prepare();

        EnsembleRig rig;
        rig.prepare();
        tul::Ensemble& e = *rig.ens;
        EXPECT_FLOAT_EQ(e.tuning.transpose, -12.0f);
        EXPECT_EQ(e.tuning.tuningIndex, 11); // user tuning 2, named "User 3"
        EXPECT_EQ(e.tuning.root, 5);
        // The transpose of -12 moves note 60 to pitch 48.
        EXPECT_FLOAT_EQ(e.tuning.pitchForNote(60), 48.0f);
        EXPECT_FLOAT_EQ(e.tuning.standardFreq, 442.0f);
        EXPECT_EQ(e.pidForCC[7], 1413);
        EXPECT_EQ(e.pidForCC[1], 610);
        EXPECT_EQ(e.ccForPid[610], 1);
        // After the midi and plexon entries, 617 and 1411 read 1, where the first test found both
        // at 0 without them.
        EXPECT_FLOAT_EQ(rig.timbre().getParam(617), 1.0f);
        EXPECT_FLOAT_EQ(rig.timbre().getParam(1411), 1.0f);
        // The cache keeps the raw text of each value, with no line end, so "-12" must not carry a
        // trailing "\r".
        EXPECT_STREQ(tul::sConfigCache[tul::kConfigAudio].find("Transpose"), "-12");
        EXPECT_STREQ(tul::sConfigCache[tul::kConfigAudio].find("Tuning"), "User 3");

        // A note plays transposed; controller 1 now latches.
        rig.on(60);
        rig.voice(0).calc16();
        EXPECT_FLOAT_EQ(rig.voice(0).pitch, 48.0f);
        rig.cc(1, 1.0f);
        rig.block();
        // Controller 1 now maps to 610, so the value takes effect through the block, just as
        // setPerformer(610, …) did in the latch test.
        EXPECT_TRUE(rig.performer().latch);

        // 13 is out of range: the transpose stays where the last preparation put it.
        writeGroup("audio", "Transpose\t13\n");
        tul::Config::prepare();
        rig.prepare();
        EXPECT_FLOAT_EQ(e.tuning.transpose, -12.0f);
        EXPECT_EQ(e.tuning.tuningIndex, 0);
    }
    // The temporary folder is removed with the shell; a failure to remove it does not fail the
    // test.
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(EnsembleUnboundStore, ConfigurationReportsTheUnboundStore) {
    // The flag is saved and restored before any expectation, so a failure does not leave the store
    // unbound for later tests.
    const bool bound = tul::gConfig;
    tul::gConfig = false;
    EnsembleRig rig;
    sv1test::StdoutCapture out;
    rig.prepare();
    const std::string text = out.text();
    tul::gConfig = bound;
    // Preparation keeps going when reads fail: each one prints a bad group id, and the map and
    // transpose keep their prepared values.
    EXPECT_NE(text.find("Config::readInt: Bad group id 3\n"), std::string::npos);
    EXPECT_NE(text.find("Config::readInt: Bad group id 0\n"), std::string::npos);
    for (int c = 0; c < tul::Ensemble::kNumControllers; ++c)
        EXPECT_EQ(rig.ens->pidForCC[c], -1);
    EXPECT_FLOAT_EQ(rig.ens->tuning.transpose, 0.0f);
}

// With its product half, a prepared ensemble sounds a note at once.
TEST_F(EnsembleTest, NoteOnAfterPreparationSounds) {
    auto rig = std::make_unique<sv1test::VoiceRig>();
    // Here the ensemble is given the rig's shared state and voice objects, unlike in the other
    // tests; the checks below show each of them linked to the timbre and its voice.
    rig->ens->init(nullptr, rig->st.get(), rig->sv.get());
    rig->ens->initFromConfig();
    // Entries with a pid outside 0 to kNumParams - 1 are skipped, so only real pids get a default.
    for (const DSPParams::Info& r : DSPParams::Infos)
        if (r.pid >= 0 && r.pid < tul::kNumParams)
            rig->set(r.pid, r.defaultValue);
    ASSERT_TRUE(rig->timbre().active);
    EXPECT_EQ(rig->st->timbre, &rig->timbre());
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(rig->sv[n].voice, &rig->voice(n));
        EXPECT_EQ(rig->sv[n].timbre, &rig->timbre());
    }
    rig->ens->noteOn(0, 60, 1.0f, 0, 0, 0);
    float peak = 0.0f;
    // 400 blocks give the voice time to rise; the test looks for the highest absolute sample in
    // the third output buffer.
    for (int b = 0; b < 400; ++b) {
        rig->block();
        for (float x : rig->voice(0).out[2])
            peak = std::max(peak, std::fabs(x));
    }
    EXPECT_EQ(rig->voice(0).state.load(), tul::kVoiceActive);
    EXPECT_GT(peak, 0.01f);
}

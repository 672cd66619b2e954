// Master section, modulation matrix, level meter and scope capture.
#include "engine/ensemble.h"
#include "engine/master.h"
#include "engine/meter.h"
#include "engine/modmatrix.h"
#include "engine/params.h"
#include "engine/scope.h"
#include "engine/timbre.h"
#include "support/capture.h"
#include "support/resident.h"
#include "synth/dbtogain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using sv1test::logRingContents;

namespace {

// Quiet NaN fed as a gain, routing, destination or pitch to show that each is clamped or mapped to
// a defined value.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A timbre and its master wired as an ensemble wires them, with the limiter
// switch off as every ensemble initialisation leaves it.
class MasterTest : public ::testing::Test {
protected:
    // Init runs before the timbre is built. The timbre's masterParamHost must point at the
    // master's host so that setParam on master pids reaches the master. attach gives the master
    // the timbre and its matrix; without it process16 writes silence, as the lone master below
    // shows. The limiter is switched off so every measured gain stays linear.
    void SetUp() override {
        tul::Param::Init();
        timbre = std::make_unique<tul::Timbre>();
        master = std::make_unique<tul::Master>();
        timbre->masterParamHost = &master->paramHost;
        timbre->active = true;
        master->attach(timbre.get(), &timbre->modMatrix);
        master->limiterOn = false;
    }

    // Runs one block of input x (left) and y (right) and returns the output gains
    // seen on sample 5.
    std::pair<float, float> block(float x = 0.4f, float y = -0.6f) {
        // All 16 samples get the same value, so the ratio taken at sample 5 is the block's steady
        // gain for each channel.
        for (int i = 0; i < 16; ++i) {
            master->inputLeft[i] = x;
            master->inputRight[i] = y;
        }
        master->process16();
        // Divides by the input, so x and y must be non-zero. The negative right default shows that
        // the gain keeps the sign.
        return {master->outputLeft[5] / x, master->outputRight[5] / y};
    }
    // Used to let ramped parameters settle: 76 blocks is one more than the 75 the volume ramp
    // takes.
    void blocks(int n) {
        for (int i = 0; i < n; ++i)
            block();
    }
    // Routes through the timbre with the fixed third argument 4, so master pids take the timbre's
    // parameter path.
    void set(int pid, float v) { timbre->setParam(pid, v, 4); }

    std::unique_ptr<tul::Timbre> timbre;
    std::unique_ptr<tul::Master> master;
};

} // namespace

// Left input ramps from -0.3 in steps of 0.05, right is constant 0.4, so 0.75 × 0.4 = 0.3. Each
// block moves voiceCount into previousVoiceCount and zeroes it, and adds 16 to sampleCounter: 3 ×
// 16 = 48.
TEST_F(MasterTest, DefaultsScaleEachChannelBy075) {
    for (int n = 0; n < 3; ++n) {
        for (int i = 0; i < 16; ++i) {
            master->inputLeft[i] = 0.05f * i - 0.3f;
            master->inputRight[i] = 0.4f;
        }
        master->voiceCount = 2;
        master->process16();
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(master->outputLeft[i], 0.75f * (0.05f * i - 0.3f), 1e-6f);
            EXPECT_NEAR(master->outputRight[i], 0.3f, 1e-6f);
        }
        EXPECT_EQ(master->previousVoiceCount, 2);
        EXPECT_EQ(master->voiceCount, 0);
    }
    EXPECT_EQ(master->sampleCounter, 48);
}

// Only the first, active block counts its 16 samples. The inactive step clears the outputs and
// returns before the counters advance.
TEST_F(MasterTest, InactiveOrMissingTimbreGivesSilence) {
    block();
    timbre->active = false;
    block();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(master->outputLeft[i], 0.0f);
        EXPECT_EQ(master->outputRight[i], 0.0f);
    }
    EXPECT_EQ(master->sampleCounter, 16); // the step ended before the counters

    tul::Master lone;
    lone.inputLeft[0] = 1.0f;
    // The stale 5.0 shows that a master with no timbre attached overwrites its output with zeros.
    lone.outputLeft[0] = 5.0f;
    lone.process16();
    EXPECT_EQ(lone.outputLeft[0], 0.0f);
}

// Pan p gives left 1 − p² and right 1 − (1 − p)². For p = 0.25 that is 1 − 0.0625 = 0.9375 and 1 −
// 0.5625 = 0.4375; centre gives 0.75 on both, which is the default 0.75 seen in the other tests.
// Values outside 0..1 clamp to the hard sides.
TEST_F(MasterTest, PanLaw) {
    struct Case {
        float pan, left, right;
    };
    for (const Case& c : {Case{0.0f, 1.0f, 0.0f}, Case{1.0f, 0.0f, 1.0f}, Case{0.5f, 0.75f, 0.75f},
                          Case{0.25f, 0.9375f, 0.4375f}, Case{-3.0f, 1.0f, 0.0f}, Case{7.0f, 0.0f, 1.0f}}) {
        set(483, c.pan);
        // Lets the pan ramp finish before the gain is read.
        blocks(76);
        const auto g = block();
        EXPECT_NEAR(g.first, c.left, 1e-5f) << c.pan;
        EXPECT_NEAR(g.second, c.right, 1e-5f) << c.pan;
    }
}

// A gain of −1..1 maps to −24..+24 dB: 1 gives 10^(24/20) ≈ 15.8489, and 0.5 gives +12 dB ≈
// 3.9811. The measured channel gain is that value times the 0.75 centre pan.
TEST_F(MasterTest, LayerGainSpansPlusMinus24dB) {
    struct Case {
        float gain, linear;
    };
    for (const Case& c : {Case{1.0f, 15.848932f}, Case{-1.0f, 0.0630957f}, Case{0.0f, 1.0f}, Case{0.5f, 3.981072f}}) {
        set(484, c.gain);
        const auto g = block(); // the gain applies without a ramp
        EXPECT_NEAR(master->linearGain / c.linear, 1.0f, 1e-4f) << c.gain;
        EXPECT_NEAR(g.first / (0.75f * c.linear), 1.0f, 1e-4f) << c.gain;
    }
    // The table read: first entry below index 0 (and for NaN), last at the top.
    EXPECT_EQ(dsp::readDbToGain(-5.0f), dsp::DbToGain[0]);
    // NaN falls to the first table entry, like any index below zero, so a bad gain gives near
    // silence (about 1e-10) rather than NaN.
    EXPECT_EQ(dsp::readDbToGain(kNaN), dsp::DbToGain[0]);
    // Indexes past the top clamp to the last of the 65,536 entries.
    EXPECT_EQ(dsp::readDbToGain(70000.0f), dsp::DbToGain[65535]);
    EXPECT_NEAR(dsp::DbToGain[0], 1e-10f, 1e-16f);
    set(484, kNaN);
    block();
    EXPECT_EQ(master->linearGain, dsp::DbToGain[0]);
}

// Volume falls from its default of 1 toward the target 0 by 1/75 each block. The 75th block lands
// exactly on 0 instead of on an accumulated rounding error. After that the ramp counter is 0 and
// the output is silent.
TEST_F(MasterTest, VolumeRampReachesTargetInExactly75Blocks) {
    block();
    set(482, 0.0f);
    std::vector<float> values;
    for (int n = 0; n < 75; ++n) {
        block();
        values.push_back(master->layerVolume.current);
    }
    EXPECT_NE(values[73], 0.0f);
    EXPECT_EQ(values[74], 0.0f);
    float prev = 1.0f;
    for (int n = 0; n < 74; ++n) {
        EXPECT_NEAR(prev - values[n], 1.0f / 75.0f, 1e-6f) << n;
        prev = values[n];
    }
    EXPECT_EQ(block().first, 0.0f);
    EXPECT_EQ(master->layerVolume.remaining, 0);
}

TEST_F(MasterTest, RoutingLanes) {
    struct Case {
        float routing, factor;
    };
    // 0.75 per pan law of each lane, the lane factor, then the layer's 0.75.
    const float two = 2 * 0.75f * 0.5f * 0.75f;
    const float three = 3 * 0.75f * 0.33f * 0.75f; // about 0.5569
    for (const Case& c : {Case{0, 0.75f}, Case{1, two}, Case{2, two}, Case{3, three}, Case{4, three}, Case{5, two},
                          Case{6, two}, Case{7, 0.75f}, Case{-1, 0.75f}, Case{kNaN, 0.75f}, Case{1e20f, 0.75f}}) {
        set(485, c.routing);
        const auto g = block();
        EXPECT_NEAR(g.first, c.factor, 1e-5f) << c.routing;
        EXPECT_NEAR(g.second, c.factor, 1e-5f) << c.routing;
    }
    // A lane's level and pan act only in multi-lane routings.
    set(485, 1);
    set(487, 0.0f); // lane 1 silent
    set(490, 1.0f); // lane 2 hard right
    // Settles the lane-pan ramp. Lane 2 hard right then gives left 0 and right 1 × 0.5 × 0.75,
    // with lane 1 muted.
    blocks(76);
    const auto g = block();
    EXPECT_NEAR(g.first, 0.0f, 1e-6f);
    EXPECT_NEAR(g.second, 1.0f * 0.5f * 0.75f, 1e-5f);
}

// Balance w = 0.5 gives 0.5 × 1.5 + 0.75 = 1.5 times the 0.75 pan. w = 0 gives the dry term 1
// alone.
TEST_F(MasterTest, DryWetBalance) {
    set(486, 0.5f);
    blocks(76);
    // With every slot empty dry and wet are the same signal: w(2 - w) + (1 - w^2).
    EXPECT_NEAR(block().first, 0.75f * 1.5f, 1e-5f);
    set(486, 0.0f);
    blocks(76);
    EXPECT_NEAR(block().second, 0.75f, 1e-5f);
}

// The fade moves by fadeStep per block and the gain follows its square. Fading out from 1 in steps
// of 0.25 gives 0.75², 0.5², 0.25², then 0, where it stays.
TEST_F(MasterTest, Fades) {
    block();
    master->fadeOut = true;
    master->fadeStep = 0.25f;
    const float expectOut[] = {0.5625f, 0.25f, 0.0625f, 0.0f, 0.0f};
    for (float e : expectOut)
        EXPECT_NEAR(block().first, 0.75f * e, 1e-6f);
    EXPECT_EQ(master->fade, 0.0f);

    master->fadeOut = false;
    master->fadeIn = true;
    // Fading in from 0 in steps of 0.4 gives 0.4² = 0.16, then 0.8² = 0.64. The third step would
    // reach 1.2, so the fade is held at 1 and fadeIn is cleared.
    master->fadeStep = 0.4f;
    EXPECT_NEAR(block().first, 0.75f * 0.16f, 1e-6f);
    EXPECT_NEAR(block().first, 0.75f * 0.64f, 1e-6f);
    EXPECT_TRUE(master->fadeIn);
    EXPECT_NEAR(block().first, 0.75f, 1e-6f); // passed 1.0: held there
    EXPECT_FALSE(master->fadeIn);
    EXPECT_EQ(master->fade, 1.0f);
}

// 3000 blocks of 1.7 on both channels let the limiter settle. The output then sits near 0.85 ×
// 0.75: the input is limited before the pan gain.
TEST_F(MasterTest, LimiterSwitch) {
    master->limiterOn = true;
    std::pair<float, float> g;
    for (int n = 0; n < 3000; ++n)
        g = block(1.7f, 1.7f);
    // The input limiter holds the sum at its threshold before the layer gain.
    EXPECT_NEAR(g.first * 1.7f, 0.85f * 0.75f, 5e-3f);
    // Switching off takes effect in the next block, with no release tail.
    master->limiterOn = false;
    g = block(1.7f, 1.7f);
    EXPECT_NEAR(g.first, 0.75f, 1e-5f);
}

// Pid 501 holds the type of slot 4. A slot's currentType follows its parameter only after a block
// has been processed.
TEST_F(MasterTest, RequestAlgoSetsOtherSlotsOff) {
    set(501, 3.0f); // slot 4 holds algorithm 3
    block();
    EXPECT_EQ(master->fx[4].currentType, 3);

    // Types 0, 10 and −1 are ignored, so no slot's parameter changes.
    master->requestAlgo(0, &master->fx[2]);
    master->requestAlgo(10, &master->fx[2]);
    master->requestAlgo(-1, &master->fx[2]);
    EXPECT_EQ(timbre->getParam(501), 3.0f);

    // Type 3 is held by slot 4, so asking for it in slot 2 turns slot 4's parameter Off.
    master->requestAlgo(3, &master->fx[2]);
    EXPECT_EQ(timbre->getParam(501), 0.0f);
    block();
    EXPECT_EQ(master->fx[4].currentType, 0);

    // Choosing a type in a slot claims it: the slot holding it goes Off.
    set(495, 7.0f);
    block();
    set(499, 7.0f);
    block();
    EXPECT_EQ(timbre->getParam(495), 0.0f);
    block();
    EXPECT_EQ(master->fx[1].currentType, 0);
    EXPECT_EQ(master->fx[3].currentType, 7);
    // No slot has an algorithm object here, so the signal passes at the plain 0.75.
    for (const tul::MasterFX& s : master->fx)
        EXPECT_EQ(s.algo, nullptr);
    EXPECT_NEAR(block().first, 0.75f, 1e-5f); // empty slots pass the signal
}

TEST_F(MasterTest, MatrixDestinationsModulateVolumePanAndLanes) {
    tul::ModMatrix& m = timbre->modMatrix;
    float one = 1.0f;
    m.sources[40] = {&one, true};
    m.slots[0] = {};
    m.slots[0].source = 40;
    m.slots[0].destination = tul::ModMatrix::kLayerVolume;
    m.slots[0].amount = 0.75f; // +0.5
    m.slots[0].enable = 1.0f;
    m.advanceBlockStamp();
    m.calc();
    EXPECT_FLOAT_EQ(m.destinationValue(143), 0.5f);
    // Volume 1 + 0.5 = 1.5 enters squared, with no ramp in the first block: 1.5 × 1.5 × 0.75.
    EXPECT_NEAR(block().first, 1.5f * 1.5f * 0.75f, 1e-5f);

    m.slots[0].destination = tul::ModMatrix::kLayerPan;
    m.slots[0].amount = 1.0f; // +1: pan 1.5, clamped to hard right
    // Clears the volume offset before the next calc, otherwise it would still be applied in this
    // block.
    m.resetDestinations();
    m.advanceBlockStamp();
    m.calc();
    const auto g = block();
    EXPECT_NEAR(g.first, 0.0f, 1e-6f);
    EXPECT_NEAR(g.second, 1.0f, 1e-5f);

    set(485, 4); // three lanes; lane 3 level modulated by +1
    m.slots[0].destination = tul::ModMatrix::kLaneLevel1 + 2;
    m.resetDestinations();
    m.advanceBlockStamp();
    m.calc();
    // Routing 4 has three lanes at 0.75 each. Lane 3's level 1 + 1 = 2 enters squared as 4, so the
    // sum is (0.75 + 0.75 + 3) × 0.33 × 0.75.
    EXPECT_NEAR(block().first, (0.75f + 0.75f + 4 * 0.75f) * 0.33f * 0.75f, 1e-5f);
}

TEST_F(MasterTest, EnsembleWiresItsMaster) {
    auto ens = std::make_unique<tul::Ensemble>();
    tul::Timbre& t = ens->timbres[0];
    t.active = true;
    ens->master.limiterOn = false;
    t.setParam(483, 0.0f);
    // A ramp length of 1 lets the pan set through timbre 0 apply within this single block.
    ens->master.layerPan.length = 1;
    for (int i = 0; i < 16; ++i)
        ens->master.inputLeft[i] = ens->master.inputRight[i] = 0.5f;
    ens->master.process16();
    EXPECT_NEAR(ens->master.outputLeft[0], 0.5f, 1e-6f);
    EXPECT_EQ(ens->master.outputRight[0], 0.0f);
    // The ensemble attaches its master to timbre 0's matrix, as the fixture does by hand.
    EXPECT_EQ(ens->master.modMatrix, &t.modMatrix);
}

// --- modulation matrix ----------------------------------------------------------

namespace {

// A bare matrix with no timbre. The fields src, ctl and srcUnipolar are re-read on each route
// call, so a case sets them first.
class MatrixTest : public ::testing::Test {
protected:
    void SetUp() override { tul::Param::Init(); }
    // Slot 0 from source 40 to destination 10, enabled.
    tul::ModMatrix::Slot& route(float amount) {
        // Source 40 carries the modulator and its polarity; source 41 is a bipolar control at
        // 0.25.
        m.sources[40] = {&src, srcUnipolar};
        m.sources[41] = {&ctl, false};
        auto& s = m.slots[0];
        s = {};
        s.source = 40;
        s.destination = 10;
        s.amount = amount;
        s.enable = 1.0f;
        return s;
    }
    // Each block must advance the stamp before calc; the stamp is what resets the destinations
    // lazily, as the second run in SlotFormula checks.
    float run() {
        m.advanceBlockStamp();
        m.calc();
        return m.destinationValue(10);
    }
    tul::ModMatrix m;
    float src = 0.5f;
    float ctl = 0.25f;
    bool srcUnipolar = false;
};

} // namespace

// Traced with source 0.5. The squared cases square with the sign kept: amount 0.25 gives −0.5,
// then −0.25. The squared-control case gives 0.5² plus −0.5² × 0.25. A control index with no
// source, or out of the table, drops the control term, leaving 0.5 × 0.5 = 0.25. Offset by one
// adds 1 to the source only when it is unipolar. Multiplicative scales the base: 0.8 × 0.5.
TEST_F(MatrixTest, SlotFormula) {
    struct Case {
        const char* what;
        float amount, controlAmount;
        int control;
        bool squared, offset, unipolar, multiplicative;
        float base, expect;
    };
    // Source 0.5, control source 0.25.
    const Case cases[] = {
        {"additive", 1.0f, 0, 0, false, false, false, false, 0.2f, 0.2f + 1.0f * 0.5f},
        {"negative amount", 0.25f, 0, 0, false, false, false, false, 0.0f, -0.5f * 0.5f},
        {"amount 0.5 is none", 0.5f, 0, 0, false, false, false, false, 0.3f, 0.3f},
        {"squared amount", 0.25f, 0, 0, true, false, false, false, 0.0f, -0.25f * 0.5f},
        {"control", 0.75f, 1.0f, 41, false, false, false, false, 0.0f, (0.5f + 0.25f) * 0.5f},
        {"squared control", 0.75f, 0.25f, 41, true, false, false, false, 0.0f, (0.25f + -0.5f * 0.25f * 0.5f) * 0.5f},
        {"control without source", 0.75f, 1.0f, 42, false, false, false, false, 0.0f, 0.25f},
        {"control out of table", 0.75f, 1.0f, 77, false, false, false, false, 0.0f, 0.25f},
        {"offset needs unipolar source", 1.0f, 0, 0, false, true, false, false, 0.0f, 0.5f},
        {"offset by one", 1.0f, 0, 0, false, true, true, false, 0.0f, 1.5f},
        {"multiplicative", 1.0f, 0, 0, false, false, false, true, 0.8f, 0.8f * 0.5f},
    };
    for (const Case& c : cases) {
        srcUnipolar = c.unipolar;
        auto& s = route(c.amount);
        s.controlAmount = c.controlAmount;
        s.control = c.control;
        auto& d = m.destinations[10];
        d = {};
        d.base = c.base;
        d.squaredAmount = c.squared;
        d.offsetByOne = c.offset;
        d.multiplicative = c.multiplicative;
        EXPECT_NEAR(run(), c.expect, 1e-6f) << c.what;
        // Reset lazily each block: the value does not build up.
        EXPECT_NEAR(run(), c.expect, 1e-6f) << c.what;
    }
}

TEST_F(MatrixTest, SkippedSlotsAndClamp) {
    m.destinations[10].base = 0.3f;
    auto& s = route(1.0f);
    // An enable this low makes calc skip the slot entirely.
    s.enable = 0.05f;
    EXPECT_EQ(run(), 0.3f);
    s.enable = 1.0f;
    // Source 0 means none, 45 is an empty entry and the rest lie outside the table. Each leaves
    // the base untouched.
    for (int bad : {0, 45, 50, 1000, -3}) { // none, empty entry, out of the table
        s.source = bad;
        EXPECT_EQ(run(), 0.3f) << bad;
    }
    s.source = 40;
    src = 500.0f;
    // Destination values are clamped to ±100.
    EXPECT_EQ(run(), 100.0f);
    src = -500.0f;
    EXPECT_EQ(run(), -100.0f);

    // Two slots into one destination add up within the block.
    src = 0.5f;
    m.slots[1] = s;
    // The copy in slot 1 adds a second +0.5: 0.3 + 0.5 + 0.5.
    EXPECT_NEAR(run(), 0.3f + 1.0f, 1e-6f);
}

// Destinations 200 and −4 are outside the table. Each calc logs them again and writes nothing, so
// every destination keeps the 0.125 planted here.
TEST_F(MatrixTest, OutOfRangeDestinationIsLoggedEachBlock) {
    auto& s = route(1.0f);
    s.destination = 200;
    m.slots[1] = s;
    m.slots[1].destination = -4;
    for (auto& d : m.destinations)
        d.value = 0.125f;
    // Only the log text added after this point is searched, so earlier tests' entries do not
    // count.
    const std::string before = logRingContents();
    run();
    run();
    const std::string added = logRingContents().substr(before.size());
    size_t n = 0;
    for (size_t p = added.find("ModMatrix::calc: disIdx 200\n"); p != std::string::npos;
         p = added.find("ModMatrix::calc: disIdx 200\n", p + 1))
        ++n;
    EXPECT_EQ(n, 2u);
    EXPECT_NE(added.find("ModMatrix::calc: disIdx -4\n"), std::string::npos);
    for (const auto& d : m.destinations)
        EXPECT_EQ(d.value, 0.125f);
}

// Each onset draws a new unipolar value in 0..1 and a bipolar value in −1..1, and puts every
// destination back to its base. Across 200 draws the unipolar value must change at least once.
TEST_F(MatrixTest, OnsetRedrawsRandomAndResets) {
    for (auto& d : m.destinations) {
        d.base = 0.25f;
        d.value = 9.0f;
    }
    bool unipolarVaried = false;
    const float first = m.randomUnipolar;
    for (int i = 0; i < 200; ++i) {
        m.onset(nullptr);
        ASSERT_GE(m.randomUnipolar, 0.0f);
        ASSERT_LE(m.randomUnipolar, 1.0f);
        ASSERT_GE(m.randomBipolar, -1.0f);
        ASSERT_LE(m.randomBipolar, 1.0f);
        unipolarVaried |= m.randomUnipolar != first;
    }
    EXPECT_TRUE(unipolarVaried);
    for (const auto& d : m.destinations)
        EXPECT_EQ(d.value, 0.25f);
}

// Slot 3 is bound to pids 245 to 250. Queued parameter changes reach the slots only after
// processQueues and then updateSlots, in that order.
TEST_F(MatrixTest, BoundSlotsFollowTheirParameters) {
    auto t = std::make_unique<tul::Timbre>();
    t->modMatrix.bind(t->paramHost);
    tul::ModMatrix& mm = t->modMatrix;
    for (auto& d : mm.destinations)
        d.value = 0.5f;
    // Slot 3 = pids 245 to 250: source, control, destination, amount, control amount, enable.
    t->setParam(245, 40.7f);
    t->setParam(246, 41.0f);
    t->setParam(248, 0.9f);
    t->paramHost.processQueues();
    mm.updateSlots();
    EXPECT_EQ(mm.slots[3].source, 40);
    EXPECT_EQ(mm.slots[3].control, 41);
    EXPECT_FLOAT_EQ(mm.slots[3].amount, 0.9f);
    // Changing source, control or amount leaves the destination values alone; only a destination
    // change resets them.
    EXPECT_EQ(mm.destinations[7].value, 0.5f); // no destination changed: no reset

    // 143.99995 + 0.0001 truncates to 144. The new destination resets the values, so destination 7
    // drops from 0.5 to 0.
    t->setParam(247, 143.99995f); // integer part of value + 0.0001
    t->paramHost.processQueues();
    mm.updateSlots();
    EXPECT_EQ(mm.slots[3].destination, 144);
    EXPECT_EQ(mm.destinations[7].value, 0.0f);
    // updateSlots consumes the change flag, so the same change is not applied twice.
    EXPECT_FALSE(t->paramHost.slots[247].changed);

    t->setParam(247, kNaN);
    t->paramHost.processQueues();
    mm.updateSlots();
    mm.advanceBlockStamp();
    mm.calc(); // not a number reads as 0, the "none" destination
    EXPECT_EQ(mm.slots[3].destination, 0);
    for (int d = 1; d < tul::ModMatrix::kDestinations; ++d)
        EXPECT_EQ(mm.destinations[d].value, mm.destinations[d].base) << d;
}

// --- level meter ----------------------------------------------------------------

TEST(LevelMeter, PeakAndReader) {
    // PeakAndReader relies on the default decay of 0.3.
    tul::VU vu; // decay 0.3
    alignas(16) float b[16] = {0.1f, -0.9f, 0.5f, kNaN};
    // With no input pointer the scan does nothing.
    vu.scanInput(); // no input: nothing
    EXPECT_EQ(vu.peak.load(), 0.0f);
    vu.input = b;
    vu.scanInput();
    // The peak is the largest magnitude in the block. The NaN at index 3 is passed over, so it is
    // 0.9.
    EXPECT_EQ(vu.peak.load(), 0.9f);
    b[1] = 0.2f;
    vu.scanInput(); // only raises
    EXPECT_EQ(vu.peak.load(), 0.9f);

    // The display maps 80 dB onto 0..1 as 1 + log10(level) / 4. Reading also takes the peak,
    // leaving it at 0.
    EXPECT_NEAR(vu.read(), 1.0f + std::log10(0.9f) / 4.0f, 1e-6f);
    EXPECT_EQ(vu.level, 0.9f);
    EXPECT_EQ(vu.hold, 0.9f);
    EXPECT_EQ(vu.peak.load(), 0.0f);

    // No new peak: the level decays by the factor, the hold stays.
    vu.read();
    // With no new peak the level falls to 0.9 × (1 − 0.3) = 0.63, while the hold keeps 0.9.
    EXPECT_NEAR(vu.level, 0.63f, 1e-6f);
    EXPECT_EQ(vu.hold, 0.9f);

    tul::VU fast(0.07f);
    float loud[16] = {3.0f};
    fast.input = loud;
    fast.scanInput();
    // 3.0 would display as 1.12, so the display is clamped to 1.
    EXPECT_EQ(fast.read(), 1.0f); // display limited to 0..1
    float tiny[16] = {1e-7f};
    tul::VU quiet;
    quiet.input = tiny;
    quiet.scanInput();
    // 1e-7 is 140 dB down, below the 80 dB floor, so it displays as 0.
    EXPECT_EQ(quiet.read(), 0.0f);
}

// --- scope ----------------------------------------------------------------------

namespace {

// Left samples count up from start, one per sample across blocks, and right is their negative, so
// every sample's position can be read back from its value.
void feed(tul::Scope& s, int blocks, int channel = 2, float pitch = 60.0f, int start = 0) {
    alignas(16) float l[16], r[16];
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < 16; ++i) {
            l[i] = static_cast<float>(start + 16 * b + i);
            r[i] = -l[i];
        }
        s.run16(l, r, pitch, channel, nullptr);
    }
}

} // namespace

TEST(ScopeCapture, RingsFollowTheSelectedChannel) {
    auto s = std::make_unique<tul::Scope>();
    ASSERT_TRUE(s->hasStorage());
    // The frame store starts on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s->minimum[0]) % 16, 0u);

    // Only the selected channel, 2, is captured.
    feed(*s, 10, 4); // another channel: nothing
    EXPECT_EQ(s->ringWrite.load(), 0);
    EXPECT_EQ(s->ringLeft[0].load(), 0.0f);

    feed(*s, 3);
    EXPECT_EQ(s->ringWrite.load(), 48);
    float l[64], r[64];
    // readRings returns the newest samples oldest first: after 48 samples, the 32 newest are 16 to
    // 47.
    ASSERT_EQ(s->readRings(l, r, 32), 32);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(l[i], 16.0f + i);
        EXPECT_EQ(r[i], -16.0f - i);
    }

    // After 65,536 samples the write position is back where it started.
    feed(*s, 4096 - 3, 2, 60.0f, 48);
    EXPECT_EQ(s->ringWrite.load(), 0);
    ASSERT_EQ(s->readRings(l, r, 4), 4);
    EXPECT_EQ(l[3], 65535.0f);
    EXPECT_EQ(l[0], 65532.0f);

    // A switched-off scope writes nothing.
    s->switchedOn = false;
    feed(*s, 5);
    EXPECT_EQ(s->ringWrite.load(), 0);
}

TEST(ScopeCapture, MinMaxPointsAndFrames) {
    auto s = std::make_unique<tul::Scope>();
    // At the default decimation of 256, the 256 samples make one point of left 0..255 and right
    // −255..0. Closing a point resets the running extremes to ±1e6.
    feed(*s, 16); // 256 samples: one point
    EXPECT_EQ(s->writePoint, 1);
    EXPECT_EQ(s->minimum[0][0], 0.0f);
    EXPECT_EQ(s->maximum[0][0], 255.0f);
    EXPECT_EQ(s->minimum[1][0], -255.0f);
    EXPECT_EQ(s->maximum[1][0], 0.0f);
    EXPECT_EQ(s->runningMin[0], 1000000.0f);
    EXPECT_EQ(s->runningMax[2], -1000000.0f);

    // Decimation 1: every sample is a point; a full frame flips the frame
    // and, free running, keeps capturing.
    s->decimation = 1;
    s->restart();
    // At decimation 1, one frame takes kPointsPerFrame / 16 blocks. Completing it flips
    // currentFrame to 1 and restarts writePoint; free running keeps capturing.
    feed(*s, tul::Scope::kPointsPerFrame / 16);
    EXPECT_TRUE(s->frameReady);
    EXPECT_EQ(s->currentFrame, 1);
    EXPECT_EQ(s->writePoint, 0);
    EXPECT_EQ(s->capturing, 1);
    EXPECT_EQ(s->minimum[0][7], 7.0f);
    EXPECT_EQ(s->maximum[1][7], -7.0f);
    feed(*s, 1, 2, 60.0f, 5000);
    // Frame 1 lies right after frame 0 in the same arrays, so its point 3 is at kPointsPerFrame +
    // 3.
    EXPECT_EQ(s->maximum[0][tul::Scope::kPointsPerFrame + 3], 5003.0f);
}

TEST(ScopeCapture, PointsAcrossBlocksAfterALoweredDecimationAndOverSilence) {
    auto s = std::make_unique<tul::Scope>();
    // Decimation 3: points of samples 3k to 3k + 2, across block ends.
    s->decimation = 3;
    feed(*s, 2);
    EXPECT_EQ(s->writePoint, 10);
    EXPECT_EQ(s->sampleCount, 2);
    EXPECT_EQ(s->minimum[0][9], 27.0f);
    EXPECT_EQ(s->maximum[0][9], 29.0f);
    EXPECT_EQ(s->minimum[1][9], -29.0f);
    EXPECT_EQ(s->maximum[1][9], -27.0f);
    EXPECT_EQ(s->minimum[0][5], 15.0f); // samples 15 to 17: two blocks
    EXPECT_EQ(s->runningMin[0], 30.0f);
    EXPECT_EQ(s->runningMax[0], 31.0f);

    // 16 samples into a point of 256, the decimation drops to 3: the next
    // sample ends that point, the block's other 15 make five more.
    s->decimation = 256;
    s->restart();
    feed(*s, 1);
    // The point started at decimation 256 closes on sample 100, so it spans 0 to 100. Samples 101
    // to 115 then make five points of three each, leaving none pending.
    s->decimation = 3;
    feed(*s, 1, 2, 60.0f, 100);
    EXPECT_EQ(s->writePoint, 6);
    EXPECT_EQ(s->sampleCount, 0);
    EXPECT_EQ(s->minimum[0][0], 0.0f);
    EXPECT_EQ(s->maximum[0][0], 100.0f);
    EXPECT_EQ(s->minimum[0][1], 101.0f);
    EXPECT_EQ(s->maximum[0][5], 115.0f);
    EXPECT_EQ(s->runningMin[0], 1000000.0f);

    // Points over silence: a point of +0 only holds +0; where -0 comes
    // first the extremes keep its sign, as equal values do not replace it.
    s->decimation = 32;
    s->restart();
    alignas(16) float zeros[16] = {}, negZeros[16], ramp[16];
    for (int i = 0; i < 16; ++i) {
        negZeros[i] = i < 3 ? -0.0f : 0.0f;
        ramp[i] = 1.0f + i;
    }
    s->run16(ramp, zeros, 60.0f, 2);
    s->run16(zeros, zeros, 60.0f, 2);
    s->run16(negZeros, zeros, 60.0f, 2);
    s->run16(zeros, negZeros, 60.0f, 2);
    ASSERT_EQ(s->writePoint, 2);
    EXPECT_EQ(s->minimum[0][0], 0.0f);
    EXPECT_FALSE(std::signbit(s->minimum[0][0]));
    EXPECT_EQ(s->maximum[0][0], 16.0f);
    EXPECT_FALSE(std::signbit(s->maximum[1][0]));
    EXPECT_TRUE(std::signbit(s->minimum[0][1]));
    EXPECT_TRUE(std::signbit(s->maximum[0][1]));
    EXPECT_FALSE(std::signbit(s->minimum[1][1]));
}

TEST(ScopeCapture, TriggeredModeStopsAfterAFrameAndRestartsOnPhase) {
    auto s = std::make_unique<tul::Scope>();
    s->mode = tul::Scope::kModeTriggered;
    s->decimation = 1;
    // MIDI note 60 sets phaseIncrement to its frequency over the 44100 Hz rate.
    feed(*s, 1, 2, 60.0f);
    // Middle C: about 261.63 Hz at the engine rate (44100 here).
    EXPECT_NEAR(s->phaseIncrement, 261.6256f / 44100.0f, 2e-5f);
    // The rest of one frame. A triggered capture then stops and marks the frame ready.
    feed(*s, tul::Scope::kPointsPerFrame / 16 - 1);
    EXPECT_EQ(s->capturing, 0);
    EXPECT_TRUE(s->frameReady);
    const int before = s->writePoint;
    // The next phase wrap starts a capture again.
    feed(*s, 20, 2, 60.0f);
    EXPECT_EQ(s->capturing, 1);
    EXPECT_GT(s->writePoint, before);

    s->restart();
    EXPECT_EQ(s->writePoint, 0);
    EXPECT_EQ(s->phase, 0.0f);
    // Pitches far outside the range (and NaN) are clamped.
    feed(*s, 1, 2, kNaN);
    EXPECT_TRUE(std::isfinite(s->phaseIncrement));
    feed(*s, 1, 2, 1e30f);
    EXPECT_TRUE(std::isfinite(s->phaseIncrement));
}

// Pages never written stay out of resident memory. Nine switched-off scopes and nine masters, each
// fed 100 blocks, must stay under 16 MiB.
TEST(ScopeCapture, UntouchedStorageCostsNoResidentMemory) {
    tul::Param::Init();
    const long before = sv1test::residentBytes();
    ASSERT_GT(before, 0);
    std::vector<std::unique_ptr<tul::Scope>> scopes;
    std::vector<std::unique_ptr<tul::Master>> masters;
    for (int i = 0; i < 9; ++i) {
        scopes.push_back(std::make_unique<tul::Scope>());
        scopes.back()->switchedOn = false; // as every part's scope
        masters.push_back(std::make_unique<tul::Master>());
        feed(*scopes.back(), 100);
    }
    const long parts = sv1test::residentBytes() - before;
    // Nine frame stores would be 336 MB if touched.
    EXPECT_LT(parts, 16L << 20) << parts;

    // A scope that runs touches its rings and the frame pages it writes.
    tul::Scope analyzer;
    // 65,536 samples fill both rings once; together with the frame pages written, the running
    // scope must stay under 4 MiB.
    feed(analyzer, 4096);
    const long running = sv1test::residentBytes() - before - parts;
    EXPECT_LT(running, 4L << 20) << running;
}

TEST(ScopeCapture, RingsOnlyKeepsTheSameRingsAndNoFramePage) {
    tul::Param::Init();
    auto full = std::make_unique<tul::Scope>();
    // full is built before the baseline, so only the ringsOnly scope's pages are measured.
    const long before = sv1test::residentBytes();
    auto rings = std::make_unique<tul::Scope>(tul::Scope::Pages::resident, tul::Scope::Keeps::ringsOnly);
    // Only the two rings (512 KB) are brought in, not the 24 MB of frames a
    // resident capture writes.
    const long resident = sv1test::residentBytes() - before;
    EXPECT_LT(resident, 4L << 20) << resident;

    feed(*full, 300);
    // Both scopes get the same 4800 samples, so their ring contents must match exactly.
    feed(*rings, 300);
    EXPECT_EQ(rings->ringWrite.load(), full->ringWrite.load());
    std::vector<float> fl(4800), fr(4800), rl(4800), rr(4800);
    ASSERT_EQ(full->readRings(fl.data(), fr.data(), 4800), 4800);
    ASSERT_EQ(rings->readRings(rl.data(), rr.data(), 4800), 4800);
    EXPECT_EQ(rl, fl);
    EXPECT_EQ(rr, fr);

    EXPECT_EQ(full->maximum[0][0], 255.0f);
    // ringsOnly builds no points: the point index, the frame and the running maximum all stay at
    // their initial values.
    EXPECT_EQ(rings->writePoint, 0);
    EXPECT_EQ(rings->maximum[0][0], 0.0f);
    EXPECT_EQ(rings->runningMax[0], -1000000.0f);
}

// The user velocity tables as a note hears them: an instrument whose
// velocity curve is "User 1" to "User 4" plays each velocity as that table's
// entry, and the other curves leave the velocity as it came.
#include "support/kernelrig.h"
#include "synth/synthmod.h"

#include <gtest/gtest.h>

#include <cmath>

using sv1test::KernelRig;
namespace pid = tul::pid;

namespace {

constexpr int kVelocity = 100;

// RMS of the left output of instrument 1 holding note 60 at kVelocity, once
// its level has settled, with the level following velocity squared alone
// (envelope amount 0, velocity amount full).
double levelOf(int curve, int table, int entry) {
    KernelRig rig(1);
    rig.set(pid::InstVeloCurve, static_cast<float>(curve));
    rig.set(pid::AmpEnvAmnt, 0.5f);
    rig.set(pid::AmpEnvVelAmnt, 1.0f);
    tul::storeTableByte(rig.kernel->synthData.userVelocities[table][kVelocity], static_cast<std::uint8_t>(entry));
    rig.on(60, kVelocity);
    rig.blocks(4000); // 0.26 s: past the attack and the smoothing
    double sum = 0.0;
    constexpr int kBlocks = 4000;
    for (int b = 0; b < kBlocks; ++b) {
        rig.block();
        for (float s : rig.left)
            sum += static_cast<double>(s) * s;
    }
    return std::sqrt(sum / (kBlocks * DSPKernel::kBlock));
}

} // namespace

TEST(VelocityCurve, AUserCurvePlaysTheVelocityItsTableGives) {
    const double plain = levelOf(0, 0, kVelocity); // "Linear+": the velocity as played
    ASSERT_GT(plain, 1e-3);
    struct Case {
        int curve, table, entry;
        double level; // relative to the plain note
    };
    const Case cases[] = {
        {6, 0, 50, 0.25},    // "User 1": velocity 100 plays as 50, a quarter of the level
        {9, 3, 50, 0.25},    // "User 4" reads table 4
        {7, 1, 127, 1.6129}, // "User 2": (127 / 100)^2
        {6, 1, 50, 1.0},     // "User 1" with table 2 changed: table 1 still plays 100
        {0, 0, 50, 1.0},     // "Linear+" never reads the tables
        {6, 0, 200, 1.6129}, // an entry above 127 plays as 127
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "curve " << c.curve << " table " << c.table << " entry " << c.entry);
        EXPECT_NEAR(levelOf(c.curve, c.table, c.entry) / plain, c.level, 0.03 * c.level);
    }
}

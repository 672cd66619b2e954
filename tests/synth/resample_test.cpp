/*
 * Tests the stream resampler that turns engine-rate audio into host-rate audio, the shared sinc
 * table it convolves with, and the host-rate output that puts an anti-alias filter in front of it.
 * Every test feeds the resampler through a pull callback that numbers each engine frame it
 * delivers and counts its calls, so buffer bookkeeping can be tied to exact engine frames. Probe
 * reaches protected state to force the failure paths. The silence tests run an instance with the
 * shortcut beside one without it and compare their outputs bit for bit. The HostRateOutput tests
 * set the global dsp::dsp_sample_rate before preparing any output.
 */
#include "support/capture.h"
#include "synth/dsp.h"
#include "synth/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using sv1test::logRingContents;
using sv1test::StdoutCapture;

namespace {

constexpr double kPi = 3.141592653589793;

// Engine-rate source that knows the frame number of every frame it delivers
// (the first pulled frame is engine frame 0).
struct Source {
    // Engine frame number of the next frame to be delivered; after each request, bufferStart() +
    // inBufferFramesFilled() must equal it.
    long frame = 0;
    // Number of pull invocations, so a test can show that a refused or failed request pulled
    // nothing.
    int calls = 0;
    // Captureless lambdas, so they convert to plain function pointers; the defaults deliver
    // silence on both channels.
    double (*left)(long) = [](long) { return 0.0; };
    double (*right)(long) = [](long) { return 0.0; };

    // Fills n frames of both channels and advances frame once per frame, so consecutive pulls
    // continue the same stream without gaps.
    static void pull(float* l, float* r, int n, void* self) {
        auto* s = static_cast<Source*>(self);
        ++s->calls;
        for (int i = 0; i < n; ++i, ++s->frame) {
            l[i] = static_cast<float>(s->left(s->frame));
            r[i] = static_cast<float>(s->right(s->frame));
        }
    }
};

// Reaches the resampler's state to drive it into its inconsistency paths.
struct Probe : StreamResample {
    using StreamResample::inBufferFramesFilled_;
    using StreamResample::position_;
};

// Bit pattern of a float: +0 and -0 differ.
std::uint32_t bitsOf(float x) {
    // memcpy reads the bits without breaking strict aliasing, unlike a pointer cast.
    std::uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Reference value for one table entry: a Kaiser-windowed sinc with cutoff 0.7, window half-width
// 10 frames and shape 9. At x = 0 it returns 0.7, the limit of sin(0.7πx)/(πx), and outside |x| ≤
// 10 the window is zero.
double sincEntry(double x) {
    const double sinc = x == 0.0 ? 0.7 : std::sin(0.7 * kPi * x) / (kPi * x);
    const double h = x / 10.0;
    const double window =
        std::fabs(h) <= 1.0 ? std::cyl_bessel_i(0.0, 9.0 * std::sqrt(1.0 - h * h)) / std::cyl_bessel_i(0.0, 9.0) : 0.0;
    return window * sinc;
}

} // namespace

// Checks the header and samples eight phases, both ends and the midpoint 65536 among them. Row p
// holds 21 taps for offsets x = (j - 9) - p/131072, so tap 9 of phase 0 sits at x = 0 and gives
// exactly 0.7.
TEST(SincTable, HeaderAndEntries) {
    const auto& table = dsp::sStreamResampleSinc;
    EXPECT_EQ(table.taps, 21);
    EXPECT_EQ(table.log2Phases, 17);
    EXPECT_EQ(table.phases, 131072);
    const float* rows = table.rows();
    EXPECT_EQ(rows[9], 0.7f); // phase 0, centre tap
    for (int p : {0, 1, 4096, 65535, 65536, 65537, 100000, 131071}) {
        double dc = 0.0;
        for (int j = 0; j < 21; ++j) {
            const double x = (j - 9) - p / 131072.0;
            EXPECT_NEAR(rows[p * 21 + j], sincEntry(x), 2e-6) << "phase " << p << " tap " << j;
            dc += rows[p * 21 + j];
        }
        // Tap 20 lies at x = 11 - p/131072, which is above 10 for every phase (p = 131071 still
        // gives about 10.0000076), so the window makes it zero.
        EXPECT_EQ(rows[p * 21 + 20], 0.0f);
        // The taps of each phase sum to about 1, which keeps a constant input at unity gain.
        EXPECT_NEAR(dc, 1.0, 2e-5) << "phase " << p;
    }
}

// Every float of the table as the output the tests pin was made with: the
// FNV-1a hash of its 11 MB, built once by the first user and again here.
TEST(SincTable, EveryEntryIsTheFloatItAlwaysWas) {
    // Expected FNV-1a hash of the whole table; both the shared table and a fresh build must
    // produce it.
    constexpr std::uint64_t kPinned = 0x8d26f30eee7eb044ull;
    const auto hash = [](const float* rows) {
        std::uint64_t h = 1469598103934665603ull;
        const auto* bytes = reinterpret_cast<const unsigned char*>(rows);
        // Hashes 131072 phases × 21 taps × sizeof(float) bytes, one byte at a time.
        for (std::size_t i = 0; i < std::size_t{131072} * 21 * sizeof(float); ++i) {
            h ^= bytes[i];
            h *= 1099511628211ull;
        }
        return h;
    };
    EXPECT_EQ(hash(dsp::sStreamResampleSinc.rows()), kPinned);
    // Prefilled with -1, so any entry the builder leaves unwritten changes the hash.
    std::vector<float> again(std::size_t{131072} * 21, -1.0f);
    dsp::buildStreamResampleSincRows(again.data());
    EXPECT_EQ(hash(again.data()), kPinned);
}

// Four threads released together race on the table's first use. Each must see the same pointer and
// the same sum over every 97th entry, which would differ if one of them read a table that was
// still being built.
TEST(SincTable, ConcurrentFirstUseSeesOneCompleteTable) {
    std::atomic<bool> go{false};
    const float* seen[4] = {};
    double sums[4] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Busy-waits so that all threads reach rows() as close together as possible.
            while (!go.load()) {
            }
            seen[t] = dsp::sStreamResampleSinc.rows();
            for (int i = 0; i < 131072 * 21; i += 97)
                sums[t] += seen[t][i];
        });
    }
    go = true;
    for (auto& th : threads)
        th.join();
    for (int t = 1; t < 4; ++t) {
        EXPECT_EQ(seen[t], seen[0]);
        EXPECT_EQ(sums[t], sums[0]);
    }
    // A non-zero sum rules out every thread agreeing on an unfilled table.
    EXPECT_NE(sums[0], 0.0);
}

// At 250,000 Hz the ratio is exactly 1, and at 44,100 Hz it is 44100/250000 = 0.1764. After setup
// the history holds ten frames before engine frame 0, hence bufferStart -10 with ten frames
// filled.
TEST(StreamResample, SetUpRatioAndStreamBookkeeping) {
    Source src;
    auto rs = std::make_unique<StreamResample>();
    rs->setup(250000.0, &Source::pull, &src);
    EXPECT_EQ(rs->ratio(), 1.0f);
    rs->setup(44100.0, &Source::pull, &src);
    EXPECT_EQ(rs->ratio(), 0.1764f);
    EXPECT_EQ(rs->position(), 0.0);
    EXPECT_EQ(rs->bufferStart(), -10);
    EXPECT_EQ(rs->inBufferFramesFilled(), 10);

    // Engine frames per host frame, taken from the float ratio as stored: about 5.669, so an
    // 8-frame request advances about 45.35 frames.
    const double step = 1.0 / static_cast<double>(0.1764f);
    float l[8], r[8];
    for (int request = 1; request <= 200; ++request) {
        const double before = rs->position();
        rs->resample(l, r, 8);
        EXPECT_NEAR(rs->position() - before, 8 * step, 1e-9);
        // The buffers hold exactly the frames the request read, and the source
        // was asked for each engine frame once, in order.
        EXPECT_EQ(rs->bufferStart(), static_cast<long>(std::floor(before)) - 10);
        // The request's span of about 45.35 frames, plus the kernel's reach on both sides, gives
        // 67 or 68 frames depending on where the fractional start falls.
        EXPECT_TRUE(rs->inBufferFramesFilled() == 67 || rs->inBufferFramesFilled() == 68);
        // The buffer ends exactly at the next frame the source would deliver, so no frame was
        // skipped or pulled twice.
        EXPECT_EQ(rs->bufferStart() + rs->inBufferFramesFilled(), src.frame);
    }
    EXPECT_NEAR(rs->position(), 200 * 8 * step, 1e-6);
    EXPECT_NEAR(8 * step, 45.35, 0.01);
    EXPECT_EQ(rs->failureCount(), 0);
}

// An impulse at engine frame 50 with ratio 1 makes each output frame read one tap of phase 0.
// Output i takes tap 60 - i, so i = 51 hits the centre tap 9 (0.7) and i = 52 hits tap 8, at x =
// -1.
TEST(StreamResample, AtEngineRateTheOutputIsTheLowPassedInputOneFrameLate) {
    Source src;
    src.left = [](long n) { return n == 50 ? 1.0 : 0.0; };
    src.right = [](long n) { return n == 50 ? -0.5 : 0.0; };
    auto rs = std::make_unique<StreamResample>();
    rs->setup(250000.0, &Source::pull, &src);
    std::vector<float> l(96), r(96);
    for (int s = 0; s < 96; s += 8)
        rs->resample(l.data() + s, r.data() + s, 8);
    const float* row0 = dsp::sStreamResampleSinc.rows();
    for (int i = 0; i < 96; ++i) {
        // Output frame i is centred on engine frame i - 1.
        const int tap = 60 - i;
        // Outside taps 0 to 20 the impulse is beyond the kernel, so the output is exactly zero.
        const float expected = tap >= 0 && tap < 21 ? row0[tap] : 0.0f;
        EXPECT_EQ(l[i], expected) << i;
        // The right impulse is -0.5, so it scales the same taps.
        EXPECT_EQ(r[i], -0.5f * expected) << i;
    }
    EXPECT_EQ(l[51], 0.7f);
    EXPECT_NEAR(l[52], sincEntry(-1.0), 1e-6);
}

// Constant inputs of 1 and -0.25 must come out unchanged once the kernel lies wholly on the
// stream. This holds for host rates below, at and above the engine rate.
TEST(StreamResample, DcGainIsUnityAtEveryRateAndTheStreamStartsFromSilence) {
    for (double rate : {44100.0, 48000.0, 96000.0, 250000.0, 384000.0}) {
        Source src;
        src.left = [](long) { return 1.0; };
        src.right = [](long) { return -0.25; };
        auto rs = std::make_unique<StreamResample>();
        rs->setup(rate, &Source::pull, &src);
        std::vector<float> l(800), r(800);
        for (int s = 0; s < 800; s += 8)
            rs->resample(l.data() + s, r.data() + s, 8);
        // The zeros in front of the stream blend into the first frames.
        EXPECT_GT(l[0], 0.0f) << rate;
        // Frame 0 is centred near the stream's start, so the ten zero history frames pull it below
        // half of the input.
        EXPECT_LT(l[0], 0.5f) << rate;
        // The test treats frame 24 onward as settled at every rate tested.
        for (int i = 24; i < 800; ++i) {
            ASSERT_NEAR(l[i], 1.0, 2e-5) << rate << " frame " << i;
            ASSERT_NEAR(r[i], -0.25, 1e-5) << rate << " frame " << i;
        }
    }
}

// Three runs start at position 5, just below it within one phase step (1/131072 ≈ 7.6e-6 of a
// frame), and about 6.5 steps below it. The first two must give identical output. The third uses a
// different phase, yet stays within 1e-3, because the wave changes little over 5e-5 of a frame.
TEST(StreamResample, PositionJustBelowAnIntegerReadsTheNextFrameAtPhaseZero) {
    auto wave = [](long n) { return std::sin(0.05 * n) + 0.3 * std::cos(0.31 * n); };
    std::vector<float> outputs[3];
    const double positions[3] = {5.0, 5.0 - 5e-6, 5.0 - 5e-5};
    for (int c = 0; c < 3; ++c) {
        Source src;
        src.left = wave;
        auto probe = std::make_unique<Probe>();
        probe->setup(250000.0, &Source::pull, &src);
        // Set after setup and before any request, so the first request starts from this position.
        probe->position_ = positions[c];
        outputs[c].resize(8);
        float r[8];
        probe->resample(outputs[c].data(), r, 8);
        EXPECT_EQ(probe->failureCount(), 0);
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    // Further below, the kernel's last phase is used instead.
    EXPECT_NE(outputs[0], outputs[2]);
    EXPECT_NEAR(outputs[0][0], outputs[2][0], 1e-3);
}

// Zero, negative, NaN, vanishingly small, huge and infinite host rates are all refused. A request
// then zeroes its output, leaves the position at 0 and never calls the source.
TEST(StreamResample, RefusedRatiosWriteSilenceWithoutPullingAnything) {
    for (double rate : {0.0, -48000.0, std::nan(""), 1e-35, 1e300, HUGE_VAL}) {
        Source src;
        auto rs = std::make_unique<StreamResample>();
        rs->setup(rate, &Source::pull, &src);
        float l[8], r[8];
        // Prefilled with 9, so the zeros prove the request wrote them.
        std::fill(l, l + 8, 9.0f);
        std::fill(r, r + 8, 9.0f);
        rs->resample(l, r, 8);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(l[i], 0.0f) << rate;
            EXPECT_EQ(r[i], 0.0f) << rate;
        }
        EXPECT_EQ(src.calls, 0) << rate;
        EXPECT_EQ(rs->position(), 0.0) << rate;
    }
}

// Each case corrupts the position or fill count, or asks for too many frames, to trip one
// consistency check. The message must go to the log ring with a [0] prefix and not to stdout. The
// failure count becomes 1, nothing is pulled and the output is silence.
TEST(StreamResample, FailedRequestsAreLoggedNotPrintedAndLeaveSilence) {
    struct Case {
        double position;
        int filled; // -1: as set up
        int n;
        const char* message;
    };
    // -100 lies before the buffer and 1e6 and 1e300 lie beyond it. 16000 filled frames leave a
    // negative load. 3000 host frames at 0.1764 need about 3000 × 5.67 ≈ 17,000 engine frames.
    const Case cases[] = {
        {-100.0, -1, 8, "StreamResample::resample: inPos > minInPos\n"},
        {NAN, -1, 8, "StreamResample::resample: inPos > minInPos\n"},
        {1e6, -1, 8, "StreamResample::resample: toSkip > inBufferFramesFilled\n"},
        {1e300, -1, 8, "StreamResample::resample: toSkip > inBufferFramesFilled\n"},
        {0.0, 16000, 8, "StreamResample::resample: inToLoad < 0\n"},
        {0.0, -1, 3000, "StreamResample::resample: inToLoad + inBufferFramesFilled > inBufferMaxFrames\n"},
        {0.0, -1, 1 << 20, "StreamResample::resample: inToLoad + inBufferFramesFilled > inBufferMaxFrames\n"},
    };
    for (const Case& c : cases) {
        Source src;
        src.left = [](long) { return 0.5; };
        auto probe = std::make_unique<Probe>();
        probe->setup(44100.0, &Source::pull, &src);
        probe->position_ = c.position;
        // A value of -1 keeps the fill count that setup left.
        if (c.filled >= 0)
            probe->inBufferFramesFilled_ = c.filled;

        std::vector<float> l(c.n, 7.0f), r(c.n, 7.0f);
        // Taken before the request, so the comparison shows that exactly one line was appended.
        const std::string before = logRingContents();
        StdoutCapture out;
        probe->resample(l.data(), r.data(), c.n);
        EXPECT_EQ(out.text(), "") << c.message;
        EXPECT_EQ(logRingContents(), before + "[0] " + c.message);
        EXPECT_EQ(probe->failureCount(), 1) << c.message;
        EXPECT_EQ(src.calls, 0) << c.message;
        for (int i = 0; i < c.n; ++i) {
            ASSERT_EQ(l[i], 0.0f) << c.message;
            ASSERT_EQ(r[i], 0.0f) << c.message;
        }
        // The position does not move: the next request tries again.
        if (std::isnan(c.position))
            EXPECT_TRUE(std::isnan(probe->position()));
        else
            EXPECT_EQ(probe->position(), c.position) << c.message;
    }
}

// A failed oversized request must leave no state behind. Later ordinary requests continue from
// position 0 with no further failures and deliver the constant input.
TEST(StreamResample, RequestAfterAnOversizedOneCarriesOn) {
    Source src;
    src.left = [](long) { return 1.0; };
    auto rs = std::make_unique<StreamResample>();
    rs->setup(44100.0, &Source::pull, &src);
    std::vector<float> l(16384), r(16384);
    rs->resample(l.data(), r.data(), 3000); // needs more than 16,384 engine frames
    EXPECT_EQ(rs->failureCount(), 1);
    EXPECT_EQ(rs->position(), 0.0);
    for (int i = 0; i < 40; ++i)
        rs->resample(l.data(), r.data(), 8);
    EXPECT_EQ(rs->failureCount(), 1);
    EXPECT_NEAR(l[7], 1.0, 2e-5);
    // The largest request that fits: 16,384 engine frames at 250,000 Hz.
    rs->setup(250000.0, &Source::pull, &src);
    // At ratio 1, a request of n frames needs n + 21 engine frames in a 16,384-frame buffer.
    // 16,363 + 21 = 16,384 just fits, while 16,364 + 21 exceeds it and counts a second failure.
    rs->resample(l.data(), r.data(), 16384 - 21);
    EXPECT_EQ(rs->failureCount(), 1);
    rs->resample(l.data(), r.data(), 16384 - 20);
    EXPECT_EQ(rs->failureCount(), 2);
}

// Feeds a 1 kHz sine on the left and a 5 kHz sine on the right at the engine rate, then measures
// frequency and level at each host rate. The global engine rate is set before any output is
// prepared.
TEST(HostRateOutput, SinesKeepTheirFrequencyAndLevelAtCommonHostRates) {
    dsp::dsp_sample_rate = 250000.0;
    for (double rate : {44100.0, 48000.0, 96000.0, 250000.0}) {
        Source src;
        src.left = [](long n) { return 0.5 * std::sin(2.0 * kPi * 1000.0 * n / 250000.0); };
        src.right = [](long n) { return 0.25 * std::sin(2.0 * kPi * 5000.0 * n / 250000.0); };
        auto out = std::make_unique<dsp::HostRateOutput>();
        out->prepare(rate, &Source::pull, &src);
        // The first 20 ms are dropped, so the filter and resampler have settled before measuring.
        const int settle = static_cast<int>(rate * 0.02);
        const int span = static_cast<int>(rate * 0.2); // whole periods of both sines
        std::vector<float> l(settle + span), r(settle + span);
        out->process(l.data(), r.data(), settle + span);
        EXPECT_EQ(out->resampler().failureCount(), 0);

        struct Channel {
            const std::vector<float>* y;
            double hz;
            double amplitude;
        };
        for (const Channel& ch : {Channel{&l, 1000.0, 0.5}, Channel{&r, 5000.0, 0.25}}) {
            const std::vector<float>& y = *ch.y;
            // Frequency from the first and last rising zero crossings.
            double first = -1.0, last = -1.0;
            int crossings = 0;
            double energy = 0.0;
            for (int i = settle; i < settle + span; ++i) {
                energy += static_cast<double>(y[i]) * y[i];
                if (i + 1 < settle + span && y[i] < 0.0f && y[i + 1] >= 0.0f) {
                    // Linear interpolation between the two samples around the crossing gives a
                    // sub-frame time. For example, y = -0.1 then 0.3 puts the crossing 0.25 frames
                    // after i.
                    const double t = i + y[i] / (static_cast<double>(y[i]) - y[i + 1]);
                    if (first < 0.0)
                        first = t;
                    last = t;
                    ++crossings;
                }
            }
            // crossings - 1 whole periods lie between the first and last crossing. Dividing that
            // by their distance in seconds gives the frequency, which must be within 2 ppm.
            const double hz = (crossings - 1) / ((last - first) / rate);
            EXPECT_NEAR(hz, ch.hz, ch.hz * 2e-6) << rate;

            // Level: the anti-alias filter's two critically damped sections
            // below 250,000 Hz, nothing at it.
            double expected = ch.amplitude;
            if (rate < 250000.0) {
                // Filter coefficient for a cutoff at half the host rate, expressed as a fraction
                // of the engine rate.
                const double g = dsp::StateVar_12_24_StereoFilter::prewarp(static_cast<float>(rate / 500000.0));
                // Bilinear-warped frequency relative to the cutoff. Each critically damped section
                // scales the amplitude by 1/(1 + x²).
                const double x = std::tan(kPi * ch.hz / 250000.0) / g;
                expected /= (1.0 + x * x) * (1.0 + x * x);
            }
            // A sine of amplitude A has a mean square of A²/2, so sqrt(2·energy/span) recovers A.
            const double level = std::sqrt(2.0 * energy / span);
            EXPECT_NEAR(20.0 * std::log10(level / expected), 0.0, 0.002) << rate << " " << ch.hz;
        }
    }
}

// Compares a resampler with the silence shortcut against one without it, request by request and
// bit by bit, including the sign of zero. The request size cycles through 8, 8, 3, 8, 1 and 5
// frames.
TEST(StreamResample, SilenceShortcutGivesTheFloatsOfTheConvolution) {
    // Single-frame impulses 151 frames apart (more than a request's span, so
    // the history runs empty between them) in silence with zeros of both
    // signs; the right channel's impulses lie three frames later.
    Source sources[2];
    for (Source& src : sources) {
        src.left = [](long n) { return n >= 400 && (n - 400) % 151 == 0 ? 0.75 : (n % 5 == 0 ? -0.0 : 0.0); };
        src.right = [](long n) { return n >= 400 && (n - 400) % 151 == 3 ? -0.5 : (n % 7 == 0 ? -0.0 : 0.0); };
    }
    const int sizes[] = {8, 8, 3, 8, 1, 5};
    for (double rate : {44100.0, 48000.0}) {
        auto fast = std::make_unique<StreamResample>();
        auto full = std::make_unique<StreamResample>();
        full->setSkipSilence(false);
        // Rebuilding the sources resets frame and calls for each rate while keeping the same
        // signals.
        sources[0] = Source{0, 0, sources[0].left, sources[0].right};
        sources[1] = Source{0, 0, sources[1].left, sources[1].right};
        fast->setup(rate, &Source::pull, &sources[0]);
        full->setup(rate, &Source::pull, &sources[1]);
        constexpr int kFrames = 1200; // about 40 impulses
        std::vector<float> l[2], r[2];
        for (int k = 0; k < 2; ++k) {
            l[k].assign(kFrames, 9.0f);
            r[k].assign(kFrames, 9.0f);
        }
        int sounding = 0;
        for (int done = 0, request = 0; done < kFrames; ++request) {
            const int n = std::min(sizes[request % 6], kFrames - done);
            fast->resample(l[0].data() + done, r[0].data() + done, n);
            full->resample(l[1].data() + done, r[1].data() + done, n);
            // Position and buffer bookkeeping must match exactly, so the shortcut advances the
            // stream just as the full path does.
            ASSERT_EQ(fast->position(), full->position()) << rate << " request " << request;
            ASSERT_EQ(fast->bufferStart(), full->bufferStart()) << rate << " request " << request;
            ASSERT_EQ(fast->inBufferFramesFilled(), full->inBufferFramesFilled()) << rate << " request " << request;
            for (int i = done; i < done + n; ++i) {
                ASSERT_EQ(bitsOf(l[0][i]), bitsOf(l[1][i])) << rate << " frame " << i;
                ASSERT_EQ(bitsOf(r[0][i]), bitsOf(r[1][i])) << rate << " frame " << i;
                sounding += l[0][i] != 0.0f;
            }
            done += n;
        }
        EXPECT_GT(sounding, 0) << rate;
        EXPECT_EQ(full->skippedFrames(), 0) << rate;
        // More than the 400 silent frames at the start: the shortcut also
        // runs between the impulses.
        EXPECT_GT(fast->skippedFrames(), 400 * 4e-6 * rate + 200) << rate;
        // Both sources must have been pulled the same number of frames.
        EXPECT_EQ(sources[0].frame, sources[1].frame) << rate;
    }
}

// Runs the same bit-exact comparison through the whole host-rate output, with both the anti-alias
// filter's and the resampler's shortcuts. Eight onsets shift the tone against host-frame
// boundaries.
TEST(HostRateOutput, SilenceShortcutsGiveTheFloatsOfTheFullPathAroundNotes) {
    // Silence with zeros of both signs, a rectangular pulse at engine frames
    // 300 to 315 (the anti-alias filter's states return to exact zero after
    // it), then a decaying tone from `onset`, whose first frame sounds.
    struct Notes {
        long frame = 0;
        long onset = 0;
        static void pull(float* l, float* r, int n, void* self) {
            auto* s = static_cast<Notes*>(self);
            for (int i = 0; i < n; ++i, ++s->frame) {
                const long f = s->frame;
                for (int c = 0; c < 2; ++c) {
                    // Frames where f + c is a multiple of 3 deliver -0.0 and the rest +0.0, offset
                    // between the two channels.
                    float x = (f + c) % 3 == 0 ? -0.0f : 0.0f;
                    if (f >= 300 && f < 316)
                        x = c == 0 ? 1.0f : -1.0f;
                    else if (f >= s->onset && f < s->onset + 600)
                        x = static_cast<float>(0.5 * std::exp(-(f - s->onset) / 150.0) *
                                               std::cos(0.2 * static_cast<double>(f - s->onset) + c));
                    (c == 0 ? l : r)[i] = x;
                }
            }
        }
    };
    dsp::dsp_sample_rate = 250000.0;
    for (double rate : {44100.0, 48000.0}) {
        for (long onset = 1600; onset < 1608; ++onset) {
            Notes notes[2];
            notes[0].onset = notes[1].onset = onset;
            auto fast = std::make_unique<dsp::HostRateOutput>();
            auto full = std::make_unique<dsp::HostRateOutput>();
            full->setSkipSilence(false);
            fast->prepare(rate, &Notes::pull, &notes[0]);
            full->prepare(rate, &Notes::pull, &notes[1]);
            // Engine frames to host frames is rate / 250,000, for example 0.1764 at 44,100 Hz.
            const double ratio = 4e-6 * rate;
            // Host frames: past the pulse's tail, up to shortly before the
            // tone, then past the tone's end.
            const int marks[] = {static_cast<int>(360 * ratio), static_cast<int>((onset - 100) * ratio),
                                 static_cast<int>((onset + 900) * ratio)};
            const int total = marks[2];
            std::vector<float> l[2], r[2];
            for (int k = 0; k < 2; ++k) {
                l[k].assign(total, 9.0f);
                r[k].assign(total, 9.0f);
            }
            long long resampled[2] = {}, filtered[2] = {};
            int done = 0;
            for (int m = 0; m < 3; ++m) {
                // Host blocks of 32, 7 and 128 frames.
                for (int block = 0; done < marks[m]; ++block) {
                    // The block counter restarts at each mark, so every stretch begins with a
                    // 32-frame block and its last block is clipped to land on the mark.
                    const int n = std::min(block % 3 == 0 ? 32 : (block % 3 == 1 ? 7 : 128), marks[m] - done);
                    fast->process(l[0].data() + done, r[0].data() + done, n);
                    full->process(l[1].data() + done, r[1].data() + done, n);
                    done += n;
                }
                // Skip counts are sampled at the first two marks so they can be compared
                // afterwards.
                if (m < 2) {
                    resampled[m] = fast->resampler().skippedFrames();
                    filtered[m] = fast->antiAlias().skippedFrames();
                }
            }
            int sounding = 0;
            for (int i = 0; i < total; ++i) {
                ASSERT_EQ(bitsOf(l[0][i]), bitsOf(l[1][i])) << rate << " onset " << onset << " frame " << i;
                ASSERT_EQ(bitsOf(r[0][i]), bitsOf(r[1][i])) << rate << " onset " << onset << " frame " << i;
                // Only frames from the second mark on are counted, so output from the pulse cannot
                // satisfy the check.
                sounding += i >= marks[1] && l[0][i] != 0.0f;
            }
            EXPECT_GT(sounding, 100) << rate << " onset " << onset;
            EXPECT_EQ(full->resampler().skippedFrames(), 0);
            EXPECT_EQ(full->antiAlias().skippedFrames(), 0);
            // Both shortcuts take over again in the silence after the pulse.
            EXPECT_GT(resampled[1], resampled[0]) << rate << " onset " << onset;
            EXPECT_GT(filtered[1], filtered[0]) << rate << " onset " << onset;
        }
    }
}

// Runs 40 blocks of 512 host frames, far past the 4000-frame tone, then requires both filter
// sections' states to be exactly +0 on both channels.
TEST(HostRateOutput, AntiAliasFilterComesToRestAfterANote) {
    // A decaying tone, then silence: the filter's own recurrence stops on tiny
    // non-zero states, so only the settling step lets it (and the resampler
    // behind it) rest again; the tone itself passes untouched.
    struct Tone {
        long frame = 0;
        static void pull(float* l, float* r, int n, void* self) {
            auto* s = static_cast<Tone*>(self);
            for (int i = 0; i < n; ++i, ++s->frame) {
                const double f = static_cast<double>(s->frame);
                const float x =
                    s->frame < 4000 ? static_cast<float>(0.8 * std::exp(-f / 900.0) * std::sin(0.05 * f)) : 0.0f;
                l[i] = x;
                r[i] = -x;
            }
        }
    };
    dsp::dsp_sample_rate = 250000.0;
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        Tone tone;
        auto out = std::make_unique<dsp::HostRateOutput>();
        out->prepare(rate, &Tone::pull, &tone);
        std::vector<float> l(512), r(512);
        float loudest = 0.0f;
        for (int block = 0; block < 40; ++block) {
            out->process(l.data(), r.data(), 512);
            for (float x : l)
                loudest = std::max(loudest, std::fabs(x));
        }
        EXPECT_GT(loudest, 0.3f) << rate;
        const dsp::StateVar_12_24_StereoFilter& f = out->antiAlias();
        for (const auto* s : {&f.sectionA(), &f.sectionB()})
            for (int c = 0; c < 2; ++c) {
                // Comparing bits rules out -0 and any tiny leftover value.
                EXPECT_EQ(bitsOf(s->s1[c]), 0u) << rate;
                EXPECT_EQ(bitsOf(s->s2[c]), 0u) << rate;
            }
        // Resting, the next second of silence takes both shortcuts throughout.
        const long long filtered = f.skippedFrames();
        const long long resampled = out->resampler().skippedFrames();
        out->process(l.data(), r.data(), 512);
        EXPECT_GT(f.skippedFrames(), filtered) << rate;
        // Every frame of the next block is skipped by the resampler.
        EXPECT_EQ(out->resampler().skippedFrames() - resampled, 512) << rate;
        for (float x : l)
            EXPECT_EQ(bitsOf(x), 0u) << rate;
    }
}

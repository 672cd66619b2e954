// The sample work of a part's voices, side by side in SSE lanes.
//
// A voice's block is its control events (the control update and the early
// step of a zero attack, each at its sample), its sources (oscillators,
// noise, converter curve, dither) and its signal chain (converter high-pass,
// filter, amplifier and pan smoothers, output). Voices share nothing within
// a block, so the chains of up to eight voices run side by side, four to an
// SSE register: every lane performs the very operations, in the very order
// and precision, that the voice performs alone (SSE2 arithmetic is the same
// IEEE arithmetic lane by lane), and the output is the same to the bit.
// Operations are grouped, never reassociated.
//
// The filter of one voice is one long chain of dependent operations per
// sample, so a lone voice waits on it: the sources of the next sample, the
// next block's filter settings and the output frames waiting for the
// anti-alias filter are formed meanwhile; with more than four voices two
// registers of lanes advance together.
//
// Control events change what the samples after them use, so a block runs in
// segments: at a sample where any voice has an event, the lane state goes
// back into the voices, the events run voice by voice, and the lanes take the
// state up again. Most blocks are one segment.
#include "synth/statevarrun.h"
#include "synth/synthvoice.h"

#include "engine/voice.h"
#include "synth/voicelanes.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace tul {

namespace {

constexpr int kBlock = kVoiceBlockSamples;
constexpr int kMaxLanes = 8;

// The doubles of a float register's lanes: H SSE2 registers, lanes 0-1 and
// (with H = 2) lanes 2-3. With H = 1 lanes 2 and 3 are unused: they read as
// zeros when narrowed back to floats.
template <int H>
struct DV {
    __m128d h[H];
};

template <int H>
inline DV<H> loadD(const double* p) {
    DV<H> v;
    for (int i = 0; i < H; ++i)
        v.h[i] = _mm_load_pd(p + 2 * i);
    return v;
}
template <int H>
inline void storeD(double* p, DV<H> v) {
    for (int i = 0; i < H; ++i)
        _mm_store_pd(p + 2 * i, v.h[i]);
}
template <int H>
inline DV<H> setD(double x) {
    DV<H> v;
    for (int i = 0; i < H; ++i)
        v.h[i] = _mm_set1_pd(x);
    return v;
}
// An operation on each register of two.
template <int H, typename Op>
inline DV<H> each(DV<H> a, DV<H> b, Op op) {
    for (int i = 0; i < H; ++i)
        a.h[i] = op(a.h[i], b.h[i]);
    return a;
}
template <int H>
inline DV<H> add(DV<H> a, DV<H> b) {
    return each(a, b, [](__m128d x, __m128d y) { return _mm_add_pd(x, y); });
}
template <int H>
inline DV<H> sub(DV<H> a, DV<H> b) {
    return each(a, b, [](__m128d x, __m128d y) { return _mm_sub_pd(x, y); });
}
template <int H>
inline DV<H> mul(DV<H> a, DV<H> b) {
    return each(a, b, [](__m128d x, __m128d y) { return _mm_mul_pd(x, y); });
}
template <int H>
inline DV<H> select(DV<H> mask, DV<H> a, DV<H> b) {
    for (int i = 0; i < H; ++i)
        a.h[i] = _mm_or_pd(_mm_and_pd(mask.h[i], a.h[i]), _mm_andnot_pd(mask.h[i], b.h[i]));
    return a;
}
// Float lanes to doubles (exact) and back (rounded to nearest).
template <int H>
inline DV<H> widen(__m128 f) {
    DV<H> v;
    v.h[0] = _mm_cvtps_pd(f);
    if constexpr (H == 2)
        v.h[1] = _mm_cvtps_pd(_mm_movehl_ps(f, f));
    return v;
}
template <int H>
inline __m128 narrow(DV<H> d) {
    if constexpr (H == 2)
        return _mm_movelh_ps(_mm_cvtpd_ps(d.h[0]), _mm_cvtpd_ps(d.h[1]));
    else
        return _mm_cvtpd_ps(d.h[0]);
}
inline __m128 select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
inline __m128 maskOf(const bool* on) {
    alignas(16) std::uint32_t m[4];
    for (int l = 0; l < 4; ++l)
        m[l] = on[l] ? 0xFFFFFFFFu : 0u;
    return _mm_load_ps(reinterpret_cast<const float*>(m));
}
template <int H>
inline DV<H> maskD(const bool* on) {
    alignas(16) std::uint64_t m[4];
    for (int l = 0; l < 4; ++l)
        m[l] = on[l] ? ~std::uint64_t(0) : 0u;
    return loadD<H>(reinterpret_cast<const double*>(m));
}

// How a setting stands across the lanes in use: off in all, on in all, or
// mixed (computed both ways and chosen lane by lane).
enum Spread { kNone = 0, kAll = 1, kMixed = 2 };

Spread spreadOf(const bool* on, int count) {
    int n = 0;
    for (int l = 0; l < count; ++l)
        n += on[l];
    return n == 0 ? kNone : (n == count ? kAll : kMixed);
}

template <int kLanes>
using Lanes = VoiceLaneWork::Lanes<kLanes>;

// One voice's sources through a segment, a sample at a time.
struct Source {
    SynthVoice* voice;
    dsp::SV1WavetableOsc::Run osc1, osc2;
    std::uint32_t dither;
};

} // namespace

// The lane machinery behind SynthVoice::renderBlock (a friend of SynthVoice:
// it reads and writes the voices' state directly). V is the number of float
// registers (four lanes each), H the number of double registers per float
// register.
class VoiceLanes {
public:
    static void render(SynthVoice* const* voices, int count, VoiceLaneWork& work, dsp::StereoFilterFeed* feed);

private:
    static void filterSettings(SynthVoice& v);
    // (The workspace shares no memory with the voices: restrict and the
    // inlined take let the lane copies run as they did on a local one.)
    template <int V>
    static void renderLanes(SynthVoice* const* voices, int count, Lanes<4 * V>& __restrict s,
                            dsp::StereoFilterFeed* feed);
    template <int V>
    [[gnu::always_inline]] static inline void take(SynthVoice* const* voices, int count, Lanes<4 * V>& s);
    template <int V>
    static void give(SynthVoice* const* voices, int count, const Lanes<4 * V>& s, int segment);
    static void beginSources(SynthVoice* const* voices, int count, Source* src);
    static void endSources(Source* src, int count, int segment);
    // (Inlined into the loops: called as functions they cost more than they
    // do.)
    [[gnu::always_inline]] static inline void mixSample(SynthVoice& v, int o1, int o2, std::uint32_t& dither, int j,
                                                        float& x, double& ditherTerm);
    [[gnu::always_inline]] static inline void sourceStep(Source& r, int j, float& x, double& ditherTerm);
    template <int V>
    static inline void sourceSample(Source* src, int count, Lanes<4 * V>& s, int j);
    template <int V>
    static void sourceRun(Source& src, Lanes<4 * V>& s, int lane, int from, int to);
    template <int V, int H>
    static void chainOf(Lanes<4 * V>& s, Source* src, int count, int from, int to, dsp::StereoFilterFeed* feed);
    template <int V, int H, int kHighPass, int kFilter>
    static void chain(Lanes<4 * V>& s, Source* src, int count, int from, int to, dsp::StereoFilterFeed* feed);
};

void SynthVoice::renderBlock(SynthVoice* const* voices, int count, VoiceLaneWork& work, dsp::StereoFilterFeed* feed) {
    VoiceLanes::render(voices, count, work, feed);
}

void SynthVoice::renderBlock(SynthVoice* const* voices, int count) {
    VoiceLaneWork work;
    VoiceLanes::render(voices, count, work, nullptr);
}

void VoiceLanes::render(SynthVoice* const* voices, int count, VoiceLaneWork& work, dsp::StereoFilterFeed* feed) {
    for (int i = 0; i < count; ++i)
        filterSettings(*voices[i]);
    for (int i = 0; i < count; i += kMaxLanes) {
        const int n = count - i < kMaxLanes ? count - i : kMaxLanes;
        if (n > 4)
            renderLanes<2>(voices + i, n, work.eight, feed);
        else
            renderLanes<1>(voices + i, n, work.four, feed);
    }
}

// The block's filter settings from the smoothed cutoff and resonance.
void VoiceLanes::filterSettings(SynthVoice& v) {
    dsp::SV1Smoother::runPair(v.cutoffSmoother, v.resoSmoother, kBlock);
    v.filter.setMidiPitchAndNormReso(static_cast<float>(v.cutoffSmoother.y1), static_cast<float>(v.resoSmoother.y1));
}

void VoiceLanes::beginSources(SynthVoice* const* voices, int count, Source* src) {
    for (int l = 0; l < count; ++l) {
        SynthVoice& v = *voices[l];
        src[l].voice = &v;
        src[l].osc1 = v.osc1.begin();
        src[l].osc2 = v.osc2.begin();
        src[l].dither = v.dither.state;
    }
}

void VoiceLanes::endSources(Source* src, int count, int segment) {
    for (int l = 0; l < count; ++l) {
        SynthVoice& v = *src[l].voice;
        v.osc1.end(src[l].osc1);
        v.osc2.end(src[l].osc2);
        v.dither.state = src[l].dither;
        // The cutoff ramp moves on once per sample; only control events read it.
        for (int j = 0; j < segment && v.cutoffRamp.remaining > 0; ++j)
            v.cutoffRamp.advance();
    }
}

// The rest of sample j of a voice's sources once its oscillators have given
// theirs: the noise held every other sample, the converter curve, and the
// dither term (dsp::SV1Dither::apply) from the running dither state.
inline void VoiceLanes::mixSample(SynthVoice& v, int o1, int o2, std::uint32_t& dither, int j, float& x,
                                  double& ditherTerm) {
    if ((j & 1) == 0)
        v.heldNoise = v.noise.hold();
    x = v.converter.curve[v.converter.index(o1, o2, v.heldNoise)];
    dither = dither * 1103515345u + 12957u;
    ditherTerm = static_cast<double>(dither) * 4.656612755441457e-15;
}

// Sample j of one voice's sources.
inline void VoiceLanes::sourceStep(Source& r, int j, float& x, double& ditherTerm) {
    SynthVoice& v = *r.voice;
    const int o1 = v.osc1.step(r.osc1);
    const int o2 = v.osc2.step(r.osc2);
    mixSample(v, o1, o2, r.dither, j, x, ditherTerm);
}

// Sample j of every lane's sources.
template <int V>
inline void VoiceLanes::sourceSample(Source* src, int count, Lanes<4 * V>& s, int j) {
    for (int l = 0; l < count; ++l)
        sourceStep(src[l], j, s.x[j][l], s.dither[j][l]);
}

// Samples from to to - 1 of one lane's sources, each oscillator in a run of
// its own.
template <int V>
void VoiceLanes::sourceRun(Source& r, Lanes<4 * V>& s, int lane, int from, int to) {
    SynthVoice& v = *r.voice;
    std::int16_t o1[kBlock], o2[kBlock];
    v.osc1.steps(r.osc1, o1 + from, to - from);
    v.osc2.steps(r.osc2, o2 + from, to - from);
    std::uint32_t dither = r.dither;
    for (int j = from; j < to; ++j)
        mixSample(v, o1[j], o2[j], dither, j, s.x[j][lane], s.dither[j][lane]);
    r.dither = dither;
}

template <int V>
void VoiceLanes::take(SynthVoice* const* voices, int count, Lanes<4 * V>& s) {
    for (int l = 0; l < count; ++l) {
        const SynthVoice& v = *voices[l];
        const dsp::SV1Converter& c = v.converter;
        s.hx1[l] = c.x1;
        s.hx2[l] = c.x2;
        s.hy1[l] = c.y1;
        s.hy2[l] = c.y2;
        s.highPass[l] = c.filterOn != 0;
        const dsp::LadderChipFilter& f = v.filter.ladder;
        s.s1[l] = f.s1;
        s.s2[l] = f.s2;
        s.s3[l] = f.s3;
        s.s4[l] = f.s4;
        s.Ga[l] = f.Ga;
        s.Gb[l] = f.Gb;
        s.KGb[l] = f.K * f.Gb;
        s.K[l] = f.K;
        s.ra[l] = f.ra;
        s.rb[l] = f.rb;
        s.k[l] = f.k;
        s.rDen[l] = f.rDen;
        s.drive10[l] = 10.0f * f.drive;
        s.outGain[l] = 6.0f + 6.0f * f.k * f.c;
        s.filtered[l] = v.blockFiltered;
        s.ay1[l] = v.ampSmoother.y1;
        s.ay2[l] = v.ampSmoother.y2;
        s.py1[l] = v.panSmoother.y1;
        s.py2[l] = v.panSmoother.y2;
        const dsp::SV1Smoother::StepTerms a = v.ampSmoother.inputTerms();
        const dsp::SV1Smoother::StepTerms p = v.panSmoother.inputTerms();
        s.aT0[l] = a.first;
        s.aT1[l] = a.second;
        s.aT[l] = a.later;
        s.pT0[l] = p.first;
        s.pT1[l] = p.second;
        s.pT[l] = p.later;
    }
}

// Back into the voices after a segment of `segment` samples.
template <int V>
void VoiceLanes::give(SynthVoice* const* voices, int count, const Lanes<4 * V>& s, int segment) {
    for (int l = 0; l < count; ++l) {
        SynthVoice& v = *voices[l];
        dsp::SV1Converter& c = v.converter;
        c.x1 = s.hx1[l];
        c.x2 = s.hx2[l];
        c.y1 = s.hy1[l];
        c.y2 = s.hy2[l];
        dsp::LadderChipFilter& f = v.filter.ladder;
        f.s1 = s.s1[l];
        f.s2 = s.s2[l];
        f.s3 = s.s3[l];
        f.s4 = s.s4[l];
        for (dsp::SV1Smoother* m : {&v.ampSmoother, &v.panSmoother}) {
            m->x2 = segment >= 2 ? m->input : m->x1;
            m->x1 = m->input;
        }
        v.ampSmoother.y1 = s.ay1[l];
        v.ampSmoother.y2 = s.ay2[l];
        v.panSmoother.y1 = s.py1[l];
        v.panSmoother.y2 = s.py2[l];
    }
}

template <int V>
void VoiceLanes::renderLanes(SynthVoice* const* voices, int count, Lanes<4 * V>& __restrict s,
                             dsp::StereoFilterFeed* feed) {
    constexpr int kLanes = 4 * V;
    // The lanes in use take every value they read from their voices (their
    // sources only for the samples they read); the unused lanes must hold
    // zeros, and keep them throughout: zero input, states and coefficients
    // give zero states.
    if (count < s.zeroFrom) {
        std::memset(&s, 0, offsetof(Lanes<kLanes>, left));
        s.zeroFrom = count;
    }
    Source src[kMaxLanes];
    int k = 0;
    while (k < kBlock) {
        // The events at sample k, voice by voice; the segment runs to the
        // next sample at which any of the voices has one.
        int next = kBlock;
        for (int l = 0; l < count; ++l) {
            const int n = voices[l]->controlEventsAt(k);
            next = n < next ? n : next;
        }
        for (int l = 0; l < count; ++l)
            voices[l]->skipEventFreeSamples(k, next);

        take<V>(voices, count, s);
        beginSources(voices, count, src);
        // With one or two voices in four lanes the doubles of lanes 2 and 3
        // are left out.
        if constexpr (V == 1) {
            if (count <= 2)
                chainOf<1, 1>(s, src, count, k, next, feed);
            else
                chainOf<1, 2>(s, src, count, k, next, feed);
        } else {
            chainOf<V, 2>(s, src, count, k, next, feed);
        }
        endSources(src, count, next - k);
        give<V>(voices, count, s, next - k);
        k = next;
    }

    // Lanes to voices: four samples of four lanes at a time, transposed.
    for (int g = 0; g < V; ++g) {
        for (int j = 0; j < kBlock; j += 4) {
            for (int channel = 0; channel < 2; ++channel) {
                const float(&rows)[kBlock][kLanes] = channel == 0 ? s.left : s.right;
                __m128 r0 = _mm_load_ps(rows[j] + 4 * g), r1 = _mm_load_ps(rows[j + 1] + 4 * g);
                __m128 r2 = _mm_load_ps(rows[j + 2] + 4 * g), r3 = _mm_load_ps(rows[j + 3] + 4 * g);
                _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
                const __m128 columns[4] = {r0, r1, r2, r3};
                for (int c = 0; c < 4 && 4 * g + c < count; ++c)
                    _mm_store_ps(voices[4 * g + c]->voice->out[2 + channel] + j, columns[c]);
            }
        }
    }
}

// The chain for the high-pass and filter settings of the lanes in use.
template <int V, int H>
void VoiceLanes::chainOf(Lanes<4 * V>& s, Source* src, int count, int from, int to, dsp::StereoFilterFeed* feed) {
    constexpr int kLanes = 4 * V;
    const Spread hp = spreadOf(s.highPass, count);
    // A filter bypassed in every lane runs as mixed: it is rare.
    const Spread filt = spreadOf(s.filtered, count) == kAll ? kAll : kMixed;
    // Unused lanes go the way of the lanes in use.
    for (int l = count; l < kLanes; ++l) {
        s.highPass[l] = hp != kNone;
        s.filtered[l] = filt == kAll;
    }
    switch (hp) {
    case kNone:
        filt == kAll ? chain<V, H, kNone, kAll>(s, src, count, from, to, feed)
                     : chain<V, H, kNone, kMixed>(s, src, count, from, to, feed);
        break;
    case kAll:
        filt == kAll ? chain<V, H, kAll, kAll>(s, src, count, from, to, feed)
                     : chain<V, H, kAll, kMixed>(s, src, count, from, to, feed);
        break;
    default:
        filt == kAll ? chain<V, H, kMixed, kAll>(s, src, count, from, to, feed)
                     : chain<V, H, kMixed, kMixed>(s, src, count, from, to, feed);
        break;
    }
}

// Samples from to to - 1 of the lanes' signal chains, with each sample's
// sources formed one sample ahead. Each expression keeps the grouping of the
// voice's own arithmetic (dsp::SV1Converter::calc, dsp::SV1Dither::apply,
// dsp::LadderChipFilter::tick, dsp::SV1Filter::calcVoice,
// dsp::SV1Smoother::step and the gain and pan of the voice step).
template <int V, int H, int kHighPass, int kFilter>
void VoiceLanes::chain(Lanes<4 * V>& s, Source* src, int count, int from, int to, dsp::StereoFilterFeed* feed) {
    using C = dsp::SV1Converter;
    using M = dsp::SV1Smoother;

    const DV<H> hb0 = setD<H>(C::b0), hb1 = setD<H>(C::b1), hb2 = setD<H>(C::b2), ha1 = setD<H>(C::a1),
                ha2 = setD<H>(C::a2);
    const DV<H> ditherOffset = setD<H>(0.00001);
    const DV<H> ma1 = setD<H>(M::a1), ma2 = setD<H>(M::a2);
    const __m128 one = _mm_set1_ps(1.0f), two = _mm_set1_ps(2.0f);
    const __m128 tenth = _mm_set1_ps(0.1f), ten = _mm_set1_ps(10.0f), bypassGain = _mm_set1_ps(1.25f);

    DV<H> hx1[V], hx2[V], hy1[V], hy2[V], hpMask[V];
    __m128 s1[V], s2[V], s3[V], s4[V], filterMask[V];
    DV<H> ay1[V], ay2[V], py1[V], py2[V];
    for (int g = 0; g < V; ++g) {
        const int o = 4 * g;
        hx1[g] = loadD<H>(s.hx1 + o);
        hx2[g] = loadD<H>(s.hx2 + o);
        hy1[g] = loadD<H>(s.hy1 + o);
        hy2[g] = loadD<H>(s.hy2 + o);
        hpMask[g] = maskD<H>(s.highPass + o);
        s1[g] = _mm_load_ps(s.s1 + o);
        s2[g] = _mm_load_ps(s.s2 + o);
        s3[g] = _mm_load_ps(s.s3 + o);
        s4[g] = _mm_load_ps(s.s4 + o);
        filterMask[g] = maskOf(s.filtered + o);
        ay1[g] = loadD<H>(s.ay1 + o);
        ay2[g] = loadD<H>(s.ay2 + o);
        py1[g] = loadD<H>(s.py1 + o);
        py2[g] = loadD<H>(s.py2 + o);
    }

    // One or two voices wait on their filters' long chains: their sources
    // are formed meanwhile, a sample ahead. More voices keep the units busy
    // without that, and their sources run ahead lane by lane, which costs
    // less.
    // The block's last segment: the next block's filter settings depend only
    // on the smoothers as they stand now (nothing else changes them before
    // then), so for one or two voices they are made ahead here, where their
    // long chain of steps overlaps the filter loop instead of standing before
    // the next one (more voices keep the units busy without that). The next
    // block takes them only if the smoothers are still as they were.
    if (H == 1 && to == kBlock) {
        for (int l = 0; l < count; ++l) {
            SynthVoice& v = *src[l].voice;
            const auto next = dsp::SV1Smoother::runPairAhead(v.cutoffSmoother, v.resoSmoother, kBlock);
            v.filter.prepareMidiPitchAndNormReso(static_cast<float>(next.first), static_cast<float>(next.second));
        }
    }

    constexpr bool kFused = H == 1;
    // A lone voice's sources run on a copy of their state in locals.
    Source lone = src[0];
    const auto fusedSample = [&](int j) {
        if (count == 1)
            sourceStep(lone, j, s.x[j][0], s.dither[j][0]);
        else
            sourceSample<V>(src, count, s, j);
    };
    // The output's anti-alias filter is a shorter chain of its own: the
    // output frames already made and waiting for it go through it a frame
    // per sample beside the voices' filters.
    dsp::svf::TwoSectionRun<dsp::svf::kLow> side;
    if (kFused && feed != nullptr)
        side = feed->take(to - from);
    if (kFused) {
        if (side.count() > 0)
            side.first();
        fusedSample(from);
    } else {
        for (int l = 0; l < count; ++l)
            sourceRun<V>(src[l], s, l, from, to);
    }
    for (int j = from; j < to; ++j) {
        const int i = j - from;
        if (kFused && i + 1 < side.count())
            side.step(i + 1);
        if (kFused && j + 1 < to)
            fusedSample(j + 1);
        for (int g = 0; g < V; ++g) {
            const int o = 4 * g;
            __m128 x = _mm_load_ps(s.x[j] + o);
            DV<H> xd = widen<H>(x);

            // Converter high-pass, in double precision; its output is kept
            // as the float it rounds to.
            if (kHighPass != kNone) {
                DV<H> t = mul(hb0, xd);
                t = add(t, mul(hb1, hx1[g]));
                t = add(t, mul(hb2, hx2[g]));
                t = sub(t, mul(ha1, hy1[g]));
                t = sub(t, mul(ha2, hy2[g]));
                const DV<H> yd = widen<H>(narrow<H>(t));
                if (kHighPass == kAll) {
                    hx2[g] = hx1[g];
                    hx1[g] = xd;
                    hy2[g] = hy1[g];
                    hy1[g] = yd;
                    xd = yd;
                } else {
                    const DV<H> m = hpMask[g];
                    hx2[g] = select(m, hx1[g], hx2[g]);
                    hx1[g] = select(m, xd, hx1[g]);
                    hy2[g] = select(m, hy1[g], hy2[g]);
                    hy1[g] = select(m, yd, hy1[g]);
                    xd = select(m, yd, xd);
                }
            }

            // Dither, summed in double precision.
            x = narrow<H>(add(sub(xd, ditherOffset), loadD<H>(s.dither[j] + o)));

            __m128 out;
            if (kFilter != kNone) {
                const __m128 Ga = _mm_load_ps(s.Ga + o), Gb = _mm_load_ps(s.Gb + o);
                const __m128 ra = _mm_load_ps(s.ra + o), rb = _mm_load_ps(s.rb + o);
                const __m128 d = _mm_load_ps(s.drive10 + o);
                const __m128 in = _mm_mul_ps(x, tenth);
                __m128 S = _mm_mul_ps(_mm_mul_ps(_mm_load_ps(s.KGb + o), s1[g]), ra);
                S = _mm_add_ps(S, _mm_mul_ps(_mm_mul_ps(_mm_load_ps(s.K + o), s2[g]), rb));
                S = _mm_add_ps(S, _mm_mul_ps(_mm_mul_ps(Gb, s3[g]), ra));
                S = _mm_add_ps(S, _mm_mul_ps(s4[g], rb));
                __m128 u = _mm_mul_ps(_mm_sub_ps(in, _mm_mul_ps(_mm_load_ps(s.k + o), S)), _mm_load_ps(s.rDen + o));
                // The voice takes |u| as u < 0 ? -u : u, which differs from
                // clearing the sign bit only for -0 and NaN: -0 and +0 give
                // the same |u| d + 1, and a NaN u passes its own NaN on
                // through u d whatever the divisor holds.
                const __m128 au = _mm_andnot_ps(_mm_set1_ps(-0.0f), u);
                const __m128 den = _mm_add_ps(_mm_mul_ps(au, d), one);
                const __m128 r0 = _mm_rcp_ps(den);
                const __m128 r = _mm_mul_ps(r0, _mm_sub_ps(two, _mm_mul_ps(den, r0)));
                u = _mm_mul_ps(_mm_mul_ps(u, d), r);
                const __m128 e1 = _mm_mul_ps(_mm_sub_ps(u, s1[g]), Ga);
                const __m128 y1 = _mm_add_ps(s1[g], e1);
                const __m128 e2 = _mm_mul_ps(_mm_sub_ps(y1, s2[g]), Gb);
                const __m128 y2 = _mm_add_ps(s2[g], e2);
                const __m128 e3 = _mm_mul_ps(_mm_sub_ps(y2, s3[g]), Ga);
                const __m128 y3 = _mm_add_ps(s3[g], e3);
                const __m128 e4 = _mm_mul_ps(_mm_sub_ps(y3, s4[g]), Gb);
                const __m128 y4 = _mm_add_ps(s4[g], e4);
                const __m128 n1 = _mm_add_ps(y1, e1), n2 = _mm_add_ps(y2, e2);
                const __m128 n3 = _mm_add_ps(y3, e3), n4 = _mm_add_ps(y4, e4);
                out = _mm_mul_ps(y4, _mm_load_ps(s.outGain + o));
                if (kFilter == kAll) {
                    s1[g] = n1;
                    s2[g] = n2;
                    s3[g] = n3;
                    s4[g] = n4;
                } else {
                    const __m128 m = filterMask[g];
                    s1[g] = select(m, n1, s1[g]);
                    s2[g] = select(m, n2, s2[g]);
                    s3[g] = select(m, n3, s3[g]);
                    s4[g] = select(m, n4, s4[g]);
                    out = select(m, out, _mm_mul_ps(x, bypassGain));
                }
            } else {
                out = _mm_mul_ps(x, bypassGain);
            }

            // Amplifier and pan smoothers, in double precision, with the
            // input held through the segment.
            const double* aTerms = i == 0 ? s.aT0 : (i == 1 ? s.aT1 : s.aT);
            const double* pTerms = i == 0 ? s.pT0 : (i == 1 ? s.pT1 : s.pT);
            const DV<H> ay = sub(sub(loadD<H>(aTerms + o), mul(ma1, ay1[g])), mul(ma2, ay2[g]));
            ay2[g] = ay1[g];
            ay1[g] = ay;
            const DV<H> py = sub(sub(loadD<H>(pTerms + o), mul(ma1, py1[g])), mul(ma2, py2[g]));
            py2[g] = py1[g];
            py1[g] = py;

            const __m128 a = narrow<H>(ay);
            const __m128 ta = _mm_mul_ps(ten, a);
            const __m128 gain = select(_mm_cmpgt_ps(a, tenth), a, _mm_mul_ps(_mm_mul_ps(ta, ta), a));
            const __m128 p = narrow<H>(py);
            const __m128 twoP = _mm_mul_ps(two, p);
            _mm_store_ps(s.left[j] + o, _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(two, twoP), out), gain));
            _mm_store_ps(s.right[j] + o, _mm_mul_ps(_mm_mul_ps(twoP, out), gain));
        }
    }

    if (kFused && side.count() > 0)
        side.finish();
    if (kFused && count == 1)
        src[0] = lone;
    for (int g = 0; g < V; ++g) {
        const int o = 4 * g;
        storeD<H>(s.hx1 + o, hx1[g]);
        storeD<H>(s.hx2 + o, hx2[g]);
        storeD<H>(s.hy1 + o, hy1[g]);
        storeD<H>(s.hy2 + o, hy2[g]);
        _mm_store_ps(s.s1 + o, s1[g]);
        _mm_store_ps(s.s2 + o, s2[g]);
        _mm_store_ps(s.s3 + o, s3[g]);
        _mm_store_ps(s.s4 + o, s4[g]);
        storeD<H>(s.ay1 + o, ay1[g]);
        storeD<H>(s.ay2 + o, ay2[g]);
        storeD<H>(s.py1 + o, py1[g]);
        storeD<H>(s.py2 + o, py2[g]);
    }
}

} // namespace tul

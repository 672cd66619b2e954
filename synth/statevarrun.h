// A run of the stereo state-variable filter's two sections, taken a frame at
// a time: StateVar_12_24_StereoFilter runs its 24 dB types through it, and a
// loop bound by a long dependent chain of its own (a lone voice's filter)
// steps it beside that chain, where the core has units to spare.
//
// Used by one thread at a time, like the filter it runs.
#pragma once

#include "synth/statevar.h"

#include <emmintrin.h>

namespace dsp {
namespace svf {

enum Kind { kLow, kBand, kHigh };

// One sample of one section on four lanes at once, each with its own
// coefficients and states.
template <Kind K>
inline __m128 sectionStep4(__m128 x, __m128 g, __m128 kg, __m128 h, __m128& s1, __m128& s2) {
    const __m128 two = _mm_set1_ps(2.0f);
    if constexpr (K == kLow) {
        const __m128 b1 = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(g, _mm_sub_ps(x, s2)), s1), h);
        s1 = _mm_sub_ps(_mm_mul_ps(two, b1), s1);
        const __m128 gb1 = _mm_mul_ps(g, b1);
        const __m128 l2 = _mm_add_ps(s2, gb1);
        s2 = _mm_add_ps(l2, gb1);
        return l2;
    } else {
        const __m128 hp = _mm_mul_ps(_mm_sub_ps(x, _mm_add_ps(_mm_mul_ps(kg, s1), s2)), h);
        const __m128 ghp = _mm_mul_ps(g, hp);
        const __m128 b1 = _mm_add_ps(s1, ghp);
        s1 = _mm_add_ps(b1, ghp);
        s2 = _mm_add_ps(s2, _mm_mul_ps(_mm_mul_ps(two, g), b1));
        return K == kBand ? b1 : hp;
    }
}

// Both sections of both channels in the four lanes of one register: section
// A's left and right in lanes 0 and 1, section B's in lanes 2 and 3, one
// frame behind, so that B takes A's output of the previous step. Each
// section's recurrence is its own lane's. first() runs frame 0 through A
// alone, step(i) frame i through A and frame i - 1 through B (in order, i
// from 1 to count - 1), finish() the last frame through B alone and puts the
// states back. Frames are filtered in place.
template <Kind K>
class TwoSectionRun {
public:
    using Section = StateVar_12_24_StereoFilter::Section;

    TwoSectionRun() = default;
    TwoSectionRun(Section& a, Section& b, float* left, float* right, int count)
        : a_(&a), b_(&b), left_(left), right_(right), count_(count) {
        g_ = lanes(a.g, b.g);
        kg_ = lanes(a.kg, b.kg);
        h_ = lanes(a.h, b.h);
        s1_ = lanes(a.s1, b.s1);
        s2_ = lanes(a.s2, b.s2);
    }

    int count() const { return count_; }

    inline void first() {
        __m128 t1 = s1_, t2 = s2_;
        out_ = sectionStep4<K>(input(0, _mm_setzero_ps()), g_, kg_, h_, t1, t2);
        s1_ = keep(onlyA(), t1, s1_);
        s2_ = keep(onlyA(), t2, s2_);
    }

    inline void step(int i) {
        out_ = sectionStep4<K>(input(i, out_), g_, kg_, h_, s1_, s2_);
        _mm_store_ss(left_ + i - 1, _mm_movehl_ps(out_, out_));
        _mm_store_ss(right_ + i - 1, _mm_shuffle_ps(out_, out_, _MM_SHUFFLE(3, 3, 3, 3)));
    }

    inline void finish() {
        __m128 t1 = s1_, t2 = s2_;
        out_ = sectionStep4<K>(_mm_movelh_ps(out_, out_), g_, kg_, h_, t1, t2);
        s1_ = keep(onlyA(), s1_, t1);
        s2_ = keep(onlyA(), s2_, t2);
        _mm_store_ss(left_ + count_ - 1, _mm_movehl_ps(out_, out_));
        _mm_store_ss(right_ + count_ - 1, _mm_shuffle_ps(out_, out_, _MM_SHUFFLE(3, 3, 3, 3)));

        _mm_storel_pi(reinterpret_cast<__m64*>(a_->s1), s1_);
        _mm_storeh_pi(reinterpret_cast<__m64*>(b_->s1), s1_);
        _mm_storel_pi(reinterpret_cast<__m64*>(a_->s2), s2_);
        _mm_storeh_pi(reinterpret_cast<__m64*>(b_->s2), s2_);
    }

private:
    // A section's (left, right) pair in lanes 0 and 1, B's in 2 and 3.
    static __m128 lanes(const float (&fa)[2], const float (&fb)[2]) {
        const __m128 a = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(fa));
        return _mm_loadh_pi(a, reinterpret_cast<const __m64*>(fb));
    }
    static __m128 onlyA() { return _mm_castsi128_ps(_mm_setr_epi32(-1, -1, 0, 0)); }
    static __m128 keep(__m128 mask, __m128 next, __m128 old) {
        return _mm_or_ps(_mm_and_ps(mask, next), _mm_andnot_ps(mask, old));
    }
    // A takes frame i, B A's last output.
    __m128 input(int i, __m128 previous) const {
        const __m128 x = _mm_unpacklo_ps(_mm_load_ss(left_ + i), _mm_load_ss(right_ + i));
        return _mm_movelh_ps(x, previous);
    }

    Section* a_ = nullptr;
    Section* b_ = nullptr;
    float* left_ = nullptr;
    float* right_ = nullptr;
    int count_ = 0;
    __m128 g_{}, kg_{}, h_{}, s1_{}, s2_{}, out_{};
};

} // namespace svf

// The frames of one request to the anti-alias filter (the low-pass 24 of
// StateVar_12_24_StereoFilter::setHostRatio) that are final before the
// request is complete. Whoever fills the request offers its frames as they
// become final; a loop with a long chain of its own takes a run of them to
// step beside it; the rest run at the end. Each frame is filtered once, in
// order, with calcStereo's recurrence and silence shortcut: a request cut
// into runs gives the floats of one run.
//
// Lives on the audio thread: the request, its offers and its runs all happen
// inside one pull of the output.
class StereoFilterFeed {
public:
    // A request of frames in left and right begins; none is final yet.
    void begin(StateVar_12_24_StereoFilter& filter, float* left, float* right) {
        filter_ = &filter;
        left_ = left;
        right_ = right;
        ready_ = filtered_ = 0;
        silent_ = true;
    }
    // Frames 0 to frames - 1 of the request are final.
    void offer(int frames) { ready_ = frames; }

    // Up to `most` of the frames offered and not yet run, for the caller to
    // step (count 0: none, or the filter is not of the type the run steps;
    // such frames are run at once).
    svf::TwoSectionRun<svf::kLow> take(int most);
    // The frames offered and not yet run, run now; then whether every frame
    // of the request was zero (either sign) as it came in.
    bool finish();

private:
    StateVar_12_24_StereoFilter* filter_ = nullptr;
    float* left_ = nullptr;
    float* right_ = nullptr;
    int ready_ = 0;
    int filtered_ = 0;
    bool silent_ = true;
};

} // namespace dsp

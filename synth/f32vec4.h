// Four floats in one SSE register, 16-byte aligned.
//
// A block of 16 samples is four of these. The type may alias float storage,
// so a 16-byte aligned float array can be handed over as F32vec4*.
#pragma once

#include <xmmintrin.h>

namespace dsp {

struct __attribute__((may_alias, aligned(16))) F32vec4 {
    __m128 v;

    F32vec4() = default;
    F32vec4(__m128 m) : v(m) {}
    explicit F32vec4(float s) : v(_mm_set1_ps(s)) {}
    // Lanes in memory order: a is element 0.
    F32vec4(float a, float b, float c, float d) : v(_mm_setr_ps(a, b, c, d)) {}

    operator __m128() const { return v; }

    static F32vec4 load(const float* p) { return _mm_load_ps(p); }
    void store(float* p) const { _mm_store_ps(p, v); }

    float operator[](int i) const {
        alignas(16) float f[4];
        _mm_store_ps(f, v);
        return f[i & 3];
    }

    F32vec4& operator+=(F32vec4 o) {
        v = _mm_add_ps(v, o.v);
        return *this;
    }
    F32vec4& operator-=(F32vec4 o) {
        v = _mm_sub_ps(v, o.v);
        return *this;
    }
    F32vec4& operator*=(F32vec4 o) {
        v = _mm_mul_ps(v, o.v);
        return *this;
    }
};

inline F32vec4 operator+(F32vec4 a, F32vec4 b) { return _mm_add_ps(a.v, b.v); }
inline F32vec4 operator-(F32vec4 a, F32vec4 b) { return _mm_sub_ps(a.v, b.v); }
inline F32vec4 operator*(F32vec4 a, F32vec4 b) { return _mm_mul_ps(a.v, b.v); }

// |x| lane by lane (clears the sign bit; NaN stays NaN).
inline F32vec4 abs(F32vec4 a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a.v); }

// Largest of the four lanes (no lane may be NaN).
inline float hmax(F32vec4 a) {
    __m128 m = _mm_max_ps(a.v, _mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(2, 3, 0, 1)));
    m = _mm_max_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_cvtss_f32(m);
}

// Bit mask (bit i for lane i) of the lanes where a < b or a > b, with NaN
// lanes false in both.
inline int lessMask(F32vec4 a, F32vec4 b) { return _mm_movemask_ps(_mm_cmplt_ps(a.v, b.v)); }
inline int greaterMask(F32vec4 a, F32vec4 b) { return _mm_movemask_ps(_mm_cmpgt_ps(a.v, b.v)); }

static_assert(sizeof(F32vec4) == 16 && alignof(F32vec4) == 16, "F32vec4 is one SSE register");

} // namespace dsp

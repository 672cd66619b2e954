// Direct-form-I second-order section. One stereo object filters both
// channels with the same coefficients and a state per channel.
#pragma once

namespace dsp {

class SecondOrderBase {
public:
    virtual ~SecondOrderBase() = default;
    virtual void reset() = 0;

    // f1 and f2 are the feedback coefficients with their signs folded in
    // (-a1/a0 and -a2/a0); b0, b1, b2 weigh x[n], x[n-1], x[n-2].
    void setCoefficients(float newF1, float newF2, float newB0, float newB1, float newB2) {
        f1 = newF1;
        f2 = newF2;
        b0 = newB0;
        b1 = newB1;
        b2 = newB2;
    }

    // Until the owner writes coefficients the section passes its input.
    float f1 = 0.0f;
    float f2 = 0.0f;
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
};

class SecondOrderDirect1 : public SecondOrderBase {
public:
    struct State {
        float x1 = 0.0f; // x[n-1]
        float x2 = 0.0f; // x[n-2]
        float y1 = 0.0f; // y[n-1]
        float y2 = 0.0f; // y[n-2]
    };

    void reset() override { left = State{}; }

    // Filters 16 samples in place with the first channel's state.
    void calc16(float* block) { run16(left, block); }

    State left;

protected:
    void run16(State& s, float* block) const;
};

class SecondOrderDirect1Stereo : public SecondOrderDirect1 {
public:
    // Clears both channels' state; the coefficients stay.
    void reset() override {
        left = State{};
        right = State{};
    }

    // Filters 16 left samples, then 16 right samples, each in place.
    void calc16Stereo(float* leftBlock, float* rightBlock) {
        run16(left, leftBlock);
        run16(right, rightBlock);
    }

    State right;
};

} // namespace dsp

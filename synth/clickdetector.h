// Stereo click detector: watches a signal for jumps between neighbouring
// samples. It only analyses; the signal passes unchanged.
#pragma once

namespace dsp {

class StereoDetector {
public:
    // A window whose largest step in either channel reaches this counts as a
    // click in that channel and restarts both windows.
    static constexpr float kClickStep = 0.08f;

    struct Channel {
        float previous = 0.0f;
        float maximum = 0.0f;
        float minimum = 0.0f;
        float energy = 0.0f; // sum of squares over the window
        float lastStep = 0.0f;
        float largestStep = 0.0f; // largest |step| of the window
        float worstStep = 0.0f;   // largest step that ever triggered
        int stepPosition = 0;     // window position of the largest step
        int clickCount = 0;       // windows that triggered
        int windowPosition = 0;   // samples seen in the window
    };

    // Analyses 16 samples of each channel.
    void feed16(const float* left, const float* right);

    Channel channels[2]; // left, right
};

} // namespace dsp

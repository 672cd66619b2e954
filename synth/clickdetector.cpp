/*
 * Scans each channel's 16-sample block, updating the window's extremes, energy and largest
 * sample-to-sample step. Each channel's largest step is then tested against kClickStep. A click in
 * either channel raises that channel's count and worst step, then restarts both windows.
 * clickCount and worstStep survive restarts.
 */
#include "synth/clickdetector.h"

#include <climits>
#include <cmath>

namespace dsp {

namespace {

void scan(StereoDetector::Channel& c, const float* x) {
    for (int i = 0; i < 16; ++i) {
        const float s = x[i];
        // The first sample of a window measures no step, because restart has zeroed previous. A
        // signal that starts away from zero therefore does not read as a jump.
        if (c.windowPosition != 0) {
            const float step = s - c.previous;
            if (std::fabs(step) > c.largestStep) {
                c.largestStep = std::fabs(step);
                c.stepPosition = c.windowPosition;
            }
            c.lastStep = step;
        }
        if (s > c.maximum)
            c.maximum = s;
        if (s < c.minimum)
            c.minimum = s;
        c.previous = s;
        c.energy += s * s;
        // A quiet signal keeps its window open for good: the position stops
        // at the largest int rather than overflowing.
        if (c.windowPosition < INT_MAX)
            ++c.windowPosition;
    }
}

bool trigger(StereoDetector::Channel& c) {
    if (!(c.largestStep >= StereoDetector::kClickStep))
        return false;
    if (c.clickCount < INT_MAX)
        ++c.clickCount;
    if (c.largestStep > c.worstStep)
        c.worstStep = c.largestStep;
    return true;
}

void restart(StereoDetector::Channel& c) {
    c.previous = 0.0f;
    c.maximum = 0.0f;
    c.minimum = 0.0f;
    c.energy = 0.0f;
    c.lastStep = 0.0f;
    c.largestStep = 0.0f;
    c.stepPosition = 0;
    c.windowPosition = 0;
}

} // namespace

void StereoDetector::feed16(const float* left, const float* right) {
    scan(channels[0], left);
    scan(channels[1], right);
    // Both channels are tested before any restart, so a simultaneous click counts in each.
    const bool l = trigger(channels[0]);
    const bool r = trigger(channels[1]);
    if (l || r) {
        restart(channels[0]);
        restart(channels[1]);
    }
}

} // namespace dsp

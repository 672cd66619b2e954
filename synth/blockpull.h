// Hands the output of a renderer that works in fixed blocks out in pulls of
// any size: the frames a block renders beyond one pull come first in the
// next. The render callback of the plug-in and the part renderer of the
// tools and tests both pull engine frames through it.
//
// One thread: the one that pulls (the audio thread in the plug-in). Nothing
// here allocates.
#pragma once

#include <algorithm>
#include <cstring>

namespace dsp {

template <int Block>
class BlockPull {
public:
    static constexpr int kBlock = Block;

    // Fills n frames of left and right: first the frames carried over, then
    // blocks from render(float* blockLeft, float* blockRight), which writes
    // kBlock frames into each (16-byte aligned); what the last block gives
    // beyond n is carried over.
    template <typename Render>
    void pull(float* left, float* right, int n, Render&& render) {
        if (n <= 0)
            return;
        const int fromCarry = std::min(carried, n);
        if (fromCarry > 0) {
            std::memcpy(left, carryLeft, bytes(fromCarry));
            std::memcpy(right, carryRight, bytes(fromCarry));
            carried -= fromCarry;
            if (carried > 0) {
                std::memmove(carryLeft, carryLeft + fromCarry, bytes(carried));
                std::memmove(carryRight, carryRight + fromCarry, bytes(carried));
            }
        }
        for (int done = fromCarry; done < n;) {
            render(blockLeft, blockRight);
            if (n - done >= kBlock) {
                // A whole block, most blocks of a pull: a copy of a fixed
                // size, which the compiler makes a few register moves (a
                // copy of a size it cannot see becomes a string move, whose
                // start-up costs more than the copy).
                std::memcpy(left + done, blockLeft, sizeof blockLeft);
                std::memcpy(right + done, blockRight, sizeof blockRight);
                done += kBlock;
                continue;
            }
            const int take = n - done;
            std::memcpy(left + done, blockLeft, bytes(take));
            std::memcpy(right + done, blockRight, bytes(take));
            carried = kBlock - take;
            std::memcpy(carryLeft, blockLeft + take, bytes(carried));
            std::memcpy(carryRight, blockRight + take, bytes(carried));
            done += take;
        }
    }

    // Frames rendered and not yet handed out, 0 to kBlock - 1.
    int carriedFrames() const { return carried; }

private:
    static std::size_t bytes(int frames) { return sizeof(float) * static_cast<std::size_t>(frames); }

    alignas(16) float blockLeft[kBlock] = {};
    alignas(16) float blockRight[kBlock] = {};
    float carryLeft[kBlock - 1] = {};
    float carryRight[kBlock - 1] = {};
    int carried = 0;
};

} // namespace dsp

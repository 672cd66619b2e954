// Small pseudo-random generator for the audio thread. The C library's rand()
// and random() take a process-wide lock, which the audio thread must never
// wait on; each user keeps a generator of its own.
#pragma once

namespace tul {

class SmallRandom {
public:
    explicit SmallRandom(unsigned seed = 0x9e3779b9u) : state_(seed) {}

    // 31-bit value, the range of rand().
    int next() {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<int>((state_ >> 1) & 0x7fffffffu);
    }

private:
    unsigned state_;
};

} // namespace tul

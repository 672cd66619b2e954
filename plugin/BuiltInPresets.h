// The built-in preset banks: stored states (see StateBlob.h) made by the
// preset generator (tools/presets) into resources/presets/ and compiled into
// the plug-in as read-only data (cmake/EmbedPresets.cmake). The preset
// manager registers them by reference; nothing here is parsed or copied at
// start-up. Constant data: any thread.
#pragma once

namespace sv1presets {

struct Preset {
    const char* name; // display name, plain ASCII
    const void* data; // the whole container, magic to the terminating zero
    int size;         // its length in bytes
};

struct Bank {
    const char* name;
    const Preset* presets; // in the bank's fixed order
    int count;
};

constexpr int kNumBanks = 3; // numbered 6, 7 and 8 after the six factory sets

extern const Bank kBanks[kNumBanks];

} // namespace sv1presets

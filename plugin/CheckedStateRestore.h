// What the plug-in's VST3 wrapper (JUCE's, patched by
// cmake/patches/juce-7.0.5-vst3-wrapper.patch) asks of the processor beyond
// juce::AudioProcessor: its verdict on a state a host hands over, which
// setStateInformation (it returns nothing) cannot give, so that setState can
// tell the host that a state was refused; and the most bytes such a state may
// hold, so that the wrapper reads a host's stream no further. The wrapper
// finds the interface by dynamic_cast; it includes this header as it is, so
// the header needs nothing but the standard library.
#pragma once

#include <cstddef>

namespace sv1 {

class CheckedStateRestore {
public:
    // Restores a state as setStateInformation does. True when it was taken;
    // false when the reader refused it, and then nothing changed. The thread
    // setStateInformation is called on.
    virtual bool restoreStateChecked(const void* data, int sizeInBytes) = 0;

    // The most bytes a state may hold. Any thread.
    virtual std::size_t maxStateBytes() const = 0;

protected:
    ~CheckedStateRestore() = default;
};

} // namespace sv1

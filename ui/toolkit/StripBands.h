// One band of a filmstrip PNG (a row of frames, the strip's full width),
// decoded on its own through the strip's band index (resources/StripIndex.h)
// without inflating the rows above it. The pixels are the ones the
// framework's PNG decoder gives for the same rows of the whole strip.
//
// Threading: none of its own; an object is read-only once made, so several
// threads may decode bands of it at once.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

class StripBands {
public:
    // Reads the PNG's header and band index; data must outlive the object.
    // Data that is no such PNG (no index, a damaged index, another pixel
    // format, the image data in several chunks) gives no bands.
    StripBands(const char* data, std::size_t size);

    int bandHeight() const { return height; }
    int bandCount() const { return static_cast<int>(offsets.size()); }

    // The band's pixels (premultiplied ARGB, width x bandHeight); a null
    // image for a band out of range or data that does not decode.
    juce::Image decode(int band) const;

private:
    const std::uint8_t* idat = nullptr;
    std::size_t idatSize = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> offsets;
};

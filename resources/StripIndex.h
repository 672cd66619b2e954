// The band index of a filmstrip PNG: lets the editor decode one row of
// frames (a band, frameHeight pixels high and the strip's full width)
// without inflating the rows above it. Plain C++.
//
// The generator (tools/artgen) writes each strip as an ordinary PNG (8-bit
// RGBA, not interlaced, all image data in one IDAT chunk) in which every
// band starts a new run of the deflate stream: the compressor is flushed in
// full before the band, so nothing in it refers back to earlier data, and
// the first row of a band is filtered without the row above (filter type
// None or Sub). An ancillary, private chunk placed before the IDAT chunk
// says where the bands start. Any PNG decoder ignores the chunk and reads
// the whole strip as before; a decoder that knows it inflates a band from
// its own offset.
#pragma once

#include <cstdint>

namespace sv1art {

// The chunk's type: ancillary, private, not safe to copy (an editor that
// rewrites the image data must drop it).
inline constexpr char kStripIndexChunk[4] = {'s', 't', 'I', 'X'};

// The chunk's data, every number 32-bit big-endian:
//   band height in pixel rows, number of bands (band height x bands = the
//   image height), then for each band the offset in the IDAT data of its
//   first deflate block (the first band's follows the 2-byte zlib header).
inline constexpr int kStripIndexHeaderBytes = 8;
inline constexpr int kStripIndexOffsetBytes = 4;

// Bytes per pixel of the strip's rows (RGBA, 8 bits each).
inline constexpr int kStripBytesPerPixel = 4;

// PNG row filter types (a filter-type byte starts each row).
enum PngFilter : std::uint8_t { kFilterNone = 0, kFilterSub, kFilterUp, kFilterAverage, kFilterPaeth };

// The Paeth filter's prediction from the byte to the left (a), above (b) and
// above left (c).
inline int paethPredictor(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

} // namespace sv1art

// Filmstrip PNGs with a band index (resources/StripIndex.h): the rows are
// the ones JUCE's PNG writer makes of the image (unpremultiplied RGBA), so
// any decoder reads the same pixels; each band is flushed in full before it
// starts and its first row is filtered without the row above.
#include "artgen.h"
#include "resources/StripIndex.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace artgen {

namespace {

using Bytes = std::vector<std::uint8_t>;

void putU32(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void putChunk(juce::MemoryOutputStream& png, const char* type, const Bytes& data) {
    Bytes head;
    putU32(head, static_cast<std::uint32_t>(data.size()));
    png.write(head.data(), head.size());
    png.write(type, 4);
    png.write(data.data(), data.size());
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
    if (!data.empty()) // zlib reads a null buffer as a request for the initial value
        crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    Bytes tail;
    putU32(tail, static_cast<std::uint32_t>(crc));
    png.write(tail.data(), tail.size());
}

// One row as JUCE's PNG writer has it: straight (unpremultiplied) RGBA.
void rgbaRow(const juce::Image::BitmapData& pixels, int y, std::uint8_t* out) {
    const std::uint8_t* src = pixels.getLinePointer(y);
    for (int x = 0; x < pixels.width; ++x, src += pixels.pixelStride) {
        juce::PixelARGB p(*reinterpret_cast<const juce::PixelARGB*>(src));
        p.unpremultiply();
        *out++ = p.getRed();
        *out++ = p.getGreen();
        *out++ = p.getBlue();
        *out++ = p.getAlpha();
    }
}

// The row filtered with filter type, the type byte first; above is the
// previous row (zeros where there is none).
void filterRow(int type, const Bytes& row, const Bytes& above, Bytes& out) {
    constexpr int bpp = sv1art::kStripBytesPerPixel;
    out[0] = static_cast<std::uint8_t>(type);
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int b = above[i];
        const int c = i >= bpp ? above[i - bpp] : 0;
        int predicted = 0;
        switch (type) {
        case sv1art::kFilterSub: predicted = a; break;
        case sv1art::kFilterUp: predicted = b; break;
        case sv1art::kFilterAverage: predicted = (a + b) / 2; break;
        case sv1art::kFilterPaeth: predicted = sv1art::paethPredictor(a, b, c); break;
        default: break;
        }
        out[i + 1] = static_cast<std::uint8_t>(row[i] - predicted);
    }
}

// The usual choice of filter: the one whose bytes, read as signed, sum to
// the least magnitude. A band's first row may not look at the row above.
void bestFilteredRow(const Bytes& row, const Bytes& above, bool firstOfBand, Bytes& best, Bytes& scratch) {
    long bestSum = -1;
    const int last = firstOfBand ? sv1art::kFilterSub : sv1art::kFilterPaeth;
    for (int type = sv1art::kFilterNone; type <= last; ++type) {
        filterRow(type, row, above, scratch);
        long sum = 0;
        for (std::size_t i = 1; i < scratch.size(); ++i)
            sum += std::abs(static_cast<int>(static_cast<std::int8_t>(scratch[i])));
        if (bestSum < 0 || sum < bestSum) {
            bestSum = sum;
            best.swap(scratch);
        }
    }
}

bool deflateInto(z_stream& z, const Bytes& in, int flush, Bytes& out) {
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    std::array<Bytef, 1 << 16> buffer;
    do {
        z.next_out = buffer.data();
        z.avail_out = static_cast<uInt>(buffer.size());
        const int result = deflate(&z, flush);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return false;
        out.insert(out.end(), buffer.data(), z.next_out);
    } while (z.avail_out == 0);
    return z.avail_in == 0;
}

} // namespace

juce::MemoryBlock stripPng(const juce::Image& image, int bandHeight) {
    const int width = image.getWidth(), height = image.getHeight();
    if (bandHeight <= 0 || height % bandHeight != 0 || !image.hasAlphaChannel())
        return {};
    const int bands = height / bandHeight;
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);

    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    const std::size_t rowBytes = static_cast<std::size_t>(width) * sv1art::kStripBytesPerPixel;
    Bytes row(rowBytes), above(rowBytes, 0), best(rowBytes + 1), scratch(rowBytes + 1), idat;
    Bytes index;
    putU32(index, static_cast<std::uint32_t>(bandHeight));
    putU32(index, static_cast<std::uint32_t>(bands));
    bool ok = true;
    for (int b = 0; b < bands && ok; ++b) {
        // The first band starts after the zlib header, which the first
        // deflate call writes.
        putU32(index, b == 0 ? 2u : static_cast<std::uint32_t>(idat.size()));
        for (int r = 0; r < bandHeight && ok; ++r) {
            rgbaRow(pixels, b * bandHeight + r, row.data());
            bestFilteredRow(row, above, r == 0, best, scratch);
            const bool lastRow = r == bandHeight - 1;
            const int flush = !lastRow ? Z_NO_FLUSH : b == bands - 1 ? Z_FINISH : Z_FULL_FLUSH;
            ok = deflateInto(z, best, flush, idat);
            above.swap(row);
        }
    }
    deflateEnd(&z);
    if (!ok)
        return {};

    Bytes header;
    putU32(header, static_cast<std::uint32_t>(width));
    putU32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, deflate, adaptive filters, not interlaced

    juce::MemoryOutputStream png;
    const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    png.write(signature, sizeof signature);
    putChunk(png, "IHDR", header);
    putChunk(png, sv1art::kStripIndexChunk, index);
    putChunk(png, "IDAT", idat);
    putChunk(png, "IEND", {});
    return png.getMemoryBlock();
}

} // namespace artgen

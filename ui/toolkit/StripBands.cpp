/*
 * Reads a filmstrip PNG's chunks once to find its header, its band index and its single image-data
 * chunk, then inflates and unfilters any one band on demand. The constructor fills offsets only
 * when every check passes, so a failure leaves zero bands and a band height of 0. decode starts
 * inflating at the band's offset inside the image data, reads exactly the band's filtered rows,
 * undoes each row's filter from the top down and converts the RGBA bytes to premultiplied ARGB.
 * The object only points into the caller's data and never changes after construction.
 */
#include "ui/toolkit/StripBands.h"

#include "resources/StripIndex.h"

#include <cstring>

namespace {

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t kChunkOverhead = 12; // length, type, CRC
constexpr std::size_t kHeaderBytes = 13;
constexpr std::uint32_t kLargestSide = 1u << 16;

std::uint32_t bigEndian(const std::uint8_t* b) {
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]);
}

bool isType(const std::uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// Undoes a row's filter in place; above is the row above (unfiltered) or
// null at the top of a band, where only None and Sub can stand.
bool unfilter(std::uint8_t type, std::uint8_t* row, const std::uint8_t* above, std::size_t n) {
    constexpr std::size_t bpp = sv1art::kStripBytesPerPixel;
    // Up, Average and Paeth need a row above, which a band's top row lacks; an unknown filter type
    // also fails, through the default case.
    if (above == nullptr && type != sv1art::kFilterNone && type != sv1art::kFilterSub)
        return false;
    switch (type) {
    case sv1art::kFilterNone: return true;
    case sv1art::kFilterSub:
        for (std::size_t i = bpp; i < n; ++i)
            row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
        return true;
    case sv1art::kFilterUp:
        for (std::size_t i = 0; i < n; ++i)
            row[i] = static_cast<std::uint8_t>(row[i] + above[i]);
        return true;
    case sv1art::kFilterAverage:
        for (std::size_t i = 0; i < n; ++i) {
            // Average adds the floor of the mean of left and above, left counting as zero on the
            // first pixel: left 10 and above 21 add 15.
            const int a = i >= bpp ? row[i - bpp] : 0;
            row[i] = static_cast<std::uint8_t>(row[i] + (a + above[i]) / 2);
        }
        return true;
    case sv1art::kFilterPaeth:
        for (std::size_t i = 0; i < n; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0;
            const int c = i >= bpp ? above[i - bpp] : 0;
            row[i] = static_cast<std::uint8_t>(row[i] + sv1art::paethPredictor(a, above[i], c));
        }
        return true;
    default: return false;
    }
}

} // namespace

StripBands::StripBands(const char* data, std::size_t size) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    if (bytes == nullptr || size < sizeof kPngSignature || std::memcmp(bytes, kPngSignature, sizeof kPngSignature) != 0)
        return;
    const std::uint8_t* index = nullptr;
    std::size_t indexSize = 0;
    bool header = false;
    // Chunks are length, type, body, CRC. The length test is a subtraction, so a huge length
    // cannot wrap the sum. CRCs are not checked, and other chunk types are skipped.
    for (std::size_t at = sizeof kPngSignature; at + kChunkOverhead <= size;) {
        const std::uint32_t length = bigEndian(bytes + at);
        if (length > size - at - kChunkOverhead)
            return;
        const std::uint8_t* type = bytes + at + 4;
        const std::uint8_t* body = type + 4;
        if (isType(type, "IHDR")) {
            // 8-bit RGBA, the standard compression and filters, not interlaced.
            const std::uint32_t w = bigEndian(body), h = bigEndian(body + 4);
            // Header bytes 8 to 12 must be bit depth 8, colour type 6 (RGBA), and compression,
            // filter and interlace method 0.
            if (length != kHeaderBytes || w == 0 || h == 0 || w > kLargestSide || h > kLargestSide || body[8] != 8 ||
                body[9] != 6 || body[10] != 0 || body[11] != 0 || body[12] != 0)
                return;
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            header = true;
        } else if (isType(type, sv1art::kStripIndexChunk)) {
            index = body;
            indexSize = length;
        } else if (isType(type, "IDAT")) {
            if (idat != nullptr) // the bands' offsets count in one chunk only
                return;
            idat = body;
            idatSize = length;
        } else if (isType(type, "IEND")) {
            break;
        }
        at += kChunkOverhead + length;
    }

    // The image height is kept only for the index check; height is zeroed so that every failed
    // check below leaves a band height of 0.
    const int imageHeight = height;
    height = 0;
    if (!header || idat == nullptr || index == nullptr || indexSize < sv1art::kStripIndexHeaderBytes)
        return;
    const std::uint32_t bandRows = bigEndian(index), bands = bigEndian(index + 4);
    // The bands must tile the image exactly: 600 rows at 100 rows a band needs 6 bands, and the
    // index then holds its header plus 6 offsets.
    if (bandRows == 0 || bands == 0 || bandRows > kLargestSide ||
        indexSize != sv1art::kStripIndexHeaderBytes + std::size_t(bands) * sv1art::kStripIndexOffsetBytes ||
        std::uint64_t(bandRows) * bands != std::uint64_t(imageHeight))
        return;
    std::vector<std::uint32_t> read(bands);
    // Offsets must lie inside the image data and rise strictly; they go into a local vector, so
    // offsets stays empty unless all pass.
    for (std::uint32_t b = 0; b < bands; ++b) {
        read[b] = bigEndian(index + sv1art::kStripIndexHeaderBytes + b * sv1art::kStripIndexOffsetBytes);
        if (read[b] >= idatSize || (b > 0 && read[b] <= read[b - 1]))
            return;
    }
    offsets = std::move(read);
    height = static_cast<int>(bandRows);
}

juce::Image StripBands::decode(int band) const {
    if (band < 0 || band >= bandCount())
        return {};
    const std::size_t rowBytes = std::size_t(width) * sv1art::kStripBytesPerPixel;
    // Each row carries one leading filter-type byte: with rowBytes 40, a band of 3 rows is (40 +
    // 1) x 3 = 123 bytes.
    const std::size_t bandBytes = (rowBytes + 1) * std::size_t(height);
    const std::uint32_t start = offsets[std::size_t(band)];
    // The bytes from the band's offset to the chunk's end are read as raw deflate with no zlib
    // header; the inflater owns the memory stream, which does not copy the data.
    juce::GZIPDecompressorInputStream inflater(new juce::MemoryInputStream(idat + start, idatSize - start, false), true,
                                               juce::GZIPDecompressorInputStream::deflateFormat);
    juce::HeapBlock<std::uint8_t> filtered(bandBytes);
    std::size_t got = 0;
    // read may return fewer bytes than asked, so it loops; a stream that ends or fails early gives
    // a null image.
    while (got < bandBytes) {
        const int n = inflater.read(filtered + got, static_cast<int>(bandBytes - got));
        if (n <= 0)
            return {};
        got += static_cast<std::size_t>(n);
    }

    juce::Image image(juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = filtered + std::size_t(y) * (rowBytes + 1);
        // The row above is already unfiltered and its pixel bytes start rowBytes back, just past
        // its own filter byte.
        const std::uint8_t* above = y > 0 ? row - rowBytes : nullptr;
        if (!unfilter(row[0], row + 1, above, rowBytes))
            return {};
        // As the framework's PNG decoder converts straight RGBA.
        const std::uint8_t* src = row + 1;
        std::uint8_t* dest = pixels.getLinePointer(y);
        for (int x = 0; x < width; ++x, src += 4, dest += pixels.pixelStride) {
            auto* p = reinterpret_cast<juce::PixelARGB*>(dest);
            // Source bytes are R, G, B, A; setARGB takes alpha first.
            p->setARGB(src[3], src[0], src[1], src[2]);
            p->premultiply();
        }
    }
    return image;
}

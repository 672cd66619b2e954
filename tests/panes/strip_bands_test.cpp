// Filmstrips decoded a row of frames at a time: every band of every
// embedded strip holds the very pixels of the whole strip's rows, a control
// painting from bands paints what it paints from the whole strip at any size
// and value, and a damaged band index gives no bands.
#include "rig.h"

#include "BinaryData.h"
#include "resources/ArtLayout.h"
#include "resources/StripIndex.h"
#include "tests/support/embeddedstrips.h"
#include "ui/toolkit/GenSlider.h"
#include "ui/toolkit/StripBands.h"

#include <cstring>
#include <deque>

using namespace sv1test;

namespace {

using sv1test::EmbeddedStrip;
const auto& kStrips = sv1test::kEmbeddedStrips;

std::uint32_t bigEndian(const std::uint8_t* b) {
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]);
}

// Where the band index chunk of the PNG data starts and its whole length
// (length, type, data, CRC); {0, 0} if there is none.
std::pair<std::size_t, std::size_t> indexChunk(const juce::MemoryBlock& png) {
    const auto* bytes = static_cast<const std::uint8_t*>(png.getData());
    for (std::size_t at = 8; at + 12 <= png.getSize();) {
        const std::size_t whole = 12 + bigEndian(bytes + at);
        if (std::memcmp(bytes + at + 4, sv1art::kStripIndexChunk, 4) == 0)
            return {at, whole};
        at += whole;
    }
    return {0, 0};
}

bool sameRows(const juce::Image& band, const juce::Image& whole, int top) {
    const juce::Image::BitmapData a(band, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b(whole, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < band.getHeight(); ++y)
        if (std::memcmp(a.getLinePointer(y), b.getLinePointer(top + y), size_t(a.width) * size_t(a.pixelStride)) != 0)
            return false;
    return true;
}

juce::Image paintStrip(GenImageStripSlider::Slider& s) {
    juce::Image image(juce::Image::ARGB, s.getWidth(), s.getHeight(), true);
    juce::Graphics g(image);
    s.paint(g);
    return image;
}

} // namespace

TEST_F(EditorTest, EveryBandOfEveryStripHoldsTheWholeStripsRows) {
    for (const EmbeddedStrip& strip : kStrips) {
        const juce::Image whole = juce::ImageFileFormat::loadFrom(strip.data, size_t(strip.size));
        ASSERT_TRUE(whole.isValid()) << strip.name;
        const StripBands bands(strip.data, size_t(strip.size));
        ASSERT_EQ(bands.bandHeight(), strip.layout.frameHeight) << strip.name;
        ASSERT_EQ(bands.bandCount(), strip.layout.framesPerColumn) << strip.name;
        for (int b = 0; b < bands.bandCount(); ++b) {
            const juce::Image band = bands.decode(b);
            ASSERT_EQ(band.getBounds(), juce::Rectangle<int>(whole.getWidth(), strip.layout.frameHeight)) << strip.name;
            ASSERT_TRUE(sameRows(band, whole, b * strip.layout.frameHeight)) << strip.name << " band " << b;
        }
        EXPECT_FALSE(bands.decode(-1).isValid());
        EXPECT_FALSE(bands.decode(bands.bandCount()).isValid());
    }
}

// The same control over the same strip with its band index taken out draws
// from the whole strip: both must paint the same pixels.
TEST_F(EditorTest, AControlPaintsTheSameFromBandsAsFromTheWholeStrip) {
    // The process keeps strips by their data's address: the copies live as
    // long as the process.
    static std::deque<juce::MemoryBlock> copies;
    for (const EmbeddedStrip& strip : kStrips) {
        juce::MemoryBlock& plain = copies.emplace_back(strip.data, size_t(strip.size));
        const auto [at, length] = indexChunk(plain);
        ASSERT_GT(length, 0u) << strip.name;
        plain.removeSection(at, length);
        EXPECT_EQ(StripBands(static_cast<const char*>(plain.getData()), plain.getSize()).bandCount(), 0);

        GenImageStripSlider banded, whole;
        banded.setStrip(strip.data, strip.size, strip.layout.frameHeight, strip.layout.columns);
        whole.setStrip(static_cast<const char*>(plain.getData()), int(plain.getSize()), strip.layout.frameHeight,
                       strip.layout.columns);
        for (GenImageStripSlider* s : {&banded, &whole}) {
            s->slider.insetLeft = s->slider.insetRight = s->slider.insetTop = s->slider.insetBottom = strip.inset;
            s->slider.setRange(0.0, 1.0);
        }
        // Half size to four times, odd sizes included, values across the strip.
        for (const int side : {38, 57, 100, 163, 301, 500}) {
            for (const double value : {0.0, 0.31, 0.5, 0.77, 1.0}) {
                for (GenImageStripSlider* s : {&banded, &whole}) {
                    s->slider.setBounds(0, 0, side, side + side / 3);
                    s->slider.setValue(value, juce::dontSendNotification);
                }
                const juce::Image a = paintStrip(banded.slider), b = paintStrip(whole.slider);
                ASSERT_FALSE(inkOf(a, juce::Colours::transparentBlack).isEmpty()) << strip.name;
                ASSERT_TRUE(sameRows(a, b, 0)) << strip.name << " " << side << " " << value;
            }
        }
    }
}

TEST_F(EditorTest, ADamagedBandIndexGivesNoBands) {
    const EmbeddedStrip& strip = kStrips[0];
    const juce::MemoryBlock good(strip.data, size_t(strip.size));
    const std::size_t index = indexChunk(good).first + 8; // the chunk's data
    const std::size_t offsets = index + sv1art::kStripIndexHeaderBytes;
    // Each case writes one 32-bit number into the index.
    const struct {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    } cases[] = {
        {"band height not the image's", index, 149},
        {"band height 0", index, 0},
        {"more bands than the chunk holds", index + 4, 129},
        {"offsets out of order", offsets + 4, 1},
        {"offset past the image data", offsets + 4 * 127, 0xfffffff0u},
    };
    for (const auto& c : cases) {
        juce::MemoryBlock damaged(good);
        auto* b = static_cast<std::uint8_t*>(damaged.getData()) + c.at;
        b[0] = std::uint8_t(c.value >> 24);
        b[1] = std::uint8_t(c.value >> 16);
        b[2] = std::uint8_t(c.value >> 8);
        b[3] = std::uint8_t(c.value);
        const StripBands bands(static_cast<const char*>(damaged.getData()), damaged.getSize());
        EXPECT_EQ(bands.bandCount(), 0) << c.what;
        EXPECT_FALSE(bands.decode(0).isValid()) << c.what;
    }
    EXPECT_EQ(StripBands(strip.data, 4096).bandCount(), 0) << "cut off inside the image data";
    EXPECT_EQ(StripBands(nullptr, 0).bandCount(), 0);
}

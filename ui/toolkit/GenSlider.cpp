#include "ui/toolkit/GenSlider.h"

#include "engine/debug.h"
#include "ui/toolkit/SV1LookAndFeel.h"
#include "ui/toolkit/StripBands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace {

// PNG: the signature, then the IHDR chunk with the width and height as
// 32-bit big-endian numbers at bytes 16 and 20.
constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr int kPngHeaderBytes = 24;
constexpr juce::uint32 kLargestSide = 1u << 16;

bool readPngSize(const char* data, int size, int& width, int& height) {
    if (data == nullptr || size < kPngHeaderBytes || std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0 ||
        std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    auto bigEndian = [data](int at) {
        const auto* b = reinterpret_cast<const unsigned char*>(data + at);
        return (juce::uint32(b[0]) << 24) | (juce::uint32(b[1]) << 16) | (juce::uint32(b[2]) << 8) | juce::uint32(b[3]);
    };
    const juce::uint32 w = bigEndian(16), h = bigEndian(20);
    if (w == 0 || h == 0 || w > kLargestSide || h > kLargestSide)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// CRC-32 of PNG chunks (the polynomial of ISO 3309), table-driven.
juce::uint32 crc32(const unsigned char* bytes, std::size_t n, juce::uint32 crc) {
    static const auto table = [] {
        std::array<juce::uint32, 256> t{};
        for (juce::uint32 i = 0; i < 256; ++i) {
            juce::uint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    for (std::size_t i = 0; i < n; ++i)
        crc = table[(crc ^ bytes[i]) & 0xffu] ^ (crc >> 8);
    return crc;
}

// Whether data is a whole PNG: every chunk inside the data with its CRC
// right, up to the closing IEND. The framework's decoder is not safe on a
// damaged file (a libpng error ends the process here), so a strip must pass
// this before it is decoded.
bool isWholePng(const char* data, std::size_t size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    std::size_t at = sizeof kPngSignature;
    while (at + 12 <= size) {
        const juce::uint32 length = (juce::uint32(bytes[at]) << 24) | (juce::uint32(bytes[at + 1]) << 16) |
                                    (juce::uint32(bytes[at + 2]) << 8) | juce::uint32(bytes[at + 3]);
        if (length > size - at - 12)
            return false;
        const unsigned char* type = bytes + at + 4;
        const unsigned char* stored = type + 4 + length;
        const juce::uint32 expected = (juce::uint32(stored[0]) << 24) | (juce::uint32(stored[1]) << 16) |
                                      (juce::uint32(stored[2]) << 8) | juce::uint32(stored[3]);
        if ((crc32(type, 4 + length, 0xffffffffu) ^ 0xffffffffu) != expected)
            return false;
        if (std::memcmp(type, "IEND", 4) == 0)
            return true;
        at += 12 + length;
    }
    return false;
}

// The filmstrips of the process and the bands of them decoded so far. Made
// on first use on the message thread; the framework deletes it when it
// shuts down. Nothing decodes on another thread: a whole strip decodes on
// the thread that first waits for it.
class FilmstripStore : public juce::DeletedAtShutdown {
public:
    ~FilmstripStore() override { clearSingletonInstance(); }

    Filmstrip get(const char* data, int size) { return entry(data, size).strip; }

    juce::Image band(const char* data, int size, int bandHeight, int band) {
        Entry& e = entry(data, size);
        if (e.bands == nullptr) {
            e.bands = std::make_unique<StripBands>(data, static_cast<std::size_t>(std::max(size, 0)));
            e.decodedBands.resize(static_cast<std::size_t>(e.bands->bandCount()));
            e.triedBands.resize(e.decodedBands.size());
        }
        if (e.bands->bandHeight() != bandHeight || band < 0 || band >= e.bands->bandCount())
            return {};
        const auto at = static_cast<std::size_t>(band);
        if (!e.triedBands[at]) { // a band that fails to decode is not tried again
            e.triedBands[at] = true;
            e.decodedBands[at] = e.bands->decode(band);
        }
        return e.decodedBands[at];
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(FilmstripStore)

private:
    struct Entry {
        const char* data;
        int size;
        Filmstrip strip;
        std::unique_ptr<StripBands> bands; // made on the first band asked for
        std::vector<juce::Image> decodedBands;
        std::vector<bool> triedBands;
    };

    Entry& entry(const char* data, int size) {
        for (Entry& e : entries)
            if (e.data == data && e.size == size)
                return e;
        Filmstrip strip;
        if (readPngSize(data, size, strip.width, strip.height))
            strip.decoded =
                std::async(std::launch::deferred, [data, size] {
                    const auto bytes = static_cast<std::size_t>(size);
                    return isWholePng(data, bytes) ? juce::ImageFileFormat::loadFrom(data, bytes) : juce::Image();
                }).share();
        entries.push_back({data, size, strip, nullptr, {}, {}});
        return entries.back();
    }

    std::deque<Entry> entries; // entries stay where they are as more come
};

JUCE_IMPLEMENT_SINGLETON(FilmstripStore)

// Frame numbers come from a float; anything far outside the strip only has
// to land on the right side of it before the conversion to int.
int truncated(float x) {
    if (!(x == x))
        return 0;
    return static_cast<int>(std::clamp(x, -1.0e9f, 1.0e9f));
}

} // namespace

Filmstrip filmstrip(const char* data, int size) { return FilmstripStore::getInstance()->get(data, size); }

juce::Image filmstripBand(const char* data, int size, int bandHeight, int band) {
    return FilmstripStore::getInstance()->band(data, size, bandHeight, band);
}

const juce::Image& GenImageStripSlider::Slider::stripImage() {
    if (pendingImage.valid()) {
        image = pendingImage.get();
        pendingImage = {};
    }
    return image;
}

int GenImageStripSlider::Slider::frameIndex() const {
    if (numFrames <= 0)
        return -1;
    const double start = getMinimum();
    const double end = getMaximum();
    const double v = getValue();
    // The parameter ranges start at 0, so this is the normalised value; a
    // range ending at 0 has nowhere to go.
    const double fraction = end != 0.0 ? (v - start) / end : 0.0;
    if (turns <= 1.0f) {
        const float t = static_cast<float>(fraction);
        const int f = truncated(static_cast<float>(numFrames) * t);
        return std::clamp(f, 0, numFrames - 1);
    }
    const float t = static_cast<float>(end != 0.0 ? (v - start) * static_cast<double>(turns) / end : 0.0);
    // The remainder takes the sign of the dividend: a value below the start
    // of the range names no frame.
    return truncated(static_cast<float>(frameOffset) + static_cast<float>(numFrames) * t) % numFrames;
}

void GenImageStripSlider::Slider::mouseDown(const juce::MouseEvent& e) {
    rightPress = e.mods.isRightButtonDown();
    if (!rightPress)
        juce::Slider::mouseDown(e);
}

void GenImageStripSlider::Slider::mouseDrag(const juce::MouseEvent& e) {
    if (!rightPress)
        juce::Slider::mouseDrag(e);
}

void GenImageStripSlider::Slider::mouseUp(const juce::MouseEvent& e) {
    if (!rightPress)
        juce::Slider::mouseUp(e);
    rightPress = false;
}

void GenImageStripSlider::Slider::mouseDoubleClick(const juce::MouseEvent& e) {
    if (!e.mods.isRightButtonDown())
        juce::Slider::mouseDoubleClick(e);
}

void GenImageStripSlider::Slider::paint(juce::Graphics& g) {
    g.setOpacity(opacity);
    // A strip that is missing or has no whole frame draws nothing (and
    // divides by nothing); nor does a value below the range.
    const int f = frameIndex();
    if (f < 0 || framesPerColumn <= 0 || frameWidth <= 0 || frameHeight <= 0)
        return;
    if (!g.reduceClipRegion(getLocalBounds()))
        return;
    const int column = f / framesPerColumn;
    const int row = f % framesPerColumn;
    // The frame's row of frames alone when the strip carries them as bands
    // and the frame's cut stays inside its row; else the whole strip.
    const juce::Image band =
        insetTop >= 0 && insetBottom >= 0 ? filmstripBand(stripData, stripSize, frameHeight, row) : juce::Image();
    const juce::Image& pixels = band.isValid() ? band : stripImage();
    if (!pixels.isValid())
        return;
    const int top = band.isValid() ? row * frameHeight : 0;
    const juce::Rectangle<int> source(column * frameWidth + insetLeft, row * frameHeight + insetTop - top,
                                      frameWidth - insetLeft - insetRight, frameHeight - insetTop - insetBottom);
    const juce::Rectangle<int> visible = source.getIntersection(pixels.getBounds());
    if (source.isEmpty() || visible.isEmpty() || getWidth() <= 0 || getHeight() <= 0)
        return;
    const float sx = static_cast<float>(getWidth()) / static_cast<float>(source.getWidth());
    const float sy = static_cast<float>(getHeight()) / static_cast<float>(source.getHeight());
    g.drawImageTransformed(pixels.getClippedImage(visible),
                           juce::AffineTransform::translation(static_cast<float>(visible.getX() - source.getX()),
                                                              static_cast<float>(visible.getY() - source.getY()))
                               .scaled(sx, sy));
}

GenImageStripSlider::GenImageStripSlider() {
    // The colours first: the text box, made last, takes them once.
    const juce::Colour text = tul::UXDrawContext::toColour(GenLookAndFeel::ColorPalette[4]);
    slider.setColour(juce::Slider::textBoxTextColourId, text);
    slider.setColour(juce::Slider::textBoxHighlightColourId, text);
    slider.setColour(juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    slider.setColour(juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, textBoxWidth, textBoxHeight);
    addAndMakeVisible(slider);
}

GenImageStripSlider::~GenImageStripSlider() { sliderAttachment.reset(); }

void GenImageStripSlider::setStrip(const char* data, int size, int frameHeight, int columns) {
    Slider& s = slider;
    const Filmstrip strip = filmstrip(data, size);
    s.stripData = data;
    s.stripSize = size;
    s.image = {};
    s.pendingImage = strip.decoded;
    s.frameHeight = frameHeight;
    s.numColumns = columns;
    const bool usable = strip.decoded.valid() && frameHeight > 0 && columns > 0;
    s.frameWidth = usable ? strip.width / columns : 0;
    s.framesPerColumn = usable ? strip.height / frameHeight : 0;
    s.numFrames = s.framesPerColumn * s.numColumns;
    if (!usable)
        s.numFrames = 0;
}

void GenImageStripSlider::attachParam(juce::AudioProcessorValueTreeState& tree, int recordIndex,
                                      juce::String idSuffix) {
    sliderAttachment.reset();
    const juce::String id = hostParameterId(recordIndex, idSuffix);
    if (juce::RangedAudioParameter* parameter = tree.getParameter(id))
        sliderAttachment =
            std::make_unique<SliderParamAttachment>(*parameter, ParamAttachment::fanOutOf(tree.processor), slider);
    else
        tul::Debug::log(2, "GenImageStripSlider::attachParam: no parameter %s!\n", id.toRawUTF8());
}

void GenImageStripSlider::setBipolar(bool bipolar) { slider.bipolar = bipolar; }

void GenImageStripSlider::setValueFromTextFunction(std::function<double(const juce::String&)> function) {
    slider.valueFromTextFunction = std::move(function);
}

void GenImageStripSlider::setTextFromValueFunction(std::function<juce::String(double)> function) {
    slider.textFromValueFunction = std::move(function);
    slider.updateText();
}

void GenImageStripSlider::setScaledBounds(int x, int y, int w, int h, float s) {
    GenComponent::setScaledBounds(x, y, w, h, s);
    const float band = labelText.isNotEmpty() && labelMode == 1 ? labelOffset * 1.5f + labelHeight : 0.0f;
    const float width = static_cast<float>(w) * s;
    // Without a strip there is no aspect ratio to keep.
    const int height =
        slider.frameWidth > 0
            ? static_cast<int>(static_cast<float>(slider.frameHeight) * width / static_cast<float>(slider.frameWidth))
            : 0;
    slider.setBounds(0, scaled(band, s), static_cast<int>(width), height);
}

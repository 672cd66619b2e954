#include "ui/toolkit/GenSlider.h"

#include "engine/debug.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

int scaled(float v, float s) { return static_cast<int>(v * s); }

// The decoded filmstrips of the process. Made on first use on the message
// thread; the framework deletes it when it shuts down.
class FilmstripStore : public juce::DeletedAtShutdown {
public:
    ~FilmstripStore() override { clearSingletonInstance(); }

    juce::Image get(const char* data, int size) {
        for (const Entry& e : entries)
            if (e.data == data && e.size == size)
                return e.image;
        // Through the image cache, so a control that asks the cache for the
        // same data shares the decoded pixels.
        const juce::Image image = juce::ImageCache::getFromMemory(data, size);
        entries.push_back({data, size, image});
        return image;
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(FilmstripStore)

private:
    struct Entry {
        const char* data;
        int size;
        juce::Image image;
    };
    std::vector<Entry> entries;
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

juce::Image filmstripImage(const char* data, int size) {
    if (data == nullptr || size <= 0)
        return {};
    return FilmstripStore::getInstance()->get(data, size);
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
    // A strip that is missing, failed to decode or has no whole frame draws
    // nothing (and divides by nothing).
    if (!image.isValid() || numFrames <= 0 || framesPerColumn <= 0 || frameWidth <= 0 || frameHeight <= 0)
        return;
    if (!g.reduceClipRegion(getLocalBounds()))
        return;
    const int f = frameIndex();
    const int column = f / framesPerColumn;
    const int row = f % framesPerColumn;
    const juce::Rectangle<int> source(column * frameWidth + insetLeft, row * frameHeight + insetTop,
                                      frameWidth - insetLeft - insetRight, frameHeight - insetTop - insetBottom);
    const juce::Rectangle<int> visible = source.getIntersection(image.getBounds());
    if (source.isEmpty() || visible.isEmpty() || getWidth() <= 0 || getHeight() <= 0)
        return;
    const float sx = static_cast<float>(getWidth()) / static_cast<float>(source.getWidth());
    const float sy = static_cast<float>(getHeight()) / static_cast<float>(source.getHeight());
    g.drawImageTransformed(image.getClippedImage(visible),
                           juce::AffineTransform::translation(static_cast<float>(visible.getX() - source.getX()),
                                                              static_cast<float>(visible.getY() - source.getY()))
                               .scaled(sx, sy));
}

GenImageStripSlider::GenImageStripSlider() {
    slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, textBoxWidth, textBoxHeight);
    const juce::Colour text = tul::UXDrawContext::toColour(GenLookAndFeel::ColorPalette[4]);
    slider.setColour(juce::Slider::textBoxTextColourId, text);
    slider.setColour(juce::Slider::textBoxHighlightColourId, text);
    slider.setColour(juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    slider.setColour(juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible(slider);
}

GenImageStripSlider::~GenImageStripSlider() { sliderAttachment.reset(); }

void GenImageStripSlider::setStrip(const char* data, int size, int frameHeight, int columns) {
    Slider& s = slider;
    s.image = filmstripImage(data, size);
    s.frameHeight = frameHeight;
    s.numColumns = columns;
    const bool usable = s.image.isValid() && frameHeight > 0 && columns > 0;
    s.frameWidth = usable ? s.image.getWidth() / columns : 0;
    s.framesPerColumn = usable ? s.image.getHeight() / frameHeight : 0;
    s.numFrames = s.framesPerColumn * s.numColumns;
    if (!usable)
        s.numFrames = 0;
}

void GenImageStripSlider::attachParam(juce::AudioProcessorValueTreeState& tree, int recordIndex, juce::String idSuffix) {
    sliderAttachment.reset();
    const juce::String id = hostParameterId(recordIndex, idSuffix);
    if (juce::RangedAudioParameter* parameter = tree.getParameter(id))
        sliderAttachment = std::make_unique<SliderParamAttachment>(*parameter, slider);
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
    const int height = slider.frameWidth > 0 ? static_cast<int>(static_cast<float>(slider.frameHeight) * width /
                                                                static_cast<float>(slider.frameWidth))
                                             : 0;
    slider.setBounds(0, scaled(band, s), static_cast<int>(width), height);
}

/*
 * Helpers shared by the graphic views: a host-parameter binding, a drag step sent through the
 * attachment, a voice marker square and a time grid. StillLayer paints its drawing function into
 * an image, sized in physical pixels, that its Cache holds. The cache redraws that image only when
 * the size, pixel scale or skin changes or when it is invalidated. Any repaint of the layer passes
 * through the cache's invalidate, so invalidate() is just a repaint.
 */
#include "ui/editors/ViewSupport.h"

#include "plugin/PluginProcessor.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>

namespace viewsupport {

std::unique_ptr<juce::ParameterAttachment> attachRecord(juce::AudioProcessorValueTreeState& tree, int record,
                                                        const juce::String& suffix,
                                                        std::function<void(float)> onValue) {
    // The host's parameter id is the record's base name (index 0) with the suffix appended.
    juce::RangedAudioParameter* parameter = tree.getParameter(PluginProcessor::getFullParamName(record, 0) + suffix);
    if (parameter == nullptr)
        return nullptr;
    auto attachment = std::make_unique<juce::ParameterAttachment>(*parameter, std::move(onValue), nullptr);
    // Pushes the host's present value through onValue now, so the view starts in step with the
    // host.
    attachment->sendInitialUpdate();
    return attachment;
}

void sendDragStep(juce::ParameterAttachment* attachment, float value) {
    if (attachment == nullptr)
        return;
    // A float differs from itself only when it is NaN, so NaN becomes 0 before the clamp; 1.7 is
    // sent as 1.
    attachment->setValueAsCompleteGesture(value == value ? std::clamp(value, 0.0f, 1.0f) : 0.0f);
}

void fillVoiceMarker(tul::UXDrawContext& ctx, float x, float y, float s, tul::UXColor colour) {
    constexpr float kSize = 6.0f;
    constexpr float kLeft = 3.0f;
    constexpr float kTop = 2.4f;
    // At s = 2, a point at (100, 50) fills 12 x 12 pixels from (94, 45.2).
    ctx.fillRect({x - kLeft * s, y - kTop * s, kSize * s, kSize * s}, colour);
}

int gridStep(int count) {
    int step = 1;
    // For 100 units, step 1 becomes 5 (100 <= 125); for 1000 units it goes 1, 5, 25, 125. The cap
    // lets step reach 244140625, where 25 * step no longer fits an int, hence long long.
    while (static_cast<long long>(count) > 25LL * step && step < 100000000)
        step *= 5;
    return step;
}

void drawTimeGrid(tul::UXDrawContext& ctx, float w, float h, int count, float pixelsPerUnit) {
    if (w > 0.0f) {
        const float spacing = static_cast<float>(gridStep(count)) * pixelsPerUnit;
        for (int k = 0;; ++k) {
            const float x = static_cast<float>(k) * spacing;
            // Stops once x reaches w or is NaN, and after the first line when spacing is zero,
            // negative or NaN, which would otherwise loop forever.
            if (!(x < w) || (k > 0 && !(spacing > 0.0f)))
                break;
            ctx.moveTo(x, 0.0f);
            ctx.lineTo(x, h);
        }
        ctx.moveTo(w, 0.0f);
        ctx.lineTo(w, h);
    }
    if (h >= 0.0f) {
        const float ninth = h * 0.11111111f;
        for (int k = 0;; ++k) {
            const float y = static_cast<float>(k) * ninth;
            if (!(y <= h) || (k > 0 && !(ninth > 0.0f)))
                break;
            ctx.moveTo(0.0f, y);
            ctx.lineTo(w, y);
        }
    }
    ctx.drawPath(kEnvelopeGridColour);
}

// The layer's image, at the pixel scale it is drawn at; drawn anew for a new
// size, scale or skin and after an invalidation.
class StillLayer::Cache : public juce::CachedComponentImage {
public:
    explicit Cache(StillLayer& owner) : layer(owner) {}

    void paint(juce::Graphics& g) override {
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const juce::Rectangle<int> area = layer.getLocalBounds();
        const int width = std::max(1, juce::roundToInt(static_cast<float>(area.getWidth()) * scale));
        const int height = std::max(1, juce::roundToInt(static_cast<float>(area.getHeight()) * scale));
        const tul::UXColor* skin = skinTable(&layer);
        // A new size, or a released image, allocates an opaque RGB image in physical pixels (400 x
        // 200 for a 200 x 100 layer at scale 2) and forces a redraw.
        if (image.isNull() || image.getWidth() != width || image.getHeight() != height) {
            image = juce::Image(juce::Image::RGB, width, height, true);
            valid = false;
        }
        // The skin is compared by table pointer, so switching to another table redraws even at the
        // same size.
        if (!valid || skin != drawnSkin) {
            juce::Graphics drawing(image);
            drawing.addTransform(juce::AffineTransform::scale(scale));
            layer.paintEntireComponent(drawing, true);
            valid = true;
            drawnSkin = skin;
        }
        // Scales the image back to the layer's logical size: at scale 2, each image pixel falls on
        // one physical pixel.
        g.drawImageTransformed(
            image,
            juce::AffineTransform::scale(static_cast<float>(area.getWidth()) / static_cast<float>(width),
                                         static_cast<float>(area.getHeight()) / static_cast<float>(height)),
            false);
    }
    bool invalidateAll() override {
        valid = false;
        return true;
    }
    // Any region invalidates the whole image, which is only ever drawn whole.
    bool invalidate(const juce::Rectangle<int>&) override { return invalidateAll(); }
    void releaseResources() override { image = juce::Image(); }

private:
    StillLayer& layer;
    juce::Image image;
    bool valid = false;
    const tul::UXColor* drawnSkin = nullptr;
};

StillLayer::StillLayer(std::function<void(juce::Graphics&)> drawStill) : draw(std::move(drawStill)) {
    // Presses, wheel turns and the accessibility tree belong to the view.
    setInterceptsMouseClicks(false, false);
    setAccessible(false);
    // Drawn whole and opaque: the image is copied rather than blended, and
    // nothing beneath the view is painted with it.
    setOpaque(true);
    setCachedComponentImage(new Cache(*this));
}

void StillLayer::paint(juce::Graphics& g) { draw(g); }

void StillLayer::invalidate() { repaint(); }

} // namespace viewsupport

#include "ui/editors/ViewSupport.h"

#include "plugin/PluginProcessor.h"

#include <algorithm>

namespace viewsupport {

std::unique_ptr<juce::ParameterAttachment> attachRecord(juce::AudioProcessorValueTreeState& tree, int record,
                                                        const juce::String& suffix,
                                                        std::function<void(float)> onValue) {
    juce::RangedAudioParameter* parameter = tree.getParameter(PluginProcessor::getFullParamName(record, 0) + suffix);
    if (parameter == nullptr)
        return nullptr;
    auto attachment = std::make_unique<juce::ParameterAttachment>(*parameter, std::move(onValue), nullptr);
    attachment->sendInitialUpdate();
    return attachment;
}

void sendDragStep(juce::ParameterAttachment* attachment, float value) {
    if (attachment == nullptr)
        return;
    attachment->setValueAsCompleteGesture(value == value ? std::clamp(value, 0.0f, 1.0f) : 0.0f);
}

void fillVoiceMarker(tul::UXDrawContext& ctx, float x, float y, float s, tul::UXColor colour) {
    constexpr float kSize = 6.0f;
    constexpr float kLeft = 3.0f;
    constexpr float kTop = 2.4f;
    ctx.fillRect({x - kLeft * s, y - kTop * s, kSize * s, kSize * s}, colour);
}

int gridStep(int count) {
    int step = 1;
    while (static_cast<long long>(count) > 25LL * step && step < 100000000)
        step *= 5;
    return step;
}

void drawTimeGrid(tul::UXDrawContext& ctx, float w, float h, int count, float pixelsPerUnit) {
    if (w > 0.0f) {
        const float spacing = static_cast<float>(gridStep(count)) * pixelsPerUnit;
        for (int k = 0;; ++k) {
            const float x = static_cast<float>(k) * spacing;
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

} // namespace viewsupport

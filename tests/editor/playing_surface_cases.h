// What the playing surface cases with and without a window share.
#pragma once

#include "ear.h"
#include "rig.h"
#include "ui/editor/DisplayPreviewPane.h"
#include "ui/editor/EditorViewRequest.h"
#include "ui/editors/PlayingSurface.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <cmath>
#include <map>

namespace sv1test {
namespace {

constexpr int kSurfaceW = 570;
constexpr int kSurfaceH = 170;

struct SurfaceRig {
    // The keyboard parameters as plain values: horizontal mode 0 to 2,
    // vertical mode 0 or 1, scale, root, and the two continuous ones; the
    // surface kSurfaceW wide and height tall.
    explicit SurfaceRig(int horizontal = 1, int vertical = 0, int scaleType = 5, int root = 0, float size = 0.5f,
                        float offset = 27.0f / 58.0f, int height = kSurfaceH) {
        set("KeyboardHorizMode", static_cast<float>(horizontal) / 2.0f);
        set("KeyboardVertMode", static_cast<float>(vertical));
        set("KeyboardScale", static_cast<float>(scaleType) / 23.0f);
        set("KeyboardRoot", static_cast<float>(root) / 11.0f);
        set("KeyboardSize", size);
        set("KeyboardOffset", offset);
        surface->setScaledBounds(0, 0, kSurfaceW, height, 1.0f);
        surface->applyKeyboardParameters();
        show(*surface);
    }
    void set(const char* id, float normalised) { param(p, id).setValueNotifyingHost(normalised); }
    float fieldWidth() const { return static_cast<float>(kSurfaceW) / surface->size; }
    // The centre of field i's column at height y.
    juce::Point<float> at(int i, float y) const {
        const PlayingSurface::Field& f = surface->fields[static_cast<std::size_t>(i)];
        return {std::floor(f.x + f.w / 2.0f), y};
    }
    int note(int i) const { return surface->fields[static_cast<std::size_t>(i)].note; }
    // Mouse gestures on field i at height y, and what reached the processor.
    std::vector<Bytes> press(int i, float y) {
        mouseDown(*surface, at(i, y));
        return ear.listen();
    }
    std::vector<Bytes> dragTo(int i, float y) {
        mouseDrag(*surface, at(i, y));
        return ear.listen();
    }
    std::vector<Bytes> lift(int i) {
        mouseUp(*surface, at(i, 100.0f));
        return ear.listen();
    }

    std::unique_ptr<PluginProcessor> owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    ProcessorEar ear{p};
    std::unique_ptr<PlayingSurface> surface = std::make_unique<PlayingSurface>(p);
};

} // namespace
} // namespace sv1test

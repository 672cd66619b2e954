// The drawing layer of pages, panes, dialogs, curve views and displays: a
// small 2-D interface over juce::Graphics with float colours, software
// clipping of filled rectangles, single-line text, poly-lines built point by
// point from one shared fixed pool, and a clip stack of 128 rectangles.
//
// Threading: message thread only, inside paint calls. The path pool is
// process-wide and unguarded: paints never run at the same time and never
// nest, so at most one context builds a path at any moment.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/containers.h"

namespace tul {

struct UXRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// Components nominally 0 to 1; values outside are clamped when drawn (the
// green skin has components up to 1.15).
struct UXColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// The font a drawText call uses. font empty: keep the graphics context's
// current face. size: the text height in pixels as drawn (callers store the
// scaled size). valid: set by the owner once font points at its own font.
struct UXFont {
    juce::Font* font = nullptr;
    int size = 10;
    bool valid = false;
};

class UXDrawContext {
public:
    // One point of a path, in device units. kind 0 starts a sub-path, 1
    // draws a line to the point; any other kind is skipped.
    struct PathOp {
        float x;
        float y;
        int kind;
    };
    static constexpr int kPathOpCapacity = 10000;
    static constexpr int kClipStackDepth = 128;
    using PathOpPoolType = Pool<PathOp, kPathOpCapacity>;
    // Shared by every drawing context of the process, named "PathOp".
    static PathOpPoolType PathOpPool;

    // Built on the stack at the top of a paint: origin (0, 0), scale 1,
    // clip = the component's whole area.
    UXDrawContext(juce::Graphics& g, const juce::Component& component) noexcept;
    UXDrawContext(juce::Graphics& g, float width, float height) noexcept;
    // Returns the operations of a path that was never drawn to the pool.
    ~UXDrawContext();
    UXDrawContext(const UXDrawContext&) = delete;
    UXDrawContext& operator=(const UXDrawContext&) = delete;

    // The 8-bit ARGB colour of a float colour: 0 for components not above 0
    // (NaN too), 255 from 1 up, otherwise x 255 rounded to nearest, ties to
    // even.
    static juce::Colour toColour(UXColor c) noexcept;

    void fillRect(UXRect r, UXColor c);
    // align: 0 left, 2 right, anything else centred; always top-aligned. A
    // byte string; each byte is one Latin-1 character. Null draws nothing.
    void drawText(const char* text, UXRect r, UXFont* font, UXColor c, int align);
    // The same for a text the caller already holds as a string.
    void drawText(const juce::String& text, UXRect r, UXFont* font, UXColor c, int align);
    void moveTo(float x, float y) noexcept;
    void lineTo(float x, float y) noexcept;
    // Strokes (1 pixel wide at every scale) or fills the current path, then
    // empties it.
    void drawPath(UXColor c);
    void fillPath(UXColor c);
    void cleanupPath() noexcept;
    void pushClipRect(UXRect r);
    void popClipRect();

    juce::Graphics* graphics;
    float originX = 0.0f;
    float originY = 0.0f;
    float scale = 1.0f;
    UXRect clip;
    Stack<UXRect, kClipStackDepth> clipStack;
    PathOpPoolType::Entry* pathFirst = nullptr;
    PathOpPoolType::Entry* pathLast = nullptr;

private:
    UXRect toDevice(UXRect r) const noexcept;
    void addPoint(float x, float y, int kind) noexcept;
    // Walks the current path in the order its points were added, hands each
    // point to visit (when set) and gives it back to the pool.
    template <typename Visit>
    void takePath(Visit&& visit) noexcept;
    // The current path as a framework path (emptying it); a point before
    // the first sub-path start is skipped.
    juce::Path takePathAsPath(bool closeSubPaths);
    void reduceGraphicsClip() const;
};

} // namespace tul

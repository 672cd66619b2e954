/*
 * Draws through a juce::Graphics in design units: toDevice maps every rectangle and point through
 * originX, originY and scale. A software clip rectangle in device coordinates, narrowed by
 * pushClipRect and restored from clipStack by popClipRect, trims fillRect and is also applied to
 * the graphics' own clip. Paths are built with moveTo and lineTo into entries of one static pool
 * shared by all contexts; drawPath, fillPath or the destructor takes the path and releases every
 * entry back to the pool.
 */
#include "ui/toolkit/uxdraw.h"

#include "plugin/PluginProcessor.h"

#include <cmath>

namespace tul {

UXDrawContext::PathOpPoolType UXDrawContext::PathOpPool{"PathOp"};

namespace {

juce::uint8 toByte(float v) noexcept {
    // The negated test also sends NaN to 0; in between, 0.5 x 255 = 127.5 rounds to 128.
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    // The default rounding mode rounds ties to even.
    return static_cast<juce::uint8>(std::nearbyint(v * 255.0f));
}

// One axis of fillRect's software clip: the start and length of [pos,
// pos + len) inside [clipPos, clipPos + clipLen).
void clipFill(float& pos, float& len, float clipPos, float clipLen) noexcept {
    const float end = pos + len;
    const float clipEnd = clipPos + clipLen;
    // pos 5, len 10 in a clip from 0, length 12, is cut to 5, length 7; pos -3, len 10 in the same
    // clip becomes 0, length 7.
    if (pos > clipPos) {
        if (clipEnd <= pos)
            len = 0.0f;
        else if (clipEnd < end)
            len = clipEnd - pos;
    } else if (clipPos > end) {
        len = 0.0f;
    } else {
        pos = clipPos;
        len = clipEnd > end ? end - clipPos : clipLen;
    }
}

// One axis of narrowing the clip rectangle [clipPos, clipPos + clipLen) to
// [pos, pos + len).
void narrowClip(float& clipPos, float& clipLen, float pos, float len) noexcept {
    const float end = pos + len;
    const float clipEnd = clipPos + clipLen;
    // A clip from 0, length 100, narrowed by pos 20, len 50 becomes 20, length 50; by pos -10, len
    // 50 it becomes 0, length 40; a rectangle covering it leaves it unchanged.
    if (pos >= clipPos) {
        if (pos > clipEnd) {
            clipLen = 0.0f;
        } else {
            clipPos = pos;
            clipLen = end > clipEnd ? clipEnd - pos : len;
        }
    } else if (end <= clipPos) {
        clipLen = 0.0f;
    } else if (end < clipEnd) {
        clipLen = end - clipPos;
    }
}

} // namespace

UXDrawContext::UXDrawContext(juce::Graphics& g, const juce::Component& component) noexcept
    : UXDrawContext(g, static_cast<float>(component.getWidth()), static_cast<float>(component.getHeight())) {}

UXDrawContext::UXDrawContext(juce::Graphics& g, float width, float height) noexcept
    : graphics(&g), clip{0.0f, 0.0f, width, height} {}

UXDrawContext::~UXDrawContext() { cleanupPath(); }

juce::Colour UXDrawContext::toColour(UXColor c) noexcept {
    return juce::Colour(toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a));
}

UXRect UXDrawContext::toDevice(UXRect r) const noexcept {
    return {originX + r.x * scale, originY + r.y * scale, r.width * scale, r.height * scale};
}

void UXDrawContext::fillRect(UXRect r, UXColor c) {
    UXRect d = toDevice(r);
    clipFill(d.x, d.width, clip.x, clip.width);
    clipFill(d.y, d.height, clip.y, clip.height);
    graphics->setColour(toColour(c));
    if (d.width > 0.0f && d.height > 0.0f)
        graphics->fillRect(juce::Rectangle<float>(d.x, d.y, d.width, d.height));
}

void UXDrawContext::drawText(const char* text, UXRect r, UXFont* font, UXColor c, int align) {
    drawText(PluginProcessor::textFromLatin1(text), r, font, c, align);
}

void UXDrawContext::drawText(const juce::String& text, UXRect r, UXFont* font, UXColor c, int align) {
    graphics->setColour(toColour(c));
    // A font's own typeface, if set, is applied first, and its size always replaces the height; a
    // null font keeps the current font.
    if (font != nullptr) {
        if (font->font != nullptr)
            graphics->setFont(*font->font);
        graphics->setFont(graphics->getCurrentFont().withHeight(static_cast<float>(font->size)));
    }
    // align 0 is top-left, 2 top-right, anything else centred along the top; true shortens text
    // that does not fit with an ellipsis. Only the graphics clip limits text, not the software
    // clip.
    const juce::Justification justification = align == 0   ? juce::Justification::topLeft
                                              : align == 2 ? juce::Justification::topRight
                                                           : juce::Justification::centredTop;
    const UXRect d = toDevice(r);
    graphics->drawText(text, juce::Rectangle<float>(d.x, d.y, d.width, d.height), justification, true);
}

void UXDrawContext::addPoint(float x, float y, int kind) noexcept {
    // A point the pool cannot supply is not recorded.
    PathOpPoolType::Entry* e = PathOpPool.get();
    if (e == nullptr) {
        pathLast = nullptr;
        return;
    }
    e->value = {originX + x * scale, originY + y * scale, kind};
    pathLast = e;
    if (pathFirst == nullptr)
        pathFirst = e;
}

void UXDrawContext::moveTo(float x, float y) noexcept { addPoint(x, y, 0); }
void UXDrawContext::lineTo(float x, float y) noexcept { addPoint(x, y, 1); }

template <typename Visit>
void UXDrawContext::takePath(Visit&& visit) noexcept {
    PathOpPoolType::Entry* e = pathFirst;
    while (e != nullptr) {
        // next is read before the entry is released, because a released entry belongs to the pool
        // again.
        PathOpPoolType::Entry* const next = e->next;
        const bool wasLast = e == pathLast;
        visit(e->value);
        PathOpPool.release(e);
        if (wasLast)
            break;
        e = next;
    }
    pathFirst = nullptr;
    pathLast = nullptr;
}

juce::Path UXDrawContext::takePathAsPath(bool closeSubPaths) {
    juce::Path path;
    bool open = false;
    takePath([&](const PathOp& op) {
        // Kind 0 begins a sub-path, closing the previous one when asked; a kind 1 point before any
        // kind 0 is dropped, and other kinds are ignored.
        if (op.kind == 0) {
            if (open && closeSubPaths)
                path.closeSubPath();
            path.startNewSubPath(op.x, op.y);
            open = true;
        } else if (op.kind == 1 && open) {
            path.lineTo(op.x, op.y);
        }
    });
    if (open && closeSubPaths)
        path.closeSubPath();
    return path;
}

void UXDrawContext::drawPath(UXColor c) {
    const juce::Path path = takePathAsPath(false);
    graphics->setColour(toColour(c));
    // The points are already scaled, so the stroke is 1 unit wide in the graphics' coordinates
    // whatever scale is.
    if (!path.isEmpty())
        graphics->strokePath(path, juce::PathStrokeType(1.0f));
}

// The framework fills only closed outlines: a sub-path left open would
// give a sliver along its edges instead of its area, so each is closed.
void UXDrawContext::fillPath(UXColor c) {
    const juce::Path path = takePathAsPath(true);
    graphics->setColour(toColour(c));
    if (!path.isEmpty())
        graphics->fillPath(path);
}

void UXDrawContext::cleanupPath() noexcept {
    // Releases the entries of a path never drawn, which lets the destructor return them to the
    // shared pool.
    takePath([](const PathOp&) {});
}

void UXDrawContext::reduceGraphicsClip() const {
    // The device rectangle is truncated to whole pixels for the framework clip.
    graphics->reduceClipRegion(juce::Rectangle<int>(static_cast<int>(clip.x), static_cast<int>(clip.y),
                                                    static_cast<int>(clip.width), static_cast<int>(clip.height)));
}

void UXDrawContext::pushClipRect(UXRect r) {
    const UXRect d = toDevice(r);
    clipStack.push(clip); // a full stack reports and keeps nothing; the clip still narrows
    narrowClip(clip.x, clip.width, d.x, d.width);
    narrowClip(clip.y, clip.height, d.y, d.height);
    reduceGraphicsClip();
}

void UXDrawContext::popClipRect() {
    UXRect saved;
    // A pop with nothing saved leaves a default UXRect as the clip.
    clip = clipStack.pop(saved) ? saved : UXRect{};
    reduceGraphicsClip();
}

} // namespace tul

// The drawing layer: colour conversion, the software clip of filled
// rectangles, text placement, pooled paths and the clip stack, checked on
// the pixels it draws into an image.
#include "rig.h"

#include "engine/debug.h"
#include "ui/toolkit/SV1LookAndFeel.h"
#include "ui/toolkit/uxdraw.h"

#include <optional>
#include <string>

using namespace sv1test;
using tul::UXColor;
using tul::UXDrawContext;
using tul::UXRect;

namespace {

constexpr UXColor kOpaqueBlack{0.0f, 0.0f, 0.0f, 1.0f};

// Empties the process-wide log ring and returns what it held.
std::string takeLog() {
    std::string text;
    char c = 0;
    while (tul::sLogQueue.get(c))
        text += c;
    return text;
}

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

struct Canvas {
    explicit Canvas(int w = 100, int h = 100) : image(juce::Image::ARGB, w, h, true), g(image) {
        g.fillAll(juce::Colours::white);
    }
    // Bounding box of every pixel that is not white; empty when none.
    juce::Rectangle<int> ink() const { return inkOf(image, juce::Colours::white); }
    juce::Image image;
    juce::Graphics g;
};

} // namespace

TEST(DrawingLayer, ColoursConvertComponentByComponent) {
    struct Case {
        UXColor colour;
        juce::uint32 argb;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{1.15f, 0.8162745f, 0.39686275f, 1.0f}, 0xFFFFD065}, // green skin entry 4: red clamped
        {{0.9f, 0.9f, 0.9f, 0.95f}, 0xF2E6E6E6},              // 0.9 gives 230
        {{0.83450985f, 1.132549f, 0.41725492f, 0.6f}, 0x99D5FF6A},
        {{-0.2f, nan, 0.0f, 1.0f}, 0xFF000000}, // not above 0, NaN too
        {{0.5f, 1.0f, 2.0f, 0.0f}, 0x0080FFFF}, // 127.5 rounds to the even 128
    };
    for (const Case& c : cases)
        EXPECT_EQ(UXDrawContext::toColour(c.colour).getARGB(), c.argb) << std::hex << c.argb;
}

TEST(DrawingLayer, FilledRectanglesAreClippedToTheClipRectangle) {
    struct Case {
        UXRect rect;
        std::optional<juce::Rectangle<int>> drawn;
    };
    // Clip (20, 20, 40, 40).
    const Case cases[] = {
        {{0, 0, 100, 100}, juce::Rectangle<int>(20, 20, 40, 40)},
        {{30, 30, 5, 5}, juce::Rectangle<int>(30, 30, 5, 5)},
        {{10, 30, 20, 5}, juce::Rectangle<int>(20, 30, 10, 5)}, // straddles the left edge
        {{50, 30, 20, 5}, juce::Rectangle<int>(50, 30, 10, 5)}, // the right edge
        {{30, 10, 5, 20}, juce::Rectangle<int>(30, 20, 5, 10)}, // the top edge
        {{30, 55, 5, 20}, juce::Rectangle<int>(30, 55, 5, 5)},  // the bottom edge
        {{0, 30, 10, 10}, std::nullopt},                        // left of the clip
        {{70, 30, 10, 10}, std::nullopt},                       // right of it
        {{30, 0, 10, 10}, std::nullopt},                        // above
        {{30, 70, 10, 10}, std::nullopt},                       // below
    };
    for (const Case& c : cases) {
        Canvas canvas;
        UXDrawContext ctx(canvas.g, 100.0f, 100.0f);
        ctx.clip = {20, 20, 40, 40};
        ctx.fillRect(c.rect, kOpaqueBlack);
        SCOPED_TRACE(juce::String(c.rect.x) + ", " + juce::String(c.rect.y));
        EXPECT_EQ(canvas.ink(), c.drawn.value_or(juce::Rectangle<int>()));
    }
    // Origin and scale apply before the clip.
    Canvas canvas;
    UXDrawContext ctx(canvas.g, 100.0f, 100.0f);
    ctx.originX = 10.0f;
    ctx.scale = 2.0f;
    ctx.fillRect({5, 5, 10, 10}, kOpaqueBlack);
    EXPECT_EQ(canvas.ink(), juce::Rectangle<int>(20, 10, 20, 20));
}

TEST(DrawingLayer, TextHangsFromTheTopOfItsBoxAndAlignsHorizontally) {
    juce::Font face = skinFont(20.0f);
    tul::UXFont font{&face, 20, true};
    struct Case {
        int align;
        const char* where;
    };
    const Case cases[] = {{0, "left"}, {2, "right"}, {1, "centre"}, {3, "centre"}, {-1, "centre"}};
    for (const Case& c : cases) {
        Canvas canvas(200, 100);
        UXDrawContext ctx(canvas.g, 200.0f, 100.0f);
        ctx.drawText("Wave", {20, 10, 160, 80}, &font, kOpaqueBlack, c.align);
        const juce::Rectangle<int> ink = canvas.ink();
        SCOPED_TRACE(c.align);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_LT(ink.getY(), 20); // top of the box, not its middle
        const std::string where = c.where;
        if (where == "left")
            EXPECT_LT(ink.getX(), 25);
        else if (where == "right")
            EXPECT_GT(ink.getRight(), 175);
        else
            EXPECT_NEAR(ink.getCentreX(), 100, 3);
    }

    // A null text draws nothing.
    Canvas empty(200, 100);
    UXDrawContext(empty.g, 200.0f, 100.0f)
        .drawText(static_cast<const char*>(nullptr), {20, 10, 160, 80}, &font, kOpaqueBlack, 0);
    EXPECT_TRUE(empty.ink().isEmpty());

    // Bytes are Latin-1: 0xF6 is an o with two dots above it.
    Canvas plain(200, 100), umlaut(200, 100);
    UXDrawContext(plain.g, 200.0f, 100.0f).drawText("o", {20, 10, 160, 80}, &font, kOpaqueBlack, 0);
    UXDrawContext(umlaut.g, 200.0f, 100.0f).drawText("\xF6", {20, 10, 160, 80}, &font, kOpaqueBlack, 0);
    EXPECT_EQ(umlaut.ink().getBottom(), plain.ink().getBottom());
    EXPECT_LT(umlaut.ink().getY(), plain.ink().getY() - 2);

    // An empty font reference keeps the current face at its own size.
    Canvas small(200, 100), large(200, 100);
    small.g.setFont(skinFont(80.0f));
    large.g.setFont(skinFont(80.0f));
    tul::UXFont sizeOnly{nullptr, 12, false};
    UXDrawContext(small.g, 200.0f, 100.0f).drawText("Wave", {0, 0, 200, 100}, &sizeOnly, kOpaqueBlack, 0);
    sizeOnly.size = 36;
    UXDrawContext(large.g, 200.0f, 100.0f).drawText("Wave", {0, 0, 200, 100}, &sizeOnly, kOpaqueBlack, 0);
    EXPECT_GT(large.ink().getHeight(), 2 * small.ink().getHeight());
}

TEST(DrawingLayer, PathsComeFromTheSharedPoolAndAlwaysGoBack) {
    takeLog();
    auto& pool = UXDrawContext::PathOpPool;
    ASSERT_EQ(pool.usedCount(), 0);
    {
        // One point more than the pool holds: one message, for the last
        // point; the first 10000 are stroked.
        Canvas canvas(100, 100);
        UXDrawContext ctx(canvas.g, 100.0f, 100.0f);
        ctx.moveTo(0.0f, 50.5f);
        for (int i = 1; i <= UXDrawContext::kPathOpCapacity; ++i)
            ctx.lineTo(static_cast<float>(i) * 0.01f, 50.5f);
        EXPECT_EQ(pool.usedCount(), UXDrawContext::kPathOpCapacity);
        ctx.drawPath(kOpaqueBlack);
        EXPECT_EQ(pool.usedCount(), 0);
        EXPECT_EQ(canvas.ink(), juce::Rectangle<int>(0, 50, 100, 1));
    }
    const std::string log = takeLog();
    EXPECT_EQ(count(log, "Pool:get: No element left in pool PathOp!\n"), 1) << log;

    {
        // Built and never drawn: back in the pool when the paint ends.
        Canvas canvas;
        UXDrawContext ctx(canvas.g, 100.0f, 100.0f);
        ctx.moveTo(1.0f, 1.0f);
        ctx.lineTo(50.0f, 50.0f);
        EXPECT_EQ(pool.usedCount(), 2);
    }
    EXPECT_EQ(pool.usedCount(), 0);

    // An empty path draws nothing and stays empty.
    Canvas canvas;
    UXDrawContext ctx(canvas.g, 100.0f, 100.0f);
    ctx.drawPath(kOpaqueBlack);
    ctx.fillPath(kOpaqueBlack);
    EXPECT_TRUE(canvas.ink().isEmpty());
    EXPECT_EQ(ctx.pathFirst, nullptr);
    EXPECT_TRUE(takeLog().empty());
}

TEST(DrawingLayer, PointsAreStoredInDeviceUnitsAndStrokedOnePixelWide) {
    Canvas canvas(100, 100);
    UXDrawContext ctx(canvas.g, 100.0f, 100.0f);
    ctx.scale = 3.0f;
    ctx.moveTo(2.0f, 3.5f); // device (6, 10.5)
    ctx.lineTo(20.0f, 3.5f);
    // Moving the origin afterwards does not move the points.
    ctx.originX = 30.0f;
    ctx.originY = 30.0f;
    ctx.drawPath(kOpaqueBlack);
    EXPECT_EQ(canvas.ink(), juce::Rectangle<int>(6, 10, 54, 1));

    // A filled path: the triangle's area.
    Canvas filled(100, 100);
    UXDrawContext fillCtx(filled.g, 100.0f, 100.0f);
    fillCtx.moveTo(10.0f, 10.0f);
    fillCtx.lineTo(90.0f, 10.0f);
    fillCtx.lineTo(10.0f, 90.0f);
    fillCtx.fillPath(kOpaqueBlack);
    EXPECT_EQ(filled.ink(), juce::Rectangle<int>(10, 10, 80, 80));
    EXPECT_EQ(filled.image.getPixelAt(20, 20), juce::Colours::black);
    EXPECT_EQ(filled.image.getPixelAt(80, 80), juce::Colours::white);
}

TEST(DrawingLayer, ClipStackNarrowsRestoresAndReportsOverflow) {
    takeLog();
    {
        Canvas canvas;
        UXDrawContext ctx(canvas.g, 100.0f, 100.0f);
        ctx.pushClipRect({10, 10, 50, 50});
        ctx.pushClipRect({30, 0, 100, 20}); // narrows to (30, 10, 30, 10)
        EXPECT_EQ(ctx.clip.x, 30.0f);
        EXPECT_EQ(ctx.clip.y, 10.0f);
        EXPECT_EQ(ctx.clip.width, 30.0f);
        EXPECT_EQ(ctx.clip.height, 10.0f);
        ctx.fillRect({0, 0, 100, 100}, kOpaqueBlack);
        EXPECT_EQ(canvas.ink(), juce::Rectangle<int>(30, 10, 30, 10));
        ctx.popClipRect();
        EXPECT_EQ(ctx.clip.width, 50.0f);
        ctx.popClipRect();
        EXPECT_EQ(ctx.clip.width, 100.0f);
    }
    EXPECT_TRUE(takeLog().empty());

    Canvas canvas;
    UXDrawContext ctx(canvas.g, 100.0f, 100.0f);
    for (int i = 0; i < UXDrawContext::kClipStackDepth + 1; ++i)
        ctx.pushClipRect({0, 0, 100, 100});
    EXPECT_EQ(takeLog(), "[0] unnamed stack full. data will be dropped.\n");
    for (int i = 0; i < UXDrawContext::kClipStackDepth; ++i)
        ctx.popClipRect();
    EXPECT_TRUE(takeLog().empty());
    // Nothing left to restore: the clip becomes empty, and so does
    // everything drawn afterwards.
    ctx.popClipRect();
    EXPECT_EQ(takeLog(), "[0] unnamed stack empty.\n");
    EXPECT_EQ(ctx.clip.width, 0.0f);
    ctx.fillRect({0, 0, 100, 100}, kOpaqueBlack);
    EXPECT_TRUE(canvas.ink().isEmpty());
}

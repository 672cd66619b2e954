/*
 * Implements the editor window's sizing. On each drag the constrainer works out how large the
 * editor may grow while its window stays on its display, and the editor base derives its size
 * limits, aspect ratio and layout scale from the natural size. checkBounds narrows the maximum
 * size only for the duration of the base class's check, then restores it. finalizeLayout needs
 * naturalWidth and naturalHeight to be set first.
 */
#include "ui/editor/PluginEditor.h"

#include "plugin/PluginProcessor.h"

#include <algorithm>

namespace {

constexpr int kGripSize = 18;

// Truncates toward zero: 1000 design units at 0.5 give 500.
int scaledSize(int natural, float factor) { return static_cast<int>(static_cast<float>(natural) * factor); }

// The largest size of w x h's proportions inside roomW x roomH; w x h itself
// when it fits.
juce::Point<int> fitted(int w, int h, int roomW, int roomH) {
    if (w <= roomW && h <= roomH)
        return {w, h};
    // With a zero or negative side there is no ratio to keep, so each side is only clipped to the
    // room, with a negative room counting as zero.
    if (w <= 0 || h <= 0 || roomW <= 0 || roomH <= 0)
        return {std::min(w, std::max(roomW, 0)), std::min(h, std::max(roomH, 0))};
    // Example: 1000 x 500 in a room of 800 x 600 gives f = min(0.8, 1.2) = 0.8, so 800 x 400; the
    // min calls keep rounding inside the room.
    const double f = std::min(static_cast<double>(roomW) / w, static_cast<double>(roomH) / h);
    return {std::min(roomW, static_cast<int>(w * f)), std::min(roomH, static_cast<int>(h * f))};
}

} // namespace

WindowBoundsConstrainer::WindowBoundsConstrainer(juce::Component& owner) : editor(owner) {}

juce::Point<int> WindowBoundsConstrainer::fitOnDisplay(int w, int h) const {
    const juce::Displays& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Component* window = editor.getTopLevelComponent();
    // Neither the editor nor its top-level window is on the desktop yet.
    if (!editor.isOnDesktop() && (window == &editor || !window->isOnDesktop())) {
        const juce::Displays::Display* main = displays.getPrimaryDisplay();
        return main != nullptr ? fitted(w, h, main->userArea.getWidth(), main->userArea.getHeight())
                               : juce::Point<int>(w, h);
    }
    // The window on screen with its frame, and the editor inside it.
    juce::Rectangle<int> windowArea = window->getScreenBounds();
    if (const juce::ComponentPeer* peer = window->getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            windowArea = frame->addedTo(windowArea);
    const juce::Displays::Display* display = displays.getDisplayForRect(windowArea);
    const juce::Rectangle<int> editorArea = editor.getScreenBounds();
    if (display == nullptr || editor.getWidth() <= 0 || editor.getHeight() <= 0 || editorArea.isEmpty())
        return {w, h};
    const juce::Rectangle<int> user = display->userArea;
    // What lies right of and below the editor in its window stays there.
    const int roomW = user.getRight() - (windowArea.getRight() - editorArea.getRight()) -
                      std::max(editorArea.getX(), user.getX() + (editorArea.getX() - windowArea.getX()));
    // Each side's room is the user area's far edge, less the window's part beyond the editor, less
    // the editor's near edge, with the window moved into the user area when it starts outside.
    // Example: user area 0 to 1920, window 100 to 1100 and editor 110 to 1090 give a room of 1920
    // - 10 - 110 = 1800.
    const int roomH = user.getBottom() - (windowArea.getBottom() - editorArea.getBottom()) -
                      std::max(editorArea.getY(), user.getY() + (editorArea.getY() - windowArea.getY()));
    // Screen pixels to the editor's own (a host may scale the editor).
    const double perPixelX = static_cast<double>(editor.getWidth()) / editorArea.getWidth();
    const double perPixelY = static_cast<double>(editor.getHeight()) / editorArea.getHeight();
    return fitted(w, h, static_cast<int>(roomW * perPixelX), static_cast<int>(roomH * perPixelY));
}

void WindowBoundsConstrainer::checkBounds(juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                          const juce::Rectangle<int>& limits, bool isStretchingTop,
                                          bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight) {
    // bounds may carry the window's frame: what previousBounds has beyond
    // the editor's own size.
    const int extraW = std::max(0, previousBounds.getWidth() - editor.getWidth());
    // Example: previous bounds of 1020 x 700 around a 1000 x 680 editor give a frame of 20 x 20,
    // which is taken off before fitting and added back after.
    const int extraH = std::max(0, previousBounds.getHeight() - editor.getHeight());
    const int maxW = getMaximumWidth();
    const int maxH = getMaximumHeight();
    const juce::Point<int> room = fitOnDisplay(maxW - extraW, maxH - extraH);
    const int fitW = std::max(getMinimumWidth(), room.x + extraW);
    const int fitH = std::max(getMinimumHeight(), room.y + extraH);
    setMaximumSize(std::min(maxW, fitW), std::min(maxH, fitH));
    juce::ComponentBoundsConstrainer::checkBounds(bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                  isStretchingBottom, isStretchingRight);
    // The aspect ratio's rounding may add a pixel beyond the room.
    if (bounds.getWidth() > getMaximumWidth()) {
        if (isStretchingLeft)
            bounds.setLeft(bounds.getRight() - getMaximumWidth());
        else
            bounds.setWidth(getMaximumWidth());
    }
    if (bounds.getHeight() > getMaximumHeight()) {
        if (isStretchingTop)
            bounds.setTop(bounds.getBottom() - getMaximumHeight());
        else
            bounds.setHeight(getMaximumHeight());
    }
    // Restores the maximum read on entry, so the narrowed maximum applies only to this one check.
    setMaximumSize(maxW, maxH);
}

PluginEditor::PluginEditor(PluginProcessor& owner)
    : juce::AudioProcessorEditor(owner), processor(owner), keyboard(owner) {
    addKeyListener(&keyboard);
    setConstrainer(&windowConstrainer);

    // The grip resizes through the same constrainer, so it keeps the ratio and the display fit.
    topLeftResizer = std::make_unique<ResizableTopLeftCornerComponent>(this, getConstrainer());
    addChildComponent(topLeftResizer.get());
    topLeftResizer->setAlwaysOnTop(true);
    const juce::ComponentPeer* peer = getPeer();
    // Without a peer yet the grip is shown; in full-screen or kiosk mode it is hidden.
    topLeftResizer->setVisible(peer == nullptr || !(peer->isFullScreen() || peer->isKioskMode()));
    topLeftResizer->setBounds(0, 0, kGripSize, kGripSize);
}

PluginEditor::~PluginEditor() {
    topLeftResizer.reset();
    removeKeyListener(&keyboard);
}

int PluginEditor::minimumWidth() const { return scaledSize(naturalWidth, kMinimumScale); }
int PluginEditor::minimumHeight() const { return scaledSize(naturalHeight, kMinimumScale); }
// Never below the minimum, even when the natural size is zero. Example: a natural width of 1000
// gives limits of 500 to 4000.
int PluginEditor::maximumWidth() const { return std::max(minimumWidth(), scaledSize(naturalWidth, kMaximumScale)); }
int PluginEditor::maximumHeight() const { return std::max(minimumHeight(), scaledSize(naturalHeight, kMaximumScale)); }

void PluginEditor::lockAspectAndLimits() {
    setResizable(true, true);
    auto* constrainer = getConstrainer();
    const float aspect =
        naturalHeight != 0 ? static_cast<float>(naturalWidth) / static_cast<float>(naturalHeight) : 0.0f;
    // A ratio of 0 tells the constrainer to keep no fixed aspect; that happens while there is no
    // natural height.
    constrainer->setFixedAspectRatio(aspect > 0.0f ? static_cast<double>(aspect) : 0.0);
    constrainer->setSizeLimits(minimumWidth(), minimumHeight(), maximumWidth(), maximumHeight());
}

void PluginEditor::finalizeLayout() {
    lockAspectAndLimits();
    // The limits are set before the natural size is applied.
    setBounds(getX(), getY(), naturalWidth, naturalHeight);
}

void PluginEditor::addToState(juce::XmlElement*) {}

void PluginEditor::paint(juce::Graphics&) {}

// Example: a 1500-pixel-wide window over a natural width of 1000 gives a layout scale of 1.5.
void PluginEditor::resized() { layoutScale = scaleForWidth(getWidth()); }

float PluginEditor::scaleForWidth(int width) const {
    return naturalWidth >= 1 ? static_cast<float>(width) / static_cast<float>(naturalWidth) : 1.0f;
}

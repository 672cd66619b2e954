#include "ui/editor/PluginEditor.h"

#include "plugin/PluginProcessor.h"

#include <algorithm>

namespace {

constexpr int kGripSize = 18;

int scaledSize(int natural, float factor) { return static_cast<int>(static_cast<float>(natural) * factor); }

} // namespace

PluginEditor::PluginEditor(PluginProcessor& owner)
    : juce::AudioProcessorEditor(owner), processor(owner), keyboard(owner) {
    addKeyListener(&keyboard);

    topLeftResizer = std::make_unique<ResizableTopLeftCornerComponent>(this, getConstrainer());
    addChildComponent(topLeftResizer.get());
    topLeftResizer->setAlwaysOnTop(true);
    const juce::ComponentPeer* peer = getPeer();
    topLeftResizer->setVisible(peer == nullptr || !(peer->isFullScreen() || peer->isKioskMode()));
    topLeftResizer->setBounds(0, 0, kGripSize, kGripSize);
}

PluginEditor::~PluginEditor() {
    topLeftResizer.reset();
    removeKeyListener(&keyboard);
}

int PluginEditor::minimumWidth() const { return scaledSize(naturalWidth, kMinimumScale); }
int PluginEditor::minimumHeight() const { return scaledSize(naturalHeight, kMinimumScale); }
int PluginEditor::maximumWidth() const { return std::max(minimumWidth(), scaledSize(naturalWidth, kMaximumScale)); }
int PluginEditor::maximumHeight() const { return std::max(minimumHeight(), scaledSize(naturalHeight, kMaximumScale)); }

void PluginEditor::lockAspectAndLimits() {
    setResizable(true, true);
    auto* constrainer = getConstrainer();
    const float aspect = naturalHeight != 0 ? static_cast<float>(naturalWidth) / static_cast<float>(naturalHeight) : 0.0f;
    constrainer->setFixedAspectRatio(aspect > 0.0f ? static_cast<double>(aspect) : 0.0);
    constrainer->setSizeLimits(minimumWidth(), minimumHeight(), maximumWidth(), maximumHeight());
}

void PluginEditor::finalizeLayout() {
    lockAspectAndLimits();
    setBounds(getX(), getY(), naturalWidth, naturalHeight);
}

void PluginEditor::addToState(juce::XmlElement*) {}

void PluginEditor::paint(juce::Graphics&) {}

void PluginEditor::resized() { layoutScale = scaleForWidth(getWidth()); }

float PluginEditor::scaleForWidth(int width) const {
    return naturalWidth >= 1 ? static_cast<float>(width) / static_cast<float>(naturalWidth) : 1.0f;
}

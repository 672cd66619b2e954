#include "ui/editor/VelmoraASICEditor.h"

#include "plugin/PluginProcessor.h"
#include "plugin/Settings.h"

#include <cmath>

namespace {

const juce::Colour kClassicBackground(0xff1b2a4a);
const juce::Colour kJadelineBackground(0xff163a2c);

// Stored sizes and scales come from settings files and host projects. A
// value no window can have (zero, negative, not a number, absurdly large)
// would open an unusable window: it is ignored and the default taken.
constexpr double kMaxScale = 16.0;
constexpr int kMaxPixels = 16384;

bool usableScale(double s) { return std::isfinite(s) && s > 0.0 && s <= kMaxScale; }
bool usablePixels(int n) { return n >= 1 && n <= kMaxPixels; }

} // namespace

VelmoraASICEditor::VelmoraASICEditor(PluginProcessor& p) : PluginEditor(p) {
    titleLabel.setText("Sorvane 1", juce::dontSendNotification);
    titleLabel.setJustificationType(juce::Justification::centred);
    titleLabel.setColour(juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible(titleLabel);
    programLabel.setJustificationType(juce::Justification::centred);
    programLabel.setColour(juce::Label::textColourId, juce::Colours::white.withAlpha(0.8f));
    addAndMakeVisible(programLabel);

    auto* userSettings = processor.settings.getUserSettings();
    setClassicMode(userSettings->getBoolValue(sv1settings::kClassicMode, false));
    setJadeline(userSettings->getBoolValue(sv1settings::kJadeline, false));

    finalizeLayout();
    newStateLoaded();
    startTimer(kTimerMs);
}

VelmoraASICEditor::~VelmoraASICEditor() {
    stopTimer();
    // The next editor of this processor opens where this one closed.
    storeGeometry();
}

void VelmoraASICEditor::setClassicMode(bool on) {
    processor.settings.getUserSettings()->setValue(sv1settings::kClassicMode, on);
    classicMode = on;
    repaint();
}

void VelmoraASICEditor::setJadeline(bool on) {
    processor.settings.getUserSettings()->setValue(sv1settings::kJadeline, on);
    greenSkin = on;
    storeGeometry();
    repaint();
}

void VelmoraASICEditor::finalizeLayout() {
    naturalWidth = kDesignWidth;
    naturalHeight = kDesignHeight;

    setResizable(true, true);
    auto* constrainer = getConstrainer();
    const float aspect = static_cast<float>(naturalWidth) / static_cast<float>(naturalHeight);
    constrainer->setFixedAspectRatio(aspect > 0.0f ? static_cast<double>(aspect) : 0.0);
    constrainer->setMinimumSize(static_cast<int>(naturalWidth * 0.5f), static_cast<int>(naturalHeight * 0.5f));

    const double storedScale =
        processor.settings.getUserSettings()->getDoubleValue(sv1settings::kLayoutScale, static_cast<double>(layoutScale));
    if (usableScale(storedScale))
        layoutScale = static_cast<float>(storedScale);
    const int scaledWidth = static_cast<int>(static_cast<float>(naturalWidth) * layoutScale);
    const int scaledHeight = static_cast<int>(static_cast<float>(naturalHeight) * layoutScale);

    int width = scaledWidth;
    int height = scaledHeight;
    bool haveElement = false;
    bool jadeline = greenSkin;
    {
        const juce::ScopedLock lock(processor.editorXmlLock);
        if (const juce::XmlElement* xml = processor.editorXml.get()) {
            haveElement = true;
            width = xml->getIntAttribute("Width", scaledWidth);
            height = xml->getIntAttribute("Height", scaledHeight);
            jadeline = xml->getIntAttribute("Jadeline", greenSkin ? 1 : 0) != 0;
        }
    }
    if (!usablePixels(width) || !usablePixels(height)) {
        width = scaledWidth;
        height = scaledHeight;
    }
    layoutDone = true;
    setBounds(getX(), getY(), width, height);
    if (haveElement)
        setJadeline(jadeline);
}

void VelmoraASICEditor::resized() {
    // No window is narrower than one pixel: such a call comes before the
    // layout and says nothing about the user's scale.
    if (getWidth() >= 1) {
        const float oldScale = layoutScale;
        layoutScale = scaleForWidth(getWidth());
        if (layoutScale != oldScale)
            processor.settings.getUserSettings()->setValue(sv1settings::kLayoutScale, static_cast<double>(layoutScale));
    }

    const float s = layoutScale;
    auto scaled = [s](int v) { return static_cast<int>(static_cast<float>(v) * s); };
    titleLabel.setFont(juce::Font(static_cast<float>(scaled(40))));
    titleLabel.setBounds(0, scaled(kDesignHeight / 2 - 60), getWidth(), scaled(60));
    programLabel.setFont(juce::Font(static_cast<float>(scaled(22))));
    programLabel.setBounds(0, scaled(kDesignHeight / 2 + 10), getWidth(), scaled(36));

    storeGeometry();
}

void VelmoraASICEditor::moved() { storeGeometry(); }

void VelmoraASICEditor::paint(juce::Graphics& g) {
    g.fillAll(greenSkin ? kJadelineBackground : kClassicBackground);
}

void VelmoraASICEditor::addToState(juce::XmlElement* xml) {
    if (xml == nullptr)
        return;
    xml->setAttribute("X", getX());
    xml->setAttribute("Y", getY());
    xml->setAttribute("Width", getWidth());
    xml->setAttribute("Height", getHeight());
    xml->setAttribute("Jadeline", greenSkin ? 1 : 0);
}

void VelmoraASICEditor::timerCallback() {
    if (processor.guiRefreshRequested.exchange(false))
        newStateLoaded();
}

void VelmoraASICEditor::newStateLoaded() {
    programLabel.setText(processor.presetManager.programNames[0], juce::dontSendNotification);
}

void VelmoraASICEditor::storeGeometry() {
    if (!layoutDone)
        return;
    const juce::ScopedLock lock(processor.editorXmlLock);
    if (processor.editorXml != nullptr)
        addToState(processor.editorXml.get());
}

#include "ui/editor/VelmoraASICEditor.h"

#include "plugin/PluginProcessor.h"
#include "plugin/Settings.h"
#include "ui/editor/EditorViewRequest.h"
#include "ui/editor/ViewPreviewPane.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// The listened parameter records, in registration order. Sound records
// (below 188) are listened for parts 0 to 8, instrument records (188 to 208)
// for parts 1 to 8, the others once.
// clang-format off
constexpr int kListenedRecords[] = {
    240,                                                  // SV1OriginalMode
    11,  12,  13,  63,  64,                               // oscillator wavetable, waves, start waves
    27,  28,  29,  30,  31,  32,  33,  34,  35,  36,      // oscillator 1 wave envelope
    37,  38,  39,  40,  41,  42,  43,  44,  45,
    194, 195, 196, 197,                                   // instrument key and velocity windows
    241,                                                  // SoloOsc
    242,                                                  // SelectedInstrument: before MultiMode, so
    209,                                                  // MultiMode shows the selected instrument
    215,                                                  // MultiInstCount
    103, 117,                                             // LFO clocks
    245, 246, 247, 248, 249, 250,                         // playing surface
};
// clang-format on

std::vector<juce::String> listenedIds() {
    std::vector<juce::String> ids;
    for (const int record : kListenedRecords) {
        const int firstPart = record >= DSPParams::kFirstInstrument && record < DSPParams::kFirstMulti ? 1 : 0;
        const int lastPart = record < DSPParams::kFirstMulti ? VelmoraASICEditor::kNumParts - 1 : 0;
        for (int part = firstPart; part <= lastPart; ++part)
            ids.push_back(PluginProcessor::getFullParamName(record, part));
    }
    return ids;
}

template <typename Page, std::size_t... Part>
VelmoraASICEditor::PartPages<Page> makePages(PluginProcessor& processor, std::index_sequence<Part...>) {
    return {{Page(processor, static_cast<int>(Part))...}};
}

template <typename Page>
VelmoraASICEditor::PartPages<Page> makePages(PluginProcessor& processor) {
    return makePages<Page>(processor, std::make_index_sequence<VelmoraASICEditor::kNumParts>());
}

template <typename Page>
bool anyOnScreen(const VelmoraASICEditor::PartPages<Page>& pages, const juce::Component* editor) {
    return std::any_of(pages.begin(), pages.end(),
                       [editor](const Page& page) { return page.getParentComponent() == editor; });
}

constexpr int kNumUserWaves = 122;

// The window size in pixels for a stored scale. Rounded, not truncated: the
// scale a window stores is width / natural width, and truncating natural
// width x that scale gives one pixel less for some widths, so a window
// opened from its own stored scale would shrink a little at every opening.
int sizeForScale(int natural, float s) { return static_cast<int>(std::lround(static_cast<float>(natural) * s)); }

// The part a plain value x of "SelectedInstrument" (0 to 7) selects: the
// integer part of x + 0.0001, plus one. Anything else gives -1, which the
// part switch ignores.
int partOfInstrumentValue(double x) {
    const double index = x + 0.0001;
    return index >= 0.0 && index < 8.0 ? static_cast<int>(index) + 1 : -1;
}

} // namespace

VelmoraASICEditor::VelmoraASICEditor(PluginProcessor& p)
    : PluginEditor(p),
      topPane(p),
      upperLeftPane(p),
      lowerLeftPane(p),
      bottomPane(p),
      mainPanes(makePages<MainPane>(p)),
      osc1Panes(makePages<Osc1Pane>(p)),
      osc2Panes(makePages<Osc2Pane>(p)),
      filterPanes(makePages<FilterPane>(p)),
      globalPane(p),
      multiPane(p),
      waveEnvPanes(makePages<WaveEnvPane>(p)),
      filterEnvPanes(makePages<FilterEnvPane>(p)),
      ampEnvPanes(makePages<AmpEnvPane>(p)),
      lfosPanes(makePages<LfosPane>(p)),
      instrumentPanes(makePages<InstrumentPane>(p)),
      calibrationPane(p),
      hardwarePane(p),
      settingsPane(p),
      waveEditPane(p),
      analyzerPane(p),
      randomizerPane(p),
      devPane(p),
      alertDialog(p),
      slideHandle(*this),
      fanOut(p.parameterFanOut) {
    // paint covers the whole window: nothing beneath it is painted, and the
    // window's repaints need no clearing first.
    setOpaque(true);
    fillPaneLists();

    for (EditorPane* pane : {static_cast<EditorPane*>(&topPane), static_cast<EditorPane*>(&upperLeftPane),
                             static_cast<EditorPane*>(&lowerLeftPane), static_cast<EditorPane*>(&bottomPane),
                             static_cast<EditorPane*>(&mainPanes[static_cast<std::size_t>(currentPart)]),
                             static_cast<EditorPane*>(&filterEnvPanes[static_cast<std::size_t>(currentPart)])})
        addAndMakeVisible(pane);

    auto* userSettings = processor.settings.getUserSettings();
    setClassicMode(userSettings->getBoolValue(sv1settings::kClassicMode, false));
    setJadeline(userSettings->getBoolValue(sv1settings::kJadeline, false));
    finalizeLayout();
    listenToParameters();
    startTimer(kTimerMs);
    processor.setLearnStoreDrivenByEditor(true);

    // Developer tools (the test host's snapshots) can ask for a view.
    if (const char* request = std::getenv(EditorViewRequest::kEnvironmentVariable))
        EditorViewRequest::applyFromEnvironment(*this, juce::String::fromUTF8(request));
    openingSize = {getWidth(), getHeight()};
}

VelmoraASICEditor::~VelmoraASICEditor() {
    stopTimer();
    processor.setLearnStoreDrivenByEditor(false);
    // The next editor of this processor opens with this size and skin.
    storeGeometry();
    // After this no thread is inside parameterChanged: the tree calls its
    // listeners under the lock that removal takes.
    for (const juce::String& id : listenedParameterIDs)
        processor.parameters.removeParameterListener(id, this);
}

VelmoraASICEditor* VelmoraASICEditor::activeEditorOf(PluginProcessor& processor) {
    return dynamic_cast<VelmoraASICEditor*>(processor.getActiveEditor());
}

// --- What the toolkit asks of the window -------------------------------------

void VelmoraASICEditor::showOverlay(EditorPane& overlay) {
    overlay.resized();
    if (currentOverlay != nullptr)
        removeChildComponent(currentOverlay);
    currentOverlay = &overlay;
    overlay.designWidth = naturalWidth;
    overlay.designHeight = naturalHeight;
    resized();
    overlay.setVisible(true);
    addChildComponent(overlay);
}

void VelmoraASICEditor::closeOverlay() {
    if (currentOverlay == nullptr)
        return;
    removeChildComponent(currentOverlay);
    currentOverlay = nullptr;
}

void VelmoraASICEditor::slidePages(int offsetPixels) {
    slideOffset = offsetPixels;
    resized();
    repaint();
}

void VelmoraASICEditor::showMessage(const juce::String& text, const juce::String& okText,
                                    const juce::String& cancelText, std::function<void(bool)> onClose) {
    alertDialog.show(text, okText, cancelText, std::move(onClose));
}

void VelmoraASICEditor::controllerMapChanged() { globalPane.updateControllerMapTable(); }

void VelmoraASICEditor::fillPaneLists() {
    allPanes = {&topPane, &upperLeftPane, &lowerLeftPane, &bottomPane};
    for (std::size_t part = 0; part < kNumParts; ++part) {
        upperAreaPanes.insert(upperAreaPanes.end(),
                              {&mainPanes[part], &osc1Panes[part], &osc2Panes[part], &filterPanes[part]});
        lowerAreaPanes.insert(lowerAreaPanes.end(), {&waveEnvPanes[part], &filterEnvPanes[part], &ampEnvPanes[part],
                                                     &lfosPanes[part], &instrumentPanes[part]});
        osc1Panes[part].sibling = &osc2Panes[part];
        osc2Panes[part].sibling = &osc1Panes[part];
    }
    lowerAreaPanes.insert(lowerAreaPanes.end(),
                          {&calibrationPane, &hardwarePane, &waveEditPane, &analyzerPane, &randomizerPane, &devPane});
    upperAreaPanes.insert(upperAreaPanes.end(), {&globalPane, &multiPane});
    allPanes.insert(allPanes.end(), upperAreaPanes.begin(), upperAreaPanes.end());
    allPanes.insert(allPanes.end(), lowerAreaPanes.begin(), lowerAreaPanes.end());
}

// --- Layout, scaling and stored geometry -------------------------------------

void VelmoraASICEditor::finalizeLayout() {
    for (EditorPane* pane : allPanes)
        pane->finalizeLayout();

    int w = 0, upperHeight = 0, lowerHeight = 0;
    for (const EditorPane* pane : upperAreaPanes) {
        w = std::max(w, pane->designWidth);
        upperHeight = std::max(upperHeight, pane->designHeight);
    }
    for (const EditorPane* pane : lowerAreaPanes) {
        w = std::max(w, pane->designWidth);
        lowerHeight = std::max(lowerHeight, pane->designHeight);
    }
    for (EditorPane* pane : upperAreaPanes) {
        pane->designWidth = w;
        pane->designHeight = upperHeight;
    }
    for (EditorPane* pane : lowerAreaPanes) {
        pane->designWidth = w;
        pane->designHeight = lowerHeight;
    }
    naturalWidth = w + upperLeftPane.designWidth;
    naturalHeight = upperHeight + lowerHeight + topPane.designHeight + bottomPane.designHeight + kAreaGap;
    topPane.designWidth = naturalWidth;
    bottomPane.designWidth = naturalWidth;
    upperLeftPane.designHeight = upperHeight;
    lowerLeftPane.designHeight = lowerHeight;

    lockAspectAndLimits();

    const OpeningSize opening = initialSize();
    const float storedOrNatural = layoutScale;
    setBounds(getX(), getY(), opening.size.getWidth(), opening.size.getHeight());
    layoutDone = true;
    storeGeometry();
    // Of the opening's sizes only a project's own is the user's choice; a
    // size made smaller for this display is not.
    if (opening.elementSized && !opening.fitted && layoutScale != storedOrNatural)
        storeScale();
    if (opening.haveElement)
        setJadeline(opening.elementSkin);
}

float VelmoraASICEditor::storedScale() const {
    // Stored scales come from settings files. Values no window can have (not
    // a number, zero, negative) are ignored; the rest are limited to what the
    // resize limits allow.
    const juce::PropertiesFile* userSettings = processor.settings.getUserSettings();
    if (!userSettings->containsKey(sv1settings::kLayoutScale))
        return 0.0f;
    const double stored = userSettings->getDoubleValue(sv1settings::kLayoutScale);
    if (!std::isfinite(stored) || stored <= 0.0)
        return 0.0f;
    return static_cast<float>(
        std::clamp(stored, static_cast<double>(kMinimumScale), static_cast<double>(kMaximumScale)));
}

VelmoraASICEditor::OpeningSize VelmoraASICEditor::initialSize() {
    // Stored sizes come from host projects. Sizes no window can have (zero,
    // negative) are ignored; the rest are limited to what the resize limits
    // and the display allow.
    if (const float s = storedScale(); s > 0.0f)
        layoutScale = s;
    const int scaledWidth = sizeForScale(naturalWidth, layoutScale);
    const int scaledHeight = sizeForScale(naturalHeight, layoutScale);

    OpeningSize opening;
    opening.elementSkin = greenSkin;
    int width = scaledWidth;
    int height = scaledHeight;
    {
        const juce::ScopedLock lock(processor.editorXmlLock);
        if (const juce::XmlElement* xml = processor.editorXml.get()) {
            opening.haveElement = true;
            opening.elementSized = xml->getIntAttribute("Width", 0) > 0;
            width = xml->getIntAttribute("Width", scaledWidth);
            height = xml->getIntAttribute("Height", scaledHeight);
            opening.elementSkin = xml->getIntAttribute("Jadeline", greenSkin ? 1 : 0) != 0;
        }
    }
    width = width > 0 ? std::clamp(width, minimumWidth(), maximumWidth()) : scaledWidth;
    height = height > 0 ? std::clamp(height, minimumHeight(), maximumHeight()) : scaledHeight;
    // A size stored on a larger display opens at the largest that fits this
    // one (never below the smallest size).
    const juce::Point<int> fitting = windowConstrainer.fitOnDisplay(width, height);
    opening.size = {std::max(fitting.x, minimumWidth()), std::max(fitting.y, minimumHeight())};
    opening.fitted = opening.size.getWidth() < width || opening.size.getHeight() < height;
    return opening;
}

void VelmoraASICEditor::storeScale() {
    // The scale is width / natural width, which for most widths is not the
    // stored scale the window opened from (0.75 gives 1031 pixels, and
    // 1031 / 1375 is 0.74982): a window whose size the stored scale already
    // gives leaves it as the user or another instance wrote it.
    const float stored = storedScale();
    if (stored <= 0.0f || sizeForScale(naturalWidth, stored) != getWidth())
        processor.settings.getUserSettings()->setValue(sv1settings::kLayoutScale, static_cast<double>(layoutScale));
}

void VelmoraASICEditor::resized() {
    PluginEditor::resized();
    if (layoutDone && isShowing() && !painted)
        resizedOnScreenBeforePaint = true;
    // A width below the smallest is nobody's choice either: a host's window
    // system hands a new view such sizes on the way to the real one (Ardour
    // gives it 1 x 1 just after its first paint). The scale is kept when it
    // differs from the window's last size that a user could have chosen.
    if (getWidth() >= minimumWidth() && layoutScale != settledScale) {
        settledScale = layoutScale;
        const bool opening = !layoutDone || (isShowing() && !painted) || restoringOpeningSize;
        if (!opening)
            storeScale();
    }

    if (currentOverlay != nullptr)
        currentOverlay->setBounds(0, 0, getWidth(), getHeight());

    const float s = layoutScale;
    auto place = [s](EditorPane& pane, float x, float y) {
        pane.setBounds(scaled(x, s), scaled(y, s), scaled(static_cast<float>(pane.designWidth), s),
                       scaled(static_cast<float>(pane.designHeight), s));
    };
    const float o = s > 0.0f ? static_cast<float>(slideOffset) / s : 0.0f;
    const float yU = static_cast<float>(topPane.designHeight) + o;
    const float yUt = std::trunc(yU);
    const float areaX = static_cast<float>(upperLeftPane.designWidth);
    place(upperLeftPane, 0.0f, yUt);
    for (EditorPane* pane : upperAreaPanes)
        place(*pane, areaX, yUt);
    const float yL = std::trunc(yU + static_cast<float>(upperLeftPane.designHeight) + static_cast<float>(kAreaGap));
    place(lowerLeftPane, 0.0f, yL);
    for (EditorPane* pane : lowerAreaPanes)
        place(*pane, areaX, yL);
    if (viewPreview != nullptr)
        place(*viewPreview, areaX, yUt);
    place(topPane, 0.0f, std::trunc(o));
    place(bottomPane, 0.0f,
          std::trunc(static_cast<float>(naturalHeight) + o - static_cast<float>(bottomPane.designHeight)));

    storeGeometry();
}

void VelmoraASICEditor::moved() { storeGeometry(); }

void VelmoraASICEditor::addToState(juce::XmlElement* xml) {
    if (xml == nullptr)
        return;
    xml->setAttribute("X", published.x.load());
    xml->setAttribute("Y", published.y.load());
    xml->setAttribute("Width", published.width.load());
    xml->setAttribute("Height", published.height.load());
    xml->setAttribute("Jadeline", published.green.load() ? 1 : 0);
}

void VelmoraASICEditor::storeGeometry() {
    published.x = getX();
    published.y = getY();
    published.width = getWidth();
    published.height = getHeight();
    published.green = greenSkin;
    if (!layoutDone)
        return;
    const juce::ScopedLock lock(processor.editorXmlLock);
    if (processor.editorXml != nullptr)
        addToState(processor.editorXml.get());
}

// --- Timer, parameter fan-out and part switching ----------------------------

void VelmoraASICEditor::listenToParameters() {
    fanOut.listen(listenedIds());
    multiModeParameter = processor.parameters.getParameter("MultiMode");
    selectedInstrumentParameter = processor.parameters.getParameter("SelectedInstrument");
    multiModeSlot = fanOut.indexOf("MultiMode");
    selectedInstrumentSlot = fanOut.indexOf("SelectedInstrument");
    for (const juce::String& id : fanOut.ids()) {
        processor.parameters.addParameterListener(id, this);
        const std::atomic<float>* plain = processor.parameters.getRawParameterValue(id);
        parameterChanged(id, plain != nullptr ? plain->load() : 0.0f);
        listenedParameterIDs.push_back(id);
    }
}

void VelmoraASICEditor::parameterChanged(const juce::String& id, float value) {
    fanOut.post(fanOut.indexOf(id), value);
}

void VelmoraASICEditor::deliverChange(int slot, const juce::String& id, float value) {
    if (slot == multiModeSlot) {
        if (value == 0.0f) {
            setCurrentPart(0);
        } else if (selectedInstrumentParameter != nullptr) {
            const float v = selectedInstrumentParameter->getValue() * 7.0f;
            setCurrentPart(partOfInstrumentValue(static_cast<double>(v)));
        }
    } else if (slot == selectedInstrumentSlot) {
        setCurrentPart(partOfInstrumentValue(static_cast<double>(value)));
    }
    for (EditorPane* pane : allPanes)
        pane->parameterChanged(id, value);
}

void VelmoraASICEditor::timerCallback() {
    fanOut.drain([this](int slot, const juce::String& id, float value) { deliverChange(slot, id, value); });

    for (EditorPane* pane : allPanes)
        pane->timerUpdate();

    if (processor.guiRefreshRequested.exchange(false))
        for (EditorPane* pane : allPanes)
            pane->newStateLoaded();

    const float m = multiModeParameter != nullptr ? multiModeParameter->getValue() : 0.0f;
    if (m == 1.0f && currentPart == 0)
        setCurrentPart(1);
    else if (m != 1.0f && currentPart != 0)
        setCurrentPart(0);

    processor.storeLearnedControllers();
}

void VelmoraASICEditor::windowSightChanged(bool inSight) {
    if (!inSight) {
        stopTimer();
        processor.setLearnStoreDrivenByEditor(false);
        return;
    }
    processor.setLearnStoreDrivenByEditor(true);
    timerCallback();
    startTimer(kTimerMs);
    repaint();
}

void VelmoraASICEditor::setCurrentPart(int part) {
    if (part < 0 || part >= kNumParts)
        return;
    currentPart = part;
    const auto p = static_cast<std::size_t>(part);

    if (anyOnScreen(mainPanes, this))
        showInUpperArea(mainPanes[p]);
    if (anyOnScreen(osc1Panes, this))
        showInUpperArea(osc1Panes[p]);
    if (anyOnScreen(osc2Panes, this))
        showInUpperArea(osc2Panes[p]);
    if (anyOnScreen(filterPanes, this))
        showInUpperArea(filterPanes[p]);

    auto followLower = [this, p](auto& pages) {
        if (!anyOnScreen(pages, this))
            return;
        showInLowerArea(pages[p]);
        multiPane.deselectSettingsLEDs();
    };
    followLower(waveEnvPanes);
    followLower(filterEnvPanes);
    followLower(ampEnvPanes);
    followLower(lfosPanes);

    if (anyOnScreen(instrumentPanes, this)) {
        if (part > 0) {
            showInLowerArea(instrumentPanes[p]);
            lowerLeftPane.switchLedsOff();
        } else {
            // The single part has no instrument settings.
            showInLowerArea(waveEnvPanes[0]);
            multiPane.deselectSettingsLEDs();
        }
    }
}

void VelmoraASICEditor::showInArea(EditorPane& page, const std::vector<EditorPane*>& area) {
    for (EditorPane* pane : area)
        removeChildComponent(pane);
    page.willShow();
    page.setVisible(true);
    addChildComponent(page);
    // An overlay on screen stays above the pages.
    if (currentOverlay != nullptr && currentOverlay->getParentComponent() == this)
        currentOverlay->toFront(false);
    repaint();
}

void VelmoraASICEditor::showInUpperArea(EditorPane& page) { showInArea(page, upperAreaPanes); }
void VelmoraASICEditor::showInLowerArea(EditorPane& page) { showInArea(page, lowerAreaPanes); }

// --- Skins, classic look and tool pages -------------------------------------

void VelmoraASICEditor::setJadeline(bool on) {
    processor.settings.getUserSettings()->setValue(sv1settings::kJadeline, on);
    greenSkin = on;

    const tul::UXColor* table = on ? JadelineSV1Colors : NormalSV1Colors;
    auto colour = [](tul::UXColor c) { return juce::Colour::fromFloatRGBA(c.r, c.g, c.b, c.a); };
    constexpr juce::uint8 kThumbAlpha = 0xB2;
    processor.lookAndFeel.setColour(juce::PopupMenu::backgroundColourId, colour(table[15]));
    processor.lookAndFeel.setColour(juce::PopupMenu::textColourId, colour(table[14]));
    processor.lookAndFeel.setColour(juce::ScrollBar::thumbColourId, colour(table[9]).withAlpha(kThumbAlpha));

    GenImageButton& shownLogo = on ? static_cast<GenImageButton&>(topPane.jadelineLogo) : topPane.productLogo;
    GenImageButton& hiddenLogo = on ? static_cast<GenImageButton&>(topPane.productLogo) : topPane.jadelineLogo;
    topPane.removeChildComponent(&hiddenLogo);
    topPane.addAndMakeVisible(shownLogo);

    storeGeometry();
    repaint();
}

void VelmoraASICEditor::setClassicMode(bool on) {
    processor.settings.getUserSettings()->setValue(sv1settings::kClassicMode, on);
    for (EditorPane* pane : allPanes)
        pane->setClassicMode(on);
}

void VelmoraASICEditor::paint(juce::Graphics& g) {
    if (!painted && resizedOnScreenBeforePaint && getWidth() != openingSize.x) {
        // A scale that reached the window while it was mapped, before anything
        // was drawn, is nobody's choice: a window manager under load hands a
        // window it maps a stale size of its own, which the host passes on.
        // The window opens at the size the editor chose. (The width gives the
        // scale; a host may round the height by a pixel.)
        juce::Component::SafePointer<VelmoraASICEditor> self(this);
        juce::MessageManager::callAsync([self] {
            if (self != nullptr)
                self->restoreOpeningSize();
        });
    }
    painted = true;
    tul::UXDrawContext ctx(g, *this);
    ctx.fillRect({0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight())},
                 (greenSkin ? JadelineSV1Colors : NormalSV1Colors)[5]);
}

void VelmoraASICEditor::restoreOpeningSize() {
    const juce::ScopedValueSetter<bool> restoring(restoringOpeningSize, true);
    setSize(openingSize.x, openingSize.y);
}

void VelmoraASICEditor::showCalibrationPane() {
    showInLowerArea(calibrationPane);
    lowerLeftPane.switchLedsOff();
}

void VelmoraASICEditor::showWaveEditPane(int n) {
    showInLowerArea(waveEditPane);
    lowerLeftPane.switchLedsOff();
    if (n >= 0 && n < kNumUserWaves)
        waveEditPane.selectUserWave(n);
}

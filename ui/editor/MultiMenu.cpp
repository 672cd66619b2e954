/*
 * Implements the Multi menu. The popup is rebuilt each time it is about to open, so its labels
 * carry the instrument selected at that moment, and the paste entry appears only once the
 * clipboard holds something. Every entry reads the selection again when it runs, then copies and
 * pastes record ranges of parts through the host parameters; the entries that write are wrapped in
 * beginLoad and endLoad.
 */
#include "ui/editor/MultiMenu.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"
#include "ui/editor/ParameterWrites.h"

#include <algorithm>

namespace {

constexpr int kRedImages = 1;
constexpr int kLabelColourEntry = 6;
constexpr int kNumInstruments = 8;

constexpr int kSound = DSPParams::kFirstSound;
constexpr int kSettings = DSPParams::kFirstInstrument;
constexpr int kEnd = DSPParams::kFirstMulti;

} // namespace

MultiMenu::MultiMenu(PluginProcessor& p) : SV1MenuButton("Multi", kRedImages, kLabelColourEntry), processor(p) {
    onBeforeShow = [this] { buildMenu(); };
}

MultiMenu::~MultiMenu() = default;

void MultiMenu::buildMenu() {
    // Each action runs only while the menu still exists.
    auto item = [this](const juce::String& text, void (MultiMenu::*action)()) {
        addItem(text, whileAlive(*this, [this, action] { (this->*action)(); }));
    };
    const juce::String n(selectedInstrument());
    menu.clear();
    item("Init Instrument " + n, &MultiMenu::initInstrument);
    menu.addSeparator();
    item("Copy Instrument " + n, &MultiMenu::copyInstrument);
    if (clipboardFilled)
        item("Paste to Instrument " + n, &MultiMenu::pasteToInstrument);
    menu.addSeparator();
    item("Clone to all other Instruments", &MultiMenu::cloneToOtherInstruments);
    item("Copy from Single", &MultiMenu::copyFromSingle);
    item("Paste to Single", &MultiMenu::pasteToSingle);
}

int MultiMenu::selectedInstrument() const {
    const juce::RangedAudioParameter* p = parameterwrites::find(processor, DSPParams::kSelectedInstrument, 0);
    // Example: a normalised value of 3/7 gives x just under 3; the 0.0001 lifts it to 3, and
    // adding 1 gives instrument 4. Without the parameter the result is instrument 1.
    const float x = p != nullptr ? p->getValue() * static_cast<float>(kNumInstruments - 1) : 0.0f;
    return std::clamp(static_cast<int>(static_cast<double>(x) + 0.0001) + 1, 1, kNumInstruments);
}

// --- Clipboard -----------------------------------------------------------------

void MultiMenu::copy(int part, int first, int end) {
    // A record with no parameter keeps whatever the clipboard held for it before.
    for (int r = first; r < end; ++r)
        if (const juce::RangedAudioParameter* p = parameterwrites::find(processor, r, part))
            clipboard[r] = p->getValue();
    clipboardFilled = true;
    // Only a copy reaching past the sound records marks the settings as present. copyFromSingle
    // and pasteToSingle copy the sound alone and leave the flag as it was.
    if (end > kSettings)
        clipboardHasSettings = true;
}

void MultiMenu::paste(int part, int first, int end) {
    for (int r = first; r < end; ++r)
        if (juce::RangedAudioParameter* p = parameterwrites::find(processor, r, part))
            p->setValueNotifyingHost(clipboard[r]);
}

void MultiMenu::beginLoad() {
    processor.cancelVoicesRequested = true;
    processor.presetLoading = true;
}

void MultiMenu::endLoad() { processor.endPresetLoad(); }

// --- Entries -------------------------------------------------------------------

void MultiMenu::initInstrument() {
    const int n = selectedInstrument();
    beginLoad();
    processor.presetManager.loadInit(n);
    // After loadInit, the instrument-setting records are set to their init values one by one.
    for (int r = kSettings; r < kEnd; ++r)
        processor.presetManager.writeRecord(r, n, PresetManager::initValueOf(r));
    endLoad();
}

// Only reads parameters, so it has no load bracket.
void MultiMenu::copyInstrument() { copy(selectedInstrument(), kSound, kEnd); }

void MultiMenu::pasteToInstrument() {
    const int n = selectedInstrument();
    beginLoad();
    paste(n, kSound, clipboardHasSettings ? kEnd : kSettings);
    endLoad();
}

void MultiMenu::cloneToOtherInstruments() {
    const int n = selectedInstrument();
    beginLoad();
    // The full copy also sets clipboardHasSettings, but only the sound records go to the other
    // instruments.
    copy(n, kSound, kEnd);
    for (int part = 1; part <= kNumInstruments; ++part)
        if (part != n)
            paste(part, kSound, kSettings);
    endLoad();
}

void MultiMenu::copyFromSingle() {
    const int n = selectedInstrument();
    beginLoad();
    // Part 0 is the single part. Its sound passes through the clipboard and replaces the
    // clipboard's sound records.
    copy(0, kSound, kSettings);
    paste(n, kSound, kSettings);
    endLoad();
}

void MultiMenu::pasteToSingle() {
    const int n = selectedInstrument();
    beginLoad();
    copy(n, kSound, kSettings);
    paste(0, kSound, kSettings);
    endLoad();
}

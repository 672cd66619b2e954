/*
 * Lets the user edit the user waves: the combo box picks one, the sample view draws into its
 * bytes, and the Edit menu fills it from the computed sine, triangle, square or saw, from a random
 * factory wave or from an oscillator's current wave, or copies, pastes and undoes. Drawing runs as
 * press, then any number of drags, then release, with lastIndex and drawing carried between the
 * calls. Each edit writes the selected wave's bytes in place and then calls waveChanged, which
 * repaints the view and regenerates the user wavetables. The pane keeps one undo snapshot and one
 * clipboard; neither remembers which wave it came from.
 */
#include "ui/editors/WaveEditPane.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"
#include "ui/editor/VelmoraASICEditor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Design units.
constexpr int kHeaderX = 20, kHeaderY = 20;
constexpr int kColumns = 15;
constexpr int kWaveEditRows = 2;
struct Place {
    int x, y, w, h;
};
constexpr Place kSelector{20, 50, 120, 25};
constexpr Place kView{150, 50, 262, 170};
constexpr Place kEditButton{430, 50, 45, -1}; // height from the image

constexpr int kWavePositions = 64; // 0 to 60 of the wavetable, 61 to 63 the fixed waves

// Where the shapes lie in the computed wave memory: the sine at position 0
// of wavetable 0, the triangle, square and saw at positions 0 to 2 of the
// fixed-waves table.
constexpr int kSineTable = 0;
constexpr int kTriangle = 0, kSquare = 1, kSaw = 2;

} // namespace

WaveEditPane::WaveEditPane(PluginProcessor& p) : ParameterPane(p, 0), waveView(p) {
    setGridDesignSize(kColumns, kWaveEditRows);

    // The handler must be set before setSelectedId below, whose synchronous notification calls
    // showSelectedWave and so sets the view's first wave.
    waveSelector.onChange = [this] { showSelectedWave(); };
    for (int k = 1; k <= dsp::kNumUserWaves; ++k)
        waveSelector.comboBox.addItem("User Wave " + juce::String(k), k);
    waveView.waveMemory = &processor.kernel.synthData.wavetable;
    waveView.mode = WavetableView::kModeSamples;
    waveView.onSampleDown = [this](int index, int value) { drawPress(index, value); };
    waveView.onSampleDrag = [this](int index, int value) { drawDrag(index, value); };
    waveView.onSampleUp = [this] { drawRelease(); };
    // Combo ids are one-based: id k is user wave k - 1, and id 0 means nothing is selected.
    waveSelector.comboBox.setSelectedId(1, juce::sendNotificationSync);
    // The menu is rebuilt each time it opens, so Undo and Paste appear only while a snapshot or
    // clipboard exists.
    editButton.onBeforeShow = [this] { buildMenu(); };
    addAndMakeVisible(waveSelector);
    addAndMakeVisible(waveView);
    addAndMakeVisible(editButton);
}

WaveEditPane::~WaveEditPane() = default;

// --- Layout and painting -------------------------------------------------------

void WaveEditPane::paint(juce::Graphics& g) {
    // The header spans the whole grid: all columns less the trailing gap.
    const SectionHeader headers[] = {{"WAVE EDITOR", kHeaderX, kHeaderY, kColumns * cellWidth - gap}};
    paintPage(g, headers);
}

void WaveEditPane::resized() {
    // Scale is computed first because every placement below multiplies design units by it.
    scale = scaleForWidth();
    waveSelector.setScaledBounds(kSelector.x, kSelector.y, kSelector.w, kSelector.h, scale);
    waveView.setScaledBounds(kView.x, kView.y, kView.w, kView.h, scale);
    editButton.setScaledBounds(kEditButton.x, kEditButton.y, kEditButton.w, kEditButton.h, scale);
}

// --- Hooks ---------------------------------------------------------------------

void WaveEditPane::newStateLoaded() { showSelectedWave(); }

// n is zero-based, and the synchronous notification runs showSelectedWave as well.
void WaveEditPane::selectUserWave(int n) {
    if (n < 0 || n >= dsp::kNumUserWaves)
        return;
    waveView.selectedWave = dsp::kFirstUserWaveId + n;
    waveSelector.comboBox.setSelectedId(n + 1, juce::sendNotificationSync);
    waveView.repaint();
}

void WaveEditPane::showSelectedWave() {
    const int k = selectedUserWave();
    if (k < 1)
        return;
    waveView.selectedWave = dsp::kFirstUserWaveId + k - 1;
    waveView.repaint();
}

int WaveEditPane::selectedUserWave() const {
    const int k = waveSelector.comboBox.getSelectedId();
    // Any id outside 1 to kNumUserWaves counts as no selection, so callers test for 0.
    return k >= 1 && k <= dsp::kNumUserWaves ? k : 0;
}

std::uint8_t* WaveEditPane::selectedWaveBytes() {
    const int k = selectedUserWave();
    return k > 0 ? processor.kernel.synthData.wavetable.userWaves[k - 1] : nullptr;
}

// --- Drawing -------------------------------------------------------------------

void WaveEditPane::writeSample(int i, int value) {
    std::uint8_t* wave = selectedWaveBytes();
    // Indices outside the cycle are ignored, which lets drawDrag pass its clamped ends of -1 and
    // kCyclePoints.
    if (wave == nullptr || i < 0 || i >= kCyclePoints)
        return;
    // The cycle is the half wave and its reversed, inverted copy: sample i
    // of the second half is 127 - byte[127 - i].
    if (i < dsp::kWaveBytes)
        wave[i] = static_cast<std::uint8_t>((value + 128) & 0xFF);
    else
        wave[kCyclePoints - 1 - i] = static_cast<std::uint8_t>((127 - value) & 0xFF);
}

void WaveEditPane::drawPress(int index, int value) {
    if (selectedWaveBytes() != nullptr) {
        saveUndo();
        writeSample(index, value);
        waveChanged();
    }
    // The index and the drawing flag are set even when no wave is selected; they only drive later
    // drags.
    lastIndex = index;
    drawing = true;
}

// A fast stroke leaves no gaps: the samples between the last position and
// this one take this one's value.
void WaveEditPane::drawDrag(int index, int value) {
    if (drawing && selectedWaveBytes() != nullptr) {
        // The snapshot is taken again at each drag step, so it holds the wave as it was just
        // before this step.
        saveUndo();
        const int from = std::clamp(index, -1, kCyclePoints);
        const int to = std::clamp(lastIndex, -1, kCyclePoints);
        const int step = to > from ? 1 : -1;
        // The fill runs from the new index toward the last one, excluding the last. For example,
        // last 10 and new 14 write 14, 13, 12 and 11; equal indices write nothing.
        for (int i = from; i != to; i += step)
            writeSample(i, value);
        waveChanged();
    }
    lastIndex = index;
}

void WaveEditPane::drawRelease() { drawing = false; }

// --- Edit menu -----------------------------------------------------------------

void WaveEditPane::buildMenu() {
    editButton.menu.clear();
    auto add = [this](const char* text, std::function<void()> action) {
        editButton.addItem(text, whileAlive(*this, std::move(action)));
    };
    add("Sine", [this] { copyFromWavetable(kSineTable, 0); });
    add("Triangle", [this] { copyFromWavetable(dsp::kFixedWavesTable, kTriangle); });
    add("Square", [this] { copyFromWavetable(dsp::kFixedWavesTable, kSquare); });
    add("Saw", [this] { copyFromWavetable(dsp::kFixedWavesTable, kSaw); });
    editButton.menu.addSeparator();
    // Every factory wave equally likely; never a user wave.
    add("Lucky", [this] { copyFactoryWave(std::rand() % dsp::kNumFactoryWaves); });
    editButton.menu.addSeparator();
    add("Load from Osc 1", [this] { loadFromOscillator(1); });
    add("Load from Osc 2", [this] { loadFromOscillator(2); });
    editButton.menu.addSeparator();
    if (undoValid)
        add("Undo", [this] { undo(); });
    add("Copy", [this] {
        if (const std::uint8_t* wave = selectedWaveBytes()) {
            std::memcpy(clipboardWave, wave, sizeof clipboardWave);
            clipboardValid = true;
        }
    });
    if (clipboardValid)
        add("Paste", [this] { paste(); });
}

void WaveEditPane::copyFromWavetable(int table, int position) {
    std::uint8_t* wave = selectedWaveBytes();
    if (wave == nullptr)
        return;
    saveUndo();
    const dsp::SV1Wavetable& memory = processor.kernel.synthData.wavetable;
    // Only the stored half of the cycle is copied, since writeSample's mirror rule derives the
    // second half from it.
    for (int i = 0; i < dsp::kWaveBytes; ++i)
        wave[i] = memory.sample(table, position, i);
    waveChanged();
}

void WaveEditPane::copyFactoryWave(int row) {
    std::uint8_t* wave = selectedWaveBytes();
    if (wave == nullptr || row < 0 || row >= dsp::kNumFactoryWaves)
        return;
    saveUndo();
    // A factory wave is copied straight from its sample row, not from the computed wave memory.
    std::memcpy(wave, dsp::WAVE_SAMPLES[row], dsp::kWaveBytes);
    waveChanged();
}

// The wave oscillator 1 or 2 of the editor's current part selects: its
// wavetable (both oscillators play oscillator 1's), and its position, 61 to
// 63 the fixed waves.
void WaveEditPane::loadFromOscillator(int oscillator) {
    const VelmoraASICEditor* editor = VelmoraASICEditor::activeEditorOf(processor);
    // Without an active editor, part 0 is read.
    const int part = editor != nullptr ? editor->currentPart : 0;
    const juce::RangedAudioParameter* tableParameter =
        processor.parameters.getParameter(PluginProcessor::getFullParamName(DSPParams::kOsc1Wavetable, part));
    const juce::RangedAudioParameter* waveParameter = processor.parameters.getParameter(
        PluginProcessor::getFullParamName(oscillator == 1 ? DSPParams::kOsc1Wave : DSPParams::kOsc2Wave, part));
    if (tableParameter == nullptr || waveParameter == nullptr)
        return;
    // The normalized value is scaled back to a step index. The 0.0001 lifts a product such as
    // 4.99999 to 5.00009, so truncation gives 5, not 4.
    const int steps = DSPParams::Infos[DSPParams::kOsc1Wavetable].numValues - 1;
    const int table = std::clamp(
        static_cast<int>(static_cast<double>(tableParameter->getValue() * static_cast<float>(steps)) + 0.0001), 0,
        dsp::kSelectableTables - 1);
    // Positions carry no such margin: a value of 0.5 gives 32, and 1.0 gives 64, which is clamped
    // to 63.
    const int position = std::clamp(static_cast<int>(waveParameter->getValue() * static_cast<float>(kWavePositions)), 0,
                                    kWavePositions - 1);
    // Positions past the table fall into the fixed waves: position 62 gives fixed-waves position
    // 1, the square.
    if (position < dsp::kTablePositions)
        copyFromWavetable(table, position);
    else
        copyFromWavetable(dsp::kFixedWavesTable, position - dsp::kTablePositions);
}

// --- Undo, clipboard, refresh ----------------------------------------------------

void WaveEditPane::saveUndo() {
    // With no wave selected, the previous snapshot stays.
    if (const std::uint8_t* wave = selectedWaveBytes()) {
        std::memcpy(undoWave, wave, sizeof undoWave);
        undoValid = true;
    }
}

// The wave and the snapshot change places: a second undo redoes.
void WaveEditPane::undo() {
    // The snapshot is applied to whichever wave is selected now, which may differ from the one it
    // was taken from.
    std::uint8_t* wave = selectedWaveBytes();
    if (wave == nullptr || !undoValid)
        return;
    for (int i = 0; i < dsp::kWaveBytes; ++i)
        std::swap(wave[i], undoWave[i]);
    waveChanged();
}

void WaveEditPane::paste() {
    std::uint8_t* wave = selectedWaveBytes();
    if (wave == nullptr || !clipboardValid)
        return;
    // Pasting can itself be undone, because the snapshot is taken before the clipboard is copied
    // in.
    saveUndo();
    std::memcpy(wave, clipboardWave, sizeof clipboardWave);
    waveChanged();
}

void WaveEditPane::waveChanged() {
    // Callers reach this only after selectedWaveBytes returned a wave, so the id is at least 1
    // here.
    waveView.selectedWave = dsp::kFirstUserWaveId + selectedUserWave() - 1;
    waveView.repaint();
    // Every edit, including each drag step, regenerates all user wavetables so that the sound
    // follows the edited bytes.
    processor.kernel.synthData.wavetable.generateAllUserWavetables(true);
}

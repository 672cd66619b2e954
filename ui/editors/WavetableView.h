// Waves drawn straight from the live wave memory, in three modes:
//   0 stack: the 61 waves of one wavetable as a receding stack, with the
//     oscillator's wave, the waves the part's sounding voices play, and the
//     control-table editor's selected element marked on top;
//   1 single wave: one wave large, shifted by the oscillator's start
//     position, with a caption and an "Edit" corner that opens a selected
//     user wave in the user-wave editor;
//   2 samples: one wave by wave id over a crosshair; presses and drags
//     report a sample index and value to the owner, which writes the wave.
// A vertical drag or a wheel turn in modes 0 and 1 steps the bound wave
// parameter, or, while a control-table element is selected, moves the
// position cursor that the control-table editor turns into a selection.
//
// The view never reads its parameter for display: its owners write the
// fields below (the wavetable state and voice markers on every refresh, the
// selection on every change) and repaint it.
//
// Threading: message thread only, the thread that rewrites wave memory. The
// audio thread reads the same memory; the view reads its bytes through the
// wave memory's atomic readers.
#pragma once

#include "synth/synthdata.h"
#include "ui/toolkit/GenComponent.h"

#include <cstdint>
#include <functional>
#include <memory>

class PluginProcessor;

class WavetableView : public GenComponent {
public:
    enum Mode { kModeStack = 0, kModeSingleWave = 1, kModeSamples = 2 };
    static constexpr int kVoices = 8;
    static constexpr int kCyclePoints = 128; // a half wave and its mirror

    explicit WavetableView(PluginProcessor& processor);
    ~WavetableView() override;

    // Binds the view to the host parameter of the record + suffix (replacing
    // an earlier binding). Its value changes are not shown: the owner pushes
    // the wave. A record the tree does not hold leaves the view unbound.
    void attachWaveParam(juce::AudioProcessorValueTreeState& tree, int recordIndex, juce::String suffix);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    // Off screen, the stack's drawn waves are let go.
    void parentHierarchyChanged() override;

    // The signed sample (-128 to 127) of point i (0 to 127) of the cycle
    // a 64-byte half wave makes: the half wave, then its reversed, inverted
    // copy.
    static int sampleOf(const std::uint8_t* halfWave, int i);

    // The caption under the waves as the current mode and fields give it
    // (empty for none), and whether the "Edit" corner shows.
    juce::String caption() const;
    bool showsEdit() const;

    PluginProcessor& processor;                    // only for the "Edit" click's editor
    const dsp::SV1Wavetable* waveMemory = nullptr; // the live wave memory; null draws the background only
    int mode = kModeStack;
    int wavetable = 0;              // 0 to 87
    int wave = 0;                   // 0 to 63; 61 to 63 the fixed waves
    int start = 0;                  // start position 0 to 63
    int selectedWave = -1;          // wave id of the selected control-table element, or -1
    int voicePos[kVoices] = {};     // per voice: wave position played, -1 none
    float voiceLevel[kVoices] = {}; // per voice: marker opacity, 0 or less hides it
    bool elementSelected = false;   // a control-table element is selected
    int selectedPos = -1;           // its position 0 to 60, or -1
    float dragPos = -1.0f;          // position cursor while dragging or turning the wheel
    bool dragging = false;
    int editIndex = -1; // mode 2: sample under the pointer while pressed, else -1
    int editValue = 0;  // mode 2: value under the pointer
    float insetTop = 0.0f, insetBottom = 0.0f, insetLeft = 0.0f, insetRight = 0.0f; // of the last paint
    float dragStartY = 0.0f;
    float wheelAccu = 0.0f;

    std::function<void(int position, float height)> onPositionChanged;
    std::function<void(int index, int value)> onSampleDown;
    std::function<void(int index, int value)> onSampleDrag;
    std::function<void()> onSampleUp;

private:
    struct Area {
        float width, height;
    };
    // The 64 bytes of oscillator wave position p (0 to 60 of the current
    // wavetable, 61 to 63 the fixed waves) into out.
    void loadPosition(int position, std::uint8_t* out) const;
    // The 64 bytes of a wave id into out; false (out zero) for an id that
    // names no wave.
    bool loadWaveId(int id, std::uint8_t* out) const;
    // The control table of the current wavetable, or null.
    const std::uint16_t* controlTable() const;

    void paintStack(tul::UXDrawContext& ctx, Area a);
    void paintSingleWave(tul::UXDrawContext& ctx, Area a);
    void paintSamples(tul::UXDrawContext& ctx, Area a);
    // One wave of the stack at its place for position n.
    void strokeStackWave(tul::UXDrawContext& ctx, Area a, int n, const std::uint8_t* bytes, tul::UXColor colour);
    // The cycle of a half wave across the whole area at the large sample
    // scale, starting phase points in, as the context's path (not stroked);
    // null bytes give the silent line.
    static void addLargeWavePath(tul::UXDrawContext& ctx, Area a, const std::uint8_t* bytes, int phase);
    void drawCaption(tul::UXDrawContext& ctx, Area a, const juce::String& text, int align, float boxWidth);

    // Mode 2: index and value under a pointer position.
    void sampleAt(juce::Point<int> at);
    // Modes 0 and 1: a step of the cursor or the wave parameter.
    void stepBy(float step, float reportedHeight);

    // The stack's 61 waves as last drawn (at the paint's pixel scale), and a
    // digest of what they were drawn from: the waves' bytes, the positions
    // the selection leaves out, the colour, the size and the pixel scale.
    // The page repaints the stack on every tick to move the voices'
    // markers; the waves behind them are drawn again only when one of those
    // changed.
    std::uint64_t stackDigest(Area a, tul::UXColor colour, float pixelScale) const;
    void drawStackWaves(tul::UXDrawContext& ctx, Area a, tul::UXColor colour);
    juce::Image stackImage;
    std::uint64_t stackImageDigest = 0;

    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WavetableView)
};

// The level and load meters: small display widgets into which the panes
// push values on the editor's timer. VUMeter draws one bar with a peak mark,
// or two bars (left, right); SV1VUMeter is the same in the skin's meter
// colour; CPUMeter draws the processor load as a bar and a percentage.
// Values are display values from 0 to 1 of the bar: they are drawn as they
// are, and what lies outside the widget is cut off. The meters never read
// the processor and do nothing on a mouse press.
//
// The panes feed them through showLevels and showLoad, which hold the
// conversion from signal level to display value and the peak hold and
// decay in one place.
//
// Threading: message thread only. showLevels takes the block peaks that
// the audio thread raises in the meter records (tul::VU); that hand-off is
// atomic on both sides (see engine/meter.h).
#pragma once

#include "engine/meter.h"
#include "ui/toolkit/GenComponent.h"

class VUMeter : public juce::Component, public UXBase {
public:
    VUMeter() = default;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent&) override {}

    static constexpr tul::UXColor kBarColour{0.4f, 0.75f, 0.4f, 0.75f};
    static constexpr tul::UXColor kPeakColour{1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr float kPeakMarkHeight = 4.0f; // pixels

    float levelL = 0.0f; // the left level, or the only one in one-bar drawing
    float levelR = 0.0f;
    float peakL = 0.0f; // drawn only in one-bar drawing
    float peakR = 0.0f; // kept, not drawn
    bool stereo = false;
    tul::UXColor barColour = kBarColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VUMeter)
};

// The level meter in the skin's meter colour (entry 18), looked up at every
// paint.
class SV1VUMeter : public VUMeter {
public:
    void paint(juce::Graphics& g) override;
};

class CPUMeter : public juce::Component, public UXBase {
public:
    CPUMeter() = default;

    void paint(juce::Graphics& g) override;

    // The percentage's box at the right and its text size, per pixel of the
    // meter's height: 30 and 12 pixels for the top bar's meter at its design
    // size (60 x 10), and in proportion at every other window scale.
    static constexpr float kTextWidthPerHeight = 3.0f;
    static constexpr float kTextSizePerHeight = 1.2f;

    float load = 0.0f; // 0 to 1 of the audio callback's time

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CPUMeter)
};

// One timer step of a stereo level meter fed from two meter records (the
// top bar's output meters, the multi page's part meters). Each record takes
// the block peak the audio thread raised since the last step, follows it
// with its level (up at once, down by the record's decay factor) and holds
// its largest peak (tul::VU::read). The meter then shows both levels as two
// bars (0.25 x log10(level) + 1, limited to 0 to 1, 0 at or below 0.000001)
// and both held peaks (the same without the limit), and is repainted when
// any of them changed.
void showLevels(VUMeter& meter, tul::VU& left, tul::VU& right);

// The load meter shows a load proportion, limited to 0 to 1, and is
// repainted when that changed.
void showLoad(CPUMeter& meter, double proportion);

// Text of the displays that has no font of its own (the graphics context's
// current face) is drawn in the skin typeface: no other face is sure to
// exist on a user's machine.
void useSkinTypeface(juce::Graphics& g);

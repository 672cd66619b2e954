// What the sound pages of a part (main, oscillator, filter, envelope pages)
// share besides their layout tables (PagePlacement.h): the oscillator solo
// switches of the main and oscillator pages, the solo header's colour, and
// the wavetable state the main and oscillator pages read for their wave
// views.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/ParameterPane.h"

class PluginProcessor;
class WavetableView;

namespace soundpage {

// The wavetable band behind the wave views: skin entry 1 at this alpha.
constexpr float kBandAlpha = 0.14f;

// The wavetable list and the big wavetable knob below it, this far into the
// wavetable area.
constexpr int kSelectorInset = 90;
constexpr int kSelectorWidth = 150;
constexpr int kListHeight = 25;
constexpr int kSelectorHeight = 175;

// The part-0 record or the instrument record of a pair (pan, tuning): the
// single part has no instrument settings.
int partRecord(const EditorPane& page, int singleRecord, int instrumentRecord);

// A click area on the right end of a header at (x, y), width long (design
// units): the solo and help switches.
void placeHeaderSwitch(GenEmptyButton& button, int x, int y, int width, float scale);

// The oscillator in solo: 0 none, 1 or 2.
int soloState(PluginProcessor& processor);
// A solo switch: the oscillator's solo on (taken from the other one), or
// off when it is on; set without a gesture, listeners told at once.
void toggleSolo(PluginProcessor& processor, int oscillator);

// The header of an oscillator in solo: skin entry 4 at the alpha of the
// page's header colour.
tul::UXColor soloHeaderColour(const juce::Component& page, tul::UXColor header);

// A section header of a page at (x, y) over width (design units), in colour,
// with an optional text at its right end.
void drawSection(ParameterPane& page, tul::UXDrawContext& ctx, tul::UXColor colour, const char* title, int x, int y,
                 int width, const char* rightText = nullptr);
// The band behind the wave views: from 20 units into the wavetable area to
// 20 units before its end, over the page's whole height.
void fillWavetableBand(ParameterPane& page, tul::UXDrawContext& ctx, int areaX, int areaWidth);

// True for the ids a main or oscillator page's wave views show: the part's
// wavetable, and the page oscillator's wave and start wave.
bool isWaveViewId(const juce::String& id, const juce::String& suffix, int waveRecord, int startRecord);
// True for the oscillator solo setting's id.
bool isSoloId(const juce::String& id);

// What a page shows in its wave views of the oscillator's wavetable: the
// wavetable 0 to 87, the wave 0 to 63 and the start wave 0 to 63, from the
// parameters of the page's part.
struct WaveState {
    int wavetable;
    int wave;
    int start;
};

// The parameters a page's wave views show, found once: the page reads them
// at every editor tick, which then looks nothing up by name.
class WaveStateSource {
public:
    WaveStateSource(PluginProcessor& processor, int part, int waveRecord, int startRecord);
    WaveState read() const;

private:
    const juce::RangedAudioParameter* wavetable;
    const juce::RangedAudioParameter* wave;
    const juce::RangedAudioParameter* start;
};

// Writes the state and, per voice of the part, the wave its oscillator 1 or
// 2 plays and the marker's strength into a wave view, and repaints it when
// any of them changed.
void pushWaveState(PluginProcessor& processor, int part, int oscillator, const WaveState& state, WavetableView& view);

} // namespace soundpage

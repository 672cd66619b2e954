// The sound pages of a part (main, oscillator 1 and 2, filter, filter and
// volume envelope): which host parameter each control edits on the single
// part and on an instrument, where the controls stand at full and half
// size, the oscillator solo switches and headers in both skins, the shared
// wavetable controls, the classic look's wavetable knob, the help and
// Calibrate buttons, the global filter revision, and the envelope positions
// the envelope pages read from the sounding voices.
// Cases that need no window; those that do are in tests/editor/sound_pages_test.cpp.
#include "pagerig.h"

#include "BinaryData.h"
#include "synth/DSPParams.h"
#include "ui/toolkit/GenSlider.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <vector>

using namespace sv1test;

namespace {

// The host parameter a page control edits ("" for none).
juce::String boundId(GenComponent* widget) {
    if (auto* handler = dynamic_cast<SV1ParamHandler*>(widget))
        return handler->attachment != nullptr ? handler->attachment->parameter.getParameterID() : juce::String();
    return {};
}

// The id a record has on a part's page: records of a sound or an instrument
// take the part's suffix, the others none.
juce::String idOn(int part, int record) { return PluginProcessor::getFullParamName(record, record < 209 ? part : 0); }

std::vector<int> recordsOf(const EditorPane& page) {
    std::vector<int> r;
    for (const EditorPane::Element* e : page.elements)
        r.push_back(e->recordIndex);
    return r;
}

juce::Rectangle<int> rect(int x, int y, int w, int h) { return {x, y, w, h}; }

} // namespace

TEST_F(EditorTest, SoundPagesBindTheirRecordsToTheirPartsParameters) {
    PlayingEditor pe;
    VelmoraASICEditor& e = pe.e();
    struct PageRecords {
        const char* name;
        std::function<EditorPane&(int)> page;
        std::vector<int> single;     // part 0, in binding order
        std::vector<int> instrument; // parts 1 to 8, where they differ
    };
    const std::vector<int> main = {0,  1,   2,   12,  25,  21,  50,  51,  52,  63,  77,  73,  11,
                                   11, 132, 133, 142, 143, 144, 127, 180, 181, 187, 186, 185, 184};
    std::vector<int> mainInstrument = main;
    mainInstrument[21] = 190; // InstPan
    mainInstrument[25] = 199; // InstTemperament
    const std::vector<int> filter = {21,  23,  22,  73,  75,  74,  127, 129, 128, 132, 133, 142,
                                     143, 144, 137, 135, 136, 139, 138, 141, 140, 180, 160, 161,
                                     162, 177, 175, 176, 179, 178, 181, 183, 182, 239};
    std::vector<int> filterInstrument = filter;
    filterInstrument[30] = 190;
    const std::vector<int> osc1 = {0,  1,  2,  4,  3,  21, 7,  5,  6,  9,  8,  10, 11,
                                   11, 12, 13, 14, 25, 26, 24, 18, 16, 17, 20, 19};
    const std::vector<int> osc2 = {50, 51, 52, 54, 53, 73, 57, 55, 56, 59, 58, 60, 61, 11,
                                   11, 63, 64, 14, 77, 78, 76, 69, 67, 68, 71, 70, 72};
    const std::vector<int> filterEnv = {145, 146, 147, 148, 149, 151, 150, 153, 152, 155, 154, 157, 156, 159, 158};
    const std::vector<int> ampEnv = {163, 164, 165, 166, 168, 167, 170, 169, 172, 171, 174, 173};
    const PageRecords pages[] = {
        {"main", [&](int n) -> EditorPane& { return e.mainPanes[n]; }, main, mainInstrument},
        {"osc1", [&](int n) -> EditorPane& { return e.osc1Panes[n]; }, osc1, osc1},
        {"osc2", [&](int n) -> EditorPane& { return e.osc2Panes[n]; }, osc2, osc2},
        {"filter", [&](int n) -> EditorPane& { return e.filterPanes[n]; }, filter, filterInstrument},
        {"filterenv", [&](int n) -> EditorPane& { return e.filterEnvPanes[n]; }, filterEnv, filterEnv},
        {"ampenv", [&](int n) -> EditorPane& { return e.ampEnvPanes[n]; }, ampEnv, ampEnv},
    };
    for (const PageRecords& kind : pages) {
        for (const int part : {0, 3, 8}) {
            SCOPED_TRACE(juce::String(kind.name) + " part " + juce::String(part));
            EditorPane& page = kind.page(part);
            const std::vector<int>& expected = part == 0 ? kind.single : kind.instrument;
            ASSERT_EQ(recordsOf(page), expected);
            for (const EditorPane::Element* element : page.elements) {
                EXPECT_EQ(element->widget->getParentComponent(), &page);
                EXPECT_TRUE(element->widget->isVisible());
                if (auto* list = dynamic_cast<GenComboBox*>(element->widget)) {
                    // The wavetable list: every wavetable, the part's one chosen.
                    EXPECT_EQ(list->comboBox.getNumItems(), 88);
                    EXPECT_TRUE(list->labelText.isEmpty());
                    continue;
                }
                EXPECT_EQ(boundId(element->widget), idOn(part, element->recordIndex));
            }
        }
    }
    // Wavetable lists follow their own part's wavetable.
    pe.set(11, 3, 33.0f);
    EXPECT_EQ(e.mainPanes[3].wavetableList.comboBox.getSelectedId(), 34);
    EXPECT_EQ(e.osc2Panes[3].wavetableList.comboBox.getSelectedId(), 34);
    EXPECT_NE(e.mainPanes[0].wavetableList.comboBox.getSelectedId(), 34);
}

TEST_F(EditorTest, SoundPagesPlaceTheirControlsAtTheirDesignRectanglesTimesTheScale) {
    PlayingEditor pe;
    VelmoraASICEditor& e = pe.e();
    MainPane& main = e.mainPanes[0];
    OscPane& osc1 = e.osc1Panes[2];
    OscPane& osc2 = e.osc2Panes[2];
    FilterPane& filter = e.filterPanes[5];
    FilterEnvPane& filterEnv = e.filterEnvPanes[0];
    AmpEnvPane& ampEnv = e.ampEnvPanes[0];
    struct Case {
        juce::Component* control;
        juce::Rectangle<int> design;
    };
    const Case cases[] = {
        {&main.cutoff, rect(672, 156, 113, 148)},
        {&main.resonance, rect(696, 50, 65, 85)},
        {&main.filterKeyTrack, rect(1210, 220, 65, 85)},
        {&main.osc1Octave, rect(20, 65, 65, 155)}, // bottom edge at 220
        {&main.osc2Octave, rect(20, 285, 65, 155)},
        {&main.wavetableList, rect(430, 240, 150, 25)},
        {&main.wavetableSelector, rect(430, 270, 150, 175)},
        {&main.tuning, rect(1205, 355, 65, 85)},
        {&main.osc1Solo, rect(280, 20, 65, 25)},
        {&main.osc2Solo, rect(280, 240, 65, 25)},
        {&osc1.pitchMode, rect(190, 119, 65, 101)},
        {&osc1.waveMode, rect(20, 339, 65, 101)},
        {&osc1.controlTable, rect(657, 264, 262, 175)},
        {&osc1.helpSwitch, rect(860, 240, 65, 25)},
        {&osc1.soloSwitch, rect(280, 20, 65, 25)},
        {&osc2.pitchLink, rect(1210, 137, 65, 83)},
        {&osc2.waveLink, rect(1210, 357, 65, 83)},
        {&osc2.pitchMod2Quantize, rect(1125, 135, 65, 85)},
        {&filter.cutoff, rect(290, 156, 113, 148)},
        {&filter.ampKeyTrack, rect(302, 355, 65, 85)},
        {&filter.calibrateButton, rect(855, 355, 65, 85)},
        {&filter.revision, rect(940, 355, 65, 85)},
        {&filterEnv.delay, rect(20, 50, 65, 85)},
        {&filterEnv.delayModSource, rect(105, 135, 65, 85)},
        {&filterEnv.releaseModSource, rect(1210, 135, 65, 85)},
        {&ampEnv.attack, rect(615, 50, 65, 85)},
        // The views.
        {&main.wavetableView, rect(375, 50, 262, 175)},
        {&main.filterView, rect(800, 51, 390, 242)},
        {&osc1.stackView, rect(375, 50, 262, 175)},
        {&osc1.singleView, rect(657, 50, 262, 175)},
        {&filter.filterView, rect(430, 50, 482, 255)}, // (215, 25, 241, 127) at half size
        {&filterEnv.envelopeView, rect(190, 60, 405, 150)},
        {&ampEnv.envelopeView, rect(190, 60, 405, 150)},
    };
    for (const float s : {1.0f, 0.5f}) {
        for (EditorPane* page : {static_cast<EditorPane*>(&main), static_cast<EditorPane*>(&osc1),
                                 static_cast<EditorPane*>(&osc2), static_cast<EditorPane*>(&filter),
                                 static_cast<EditorPane*>(&filterEnv), static_cast<EditorPane*>(&ampEnv)})
            page->setSize(static_cast<int>(1290 * s), static_cast<int>(page->designHeight * s));
        for (const Case& c : cases) {
            const juce::Rectangle<int>& d = c.design;
            EXPECT_EQ(c.control->getBounds(),
                      rect(int(d.getX() * s), int(d.getY() * s), int(d.getWidth() * s), int(d.getHeight() * s)))
                << s << " " << d.toString();
        }
    }
    // Oscillator 1 has no link switches: they take no place there.
    EXPECT_EQ(osc1.pitchLink.getParentComponent(), nullptr);
    EXPECT_EQ(osc1.waveLink.getParentComponent(), nullptr);
    // The volume envelope leaves the delay's two columns empty.
    for (juce::Component* c : ampEnv.getChildren())
        EXPECT_GE(c->getX(), 190 / 2) << "scale 0.5";
}

TEST_F(EditorTest, TheClassicLookTurnsTheWavetableKnobsOfEveryPage) {
    PlayingEditor pe;
    VelmoraASICEditor& e = pe.e();
    const juce::Image classic =
        filmstrip(BinaryData::temp_binary_data_89, BinaryData::temp_binary_data_89Size).decoded.get();
    const juce::Image standard =
        filmstrip(BinaryData::temp_binary_data_90, BinaryData::temp_binary_data_90Size).decoded.get();
    for (const bool on : {true, false}) {
        e.setClassicMode(on);
        for (int part : {0, 7}) {
            for (SV1WavetableSelector* s : {&e.mainPanes[part].wavetableSelector, &e.osc1Panes[part].wavetableSelector,
                                            &e.osc2Panes[part].wavetableSelector})
                EXPECT_EQ(s->slider.stripImage(), on ? classic : standard) << part;
        }
    }
}

TEST_F(EditorTest, EnvelopePagesReadWhereTheVoicesOfTheirPartStand) {
    PlayingEditor pe;
    VelmoraASICEditor& e = pe.e();
    FilterEnvPane& filterEnv = e.filterEnvPanes[0];
    AmpEnvPane& ampEnv = e.ampEnvPanes[0];
    const auto silent = [](const DSPKernel::Part::PlayPos& p) {
        return p.step == -1 && p.stage == -1 && p.loopCount == 0 && p.level == 0.0f && p.segmentPosition == 0.0f;
    };
    for (int v = 0; v < 8; ++v) {
        EXPECT_TRUE(silent(filterEnv.playPosition(v))) << v;
        EXPECT_TRUE(silent(ampEnv.playPosition(v))) << v;
    }

    // A short filter envelope, a long volume release.
    pe.set(145, 0, 0.0f); // filter delay
    pe.set(146, 0, 0.0f); // attack
    pe.set(147, 0, 0.0f); // decay
    pe.set(148, 0, 0.0f); // sustain
    pe.set(149, 0, 0.0f); // release
    pe.set(166, 0, 1.0f); // volume release
    pe.rig.play(512, {on(0, 60)});
    pe.rig.run(0.1);
    int voice = -1;
    for (int v = 0; v < 8; ++v)
        if (!silent(ampEnv.playPosition(v)))
            voice = v;
    ASSERT_GE(voice, 0);
    const DSPKernel::Part::PlayPos held = ampEnv.playPosition(voice);
    EXPECT_GE(held.stage, 2);
    EXPECT_LE(held.stage, 4);
    EXPECT_GT(held.step, 0);

    pe.rig.play(512, {off(0, 60)});
    pe.rig.run(0.2);
    const DSPKernel::Part::PlayPos amp = ampEnv.playPosition(voice);
    const DSPKernel::Part::PlayPos filter = filterEnv.playPosition(voice);
    EXPECT_EQ(amp.stage, 5) << "releasing";
    EXPECT_GT(amp.step, 0);
    EXPECT_EQ(filter.stage, 6) << "the filter envelope has ended";
    EXPECT_EQ(filter.step, -1);
    for (int v = 0; v < 8; ++v)
        EXPECT_TRUE(v == voice || silent(ampEnv.playPosition(v))) << v;

    // Another part's pages see none of part 0's voices; a page of a part
    // that does not exist reads nothing.
    EXPECT_TRUE(silent(e.ampEnvPanes[1].playPosition(voice)));
    AmpEnvPane beyond(pe.p(), 9);
    EXPECT_TRUE(silent(beyond.playPosition(voice)));
}

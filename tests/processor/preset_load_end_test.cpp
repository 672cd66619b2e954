// The end of a preset load and the loaded-value snapshot.
#include "fixture.h"

#include <set>

using namespace sv1test;

namespace {

// Collects which parameters told the host of a change, and the gestures.
struct HostSpy : juce::AudioProcessorListener {
    // A set, so repeated notifications of one parameter count once; the test expects each ID
    // either zero times or once.
    std::set<juce::String> changed;
    int gestureBegins = 0, gestureEnds = 0;
    // The index is a position in the processor's parameter list; only ranged parameters are
    // recorded, by their ID.
    void audioProcessorParameterChanged(juce::AudioProcessor* p, int index, float) override {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p->getParameters()[index]))
            changed.insert(ranged->getParameterID());
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    // The end of a load is expected to begin no gesture, so any count here means values were set
    // as if by a user.
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++gestureBegins; }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override { ++gestureEnds; }
};

// Converts a step index through the parameter's own range, so for a parameter with five values
// index 4 gives 1.0 and index 2 gives 0.5.
void setIndex(PluginProcessor& p, const juce::String& id, int index) {
    auto& parameter = param(p, id);
    parameter.setValueNotifyingHost(parameter.convertTo0to1(static_cast<float>(index)));
}

} // namespace

TEST_F(ProcessorTest, EndOfLoadLeavesACleanPlayingState) {
    const auto pOwner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *pOwner;
    // off, on, solo = 0, 1, 2
    const int enable[9] = {-1, 0, 1, 2, 1, 1, 0, 1, 2};
    for (int part = 1; part <= 8; ++part)
        setIndex(p, "InstEnable_P" + juce::String(part), enable[part]);
    setIndex(p, "SoloOsc", 2);
    // Puts the processor in the middle of a load with both requests cleared, so the test sees
    // endPresetLoad raise them.
    p.presetLoading = true;
    p.forceUpdateRequested = false;
    p.guiRefreshRequested = false;

    HostSpy spy;
    // The listener is attached only around endPresetLoad, so only its notifications are recorded.
    p.addListener(&spy);
    p.endPresetLoad();
    p.removeListener(&spy);

    EXPECT_FALSE(p.presetLoading.load());
    EXPECT_TRUE(p.forceUpdateRequested.load());
    EXPECT_TRUE(p.guiRefreshRequested.load());
    EXPECT_EQ(param(p, "SoloOsc").getValue(), 0.0f);
    for (int part = 1; part <= 8; ++part) {
        const juce::String id = "InstEnable_P" + juce::String(part);
        // Soloed instruments are on again; the others keep their state.
        const float expected = enable[part] == 0 ? 0.0f : 0.5f;
        EXPECT_EQ(param(p, id).getValue(), expected) << id;
        // Only the soloed parts (3 and 8 here) notify the host.
        EXPECT_EQ(spy.changed.count(id), enable[part] == 2 ? 1u : 0u) << id;
    }
    EXPECT_EQ(spy.changed.count("SoloOsc"), 1u);
    EXPECT_EQ(spy.gestureBegins, 0);
}

TEST_F(ProcessorTest, SnapshotHoldsEngineValuesOfTheLoadedSound) {
    const auto pOwner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *pOwner;
    setIndex(p, "Osc1Octave", 4); // 5 values
    setIndex(p, "Osc1Octave_P2", 3);
    param(p, "Osc1Detune_P8").setValueNotifyingHost(0.25f);
    setIndex(p, "InstEnable_P3", 2); // 3 values
    param(p, "InstPan_P4").setValueNotifyingHost(0.75f);
    // Five of eight values normalises to 5/7, about 0.714, but the snapshot must hold 5.
    setIndex(p, "MultiInstCount", 5); // 8 values: the index, not 5/7
    setIndex(p, "MultiMode", 1);
    setIndex(p, "SV1Revision", 1);
    param(p, "MasterVolume").setValueNotifyingHost(0.5f);
    setIndex(p, "KeyboardScale", 9); // plug-in record: no snapshot

    p.saveParamsToLastLoaded();

    // A pair never set here expects the record's default, as with record 0 of part 1 at 2 or
    // record 188 of part 1 at 1; record 215 answers for parts 0 and 7 alike.
    struct Case {
        int record, part;
        float value;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0, 4.0f},   {0, 2, 3.0f},   {0, 1, 2.0f},    {2, 8, 0.25f},  {188, 3, 2.0f}, {188, 1, 1.0f},
        {190, 4, 0.75f}, {215, 0, 5.0f}, {215, 7, 5.0f},  {209, 0, 1.0f}, {239, 0, 1.0f}, {216, 0, 0.5f},
        {247, 0, 5.0f}, // KeyboardScale: its default, whatever it stands at
    };
    // clang-format on
    auto checkAll = [&](const char* when) {
        for (const Case& c : cases) {
            float value = -99.0f;
            // The value starts at -99 so a lookup that reports success without writing fails the
            // next check.
            ASSERT_TRUE(p.getLastLoadedValue(c.record, c.part, value)) << when << " " << c.record << "/" << c.part;
            EXPECT_FLOAT_EQ(value, c.value) << when << " " << c.record << "/" << c.part;
        }
    };
    checkAll("after the snapshot");
    // Instrument arrays start at record 188 and part 1, so InstEnable_P3 is [2][0]; multi starts
    // at 209 (215 is [6]) and global at 216 (239 is [23]).
    EXPECT_FLOAT_EQ(p.soundLastLoaded[2][0], 3.0f);
    EXPECT_FLOAT_EQ(p.instLastLoaded[2][0], 2.0f);
    EXPECT_FLOAT_EQ(p.multiLastLoaded[6], 5.0f);
    EXPECT_FLOAT_EQ(p.globalLastLoaded[23], 1.0f);

    // Later edits do not move the snapshot.
    setIndex(p, "Osc1Octave_P2", 0);
    setIndex(p, "MultiInstCount", 1);
    param(p, "InstPan_P4").setValueNotifyingHost(0.1f);
    // The same cases must still hold after the edits above.
    checkAll("after later edits");

    // Pairs that name no host parameter.
    float value = 0.0f;
    // Instrument records accept only parts 1 to 8, any record only parts 0 to 8, and record
    // numbers outside the table are refused.
    for (auto [record, part] : {std::pair{188, 0}, {208, 9}, {0, 9}, {0, -1}, {260, 0}, {-1, 0}})
        EXPECT_FALSE(p.getLastLoadedValue(record, part, value)) << record << "/" << part;
}

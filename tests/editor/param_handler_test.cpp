// The parameter controls' right-click menu: its entries, Set to Default and
// Set to Last Loaded as host gestures, MIDI learn through the audio callback
// with its dialog, Cancel, un-learn, and callbacks that outlive their control
// or editor.
// Cases that need a window; the others are in tests/panes/param_handler_test.cpp.
#include "param_handler_cases.h"
#include "synth/DSPParams.h"
#include "widget_rig.h"

#include "plugin/Settings.h"
#include "ui/toolkit/SV1Knob.h"

using namespace sv1test;

namespace {

bool learnDialogShown(VelmoraASICEditor& e) {
    return e.currentOverlay == &e.alertDialog && e.alertDialog.getParentComponent() == &e;
}

} // namespace

TEST_F(EditorTest, TheMenuListsItsEntriesAndEveryControllerMappedToTheParameter) {
    ShownEditor w;
    KnobOnPane k(w.e(), 0, DSPParams::kFilterFreq);
    k.rightPress();
    EXPECT_EQ(menuItems(), juce::StringArray({"Set to Default", "Set to Last Loaded", "Learn MIDI"}));
    dismissMenus();

    // Twice on controller 3, once on 7; listed in controller order.
    w.p().mapParam(7, "FilterFreq");
    w.p().mapParam(3, "FilterFreq");
    w.p().mapParam(3, "FilterFreq");
    w.p().mapParam(5, "FilterReso");
    k.rightPress();
    EXPECT_EQ(menuItems(),
              juce::StringArray({"Set to Default", "Set to Last Loaded", "Learn MIDI", "Un-learn MIDI CC 3 3 7 "}));

    // Un-learn empties every slot of the parameter and removes their keys.
    ASSERT_TRUE(chooseMenuItem("Un-learn MIDI CC 3 3 7 "));
    for (int c : {3, 7})
        for (int s = 0; s < ControllerMap::kNumSlots; ++s)
            EXPECT_EQ(w.p().ccMap.get(c, s), nullptr) << c << " " << s;
    for (const char* key : {"CCMap3_0", "CCMap3_1", "CCMap7_0"})
        EXPECT_FALSE(userSettings(w.p()).containsKey(key)) << key;
    EXPECT_EQ(w.p().ccMap.get(5, 0), &param(w.p(), "FilterReso")); // others stay
    EXPECT_EQ(userSettings(w.p()).getValue("CCMap5_0"), "FilterReso");
}

TEST_F(EditorTest, SetToDefaultIsOneGestureAndNoneAtTheDefault) {
    ShownEditor w;
    KnobOnPane k(w.e(), 3, DSPParams::kFilterFreq);
    juce::RangedAudioParameter& cutoff = param(w.p(), "FilterFreq_P3");
    cutoff.setValueNotifyingHost(0.2f);
    HostRecorder host(cutoff);
    k.rightPress();
    ASSERT_TRUE(chooseMenuItem("Set to Default"));
    EXPECT_FLOAT_EQ(cutoff.getValue(), DSPParams::Infos[DSPParams::kFilterFreq].defaultValue);
    EXPECT_EQ(host.events, (std::vector<std::string>{"begin", "value", "end"}));

    host.clear();
    k.rightPress();
    ASSERT_TRUE(chooseMenuItem("Set to Default"));
    EXPECT_TRUE(host.events.empty());
}

// "Set to Last Loaded" gives a control the loaded value of the part it is
// bound to, whatever part the multi state selects.
TEST_F(EditorTest, SetToLastLoadedReadsTheRowOfTheControlsOwnPart) {
    struct Case {
        int boundPart;
        bool multi;
        int selected;
        int record;
        float expected; // plain value
    };
    const Case cases[] = {
        {0, false, 1, DSPParams::kFilterFreq, 0.125f},
        {0, true, 5, DSPParams::kFilterFreq, 0.125f}, // part 0's control in multi mode
        {3, true, 5, DSPParams::kFilterFreq, 0.375f}, // an instrument column while another is selected
        {3, false, 1, DSPParams::kFilterFreq, 0.375f},
        {0, true, 5, DSPParams::kKeyboardHorizMode,
         DSPParams::Infos[DSPParams::kKeyboardHorizMode].defaultValue}, // no snapshot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(juce::String(c.boundPart) + " " + juce::String(static_cast<int>(c.multi)) + " " +
                     juce::String(c.record));
        ShownEditor w;
        w.p().soundLastLoaded[0][DSPParams::kFilterFreq] = 0.125f;
        w.p().soundLastLoaded[3][DSPParams::kFilterFreq] = 0.375f;
        w.p().soundLastLoaded[5][DSPParams::kFilterFreq] = 0.625f;
        setMulti(w.p(), c.multi, c.selected);
        KnobOnPane k(w.e(), c.boundPart, c.record);
        juce::RangedAudioParameter& target = param(w.p(), PluginProcessor::getFullParamName(c.record, c.boundPart));
        target.setValueNotifyingHost(c.record == DSPParams::kFilterFreq ? 0.9f : 1.0f);
        HostRecorder host(target);
        k.rightPress();
        ASSERT_TRUE(chooseMenuItem("Set to Last Loaded"));
        EXPECT_FLOAT_EQ(target.convertFrom0to1(target.getValue()), c.expected);
        EXPECT_EQ(host.events, (std::vector<std::string>{"begin", "value", "end"}));
    }
}

TEST_F(EditorTest, LearnMidiMapsTheNextControllerFromTheAudioCallbackAndClosesItsDialog) {
    ShownEditor w;
    w.p().prepareToPlay(48000.0, 256);
    KnobOnPane k(w.e(), 0, DSPParams::kFilterFreq);
    juce::RangedAudioParameter& cutoff = param(w.p(), "FilterFreq");
    const float before = cutoff.getValue();

    k.rightPress();
    ASSERT_TRUE(chooseMenuItem("Learn MIDI"));
    ASSERT_TRUE(learnDialogShown(w.e()));
    EXPECT_EQ(w.e().alertDialog.messageView.editor.getText(), "Mapping next incoming MIDI CC Message.");
    EXPECT_EQ(w.e().alertDialog.button1.getParentComponent(), nullptr); // only "Cancel"
    EXPECT_EQ(w.e().alertDialog.button2.button.getButtonText(), "Cancel");
    EXPECT_EQ(w.p().ccMap.learnPending(), &cutoff);

    sendController(w.p(), 21, 64);
    ASSERT_TRUE(runLoopUntil([&] { return w.e().currentOverlay == nullptr; }));
    EXPECT_EQ(w.e().alertDialog.getParentComponent(), nullptr);
    EXPECT_EQ(w.p().ccMap.get(21, 0), &cutoff);
    EXPECT_EQ(userSettings(w.p()).getValue(sv1settings::ccMapKey(21, 0)), "FilterFreq");
    EXPECT_EQ(cutoff.getValue(), before); // the learning message's value is not applied

    // From now on the controller drives the parameter, and the knob follows.
    sendController(w.p(), 21, 127);
    EXPECT_FLOAT_EQ(cutoff.getValue(), 1.0f);
    EXPECT_TRUE(runLoopUntil([&] { return k.knob.slider.getValue() == 1.0; }));
}

TEST_F(EditorTest, LearnMidiInMultiModeArmsTheSelectedInstrumentsParameter) {
    ShownEditor w;
    setMulti(w.p(), true, 4);
    KnobOnPane k(w.e(), 0, DSPParams::kFilterFreq);
    k.rightPress();
    ASSERT_TRUE(chooseMenuItem("Learn MIDI"));
    EXPECT_EQ(w.p().ccMap.learnPending(), &param(w.p(), "FilterFreq_P4"));
}

TEST_F(EditorTest, CancelEndsTheLearnAndNothingIsMappedAfterwards) {
    ShownEditor w;
    w.p().prepareToPlay(48000.0, 256);
    KnobOnPane k(w.e(), 0, DSPParams::kFilterFreq);
    k.rightPress();
    ASSERT_TRUE(chooseMenuItem("Learn MIDI"));
    ASSERT_TRUE(learnDialogShown(w.e()));
    clickButtonDirectly(w.e().alertDialog.button2.button);
    EXPECT_EQ(w.e().currentOverlay, nullptr);
    EXPECT_EQ(w.p().ccMap.learnPending(), nullptr);
    EXPECT_FALSE(w.p().learnListener);
    sendController(w.p(), 21, 64);
    letTimersRun(100); // longer than the processor's poll for learned controllers
    EXPECT_EQ(w.p().ccMap.get(21, 0), nullptr);
}

// A learn the audio thread completed just before Cancel: the processor
// finds no listener and calls none; the mapping it made is kept and stored.
TEST_F(EditorTest, CancelAfterALearnWasQueuedCallsNoEmptyListener) {
    ShownEditor w;
    w.p().prepareToPlay(48000.0, 256);
    KnobOnPane k(w.e(), 0, DSPParams::kFilterFreq);
    k.rightPress();
    ASSERT_TRUE(chooseMenuItem("Learn MIDI"));
    sendController(w.p(), 30, 1); // learned on the audio thread, not yet stored
    clickButtonDirectly(w.e().alertDialog.button2.button);
    w.p().storeLearnedControllers();
    EXPECT_EQ(w.e().currentOverlay, nullptr);
    EXPECT_EQ(userSettings(w.p()).getValue("CCMap30_0"), "FilterFreq");
}

// The menu's answer, the learn listener and the dialog's Cancel may come
// after the control, or the whole editor, is gone.
TEST_F(EditorTest, ALearnOrMenuOutlivingItsControlOrEditorReachesNeither) {
    {
        // The control goes while its menu is open: the choice does nothing.
        ShownEditor w;
        juce::RangedAudioParameter& cutoff = param(w.p(), "FilterFreq");
        cutoff.setValueNotifyingHost(0.2f);
        auto k = std::make_unique<KnobOnPane>(w.e(), 0, DSPParams::kFilterFreq);
        k->rightPress();
        k.reset();
        EXPECT_TRUE(chooseMenuItem("Set to Default"));
        EXPECT_FLOAT_EQ(cutoff.getValue(), 0.2f);
    }
    {
        // The control goes while a learn is pending: the learn completes and
        // closes the dialog.
        ShownEditor w;
        w.p().prepareToPlay(48000.0, 256);
        auto k = std::make_unique<KnobOnPane>(w.e(), 0, DSPParams::kFilterFreq);
        k->rightPress();
        ASSERT_TRUE(chooseMenuItem("Learn MIDI"));
        k.reset();
        sendController(w.p(), 22, 10);
        EXPECT_TRUE(runLoopUntil([&] { return w.e().currentOverlay == nullptr; }));
        EXPECT_EQ(w.p().ccMap.get(22, 0), &param(w.p(), "FilterFreq"));
    }
    {
        // The editor closes while a learn is pending: the learn still maps
        // and stores; nothing is shown.
        auto p = std::make_unique<PluginProcessor>();
        p->prepareToPlay(48000.0, 256);
        {
            EditorPtr e = openEditor(*p);
            showInWindow(*e);
            KnobOnPane k(*e, 0, DSPParams::kFilterFreq);
            k.rightPress();
            ASSERT_TRUE(chooseMenuItem("Learn MIDI"));
        }
        sendController(*p, 23, 10);
        p->storeLearnedControllers();
        EXPECT_EQ(userSettings(*p).getValue("CCMap23_0"), "FilterFreq");
    }
}

TEST_F(EditorTest, AControlWithoutItsParameterOffersNoMenu) {
    ShownEditor w;
    EditorPane pane(w.p(), "_P9"); // no part 9
    SV1Knob knob(0, 0, 1);
    pane.addComponent(&knob, DSPParams::kFilterFreq, -1);
    EXPECT_FALSE(knob.isAttached());
    EXPECT_EQ(knob.sliderAttachment, nullptr);
    pane.setBounds(0, 0, 200, 200);
    knob.setScaledBounds(0, 0, 65, 85, 1.0f);
    w.e().addAndMakeVisible(pane);
    mouseDown(knob, {30, 30}, true);
    mouseUp(knob, {30, 30});
    deliverPostedMessages();
    EXPECT_EQ(openMenu(), nullptr);
}

// The part of every parameter control (knobs, the wavetable selector, the
// LED selector, the popup button) that knows the control's host parameter as
// a record of the parameter table. It binds the control with a value
// callback, and owns the control's right-click menu:
//   1 "Set to Default"      the record's default, on the control's parameter
//   2 "Set to Last Loaded"  the value of the last loaded sound for the part
//                           the control is bound to
//   3 "Learn MIDI"          the next incoming controller drives the parameter
//   4 "Un-learn MIDI CC "   removes every mapping of the parameter (offered
//                           only while there is one)
// Learn and un-learn act on the part the multi state selects (the selected
// instrument in multi mode, else the single part). Each value set here is
// one complete host gesture.
//
// A control declares the handler as its first base, calls attachParam from
// its own attachParam and showContextMenu from its own.
//
// Threading: message thread only. The learn-pending parameter and the
// controller map are shared with the audio thread through the processor's
// ControllerMap (atomic slots); the learn listener is set, cleared and
// called on the message thread only. The menu's answer, the learn dialog's
// Cancel and the learn listener may come after the control or the editor is
// gone: the first is guarded by a weak reference to the handler, the other
// two refer to the processor only (which outlives every editor).
#pragma once

#include "ui/toolkit/ParamAttachment.h"

#include <functional>
#include <memory>

class PluginProcessor;

class SV1ParamHandler {
public:
    // Menu item ids.
    enum MenuItem { kSetToDefault = 1, kSetToLastLoaded = 2, kLearnMidi = 3, kUnlearnMidi = 4 };
    static constexpr const char* kLearnMessage = "Mapping next incoming MIDI CC Message.";

    SV1ParamHandler() = default;
    ~SV1ParamHandler();
    SV1ParamHandler(const SV1ParamHandler&) = delete;
    SV1ParamHandler& operator=(const SV1ParamHandler&) = delete;

    // Binds to the record's id + idSuffix with onValue as the value callback
    // (plain values, message thread), and delivers the current value before
    // returning. An id the tree lacks leaves the control unattached: it shows
    // no menu and sets nothing.
    void attachParam(juce::AudioProcessorValueTreeState& tree, int recordIndex, juce::String idSuffix,
                     std::function<void(float)> onValue);

    // Builds the menu and shows it asynchronously inside the open editor.
    void showContextMenu();

    // The part learn and un-learn act on: in multi mode the selected
    // instrument (1 to 8), otherwise 0.
    static int menuPart(PluginProcessor& processor);

    // Acts on a chosen menu item (0 or an unknown id: nothing).
    void menuResult(int itemId, int part);

    bool isAttached() const { return attachment != nullptr && processor != nullptr; }

    std::unique_ptr<ParamAttachment> attachment;
    PluginProcessor* processor = nullptr;
    int paramIndex = -1;
    // The part the control is bound to (from its id suffix): the row of the
    // loaded-value snapshot "Set to Last Loaded" reads.
    int boundPart = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE(SV1ParamHandler)
};

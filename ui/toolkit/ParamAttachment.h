// Bindings of editor widgets to host parameters: a value binding with
// gestures (ParamAttachment), and on it a slider binding and a combo-box
// binding. They behave as the framework's attachments do (the callback gets
// the plain value; a value equal to the current one starts no gesture; a
// combo box's item k is value index k - 1), with one difference: a change
// made on another thread (the host's automation, mapped MIDI controllers on
// the audio thread) is never posted from that thread.
//
// Threading contract:
// - Construction, destruction, the set and gesture calls and every value
//   callback: message thread.
// - The parameter's listener call (parameterValueChanged) comes on whichever
//   thread changed the parameter. On the thread the binding was made on (the
//   message thread) it delivers the new value at once. On any other thread
//   it only raises the binding's atomic flag and its processor's fan-out's
//   (ParameterFanOut.h): no allocation, no lock, no message. The open
//   editor's timer drains the fan-out and so delivers the parameter's
//   current value to every flagged binding. A binding of a processor
//   without the fan-out hears only the changes made on its own thread.
// - Destruction removes the listener first; the parameter calls its
//   listeners under the lock that removal takes, so no listener call is in
//   progress once the destructor's first step has returned.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/toolkit/ParameterFanOut.h"

#include <atomic>
#include <functional>

class ParamAttachment : private juce::AudioProcessorParameter::Listener {
public:
    // The fan-out of owner (a plug-in processor), or null for another kind.
    static ParameterFanOut* fanOutOf(juce::AudioProcessor& owner);

    // onPlainValue receives the parameter's plain value (a choice index, or
    // the value of the parameter's range) at every change, on the message
    // thread. fanOut (may be null) carries the changes of other threads. The
    // binding sends nothing until sendInitialUpdate.
    ParamAttachment(juce::RangedAudioParameter& parameter, ParameterFanOut* fanOut,
                    std::function<void(float)> onPlainValue);
    ~ParamAttachment() override;
    ParamAttachment(const ParamAttachment&) = delete;
    ParamAttachment& operator=(const ParamAttachment&) = delete;

    // Calls the value callback with the current value.
    void sendInitialUpdate();

    // Sets a plain value as one host gesture (begin, set, end); nothing at
    // all when it equals the current value.
    void setValueAsCompleteGesture(float plainValue);
    void beginGesture();
    // Sets a plain value inside a gesture; nothing when unchanged.
    void setValueAsPartOfGesture(float plainValue);
    void endGesture();

    // The fan-out's drain: delivers the current value when a change made on
    // another thread is pending, and clears it.
    void deliverIfChangedElsewhere();

    juce::RangedAudioParameter& parameter;

private:
    void parameterValueChanged(int parameterIndex, float newValue) override;
    void parameterGestureChanged(int, bool) override {}
    void deliver(float normalisedValue);
    // True when plainValue differs from the current value; normalised gets
    // the value to set.
    bool differs(float plainValue, float& normalised) const;

    ParameterFanOut* const fanOut;
    // Comparing against the recorded thread takes no lock, unlike asking
    // the message manager.
    const juce::Thread::ThreadID bindingThread;
    std::function<void(float)> onPlainValue;
    std::atomic<bool> changedElsewhere{false};
};

// A slider bound to a parameter: the slider takes the parameter's range,
// default (double-click) and value texts, follows the parameter, and a drag
// is one gesture from press to release.
class SliderParamAttachment : private juce::Slider::Listener {
public:
    SliderParamAttachment(juce::RangedAudioParameter& parameter, ParameterFanOut* fanOut, juce::Slider& slider);
    ~SliderParamAttachment() override;
    SliderParamAttachment(const SliderParamAttachment&) = delete;
    SliderParamAttachment& operator=(const SliderParamAttachment&) = delete;

private:
    void setValue(float plainValue);
    void sliderValueChanged(juce::Slider*) override;
    void sliderDragStarted(juce::Slider*) override;
    void sliderDragEnded(juce::Slider*) override;

    juce::Slider& slider;
    ParamAttachment attachment;
    bool ignoreCallbacks = false;
};

// A combo box bound to a choice parameter: item index k (item id k + 1 when
// the items were added from id 1) is value index k; a choice sets the value
// as one complete gesture, a parameter change selects the matching item
// with notification.
class ComboBoxParamAttachment : private juce::ComboBox::Listener {
public:
    ComboBoxParamAttachment(juce::RangedAudioParameter& parameter, ParameterFanOut* fanOut, juce::ComboBox& comboBox);
    ~ComboBoxParamAttachment() override;
    ComboBoxParamAttachment(const ComboBoxParamAttachment&) = delete;
    ComboBoxParamAttachment& operator=(const ComboBoxParamAttachment&) = delete;

private:
    void setValue(float plainValue);
    void comboBoxChanged(juce::ComboBox*) override;

    juce::ComboBox& comboBox;
    ParamAttachment attachment;
    bool ignoreCallbacks = false;
};

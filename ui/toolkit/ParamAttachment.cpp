/*
 * Binds widgets to host parameters. ParamAttachment listens to its parameter and turns each change
 * into a plain-value callback on the message thread: at once on its own thread, otherwise through
 * a flag that the fan-out's drain answers with the parameter's current value. The slider and
 * combo-box bindings each wrap one ParamAttachment, feed widget edits into it and set the widget
 * from its callback, with an ignore flag so that setting the widget does not write back.
 */
#include "ui/toolkit/ParamAttachment.h"

#include "plugin/PluginProcessor.h"

ParameterFanOut* ParamAttachment::fanOutOf(juce::AudioProcessor& owner) {
    auto* processor = dynamic_cast<PluginProcessor*>(&owner);
    return processor != nullptr ? &processor->parameterFanOut : nullptr;
}

ParamAttachment::ParamAttachment(juce::RangedAudioParameter& p, ParameterFanOut* carrier,
                                 std::function<void(float)> callback)
    : parameter(p),
      fanOut(carrier),
      bindingThread(juce::Thread::getCurrentThreadId()),
      onPlainValue(std::move(callback)) {
    if (fanOut != nullptr)
        fanOut->add(this);
    parameter.addListener(this);
}

ParamAttachment::~ParamAttachment() {
    parameter.removeListener(this);
    if (fanOut != nullptr)
        fanOut->remove(this);
}

void ParamAttachment::sendInitialUpdate() { deliver(parameter.getValue()); }

bool ParamAttachment::differs(float plainValue, float& normalised) const {
    normalised = parameter.convertTo0to1(plainValue);
    // Compares normalised values exactly, so a plain value that maps to the current normalised
    // value counts as unchanged and sets nothing.
    return parameter.getValue() != normalised;
}

void ParamAttachment::setValueAsCompleteGesture(float plainValue) {
    float normalised = 0.0f;
    if (!differs(plainValue, normalised))
        return;
    // Begin, set and end back to back give the host a whole gesture around a single change, such
    // as a combo-box choice.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost(normalised);
    parameter.endChangeGesture();
}

void ParamAttachment::beginGesture() { parameter.beginChangeGesture(); }

void ParamAttachment::setValueAsPartOfGesture(float plainValue) {
    float normalised = 0.0f;
    // Begin and end are left to the caller; the slider binding calls them at drag start and end.
    if (differs(plainValue, normalised))
        parameter.setValueNotifyingHost(normalised);
}

void ParamAttachment::endGesture() { parameter.endChangeGesture(); }

void ParamAttachment::parameterValueChanged(int, float newValue) {
    if (juce::Thread::getCurrentThreadId() == bindingThread) {
        deliver(newValue);
        return;
    }
    // The binding's flag goes up before the fan-out's, both with release, so a drain that sees the
    // fan-out's flag also finds this one. newValue is not kept: the drain reads the current value,
    // so several changes arrive as one.
    changedElsewhere.store(true, std::memory_order_release);
    if (fanOut != nullptr)
        fanOut->bindingChanged();
}

void ParamAttachment::deliverIfChangedElsewhere() {
    // Clearing the flag before reading means a change landing after the exchange raises it again
    // and arrives at the next drain instead of being lost.
    if (changedElsewhere.exchange(false, std::memory_order_acq_rel))
        deliver(parameter.getValue());
}

void ParamAttachment::deliver(float normalisedValue) {
    if (onPlainValue)
        onPlainValue(parameter.convertFrom0to1(normalisedValue));
}

// --- Slider ------------------------------------------------------------------

SliderParamAttachment::SliderParamAttachment(juce::RangedAudioParameter& p, ParameterFanOut* fanOut, juce::Slider& s)
    : slider(s), attachment(p, fanOut, [this](float v) { setValue(v); }) {
    // Typed text goes through the parameter's own text parsing, so the slider accepts what the
    // parameter's getText shows.
    slider.valueFromTextFunction = [&p](const juce::String& text) {
        return static_cast<double>(p.convertFrom0to1(p.getValueForText(text)));
    };
    slider.textFromValueFunction = [&p](double value) {
        return p.getText(p.convertTo0to1(static_cast<float>(value)), 0);
    };
    slider.setDoubleClickReturnValue(true, p.convertFrom0to1(p.getDefaultValue()));

    // The slider's range maps through the parameter's own range.
    juce::NormalisableRange<float> range = p.getNormalisableRange();
    // Each lambda copies the parameter's range and overwrites only its start and end with the
    // slider's, so the parameter's skew and any custom conversion shape the slider's mapping.
    juce::NormalisableRange<double> sliderRange(
        range.start, range.end,
        [range](double start, double end, double normalised) mutable {
            range.start = static_cast<float>(start);
            range.end = static_cast<float>(end);
            return static_cast<double>(range.convertFrom0to1(static_cast<float>(normalised)));
        },
        [range](double start, double end, double value) mutable {
            range.start = static_cast<float>(start);
            range.end = static_cast<float>(end);
            return static_cast<double>(range.convertTo0to1(static_cast<float>(value)));
        },
        [range](double start, double end, double value) mutable {
            range.start = static_cast<float>(start);
            range.end = static_cast<float>(end);
            return static_cast<double>(range.snapToLegalValue(static_cast<float>(value)));
        });
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange(sliderRange);

    // The initial value goes in through setValue with the ignore flag up and before the listener
    // is added, so it never writes back to the parameter.
    attachment.sendInitialUpdate();
    // Runs the slider's valueChanged hook once even when the initial value equalled the slider's
    // and setValue sent no notification.
    slider.valueChanged();
    slider.addListener(this);
}

SliderParamAttachment::~SliderParamAttachment() { slider.removeListener(this); }

void SliderParamAttachment::setValue(float plainValue) {
    // Synchronous notification runs the slider's listeners, this one included, while the flag is
    // still up; the setter restores it on return.
    const juce::ScopedValueSetter<bool> ignoring(ignoreCallbacks, true);
    slider.setValue(plainValue, juce::sendNotificationSync);
}

void SliderParamAttachment::sliderValueChanged(juce::Slider*) {
    // A right press opens the context menu; it never moves the value.
    if (ignoreCallbacks || juce::ModifierKeys::currentModifiers.isRightButtonDown())
        return;
    attachment.setValueAsPartOfGesture(static_cast<float>(slider.getValue()));
}

void SliderParamAttachment::sliderDragStarted(juce::Slider*) { attachment.beginGesture(); }

void SliderParamAttachment::sliderDragEnded(juce::Slider*) { attachment.endGesture(); }

// --- Combo box ---------------------------------------------------------------

ComboBoxParamAttachment::ComboBoxParamAttachment(juce::RangedAudioParameter& p, ParameterFanOut* fanOut,
                                                 juce::ComboBox& c)
    : comboBox(c), attachment(p, fanOut, [this](float v) { setValue(v); }) {
    attachment.sendInitialUpdate();
    comboBox.addListener(this);
}

ComboBoxParamAttachment::~ComboBoxParamAttachment() { comboBox.removeListener(this); }

void ComboBoxParamAttachment::setValue(float plainValue) {
    const float normalised = attachment.parameter.convertTo0to1(plainValue);
    // The normalised value spread over the items, e.g. 5 items and normalised 0.5 give round(0.5 *
    // 4) = 2.
    const int index = juce::roundToInt(normalised * static_cast<float>(comboBox.getNumItems() - 1));
    if (index == comboBox.getSelectedItemIndex())
        return;
    const juce::ScopedValueSetter<bool> ignoring(ignoreCallbacks, true);
    comboBox.setSelectedItemIndex(index, juce::sendNotificationSync);
}

void ComboBoxParamAttachment::comboBoxChanged(juce::ComboBox*) {
    if (ignoreCallbacks)
        return;
    const int count = comboBox.getNumItems();
    const float selected = static_cast<float>(comboBox.getSelectedItemIndex());
    // Zero or one item maps to 0, avoiding a division by zero; with 5 items, index 3 gives 3 / 4 =
    // 0.75.
    const float normalised = count > 1 ? selected / static_cast<float>(count - 1) : 0.0f;
    attachment.setValueAsCompleteGesture(attachment.parameter.convertFrom0to1(normalised));
}

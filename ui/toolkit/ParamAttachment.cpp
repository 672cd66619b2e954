#include "ui/toolkit/ParamAttachment.h"

#include <algorithm>
#include <vector>

namespace {

// Raised by a change on another thread, cleared by the poller's tick.
std::atomic<bool> anyChangedElsewhere{false};

// The thread the bindings are made on (the message thread), recorded at
// every construction: comparing against it takes no lock, unlike asking the
// message manager.
std::atomic<juce::Thread::ThreadID> bindingThread{nullptr};

bool onBindingThread() noexcept {
    return juce::Thread::getCurrentThreadId() == bindingThread.load(std::memory_order_relaxed);
}

} // namespace

// Delivers the changes made on other threads, on the message thread. One per
// process; lives until the framework shuts down.
class ParamAttachmentPoller : public juce::Timer, public juce::DeletedAtShutdown {
public:
    ~ParamAttachmentPoller() override {
        stopTimer();
        clearSingletonInstance();
    }

    void add(ParamAttachment* a) {
        bindings.push_back(a);
        if (!isTimerRunning())
            startTimer(ParamAttachment::kPollMs);
    }

    void remove(ParamAttachment* a) {
        // Bindings mostly go in the reverse order of their making.
        for (auto it = bindings.rbegin(); it != bindings.rend(); ++it)
            if (*it == a) {
                if (delivering)
                    *it = nullptr; // the tick in progress compacts the list
                else
                    bindings.erase(std::next(it).base());
                break;
            }
        if (bindings.empty())
            stopTimer();
    }

    void timerCallback() override {
        if (!anyChangedElsewhere.exchange(false, std::memory_order_acq_rel))
            return;
        // A value callback may make or remove bindings: walk by index, and
        // leave removed entries empty until the walk is over.
        delivering = true;
        for (std::size_t i = 0; i < bindings.size(); ++i) {
            ParamAttachment* a = bindings[i];
            if (a != nullptr && a->changedElsewhere.exchange(false, std::memory_order_acq_rel))
                a->deliver(a->parameter.getValue());
        }
        delivering = false;
        bindings.erase(std::remove(bindings.begin(), bindings.end(), nullptr), bindings.end());
        if (bindings.empty())
            stopTimer();
    }

    JUCE_DECLARE_SINGLETON(ParamAttachmentPoller, false)

private:
    std::vector<ParamAttachment*> bindings;
    bool delivering = false;
};

JUCE_IMPLEMENT_SINGLETON(ParamAttachmentPoller)

ParamAttachment::ParamAttachment(juce::RangedAudioParameter& p, std::function<void(float)> callback)
    : parameter(p), onPlainValue(std::move(callback)) {
    bindingThread.store(juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    ParamAttachmentPoller::getInstance()->add(this);
    parameter.addListener(this);
}

ParamAttachment::~ParamAttachment() {
    parameter.removeListener(this);
    if (auto* poller = ParamAttachmentPoller::getInstanceWithoutCreating())
        poller->remove(this);
}

void ParamAttachment::sendInitialUpdate() { deliver(parameter.getValue()); }

bool ParamAttachment::differs(float plainValue, float& normalised) const {
    normalised = parameter.convertTo0to1(plainValue);
    return parameter.getValue() != normalised;
}

void ParamAttachment::setValueAsCompleteGesture(float plainValue) {
    float normalised = 0.0f;
    if (!differs(plainValue, normalised))
        return;
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost(normalised);
    parameter.endChangeGesture();
}

void ParamAttachment::beginGesture() { parameter.beginChangeGesture(); }

void ParamAttachment::setValueAsPartOfGesture(float plainValue) {
    float normalised = 0.0f;
    if (differs(plainValue, normalised))
        parameter.setValueNotifyingHost(normalised);
}

void ParamAttachment::endGesture() { parameter.endChangeGesture(); }

void ParamAttachment::parameterValueChanged(int, float newValue) {
    if (onBindingThread()) {
        deliver(newValue);
        return;
    }
    changedElsewhere.store(true, std::memory_order_release);
    anyChangedElsewhere.store(true, std::memory_order_release);
}

void ParamAttachment::deliver(float normalisedValue) {
    if (onPlainValue)
        onPlainValue(parameter.convertFrom0to1(normalisedValue));
}

// --- Slider ------------------------------------------------------------------

SliderParamAttachment::SliderParamAttachment(juce::RangedAudioParameter& p, juce::Slider& s)
    : slider(s), attachment(p, [this](float v) { setValue(v); }) {
    slider.valueFromTextFunction = [&p](const juce::String& text) {
        return static_cast<double>(p.convertFrom0to1(p.getValueForText(text)));
    };
    slider.textFromValueFunction = [&p](double value) {
        return p.getText(p.convertTo0to1(static_cast<float>(value)), 0);
    };
    slider.setDoubleClickReturnValue(true, p.convertFrom0to1(p.getDefaultValue()));

    // The slider's range maps through the parameter's own range.
    juce::NormalisableRange<float> range = p.getNormalisableRange();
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

    attachment.sendInitialUpdate();
    slider.valueChanged();
    slider.addListener(this);
}

SliderParamAttachment::~SliderParamAttachment() { slider.removeListener(this); }

void SliderParamAttachment::setValue(float plainValue) {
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

ComboBoxParamAttachment::ComboBoxParamAttachment(juce::RangedAudioParameter& p, juce::ComboBox& c)
    : comboBox(c), attachment(p, [this](float v) { setValue(v); }) {
    attachment.sendInitialUpdate();
    comboBox.addListener(this);
}

ComboBoxParamAttachment::~ComboBoxParamAttachment() { comboBox.removeListener(this); }

void ComboBoxParamAttachment::setValue(float plainValue) {
    const float normalised = attachment.parameter.convertTo0to1(plainValue);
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
    const float normalised = count > 1 ? selected / static_cast<float>(count - 1) : 0.0f;
    attachment.setValueAsCompleteGesture(attachment.parameter.convertFrom0to1(normalised));
}

/*
 * Binds a parameter control to one host parameter through a ParamAttachment and carries out the
 * control's right-click menu. attachParam resolves the id, records the processor, the record index
 * and the bound part, then pushes the current value once. Every menu action afterwards goes
 * through the attachment or through the processor's controller map. showContextMenu works out the
 * multi-state part before the menu opens and passes it to the asynchronous answer, so menuResult
 * acts on the part that was selected when the menu opened. Learn completion and learn cancel run
 * in free functions that capture only the processor.
 */
#include "ui/toolkit/SV1ParamHandler.h"

#include "engine/debug.h"
#include "plugin/PluginProcessor.h"
#include "ui/toolkit/EditorHost.h"
#include "ui/toolkit/GenComponent.h"
#include "ui/toolkit/Overlay.h"

namespace {

// Parts are numbered 1 to 8, and 0 stands for the single part.
constexpr int kInstruments = 8;

// The part an id suffix names: "_P" and 1 to 8, or none (the single part,
// and the records that exist once).
int partOfSuffix(const juce::String& suffix) {
    if (!suffix.startsWith("_P"))
        return 0;
    // For "_P3" the result is 3. For "_P9", "_P12" or a bare "_P" (the integer value of an empty
    // string is 0) the result is 0, the same as for a suffix with no "_P" at all.
    const int part = suffix.substring(2).getIntValue();
    return part >= 1 && part <= kInstruments ? part : 0;
}

// The learn dialog's Cancel: the learn-pending parameter first, so no learn
// can complete after the listener is gone; the processor calls an empty
// listener not at all.
void cancelLearn(PluginProcessor& processor) {
    processor.ccMap.setLearnPending(nullptr);
    processor.learnListener = nullptr;
}

// The processor's learn listener: a learned mapping has been stored. Needs
// the processor only, so a control closed since the learn began is never
// reached.
void learnDone(PluginProcessor& processor) {
    // If no editor is open, the stored mapping stays and nothing is shown.
    EditorHost* editor = EditorHost::of(processor);
    if (editor == nullptr)
        return;
    // Closing the current overlay takes down the learn message before the editor is told to
    // refresh its view of the mappings.
    closeCurrentOverlay(processor);
    editor->controllerMapChanged();
}

} // namespace

SV1ParamHandler::~SV1ParamHandler() = default;

void SV1ParamHandler::attachParam(juce::AudioProcessorValueTreeState& tree, int recordIndex, juce::String idSuffix,
                                  std::function<void(float)> onValue) {
    // The old binding is dropped first, so an attach that fails leaves the control unattached and
    // not still driving its earlier parameter.
    attachment.reset();
    processor = nullptr;
    paramIndex = -1;
    const juce::String id = hostParameterId(recordIndex, idSuffix);
    juce::RangedAudioParameter* parameter = tree.getParameter(id);
    // The tree must belong to a PluginProcessor. With any other processor the control is not
    // attached, because the menu needs the processor's controller map and snapshot.
    auto* owner = dynamic_cast<PluginProcessor*>(&tree.processor);
    if (parameter == nullptr || owner == nullptr) {
        tul::Debug::log(2, "SV1ParamHandler::attachParam: no parameter %s!\n", id.toRawUTF8());
        return;
    }
    paramIndex = recordIndex;
    processor = owner;
    boundPart = partOfSuffix(idSuffix);
    attachment = std::make_unique<ParamAttachment>(*parameter, &owner->parameterFanOut, std::move(onValue));
    // The value callback therefore runs once with the current value before attachParam returns,
    // and later changes reach it through the processor's parameterFanOut.
    attachment->sendInitialUpdate();
}

int SV1ParamHandler::menuPart(PluginProcessor& p) {
    const juce::RangedAudioParameter* multiMode = p.parameters.getParameter("MultiMode");
    const juce::RangedAudioParameter* selected = p.parameters.getParameter("SelectedInstrument");
    // Multi mode counts as on only when its normalised value is exactly 1. Any other value, or a
    // missing parameter, selects the single part.
    if (multiMode == nullptr || selected == nullptr || multiMode->getValue() != 1.0f)
        return 0;
    const float v = selected->getValue() * 7.0f;
    // The normalised selection times 7 gives an index from 0 to 7. The 0.0001 added before
    // truncation keeps a value like 2.9999998 (from 3/7 × 7) at 3 and not 2. After clamping, 1 is
    // added, so a normalised 1.0 gives part 8.
    const int index = static_cast<int>(static_cast<double>(v) + 0.0001);
    return std::clamp(index, 0, kInstruments - 1) + 1;
}

void SV1ParamHandler::showContextMenu() {
    if (!isAttached())
        return;
    PluginProcessor& p = *processor;
    const int part = menuPart(p);
    // The target is looked up for the part the multi state selects, which can differ from the
    // control's own bound part.
    const juce::RangedAudioParameter* target =
        p.parameters.getParameter(PluginProcessor::getFullParamName(paramIndex, part));

    juce::String unlearn = "Un-learn MIDI CC ";
    bool mapped = false;
    if (target != nullptr)
        for (int c = 0; c < ControllerMap::kNumControllers; ++c)
            for (int s = 0; s < ControllerMap::kNumSlots; ++s)
                if (p.ccMap.get(c, s) == target) {
                    // Each slot that holds the target adds its controller number, so a mapping on
                    // CC 1 and CC 74 gives "Un-learn MIDI CC 1 74 ".
                    unlearn << c << " ";
                    mapped = true;
                }

    juce::PopupMenu menu;
    menu.addItem(kSetToDefault, "Set to Default");
    menu.addItem(kSetToLastLoaded, "Set to Last Loaded");
    menu.addItem(kLearnMidi, "Learn MIDI");
    if (mapped)
        menu.addItem(kUnlearnMidi, unlearn);
    // The weak reference makes a late answer do nothing once the control is destroyed. The part is
    // captured by value, so the action uses the part computed above.
    menu.showMenuAsync(juce::PopupMenu::Options().withParentComponent(p.getActiveEditor()),
                       [handler = juce::WeakReference<SV1ParamHandler>(this), part](int result) {
                           if (handler != nullptr)
                               handler->menuResult(result, part);
                       });
}

void SV1ParamHandler::menuResult(int itemId, int part) {
    // The range check rejects 0, which a dismissed menu returns, and any unknown id. It also
    // rejects a handler that has become unattached while the menu was open.
    if (itemId < kSetToDefault || itemId > kUnlearnMidi || !isAttached())
        return;
    PluginProcessor& p = *processor;
    switch (itemId) {
    // The default comes from the record's entry in DSPParams::Infos and goes through the
    // attachment, that is, to the control's own bound parameter.
    case kSetToDefault: attachment->setValueAsCompleteGesture(DSPParams::Infos[paramIndex].defaultValue); break;
    case kSetToLastLoaded: {
        // The snapshot row of the control's own part: the value is set on
        // the control's own parameter. An instrument record has no row for
        // the single part: 0.
        float value = 0.0f;
        if (!p.getLastLoadedValue(paramIndex, boundPart, value))
            value = 0.0f;
        attachment->setValueAsCompleteGesture(value);
        break;
    }
    case kLearnMidi: {
        if (juce::RangedAudioParameter* learn =
                p.parameters.getParameter(PluginProcessor::getFullParamName(paramIndex, part))) {
            // The listener is installed before the learn is armed, so a controller that arrives
            // right after arming already has a listener to report to.
            p.learnListener = [owner = &p](int) { learnDone(*owner); };
            p.ccMap.setLearnPending(learn);
        }
        if (EditorHost* editor = EditorHost::of(p))
            editor->showMessage(kLearnMessage, {}, "Cancel", [owner = &p](bool confirmed) {
                if (!confirmed)
                    cancelLearn(*owner);
            });
        break;
    }
    case kUnlearnMidi: {
        // Every slot in every controller that holds the target is cleared, not just the first
        // match.
        if (const juce::RangedAudioParameter* target =
                p.parameters.getParameter(PluginProcessor::getFullParamName(paramIndex, part)))
            for (int c = 0; c < ControllerMap::kNumControllers; ++c)
                for (int s = 0; s < ControllerMap::kNumSlots; ++s)
                    if (p.ccMap.get(c, s) == target)
                        p.clearCCSlot(c, s);
        // The editor is told the map changed even when nothing was cleared.
        if (EditorHost* editor = EditorHost::of(p))
            editor->controllerMapChanged();
        break;
    }
    default: break;
    }
}

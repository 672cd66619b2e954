// What the editor timer cases with and without a window share.
#pragma once

#include "allocation_counter.h"
#include "rig.h"
#include "ui/toolkit/ParamAttachment.h"

#include <atomic>
#include <thread>

namespace sv1test {
namespace {

// A pane the test adds to the editor's list: it records every hook call.
struct ProbePane : EditorPane {
    explicit ProbePane(PluginProcessor& p, VelmoraASICEditor* e = nullptr) : EditorPane(p, {}), editor(e) {}
    void parameterChanged(const juce::String& id, float value) override {
        changes.emplace_back(id, value);
        onMessageThread &= juce::MessageManager::getInstance()->isThisTheMessageThread();
        if (editor != nullptr)
            partsSeen.push_back(editor->currentPart);
    }
    void timerUpdate() override { ++ticks; }
    void newStateLoaded() override { ++newStates; }
    void setClassicMode(bool classic) override { classicCalls.push_back(classic); }

    VelmoraASICEditor* editor;
    std::vector<std::pair<juce::String, float>> changes;
    std::vector<int> partsSeen;
    std::vector<bool> classicCalls;
    bool onMessageThread = true;
    int ticks = 0;
    int newStates = 0;
};

// Changes a parameter from a thread of its own, as a host's audio thread
// does, and waits for it.
inline void changeOnAnotherThread(juce::RangedAudioParameter& parameter, float normalised) {
    std::thread([&] { parameter.setValueNotifyingHost(normalised); }).join();
}

// Opens an editor, adds a probe at the end of its pane list, delivers the
// values posted at construction and forgets them.
struct OpenEditor {
    explicit OpenEditor(PluginProcessor& p) : editor(openEditor(p)), probe(p, editor.get()) {
        editor->allPanes.push_back(&probe);
        editor->timerCallback();
        probe.changes.clear();
        probe.partsSeen.clear();
    }
    ~OpenEditor() {
        if (editor != nullptr)
            editor->allPanes.pop_back();
    }
    EditorPtr editor;
    ProbePane probe;
};

} // namespace
} // namespace sv1test

// Base of every pane of the editor window: the frame bars, the pages, the
// tool panes and the overlays. A pane knows its processor, the host-parameter
// id suffix of the part it shows, its design size and layout scale, and the
// widgets it bound with addComponent. The editor drives every pane through
// the six hooks below, all empty here.
//
// Threading: message thread only. parameterChanged is only ever called on
// the message thread (the editor carries changes there).
#pragma once

#include "ui/toolkit/GenComponent.h"

#include <map>
#include <vector>

class PluginProcessor;

class EditorPane : public juce::Component, public UXBase {
public:
    // One widget bound to one parameter record.
    struct Element {
        virtual ~Element();
        GenComponent* widget = nullptr; // belongs to the pane unless ownsWidget
        bool ownsWidget = false;
        int recordIndex = 0;
        int designRect[4] = {0, 0, 0, 0}; // x, y, width, height in design units
    };

    EditorPane(PluginProcessor& processor, juce::String idSuffix);
    ~EditorPane() override;

    // --- Hooks the editor calls on every pane ------------------------------
    // Before the editor puts the pane on screen.
    virtual void willShow() {}
    // When the editor's timer finds the processor's new-state request.
    virtual void newStateLoaded() {}
    // Every 5 ms, on screen or not: a pane not on screen should return at once.
    virtual void timerUpdate() {}
    // Once, while the editor is built, before the window gets its size.
    virtual void finalizeLayout() {}
    // After a listened host parameter changed: the full id (suffix
    // included) and the plain value.
    virtual void parameterChanged(const juce::String& /*id*/, float /*value*/) {}
    // The classic look was switched on or off.
    virtual void setClassicMode(bool /*classic*/) {}

    // Binds widget to record recordIndex of the parameter table: part -1
    // the pane's own part (records 0 to 208 take the pane's suffix, the
    // others none), 0 the single part or a record that exists once, 1 to 8
    // one instrument. Sets the label and the bipolar flag from the table,
    // the value-text functions, makes the widget a visible child on top and
    // records the binding.
    void addComponent(GenComponent* widget, int recordIndex, int part);

    // scale = width / design width (1.0 while there is no design width);
    // every element's widget gets its design rectangle times the scale.
    void resized() override;

    // The text of a record's plain value, and the plain value a typed text
    // stands for, as the bound widgets show and parse them.
    static juce::String textFromValue(int recordIndex, double value);
    static double valueFromText(int recordIndex, const juce::String& text);

    int designWidth = 0;
    int designHeight = 0;
    float scale = 1.0f;
    std::vector<Element*> elements;          // owned, in addComponent order
    std::map<int, Element*> elementsByIndex; // last element per record index
    PluginProcessor& processor;
    juce::String idSuffix;

protected:
    // The scale a pane's own layout uses: width / design width, or 1.0
    // while the design width is below 1.
    float scaleForWidth() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EditorPane)
};

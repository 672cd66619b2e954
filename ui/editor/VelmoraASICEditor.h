// The plug-in's editor window: sized from the per-user scale and the
// processor's stored "Editor" element, remembering its scale, geometry and
// skin, and following the processor's GUI-refresh request on a 5 ms timer.
// For now it shows the product's name and the program loaded into the single
// part; the pages come with the editor's own work.
#pragma once

#include "ui/editor/PluginEditor.h"

class VelmoraASICEditor : public PluginEditor, public juce::Timer {
public:
    // Stand-in design size until the pages define the window's natural size.
    static constexpr int kDesignWidth = 1000;
    static constexpr int kDesignHeight = 640;
    static constexpr int kTimerMs = 5;

    explicit VelmoraASICEditor(PluginProcessor& processor);
    ~VelmoraASICEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void moved() override;
    void finalizeLayout() override;
    void addToState(juce::XmlElement* xml) override;
    void timerCallback() override;

    // Store the choice under "ClassicMode" / "Jadeline", then apply it.
    void setClassicMode(bool on);
    void setJadeline(bool on);

    bool classicMode = false;
    bool greenSkin = false;

    // What the window shows: the product's name and the loaded program.
    juce::Label titleLabel;
    juce::Label programLabel;

private:
    // Re-reads what the window shows from the processor.
    void newStateLoaded();
    // Keeps the processor's stored "Editor" element up to date while open.
    void storeGeometry();

    // Set once finalizeLayout has sized the window: before that the bounds
    // are not the window's and must not reach the stored element.
    bool layoutDone = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelmoraASICEditor)
};

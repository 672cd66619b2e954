// The top bar's "Multi" button: acts on the selected instrument N (1 to 8):
// initialise it, copy its sound and settings into a clipboard the menu
// holds, paste the clipboard into it, clone its sound into every other
// instrument, and exchange sounds with the single part. Every change goes
// through the host parameters (no gesture), and every entry that writes is
// bracketed like a preset load: voices cancelled and the load flag raised
// first, the end-of-load step after.
//
// The clipboard lives as long as the editor. Its instrument settings are
// pasted only once an entry has copied them ("Copy Instrument" or "Clone to
// all other Instruments"); until then a paste writes the sound alone.
//
// Threading: message thread only.
#pragma once

#include "synth/DSPParams.h"
#include "ui/toolkit/SV1Widgets.h"

class PluginProcessor;

class MultiMenu : public SV1MenuButton {
public:
    static constexpr int kClipboardSize = DSPParams::kFirstMulti; // records 0 to 208

    explicit MultiMenu(PluginProcessor& processor);
    ~MultiMenu() override;

    // Clears the popup and adds the entries that apply now.
    void buildMenu();

    // The selected instrument, 1 to 8.
    int selectedInstrument() const;

    // The entries' actions, on the instrument selected when they run.
    void initInstrument();
    void copyInstrument();
    void pasteToInstrument();
    void cloneToOtherInstruments();
    void copyFromSingle();
    void pasteToSingle();

    float clipboard[kClipboardSize] = {}; // normalised values by record
    bool clipboardFilled = false;
    bool clipboardHasSettings = false; // records 188 to 208 were copied
    PluginProcessor& processor;

private:
    // Reads records [first, end) of part into the clipboard; writes the
    // clipboard's records [first, end) into part.
    void copy(int part, int first, int end);
    void paste(int part, int first, int end);
    // Cancels the voices and raises the load flag; endLoad lowers it.
    void beginLoad();
    void endLoad();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MultiMenu)
};

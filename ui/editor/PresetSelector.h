// The preset browser of one part: a bank box and a program box to pick a
// stored sound, Prev and Next to step through the program list, an Init
// menu and a Save button. The top bar shows all of the single part's
// browser; the multi page shows only the bank and program boxes of the
// browsers of instruments 1 to 8.
//
// The lists are what the processor's preset manager offers: the six
// factory sound sets (their single programs, and for the single part also
// their multis), the built-in banks and the user banks on disk. The browser
// keeps no loaded state of its own: every choice goes to the preset manager
// (or, for a factory multi, is applied here), and after every load the
// editor's new-state hook selects again what the preset manager recorded
// for the part. Only a user's choice, Prev, Next and the explicit clears run
// the boxes' change actions; every restore and every selection by name is
// made without notification and loads nothing.
//
// Threading: message thread only. The boxes report their changes
// asynchronously, after the event that changed the selection.
#pragma once

#include "ui/editor/SaveDialog.h"
#include "ui/toolkit/SV1Controls.h"

#include <functional>
#include <vector>

class PresetManager;

// The browser's buttons: gray (style 0) or red (style 1) horizontal skin
// buttons whose label takes skin entry 6 at every paint.
class PresetButton : public SV1HorizontalButton {
public:
    explicit PresetButton(int style);
    void paint(juce::Graphics& g) override;
};

class PresetSelector : public EditorPane {
public:
    // One entry of the bank box. index: 0 to 5 the factory sound sets, 6 up
    // to the factory bank count the built-in banks (together the factory
    // indices), from there on the user bank at that position of the preset
    // manager's user bank list.
    struct BankItem {
        int index = -1;
        juce::String name;
        bool isMulti = false; // the entry lists a sound set's multis
    };
    struct ProgramItem {
        juce::String name;
    };

    // part 0 the single part, 1 to 8 an instrument. The last argument has
    // no effect.
    PresetSelector(PluginProcessor& processor, int part, bool inTopBar);
    ~PresetSelector() override;

    // Rebuilds both lists and selects the bank and the program the preset
    // manager recorded for the part.
    void newStateLoaded() override;

    // Rebuild the bank list (keeping the selected bank) and the program list
    // of the selected bank (keeping the selected name). Also called after a
    // save and after an import.
    void refreshBanks();
    void refreshPrograms();

    // Select a bank entry by name without notification; the last arguments
    // have no effect. A factory bank is matched with its multi flag (the
    // built-in banks have one list, so their flag is not compared); a user
    // bank by name alone. No match changes nothing.
    void selectFactoryBank(const juce::String& name, bool isMulti, bool unused = false);
    void selectUserBank(const juce::String& name, bool unused = false);

    // --- The widgets' actions --------------------------------------------
    // Before the bank list opens: the folders are scanned again.
    void rescanBanks();
    // A bank was chosen: the program list follows, nothing is loaded. The
    // last entry of the single part's list opens the web page of further
    // sound sets and keeps the bank chosen before it.
    void bankChosen();
    // A program was chosen (by the user, Prev or Next): loads it.
    void programChosen();
    void prevClicked();
    void nextClicked();
    // The Init menu: the init sound of the part; the init multi.
    void initSingle();
    void initMulti();
    // The Save button opens the save dialog on the selected bank and
    // program; afterSave shows what was saved, loading nothing.
    void saveClicked();
    void afterSave();

    // The entry of the single part's bank list that opens the web page, and
    // the page it opens.
    static constexpr const char* kBrowseEntry = "Browse ...";
    static constexpr const char* kMoreSoundSetsPage = "https://www.velmora.example/sorvane1/soundsets";

    // --- Members, in construction order ----------------------------------
    SV1ComboBox bankBox;
    SV1ComboBox programBox;
    PresetButton prevButton{0};
    PresetButton nextButton{0};
    PresetButton saveButton{1};
    SV1MenuButton initMenu;
    SaveDialogOverlay saveDialog;
    PresetManager& presetManager;
    std::vector<BankItem> bankItems; // entry id n is item n - 1
    int selectedBankIndex = -1;      // position in bankItems of the bank last chosen
    std::vector<ProgramItem> programItems;
    const int part;
    const bool inTopBar;
    // Opens a web page; tests replace it.
    std::function<void(const juce::URL&)> openWebPage = [](const juce::URL& url) { url.launchInDefaultBrowser(); };

    // The bank item of the selected bank entry, or null.
    const BankItem* selectedBankItem() const;
    // The name of the selected program entry, empty when none.
    juce::String selectedProgramName() const;

private:
    // Adds an entry with the next id to box.
    static void addEntry(juce::ComboBox& box, const juce::String& text);
    // The program names of a bank item, as the program list shows them.
    juce::StringArray programNamesOf(const BankItem& item);
    // A factory multi of sound set bank (0 to 5) into the multi settings
    // and the eight instruments.
    void applyFactoryMulti(int bank, int multi);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetSelector)
};

/*
 * Implements one part's preset browser: a bank list and a program list whose item ids run 1, 2, 3
 * in the order items are added, parallel to bankItems and programItems, so id n is element n - 1
 * (headings and separators take no id). Choosing a bank rebuilds the program list, and choosing a
 * program loads it into the part through the preset manager. newStateLoaded works the other way,
 * selecting the bank and program the manager records. Selections made in code to show a state pass
 * dontSendNotification so they load nothing; those meant to clear or load use asynchronous
 * notification.
 */
#include "ui/editor/PresetSelector.h"

#include "plugin/PluginProcessor.h"
#include "synth/DSPParams.h"
#include "synth/factorydata.h"
#include "synth/synthdata.h"
#include "ui/editor/VelmoraASICEditor.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float kPresetButtonFontSize = 17.0f;
constexpr int kButtonLabelEntry = 6;

// The headings of the bank list.
constexpr const char* kFactorySinglesHeading = "Factory Singles";
constexpr const char* kFactoryHeading = "Factory";
constexpr const char* kFactoryMultisHeading = "Factory Multis";
constexpr const char* kNewFactoriesHeading = "New Factories";
constexpr const char* kUserBanksHeading = "User Banks";
constexpr const char* kMoreSoundSetsHeading = "More Sound Sets";
// The headings of the program list.
constexpr const char* kSinglesHeading = "Singles";
constexpr const char* kMultisHeading = "Multis";

// Shown for an entry whose name is empty (the box takes no empty text).
constexpr const char* kUnnamed = "-";

constexpr const char* kPresetPattern = "*.sv1";

// A factory multi record: instrument k's block starts at byte 25 x k, its
// program number 3 bytes into it.
constexpr int kInstrumentBlockBytes = DSPParams::kInstrumentStride;
constexpr int kProgramByteInBlock = 3;
constexpr int kSelectorInstruments = 8;

// Factory texts are Latin-1 and are converted before display.
juce::String nameOf(const char* text) { return PluginProcessor::textFromLatin1(text); }

// Bank indices below kNumSoundSets are sound sets, which can have a multis list besides their
// singles.
bool isSoundSet(int index) { return index >= 0 && index < PresetManager::kNumSoundSets; }

} // namespace

// --- Buttons -------------------------------------------------------------------

PresetButton::PresetButton(int style) : SV1HorizontalButton(style) { labelFontSize = kPresetButtonFontSize; }

void PresetButton::paint(juce::Graphics& g) {
    // Label colour from skin entry 6, read again on every paint.
    labelColour = skinTable(this)[kButtonLabelEntry];
    GenComponent::paint(g);
}

// --- Construction ----------------------------------------------------------------

PresetSelector::PresetSelector(PluginProcessor& processor, int forPart, bool topBar)
    : EditorPane(processor, {}),
      initMenu("Init", 0, kButtonLabelEntry),
      saveDialog(processor),
      presetManager(processor.presetManager),
      part(forPart),
      inTopBar(topBar) {
    saveButton.setLabel("Save");
    saveButton.onClick = [this] { saveClicked(); };
    addAndMakeVisible(saveButton);

    // The menu may answer after the browser is gone.
    initMenu.addItem("Single", whileAlive(*this, [this] { initSingle(); }));
    initMenu.addItem("Multi", whileAlive(*this, [this] { initMulti(); }));
    addAndMakeVisible(initMenu);

    addAndMakeVisible(bankBox);
    // Opening the bank list rescans the presets folder, so banks added on disk appear.
    bankBox.comboBox.onBeforePopup = [this] { rescanBanks(); };
    bankBox.onChange = [this] { bankChosen(); };
    programBox.onChange = [this] { programChosen(); };
    // An empty handler: opening the program list rebuilds nothing.
    programBox.comboBox.onBeforePopup = [] {};
    addAndMakeVisible(programBox);

    prevButton.setLabel("Prev");
    prevButton.onClick = [this] { prevClicked(); };
    addAndMakeVisible(prevButton);
    nextButton.setLabel("Next");
    nextButton.onClick = [this] { nextClicked(); };
    addAndMakeVisible(nextButton);
}

PresetSelector::~PresetSelector() = default;

// --- Lists ---------------------------------------------------------------------------

void PresetSelector::addEntry(juce::ComboBox& box, const juce::String& text) {
    // The id is the item count plus one, so ids stay consecutive whatever headings or separators
    // sit between the items.
    box.addItem(text.isNotEmpty() ? text : juce::String(kUnnamed), box.getNumItems() + 1);
}

const PresetSelector::BankItem* PresetSelector::selectedBankItem() const {
    const int id = bankBox.comboBox.getSelectedId();
    // Id 0 (nothing chosen) and the Browse entry's id, one past bankItems, both give null.
    return id >= 1 && id <= static_cast<int>(bankItems.size()) ? &bankItems[static_cast<std::size_t>(id - 1)] : nullptr;
}

juce::String PresetSelector::selectedProgramName() const {
    const int id = programBox.comboBox.getSelectedId();
    return id >= 1 && id <= static_cast<int>(programItems.size()) ? programItems[static_cast<std::size_t>(id - 1)].name
                                                                  : juce::String();
}

void PresetSelector::refreshBanks() {
    // 1. The bank selected now.
    BankItem remembered;
    // Copied by value, because the clear below empties bankItems.
    if (const BankItem* item = selectedBankItem())
        remembered = *item;

    // 2.
    juce::ComboBox& box = bankBox.comboBox;
    box.clear(juce::dontSendNotification);
    bankItems.clear();
    auto add = [&](const BankItem& item) {
        addEntry(box, item.name);
        bankItems.push_back(item);
    };

    // 3, 4. The sound sets' single programs.
    const juce::StringArray names = presetManager.getFactoryBankNames();
    // Names beyond the sound sets are the built-in banks, listed under their own heading below.
    const int sets = std::min(names.size(), PresetManager::kNumSoundSets);
    box.addSectionHeading(part == 0 ? kFactorySinglesHeading : kFactoryHeading);
    for (int i = 0; i < sets; ++i)
        add({i, names[i], false});

    // 5. Their multis, for the single part.
    if (part == 0) {
        box.addSeparator();
        box.addSectionHeading(kFactoryMultisHeading);
        // A sound set without multis gets no entry. Its multi item shares the singles item's index
        // and name and differs only in isMulti.
        for (int i = 0; i < sets; ++i)
            if (tul::FactoryMultiCounts[i] > 0)
                add({i, names[i], true});
    }

    // 6. The built-in banks.
    box.addSeparator();
    box.addSectionHeading(kNewFactoriesHeading);
    for (int i = PresetManager::kNumSoundSets; i < names.size(); ++i)
        add({i, names[i], false});

    // 7. The user banks, "User" first.
    box.addSeparator();
    box.addSectionHeading(kUserBanksHeading);
    // User indices start after every factory name. Example: with 20 names and no more sound sets
    // than that, user bank k gets index 20 + k.
    const int firstUser = std::max(PresetManager::kNumSoundSets, names.size());
    for (int k = 0; k < presetManager.userBankNames.size(); ++k)
        add({firstUser + k, presetManager.userBankNames[k], false});

    // 8. The bank selected before, found again by kind and name (a user bank
    // named like a factory bank stays the user bank).
    if (remembered.index >= 0) {
        if (remembered.index < presetManager.numFactoryBanks)
            selectFactoryBank(remembered.name, remembered.isMulti);
        else
            selectUserBank(remembered.name);
    }

    // 9.
    if (part == 0) {
        // Browse is added last, after the reselection, so its id is the final one and matches no
        // bank.
        box.addSeparator();
        box.addSectionHeading(kMoreSoundSetsHeading);
        addEntry(box, kBrowseEntry);
    }
}

juce::StringArray PresetSelector::programNamesOf(const BankItem& item) {
    juce::StringArray names;
    const int i = item.index;
    const int factoryCount = presetManager.numFactoryBanks;
    if (isSoundSet(i)) {
        // The multi count is clamped to 0 to kNumMultis before it is used to index the name
        // tables.
        const int count = item.isMulti ? std::clamp(tul::FactoryMultiCounts[i], 0, tul::kNumMultis) : tul::kNumPrograms;
        for (int n = 0; n < count; ++n)
            names.add(nameOf(item.isMulti ? tul::FactoryMultiNames[i][n] : tul::FactoryProgramNames[i][n]));
    } else if (i >= 0 && i < factoryCount) {
        const auto b = static_cast<std::size_t>(i - PresetManager::kNumSoundSets);
        // An index past the loaded built-in banks gives an empty list.
        if (b < presetManager.factoryBanks.size())
            for (const PresetManager::NewFactoryBank::Preset& preset : presetManager.factoryBanks[b].presets)
                names.add(preset.name);
    } else if (i >= factoryCount && !item.isMulti) {
        // The preset files directly in the bank's folder, hidden ones left out.
        const int k = i - factoryCount;
        const juce::String bank =
            k < presetManager.userBankNames.size() ? presetManager.userBankNames[k] : juce::String();
        const juce::String folder = presetManager.getUserBankPath(bank);
        // Only the folder itself is searched, not its subfolders; an unknown bank yields an empty
        // path and no names.
        if (folder.isNotEmpty())
            for (const juce::File& file :
                 juce::File(folder).findChildFiles(juce::File::findFiles, false, kPresetPattern)) {
                const juce::String name = file.getFileNameWithoutExtension();
                if (!name.startsWithChar('.'))
                    names.add(name);
            }
        // Case-sensitive sort of the file names.
        names.sort(false);
    }
    return names;
}

void PresetSelector::refreshPrograms() {
    // 1, 2.
    const juce::String shown = programBox.comboBox.getText();
    juce::ComboBox& box = programBox.comboBox;
    box.clear(juce::dontSendNotification);

    // 3. No bank, no programs.
    const BankItem* selected = selectedBankItem();
    if (selected == nullptr) {
        programItems.clear();
        return;
    }
    const BankItem bank = *selected;

    // 4, 5.
    box.addSectionHeading(bank.isMulti ? kMultisHeading : kSinglesHeading);
    const juce::StringArray names = programNamesOf(bank);

    // 6, 7. A user bank's multis are left out of the singles...
    programItems.clear();
    // Only user banks are split into singles and multis; factory lists are taken as they are.
    const bool userBank = bank.index >= presetManager.numFactoryBanks;
    auto add = [&](const juce::String& name) {
        addEntry(box, name);
        // The box item and the programItems entry grow together, so id n stays programItems[n -
        // 1].
        programItems.push_back({name});
    };
    for (const juce::String& name : names)
        if (!userBank || !presetManager.isUserProgramMulti(bank.name, name))
            add(name);

    // 8. ...and follow them in the single part's list only: an instrument
    // takes no multi.
    if (part == 0 && userBank) {
        bool first = true;
        for (const juce::String& name : names) {
            if (!presetManager.isUserProgramMulti(bank.name, name))
                continue;
            if (first) {
                box.addSeparator();
                box.addSectionHeading(kMultisHeading);
                first = false;
            }
            add(name);
        }
    }

    // 9. The program shown before, found again by its text.
    if (shown.isNotEmpty()) {
        // The first entry with the same text wins.
        for (int n = 0; n < box.getNumItems(); ++n)
            if (box.getItemText(n) == shown) {
                box.setSelectedItemIndex(n, juce::dontSendNotification);
                break;
            }
        box.repaint();
    }
}

void PresetSelector::selectFactoryBank(const juce::String& name, bool isMulti, bool) {
    for (std::size_t n = 0; n < bankItems.size(); ++n) {
        const BankItem& item = bankItems[n];
        const bool factory = item.index >= 0 && item.index < presetManager.numFactoryBanks;
        // A built-in bank has one list, whatever mode its preset left.
        const bool listMatches = item.isMulti == isMulti || !isSoundSet(item.index);
        // A sound set's singles and multis items share a name, so isMulti decides between them;
        // built-in banks match on the name alone.
        if (factory && item.name == name && listMatches) {
            bankBox.comboBox.setSelectedId(static_cast<int>(n) + 1, juce::dontSendNotification);
            bankBox.repaint();
            // Remembered so that a Browse click can return to this bank.
            selectedBankIndex = static_cast<int>(n);
            return;
        }
    }
}

void PresetSelector::selectUserBank(const juce::String& name, bool) {
    for (std::size_t n = 0; n < bankItems.size(); ++n) {
        const BankItem& item = bankItems[n];
        if (item.index >= presetManager.numFactoryBanks && item.name == name) {
            bankBox.comboBox.setSelectedId(static_cast<int>(n) + 1, juce::dontSendNotification);
            bankBox.repaint();
            selectedBankIndex = static_cast<int>(n);
            return;
        }
    }
}

void PresetSelector::newStateLoaded() {
    // 1 to 3. The bank recorded for the part.
    refreshBanks();
    // A part outside the manager's range is treated as having no bank and no program.
    const bool known = part >= 0 && part < PresetManager::kNumParts;
    const juce::String bank = known ? presetManager.bankNames[part] : juce::String();
    // No bank: asynchronous, so bankChosen runs later and rebuilds an empty program list.
    // Otherwise a factory bank's multis list is chosen only for the single part.
    if (bank.isEmpty())
        bankBox.comboBox.setSelectedId(0, juce::sendNotificationAsync);
    else if (presetManager.getFactoryBankNames().contains(bank))
        selectFactoryBank(bank, part == 0 && presetManager.isMulti);
    else
        selectUserBank(bank);

    // 4 to 6. Its program; with several entries of that name, the last.
    refreshPrograms();
    // The program list was rebuilt just above for a bank selected without notification, and the
    // program name is matched against that list.
    const juce::String program = known ? presetManager.programNames[part] : juce::String();
    if (program.isEmpty()) {
        programBox.comboBox.setSelectedId(0, juce::sendNotificationAsync);
    } else if (selectedProgramName() != program) {
        // No break: the loop goes on, so a later entry with the same name replaces an earlier one.
        for (std::size_t n = 0; n < programItems.size(); ++n)
            if (programItems[n].name == program) {
                programBox.comboBox.setSelectedId(static_cast<int>(n) + 1, juce::dontSendNotification);
                programBox.repaint();
            }
    }
}

// --- Actions -------------------------------------------------------------------------

void PresetSelector::rescanBanks() {
    presetManager.scanPresetsFolder();
    refreshBanks();
}

void PresetSelector::bankChosen() {
    juce::ComboBox& box = bankBox.comboBox;
    const int id = box.getSelectedId();
    // For part 0 the last id is the Browse entry. Example: three banks plus Browse give 4 items;
    // id 2 picks a bank, id 4 opens the page. With items in the list, id 0 also lands here and
    // empties the program list.
    if (id < box.getNumItems() || part != 0) {
        // Clears the program choice before the list is rebuilt for the new bank.
        programBox.comboBox.setSelectedId(0, juce::sendNotificationAsync);
        refreshPrograms();
        selectedBankIndex = id - 1;
        return;
    }
    // "Browse ...": the web page, then back to the bank chosen before.
    openWebPage(juce::URL(kMoreSoundSetsPage));
    if (selectedBankIndex >= 0) {
        // Without notification, so that bank's program list stays as it is.
        box.setSelectedId(selectedBankIndex + 1, juce::dontSendNotification);
        box.repaint();
    } else {
        box.setSelectedId(0, juce::sendNotificationAsync);
    }
}

void PresetSelector::prevClicked() {
    juce::ComboBox& box = programBox.comboBox;
    const int id = box.getSelectedId();
    // At the first item, or with nothing chosen, Prev does nothing.
    if (id >= 2) {
        box.setSelectedId(id - 1, juce::sendNotificationAsync);
        box.repaint();
    }
}

void PresetSelector::nextClicked() {
    juce::ComboBox& box = programBox.comboBox;
    const int id = box.getSelectedId();
    // With nothing chosen (id 0), Next picks the first item; at the last item it does nothing. The
    // asynchronous notification makes programChosen load the new choice.
    if (id < box.getNumItems()) {
        box.setSelectedId(id + 1, juce::sendNotificationAsync);
        box.repaint();
    }
}

void PresetSelector::programChosen() {
    // 1.
    const BankItem* selected = selectedBankItem();
    if (selected == nullptr)
        return;
    const BankItem bank = *selected;
    const int p = programBox.comboBox.getSelectedId();

    // Factory programs go by position: program id p is index p - 1 in the bank. For a sound set's
    // multis, p must also lie within that set's count of multis.
    if (bank.index < presetManager.numFactoryBanks) {
        if (!bank.isMulti) {
            // 2. A sound set's program or a built-in preset; nothing for p 0.
            presetManager.loadFactoryProgram(bank.index, p - 1, part);
        } else if (p >= 1 && (!isSoundSet(bank.index) || p <= tul::FactoryMultiCounts[bank.index])) {
            // 3.
            applyFactoryMulti(bank.index, p - 1);
        }
        return;
    }

    // 4. A user bank's file.
    if (p < 1 || p > static_cast<int>(programItems.size()))
        return;
    const juce::String name = programItems[static_cast<std::size_t>(p - 1)].name;
    // The user bank is found by the bank box's shown text.
    const juce::String bankName = bankBox.comboBox.getText();
    if (part == 0) {
        // The single part loads by bank and name. An instrument reads the file itself and hands
        // its bytes to the part.
        presetManager.loadUserProgram(bankName, name);
        return;
    }
    if (bankName.isEmpty() || name.isEmpty())
        return;
    const juce::String path = presetManager.getUserProgramPath(bankName, name);
    juce::MemoryBlock bytes;
    // A missing path, a failed read or an empty file loads nothing.
    if (path.isNotEmpty() && PresetManager::readPresetFile(juce::File(path), bytes) && bytes.getSize() > 0)
        presetManager.loadSingleFromMemoryIntoPart(bankName, name, std::move(bytes), part);
}

void PresetSelector::applyFactoryMulti(int bank, int multi) {
    // 1. The whole sound set read again: its waves, tables and tuning data
    // come with the multi.
    const std::uint8_t* record = processor.kernel.synthData.getFactoryMultiData(bank, multi, true);
    if (record == nullptr)
        return;
    std::uint8_t image[tul::kMultiBytes];
    // Works on a local copy of the multi record.
    std::memcpy(image, record, sizeof image);

    // 2 to 6. Multi mode, the multi settings and the instruments' settings.
    processor.cancelVoicesRequested = true;
    processor.presetLoading = true;
    presetManager.writeRecord(DSPParams::kMultiMode, 0, 1.0f);
    int programOf[kSelectorInstruments + 1] = {};
    // Each instrument's program number is read from the image before applyMultiImage runs.
    // Example: instrument 2's program byte sits at 2 x kInstrumentBlockBytes + 3.
    for (int k = 1; k <= kSelectorInstruments; ++k)
        programOf[k] = image[kInstrumentBlockBytes * k + kProgramByteInBlock];
    presetManager.applyMultiImage(image);

    // 7, 8. The instruments in play get their programs, the others the init
    // sound.
    const juce::RangedAudioParameter* count =
        processor.parameters.getParameter(PluginProcessor::getFullParamName(DSPParams::kMultiInstCount, 0));
    const int steps = DSPParams::Infos[DSPParams::kMultiInstCount].numValues - 1;
    // Rounds the count parameter to its step; without the parameter n is 0. Example: if it maps to
    // 3, instruments 1 to 4 get their programs and 5 to 8 the init sound.
    const int n = count != nullptr ? static_cast<int>(count->getValue() * static_cast<float>(steps) + 0.0001f) : 0;
    for (int k = 1; k <= kSelectorInstruments; ++k) {
        if (k <= n + 1)
            presetManager.loadFactoryProgram(bank, programOf[k], k);
        else
            presetManager.loadInit(k);
    }

    // 9, 10.
    presetManager.bankNames[0] = nameOf(tul::FactoryBankNames[bank]);
    // The single part's bank and program names record the multi.
    presetManager.programNames[0] = nameOf(tul::FactoryMultiNames[bank][multi]);
    presetManager.isMulti = true;
    presetManager.isFactory = true;
    processor.endPresetLoad();
    processor.saveParamsToLastLoaded();
}

void PresetSelector::initSingle() {
    bankBox.comboBox.setSelectedId(0, juce::sendNotificationAsync);
    programBox.comboBox.setSelectedId(0, juce::sendNotificationAsync);
    presetManager.loadInit(part);
}

void PresetSelector::initMulti() {
    // 1, 2.
    bankBox.comboBox.setSelectedId(0, juce::sendNotificationAsync);
    programBox.comboBox.setSelectedId(0, juce::sendNotificationAsync);
    // The same load bracket as the Multi menu: voices cancelled and loading flagged before any
    // write, endPresetLoad after.
    processor.cancelVoicesRequested = true;
    processor.presetLoading = true;

    // 3, 4.
    presetManager.writeRecord(DSPParams::kMultiMode, 0, 1.0f);
    presetManager.isMulti = true;
    presetManager.isFactory = false;

    // 5. Every part's sound, the single part's too.
    for (int p = 0; p < PresetManager::kNumParts; ++p) {
        presetManager.applyInitSound(p);
        presetManager.bankNames[p] = {};
        presetManager.programNames[p] = {};
    }
    // 6, 7. The instruments' and the multi settings.
    for (int p = 1; p < PresetManager::kNumParts; ++p)
        for (int r = DSPParams::kFirstInstrument; r < DSPParams::kFirstMulti; ++r)
            presetManager.writeRecord(r, p, PresetManager::initValueOf(r));
    // Starts past kMultiMode, so the multi mode written above stays on.
    for (int r = DSPParams::kMultiMode + 1; r < DSPParams::kFirstGlobal; ++r)
        presetManager.writeRecord(r, 0, PresetManager::initValueOf(r));

    // 8, 9.
    presetManager.writeRecord(DSPParams::kSoloOsc, 0, 0.0f);
    processor.endPresetLoad();
}

// --- Saving ----------------------------------------------------------------------------

void PresetSelector::saveClicked() {
    // 1. A factory sound is offered for saving into the default user bank.
    const BankItem* bank = selectedBankItem();
    juce::String target = bankBox.comboBox.getText();
    // Example: with a factory bank selected, or no bank text, the dialog opens on defaultUserBank
    // instead.
    if ((bank != nullptr && bank->index < presetManager.numFactoryBanks) || target.isEmpty())
        target = presetManager.defaultUserBank;

    // 2 to 7.
    saveDialog.onSaved = whileAlive(*this, [this] { afterSave(); });
    saveDialog.fill(target, selectedProgramName());
    saveDialog.show();
}

void PresetSelector::afterSave() {
    presetManager.scanPresetsFolder();
    refreshBanks();
    // The bank is taken from the dialog, because the save may have gone to a bank other than the
    // one shown.
    selectUserBank(saveDialog.bankBox.comboBox.getText());
    refreshPrograms();
    const juce::String name = saveDialog.nameField.editor.getText();
    juce::ComboBox& box = programBox.comboBox;
    for (int n = 0; n < box.getNumItems(); ++n)
        if (box.getItemText(n) == name) {
            box.setSelectedItemIndex(n, juce::dontSendNotification);
            break;
        }
    box.repaint();
}

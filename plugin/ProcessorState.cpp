// Saving and restoring the processor's whole state: the container the host
// keeps with its project and the preset files carry (see StateBlob.h).
#include "plugin/PluginProcessor.h"

#include "plugin/StateBlob.h"
#include "ui/editor/PluginEditor.h"

#include <cmath>
#include <cstring>
#include <unordered_set>

namespace {

constexpr int kControlTableBytes = dsp::kTablePositions * 2; // uint16 little-endian ids

// Attribute names of the last loaded program.
constexpr const char* kBank = "Bank";
constexpr const char* kProgram = "Program";
constexpr const char* kIsMulti = "IsMulti";
constexpr const char* kIsFactory = "IsFactory";

// Ids of the parameter tree's value tree.
const juce::Identifier kParamType("PARAM");
const juce::Identifier kIdProperty("id");
const juce::Identifier kValueProperty("value");

juce::String partSuffix(int part) { return "_P" + juce::String(part); }

// The plain value (choice index or float) a parameter holds now.
float plainValue(const juce::RangedAudioParameter& p) { return p.convertFrom0to1(p.getValue()); }

} // namespace

void PluginProcessor::getStateInformation(juce::MemoryBlock& destData) {
    using namespace sv1state;
    juce::XmlElement root(kRootTag);

    // The host parameters, flushed and copied under the tree's lock.
    if (std::unique_ptr<juce::XmlElement> tree = parameters.copyState().createXml())
        root.addChildElement(tree.release());

    const tul::SynthData& data = kernel.synthData;
    const dsp::SV1Wavetable& m = data.wavetable;

    juce::XmlElement* waves = root.createNewChildElement(kUserWavesTag);
    for (int w = 0; w < dsp::kNumUserWaves; ++w)
        waves->setAttribute(kUserWavePrefix + juce::String(dsp::kFirstUserWaveId + w),
                            encodeBlock(m.userWaves[w], dsp::kWaveBytes));

    juce::XmlElement* tables = root.createNewChildElement(kUserControlTablesTag);
    for (int u = 0; u < dsp::kNumUserTables; ++u) {
        std::uint8_t bytes[kControlTableBytes];
        for (int i = 0; i < dsp::kTablePositions; ++i) {
            bytes[2 * i] = static_cast<std::uint8_t>(m.userControlTables[u][i] & 0xFF);
            bytes[2 * i + 1] = static_cast<std::uint8_t>(m.userControlTables[u][i] >> 8);
        }
        tables->setAttribute(kUserControlTablePrefix + juce::String(dsp::kFirstUserTable + u),
                             encodeBlock(bytes, sizeof bytes));
    }

    juce::XmlElement* tunings = root.createNewChildElement(kUserTuningTablesTag);
    for (int t = 0; t < tul::kNumUserTuningTables; ++t) {
        std::uint8_t bytes[tul::kUserTuningBytes];
        for (int k = 0; k < 128; ++k) {
            bytes[2 * k] = tul::loadTableByte(data.userTunings[t][k].note);
            bytes[2 * k + 1] = tul::loadTableByte(data.userTunings[t][k].fine);
        }
        tunings->setAttribute(kUserTuningPrefix + juce::String(t + 1), encodeBlock(bytes, sizeof bytes));
    }
    for (int t = 0; t < tul::kNumUserVelocityTables; ++t) {
        std::uint8_t bytes[tul::kUserVelocityBytes];
        for (int k = 0; k < 128; ++k)
            bytes[k] = tul::loadTableByte(data.userVelocities[t][k]);
        tunings->setAttribute(kUserVeloMapPrefix + juce::String(t + 1), encodeBlock(bytes, sizeof bytes));
    }

    juce::XmlElement* last = root.createNewChildElement(kLastLoadedTag);
    last->setAttribute(kBank, presetManager.bankNames[0]);
    last->setAttribute(kProgram, presetManager.programNames[0]);
    last->setAttribute(kIsMulti, presetManager.isMulti ? 1 : 0);
    last->setAttribute(kIsFactory, presetManager.isFactory ? 1 : 0);
    if (presetManager.isMulti)
        for (int part = 1; part < kNumParts; ++part) {
            last->setAttribute(kBank + partSuffix(part), presetManager.bankNames[part]);
            last->setAttribute(kProgram + partSuffix(part), presetManager.programNames[part]);
        }

    root.addChildElement(new juce::XmlElement(infoXml));

    // The editor's geometry and skin while it is open. Only the message
    // thread may ask a window for them; another thread takes the stored
    // element, which the open editor keeps up to date.
    if (getActiveEditor() != nullptr) {
        juce::XmlElement* element = root.createNewChildElement(kEditorTag);
        if (juce::MessageManager::existsAndIsCurrentThread()) {
            if (auto* editor = dynamic_cast<PluginEditor*>(getActiveEditor()))
                editor->addToState(element);
        } else {
            const juce::ScopedLock lock(editorXmlLock);
            if (editorXml != nullptr)
                for (int i = 0; i < editorXml->getNumAttributes(); ++i)
                    element->setAttribute(editorXml->getAttributeName(i), editorXml->getAttributeValue(i));
        }
    }

    write(root, destData);
}

void PluginProcessor::setStateInformation(const void* data, int sizeInBytes) { restoreStateChecked(data, sizeInBytes); }

bool PluginProcessor::restoreStateChecked(const void* data, int sizeInBytes) {
    if (data == nullptr || sizeInBytes <= 0)
        return false;
    const std::unique_ptr<juce::XmlElement> root = sv1state::parse(data, static_cast<std::size_t>(sizeInBytes));
    if (root == nullptr)
        return false;
    applyState(*root, presetLoading.load());
    return true;
}

std::size_t PluginProcessor::maxStateBytes() const { return sv1state::kMaxContainerBytes; }

void PluginProcessor::applyState(const juce::XmlElement& root, bool keepSettings) {
    using namespace sv1state;
    tul::SynthData& data = kernel.synthData;
    dsp::SV1Wavetable& m = data.wavetable;

    // The next factory program load reads its set again.
    data.loadedFactoryBank = -1;

    // User waves: only the message thread reads them (the wavetables are
    // built from them).
    bool wavesChanged = false;
    if (const juce::XmlElement* waves = findChild(root, kUserWavesTag)) {
        for (int w = 0; w < dsp::kNumUserWaves; ++w) {
            std::uint8_t wave[dsp::kWaveBytes];
            const juce::String& text =
                waves->getStringAttribute(kUserWavePrefix + juce::String(dsp::kFirstUserWaveId + w));
            if (!decodeBlock(text, wave, sizeof wave))
                continue;
            wavesChanged = wavesChanged || std::memcmp(m.userWaves[w], wave, sizeof wave) != 0;
            std::memcpy(m.userWaves[w], wave, sizeof wave);
        }
    }

    if (const juce::XmlElement* tables = findChild(root, kUserControlTablesTag)) {
        for (int u = 0; u < dsp::kNumUserTables; ++u) {
            std::uint8_t bytes[kControlTableBytes];
            const juce::String& text =
                tables->getStringAttribute(kUserControlTablePrefix + juce::String(dsp::kFirstUserTable + u));
            if (!decodeBlock(text, bytes, sizeof bytes))
                continue;
            for (int i = 0; i < dsp::kTablePositions; ++i) {
                const auto id = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
                m.userControlTables[u][i] = dsp::repairedWaveId(id, i);
            }
            m.dirty[u] = 1;
        }
    }
    // The wavetables are rebuilt in place through the wave memory's atomic
    // stores while voices may play them. A changed user wave can sit in any
    // user table, so then every user table is rebuilt, not only those whose
    // control table came with the state.
    m.generateAllUserWavetables(wavesChanged);

    if (const juce::XmlElement* tunings = findChild(root, kUserTuningTablesTag)) {
        for (int t = 0; t < tul::kNumUserTuningTables; ++t) {
            std::uint8_t bytes[tul::kUserTuningBytes];
            if (decodeBlock(tunings->getStringAttribute(kUserTuningPrefix + juce::String(t + 1)), bytes, sizeof bytes))
                data.storeUserTuning(t, bytes);
        }
        for (int t = 0; t < tul::kNumUserVelocityTables; ++t) {
            std::uint8_t bytes[tul::kUserVelocityBytes];
            if (decodeBlock(tunings->getStringAttribute(kUserVeloMapPrefix + juce::String(t + 1)), bytes, sizeof bytes))
                data.storeUserVelocities(t, bytes);
        }
    }

    if (const juce::XmlElement* stored = firstChildElement(root)) {
        constexpr int kNumSettings = kNumGlobalRecords + kNumPluginRecords; // records 216-259
        juce::RangedAudioParameter* const* settingsParams[2] = {globalParams, pluginParams};
        const int settingsCounts[2] = {kNumGlobalRecords, kNumPluginRecords};
        float kept[kNumSettings] = {};
        if (keepSettings)
            for (int g = 0, k = 0; g < 2; ++g)
                for (int i = 0; i < settingsCounts[g]; ++i, ++k)
                    if (const juce::RangedAudioParameter* p = settingsParams[g][i])
                        kept[k] = p->getValue();

        // The framework's replaceState resets every parameter the new tree
        // lacks to its default, and takes a value that is no number as one.
        // So the tree handed to it gives every parameter a child: the stored
        // one, its value kept where it is missing or not finite, or a new
        // one holding the current value. Children naming no parameter stay.
        const juce::ValueTree storedTree = juce::ValueTree::fromXml(*stored);
        juce::ValueTree tree(parameters.state.getType());
        tree.copyPropertiesAndChildrenFrom(storedTree, nullptr);
        std::unordered_set<juce::String> present;
        for (juce::ValueTree child : tree) {
            const juce::String id = child.getProperty(kIdProperty).toString();
            const juce::RangedAudioParameter* p = parameters.getParameter(id);
            if (p == nullptr)
                continue;
            present.insert(id);
            const juce::var* value = child.getPropertyPointer(kValueProperty);
            if (value == nullptr || !std::isfinite(static_cast<double>(*value)))
                child.setProperty(kValueProperty, plainValue(*p), nullptr);
        }
        for (juce::AudioProcessorParameter* ap : getParameters()) {
            const auto* p = dynamic_cast<const juce::RangedAudioParameter*>(ap);
            if (p == nullptr || present.count(p->paramID) != 0)
                continue;
            juce::ValueTree child(kParamType);
            child.setProperty(kIdProperty, p->paramID, nullptr);
            child.setProperty(kValueProperty, plainValue(*p), nullptr);
            tree.appendChild(child, nullptr);
        }
        parameters.replaceState(tree);

        if (keepSettings)
            for (int g = 0, k = 0; g < 2; ++g)
                for (int i = 0; i < settingsCounts[g]; ++i, ++k)
                    if (juce::RangedAudioParameter* p = settingsParams[g][i])
                        p->setValueNotifyingHost(kept[k]);
        forceUpdateRequested = true;
    }

    if (const juce::XmlElement* last = findChild(root, kLastLoadedTag)) {
        presetManager.bankNames[0] = last->getStringAttribute(kBank);
        presetManager.programNames[0] = last->getStringAttribute(kProgram);
        presetManager.isMulti = last->getBoolAttribute(kIsMulti, false);
        presetManager.isFactory = last->getBoolAttribute(kIsFactory, false);
        if (presetManager.isMulti)
            for (int part = 1; part < kNumParts; ++part) {
                presetManager.bankNames[part] = last->getStringAttribute(kBank + partSuffix(part));
                presetManager.programNames[part] = last->getStringAttribute(kProgram + partSuffix(part));
            }
    }

    if (const juce::XmlElement* editor = findChild(root, kEditorTag)) {
        auto copy = std::make_unique<juce::XmlElement>(*editor);
        const juce::ScopedLock lock(editorXmlLock);
        editorXml = std::move(copy);
    }

    if (juce::RangedAudioParameter* soloOsc = pluginParams[DSPParams::kSoloOsc - DSPParams::kFirstPlugin])
        soloOsc->setValueNotifyingHost(0.0f);
    saveParamsToLastLoaded();
    guiRefreshRequested = true;
}

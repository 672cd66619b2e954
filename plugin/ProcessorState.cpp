// Saving and restoring the processor's whole state: the container the host
// keeps with its project and the preset files carry (see StateBlob.h).
#include "plugin/PluginProcessor.h"

#include "plugin/StateBlob.h"
#include "plugin/StateRoom.h"
#include "ui/editor/PluginEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <unordered_map>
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

// A restored bank or program name: none for a text no name can be.
juce::String restoredName(const juce::String& text) {
    return text.getNumBytesAsUTF8() <= static_cast<std::size_t>(sv1state::kMaxNameBytes) ? text : juce::String();
}

bool isEditorAttribute(const juce::String& name) {
    for (const char* own : sv1state::kEditorAttributes)
        if (name == own)
            return true;
    return false;
}

// The parameter tree a restore hands to the framework, made from the stored
// one. The framework's replaceState resets every parameter the new tree
// lacks to its default, and takes a value that is no number as one. So the
// tree gives every parameter an element: the stored one, its value kept
// where it is missing or not finite, or a new one holding the current
// value. Of two elements naming one parameter the framework takes the later.
// Everything else the stored tree holds stays as far as the tree's share of
// a saved state's room allows (plugin/StateRoom.h), in the order it came:
// its attributes one by one, its other children whole, what a parameter's
// element holds beside its id and value all of it or none.
juce::ValueTree restoredTree(PluginProcessor& processor, const juce::XmlElement& stored) {
    juce::AudioProcessorValueTreeState& parameters = processor.parameters;
    const int maxAttributes = sv1state::kTextLimits.maxAttributes;
    sv1state::Room room = sv1state::treeRoom(static_cast<int>(processor.getParameters().size()));
    juce::ValueTree tree(parameters.state.getType());
    for (int i = 0; i < stored.getNumAttributes() && tree.getNumProperties() < maxAttributes; ++i) {
        const juce::String& name = stored.getAttributeName(i);
        const juce::String& value = stored.getAttributeValue(i);
        if (!tree.hasProperty(name) && room.take(sv1state::costOf(name, value)))
            tree.setProperty(name, value, nullptr);
    }

    std::unordered_map<juce::String, const juce::XmlElement*> lastOfParameter;
    for (const juce::XmlElement* child : stored.getChildIterator())
        if (!child->isTextElement())
            if (const juce::String id = child->getStringAttribute(kIdProperty); parameters.getParameter(id) != nullptr)
                lastOfParameter[id] = child;

    // What a parameter's plain element is written with.
    const std::string plainNames[] = {kParamType.toString().toStdString(), kIdProperty.toString().toStdString(),
                                      kValueProperty.toString().toStdString()};
    std::unordered_set<juce::String> present;
    for (const juce::XmlElement* child : stored.getChildIterator()) {
        if (child->isTextElement())
            continue;
        const juce::String id = child->getStringAttribute(kIdProperty);
        const juce::RangedAudioParameter* p = parameters.getParameter(id);
        if (p == nullptr || lastOfParameter[id] != child) {
            if (room.take(sv1state::costOf(*child)))
                tree.appendChild(juce::ValueTree::fromXml(*child), nullptr);
            continue;
        }
        present.insert(id);
        const double value = child->getStringAttribute(kValueProperty).getDoubleValue();
        const juce::var kept = child->hasAttribute(kValueProperty) && std::isfinite(value)
                                   ? juce::var(value)
                                   : juce::var(static_cast<double>(plainValue(*p)));
        juce::ValueTree plain(kParamType);
        plain.setProperty(kIdProperty, p->paramID, nullptr);
        plain.setProperty(kValueProperty, kept, nullptr);

        // The parameter's own element, with what it holds beside its id and
        // value where that fits.
        bool more = child->getTagName() != kParamType.toString() || child->getFirstChildElement() != nullptr;
        const int attributes = more ? 0 : child->getNumAttributes();
        more = more || attributes > 2;
        for (int i = 0; i < attributes && !more; ++i)
            more = child->getAttributeName(i) != kIdProperty.toString() &&
                   child->getAttributeName(i) != kValueProperty.toString();
        if (!more) {
            tree.appendChild(plain, nullptr);
            continue;
        }
        juce::ValueTree element = juce::ValueTree::fromXml(*child);
        element.setProperty(kIdProperty, p->paramID, nullptr);
        element.setProperty(kValueProperty, kept, nullptr);
        while (element.getNumProperties() > maxAttributes)
            element.removeProperty(element.getPropertyName(element.getNumProperties() - 1), nullptr);
        sv1state::Cost extra = sv1state::costOf(*child);
        extra.elements -= 1;
        extra.names.erase(std::remove_if(extra.names.begin(), extra.names.end(),
                                         [&](const std::string& name) {
                                             return std::find(std::begin(plainNames), std::end(plainNames), name) !=
                                                    std::end(plainNames);
                                         }),
                          extra.names.end());
        tree.appendChild(room.take(extra) ? element : plain, nullptr);
    }

    for (juce::AudioProcessorParameter* ap : processor.getParameters()) {
        const auto* p = dynamic_cast<const juce::RangedAudioParameter*>(ap);
        if (p == nullptr || present.count(p->paramID) != 0)
            continue;
        juce::ValueTree child(kParamType);
        child.setProperty(kIdProperty, p->paramID, nullptr);
        child.setProperty(kValueProperty, plainValue(*p), nullptr);
        tree.appendChild(child, nullptr);
    }
    return tree;
}

// The stored editor element's attributes taken into element: the editor's
// own as the numbers it reads them as, others as far as the editor element's
// share of a saved state's room allows (its children are never written).
void restoreEditorAttributes(const juce::XmlElement& stored, juce::XmlElement& element) {
    sv1state::Room room = sv1state::editorRoom();
    const int foreignBound =
        sv1state::kTextLimits.maxAttributes - static_cast<int>(std::size(sv1state::kEditorAttributes));
    int foreign = 0;
    for (int i = 0; i < stored.getNumAttributes(); ++i) {
        const juce::String& name = stored.getAttributeName(i);
        const juce::String& value = stored.getAttributeValue(i);
        if (element.hasAttribute(name))
            continue; // of two of one name, the first
        if (isEditorAttribute(name)) {
            element.setAttribute(name, value.getIntValue());
        } else if (foreign < foreignBound && room.take(sv1state::costOf(name, value))) {
            element.setAttribute(name, value);
            ++foreign;
        }
    }
}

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

        parameters.replaceState(restoredTree(*this, *stored));

        if (keepSettings)
            for (int g = 0, k = 0; g < 2; ++g)
                for (int i = 0; i < settingsCounts[g]; ++i, ++k)
                    if (juce::RangedAudioParameter* p = settingsParams[g][i])
                        p->setValueNotifyingHost(kept[k]);
        forceUpdateRequested = true;
    }

    if (const juce::XmlElement* last = findChild(root, kLastLoadedTag)) {
        presetManager.bankNames[0] = restoredName(last->getStringAttribute(kBank));
        presetManager.programNames[0] = restoredName(last->getStringAttribute(kProgram));
        presetManager.isMulti = last->getBoolAttribute(kIsMulti, false);
        presetManager.isFactory = last->getBoolAttribute(kIsFactory, false);
        if (presetManager.isMulti)
            for (int part = 1; part < kNumParts; ++part) {
                presetManager.bankNames[part] = restoredName(last->getStringAttribute(kBank + partSuffix(part)));
                presetManager.programNames[part] = restoredName(last->getStringAttribute(kProgram + partSuffix(part)));
            }
    }

    if (const juce::XmlElement* editor = findChild(root, kEditorTag)) {
        auto copy = std::make_unique<juce::XmlElement>(kEditorTag);
        restoreEditorAttributes(*editor, *copy);
        const juce::ScopedLock lock(editorXmlLock);
        editorXml = std::move(copy);
    }

    if (juce::RangedAudioParameter* soloOsc = pluginParams[DSPParams::kSoloOsc - DSPParams::kFirstPlugin])
        soloOsc->setValueNotifyingHost(0.0f);
    saveParamsToLastLoaded();
    guiRefreshRequested = true;
}

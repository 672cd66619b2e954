/*
 * Reads and writes controller-map files. read loads a bounded regular file, and readText sends its
 * bytes through the checked-text gate. It then gathers each VALUE element's name and val into a
 * map, and looks up every ccMapKey in controller and slot order, keeping values that isUsable
 * accepts. document builds the same layout, write hands its text to the replacing writer, and
 * describe turns a failed result into a sentence for the user.
 */
#include "plugin/ControllerMapFile.h"

#include "plugin/CheckedText.h"
#include "plugin/ControllerMap.h"
#include "plugin/FileRead.h"
#include "plugin/FileWrite.h"
#include "plugin/Settings.h"

#include <map>

namespace ccmapfile {

using sv1settings::kNameAttribute;
using sv1settings::kPropertiesTag;
using sv1settings::kValueAttribute;
using sv1settings::kValueTag;

ReadResult read(const juce::File& file, const std::function<bool(const juce::String&)>& isUsable,
                std::vector<Mapping>& out) {
    out.clear();
    juce::MemoryBlock bytes;
    // Each read status has its own case: only ok goes on to the parse.
    switch (sv1file::readRegularFile(file, static_cast<std::size_t>(kMaxFileBytes), bytes)) {
    case sv1file::ReadStatus::ok: break;
    case sv1file::ReadStatus::unreadable: return ReadResult::unreadable;
    case sv1file::ReadStatus::tooLarge: return ReadResult::tooLarge;
    }
    return readText(bytes.getData(), bytes.getSize(), isUsable, out);
}

ReadResult readText(const void* data, std::size_t size, const std::function<bool(const juce::String&)>& isUsable,
                    std::vector<Mapping>& out) {
    out.clear();
    // Checked again here because readText can also be called directly with bytes in memory.
    if (size > static_cast<std::size_t>(kMaxFileBytes))
        return ReadResult::tooLarge;
    const std::unique_ptr<juce::XmlElement> xml = sv1text::parseXml(static_cast<const char*>(data), size, kTextLimits);
    // Null covers both text the gate refuses and text with no element; a document whose root is
    // anything but PROPERTIES is refused as well.
    if (xml == nullptr || !xml->hasTagName(kPropertiesTag))
        return ReadResult::notAMapFile;

    // As a properties file reads it: a later value of a key replaces an
    // earlier one; keys are compared exactly.
    std::map<juce::String, juce::String> values;
    for (const juce::XmlElement* e : xml->getChildWithTagNameIterator(kValueTag)) {
        const juce::String name = e->getStringAttribute(kNameAttribute);
        // An element without a name is ignored: no ccMapKey is empty.
        if (name.isNotEmpty())
            values[name] = e->getStringAttribute(kValueAttribute);
    }
    for (int c = 0; c < ControllerMap::kNumControllers; ++c)
        for (int s = 0; s < ControllerMap::kNumSlots; ++s) {
            const auto found = values.find(sv1settings::ccMapKey(c, s));
            // An empty value is skipped before isUsable is asked about it.
            if (found != values.end() && found->second.isNotEmpty() && isUsable(found->second))
                out.push_back({c, s, found->second});
        }
    // A file that parses but holds no usable mapping still fails, as noMappings.
    return out.empty() ? ReadResult::noMappings : ReadResult::ok;
}

std::unique_ptr<juce::XmlElement> document(const std::vector<Mapping>& mappings) {
    auto root = std::make_unique<juce::XmlElement>(kPropertiesTag);
    for (const Mapping& m : mappings) {
        juce::XmlElement* e = root->createNewChildElement(kValueTag);
        // Two mappings with the same controller and slot give two elements with the same key, and
        // read keeps the later one.
        e->setAttribute(kNameAttribute, sv1settings::ccMapKey(m.controller, m.slot));
        e->setAttribute(kValueAttribute, m.parameterId);
    }
    return root;
}

bool write(const juce::File& file, const std::vector<Mapping>& mappings) {
    // The text the framework's own XML file writer makes (its header, its
    // layout), written safely.
    return sv1file::replaceFileWithText(file, document(mappings)->toString()).wasOk();
}

juce::String describe(ReadResult result) {
    switch (result) {
    case ReadResult::ok: return {};
    case ReadResult::unreadable: return "The file could not be read.";
    case ReadResult::tooLarge: return "The file is too large to be a controller map.";
    case ReadResult::notAMapFile: return "The file is not a controller map.";
    case ReadResult::noMappings: return "The file holds no mapping of a parameter of this instrument.";
    }
    // Reached only for a value outside the listed results.
    return {};
}

} // namespace ccmapfile

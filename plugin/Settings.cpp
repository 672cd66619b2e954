#include "plugin/Settings.h"

#include "plugin/CheckedText.h"
#include "plugin/FileRead.h"
#include "plugin/FileWrite.h"

#include <map>
#include <memory>

namespace sv1settings {

juce::String ccMapKey(int controller, int slot) {
    return "CCMap" + juce::String(controller) + "_" + juce::String(slot);
}

juce::PropertiesFile::Options options() {
    juce::PropertiesFile::Options o;
    o.applicationName = "Sorvane1";
    o.filenameSuffix = ".props";
    o.folderName = "Sorvane 1";
    o.osxLibrarySubFolder = "Application Support/Velmora";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 3000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = nullptr;
    return o;
}

namespace {

// What the framework's properties file is given: it keeps and reads the
// values but neither saves nor starts a save of its own.
juce::PropertiesFile::Options valuesOnly(juce::PropertiesFile::Options o) {
    o.doNotSave = true;
    o.millisecondsBeforeSaving = -1;
    return o;
}

// The file's text for these values, byte for byte what the framework's XML
// properties file writes: a "VALUE" element per key with the value as its
// "val" attribute, or as its child element when the value is an XML element.
juce::String document(const juce::StringPairArray& values) {
    juce::XmlElement doc(kPropertiesTag);
    for (int i = 0; i < values.size(); ++i) {
        juce::XmlElement* e = doc.createNewChildElement(kValueTag);
        e->setAttribute(kNameAttribute, values.getAllKeys()[i]);
        const juce::String& value = values.getAllValues()[i];
        // A value that is an XML element is stored as one (the reader gives
        // such an element back as its text); parsed as any outside text is.
        std::unique_ptr<juce::XmlElement> element;
        if (value.containsChar('<'))
            element = sv1text::parseXml(value.toRawUTF8(), value.getNumBytesAsUTF8(), kTextLimits);
        if (element != nullptr)
            e->addChildElement(element.release());
        else
            e->setAttribute(kValueAttribute, value);
    }
    return doc.toString();
}

// The settings file's document if it can be read and passes the checks,
// else null.
std::unique_ptr<juce::XmlElement> readChecked(const juce::File& file) {
    juce::MemoryBlock bytes;
    if (sv1file::readRegularFile(file, kMaxFileBytes, bytes) != sv1file::ReadStatus::ok)
        return nullptr;
    auto xml = sv1text::parseXml(static_cast<const char*>(bytes.getData()), bytes.getSize(), kTextLimits);
    return xml != nullptr && xml->hasTagName(kPropertiesTag) ? std::move(xml) : nullptr;
}

} // namespace

SettingsFile::SettingsFile(const Options& o)
    : juce::PropertiesFile(juce::File(), valuesOnly(o)),
      settingsFile(o.getDefaultFile()),
      mayWrite(!o.doNotSave),
      delayMs(o.millisecondsBeforeSaving) {
    if (!settingsFile.exists())
        return;
    // One read serves the check and the values.
    const std::unique_ptr<juce::XmlElement> xml = readChecked(settingsFile);
    if (xml == nullptr) {
        // Damaged: set aside, byte for byte, and the defaults taken. When
        // it cannot be moved, this instance keeps its settings in memory
        // only, so that the file stays as it was.
        const juce::File aside =
            settingsFile.getParentDirectory().getNonexistentChildFile(settingsFile.getFileName(), ".damaged", false);
        if (!settingsFile.moveFileTo(aside))
            mayWrite = false;
        return;
    }
    // The values as the framework's loader takes them (a later value of a
    // key replaces an earlier one; a value that is an element is kept as its
    // text), added at once: its loader compares every new key with every
    // key before it.
    std::map<juce::String, juce::String> values;
    for (const juce::XmlElement* e : xml->getChildWithTagNameIterator(kValueTag)) {
        const juce::String name = e->getStringAttribute(kNameAttribute);
        if (name.isEmpty())
            continue;
        const juce::XmlElement* child = e->getFirstChildElement();
        values[name] = child != nullptr ? child->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                        : e->getStringAttribute(kValueAttribute);
    }
    getAllProperties().addMap(values);
}

SettingsFile::~SettingsFile() {
    delayedSave.stopTimer();
    saveIfNeeded();
    // Whatever could not be written stays unwritten: the framework's
    // destructor must not try with its own writer.
    setNeedsToBeSaved(false);
}

bool SettingsFile::save() {
    const juce::ScopedLock lock(getLock());
    delayedSave.stopTimer();
    if (!mayWrite || settingsFile == juce::File() || !settingsFile.getParentDirectory().createDirectory())
        return false;
    if (sv1file::replaceFileWithText(settingsFile, document(getAllProperties())).failed())
        return false;
    setNeedsToBeSaved(false);
    return true;
}

bool SettingsFile::saveIfNeeded() {
    const juce::ScopedLock lock(getLock());
    return !needsToBeSaved() || save();
}

void SettingsFile::propertyChanged() {
    juce::PropertiesFile::propertyChanged(); // change message, marked as changed
    if (delayMs > 0)
        delayedSave.startTimer(delayMs);
    else if (delayMs == 0)
        saveIfNeeded();
}

void SettingsFile::DelayedSave::timerCallback() {
    stopTimer();
    file.saveIfNeeded();
}

Store::~Store() { user.reset(); }

void Store::setStorageParameters(const juce::PropertiesFile::Options& newOptions) {
    user.reset();
    storageOptions = newOptions;
}

SettingsFile* Store::getUserSettings() {
    if (user == nullptr)
        user = std::make_unique<SettingsFile>(storageOptions);
    return user.get();
}

bool Store::saveIfNeeded() { return user == nullptr || user->saveIfNeeded(); }

} // namespace sv1settings

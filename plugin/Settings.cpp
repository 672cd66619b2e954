#include "plugin/Settings.h"

#include "plugin/CheckedText.h"
#include "plugin/FileRead.h"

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

bool isSound(const juce::File& file) {
    if (!file.exists())
        return true;
    juce::MemoryBlock bytes;
    if (sv1file::readRegularFile(file, kMaxFileBytes, bytes) != sv1file::ReadStatus::ok)
        return false;
    const auto xml = sv1text::parseXml(static_cast<const char*>(bytes.getData()), bytes.getSize(),
                                       {kMaxFileBytes, sv1text::kMaxDepth});
    // The framework reads a file it cannot take as XML in its binary form
    // (compressed, even): only the XML form it writes passes.
    return xml != nullptr && xml->hasTagName("PROPERTIES");
}

juce::PropertiesFile::Options checkedOptions() {
    juce::PropertiesFile::Options o = options();
    const juce::File file = o.getDefaultFile();
    if (isSound(file))
        return o;
    const juce::File aside =
        file.getParentDirectory().getNonexistentChildFile(file.getFileName(), ".damaged", false);
    if (file.moveFileTo(aside))
        return o;
    // Neither readable nor movable: this instance keeps its settings in
    // memory only.
    o.folderName = juce::File::getSpecialLocation(juce::File::tempDirectory)
                       .getNonexistentChildFile("sv1-settings-unused", "", false)
                       .getFullPathName();
    o.doNotSave = true;
    return o;
}

} // namespace sv1settings

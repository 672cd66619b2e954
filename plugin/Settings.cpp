#include "plugin/Settings.h"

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

} // namespace sv1settings

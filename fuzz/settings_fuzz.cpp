// libFuzzer target: arbitrary bytes as the per-user settings file, opened
// as every new instance opens it, then read as the instance reads it.
#include "fuzz/fuzz_home.h"

#include "plugin/ControllerMap.h"
#include "plugin/Settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sv1fuzz::startInScratchHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const juce::File file = sv1settings::options().getDefaultFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithData(data, size);
    {
        sv1settings::Store settings;
        settings.setStorageParameters(sv1settings::options());
        sv1settings::SettingsFile* user = settings.getUserSettings();
        user->getValue(sv1settings::kMidiOutput);
        user->getBoolValue(sv1settings::kBackgroundAudio);
        user->getDoubleValue(sv1settings::kLayoutScale);
        for (int c = 0; c < ControllerMap::kNumControllers; ++c)
            for (int s = 0; s < ControllerMap::kNumSlots; ++s)
                user->getValue(sv1settings::ccMapKey(c, s));
    }
    // Whatever was set aside goes, for the next input.
    for (const juce::File& f : file.getParentDirectory().findChildFiles(juce::File::findFiles, false, "*.damaged"))
        f.deleteFile();
    return 0;
}

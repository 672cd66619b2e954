#include "tests/support/pluginhome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace sv1test {

juce::File home() {
    const char* h = std::getenv("HOME");
    return juce::File(juce::String::fromUTF8(h != nullptr ? h : ""));
}

juce::RangedAudioParameter& param(PluginProcessor& p, const juce::String& id) {
    juce::RangedAudioParameter* parameter = p.parameters.getParameter(id);
    if (parameter == nullptr)
        throw std::runtime_error(("no parameter " + id).toStdString());
    return *parameter;
}

void removeUserFiles() {
    // The test main points HOME at a fresh temporary folder; never touch a
    // real home folder.
    ASSERT_TRUE(home().getFullPathName().startsWith("/tmp/")) << home().getFullPathName();
    home().getChildFile("Sorvane 1").deleteRecursively();
    home().getChildFile(".config/Velmora").deleteRecursively();
}

} // namespace sv1test

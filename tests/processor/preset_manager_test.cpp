// The preset catalogue: user preset folder, bank scan, bank numbering and
// the paths built from bank and preset names.
#include "fixture.h"

using namespace sv1test;

namespace {

juce::File presetsRoot() { return home().getChildFile(".config/Velmora/Sorvane 1/Presets"); }

void writeFile(const juce::File& f, const juce::String& text) {
    ASSERT_TRUE(f.getParentDirectory().createDirectory());
    ASSERT_TRUE(f.replaceWithText(text));
}

juce::StringArray list(std::initializer_list<const char*> names) {
    juce::StringArray a;
    for (const char* n : names)
        a.add(juce::String::fromUTF8(n));
    return a;
}

} // namespace

TEST_F(ProcessorTest, ConstructionCreatesTheDataAndPresetFolders) {
    const auto pOwner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *pOwner;
    const PresetManager& pm = p.presetManager;
    EXPECT_TRUE(home().getChildFile(".config/Velmora/Sorvane 1").isDirectory());
    EXPECT_TRUE(presetsRoot().isDirectory());
    EXPECT_EQ(pm.userPresetsFolder, presetsRoot().getFullPathName());
    EXPECT_FALSE(pm.userPresetsFolder.endsWith("/"));
    EXPECT_EQ(pm.defaultUserBank, "User");
    EXPECT_EQ(pm.userBankNames, list({"User"}));
    // The six factory sound sets, then the three built-in banks.
    EXPECT_EQ(pm.numFactoryBanks, 9);
    EXPECT_EQ(pm.factoryBanks.size(), 3u);
    // The start-up sounds: the first factory program in the single part,
    // the init sound (no names) in the instruments.
    EXPECT_EQ(pm.bankNames[0], "Factory");
    EXPECT_EQ(pm.programNames[0], "First Light");
    for (int part = 1; part < 9; ++part) {
        EXPECT_EQ(pm.bankNames[part], "");
        EXPECT_EQ(pm.programNames[part], "");
    }
    EXPECT_FALSE(pm.isMulti);
    EXPECT_TRUE(pm.isFactory);
    EXPECT_TRUE(pm.isMultiCache.empty());
}

TEST_F(ProcessorTest, ScanListsBankFoldersWithPresetsInCodePointOrder) {
    const auto pOwner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *pOwner;
    PresetManager& pm = p.presetManager;
    const juce::File root = presetsRoot();
    struct Entry {
        const char* path;
        const char* content;
    };
    const Entry entries[] = {
        {"b/x.sv1", "bee"},
        {"A/x.sv1", "ay"},
        {"Zed/Lead.sv1", "zed"},
        // clang-format off
        {"\xc3\x9c" "ber/x.sv1", "umlaut"}, // U+00DC sorts after every ASCII letter
        // clang-format on
        {".hidden/x.sv1", "hidden bank"},
        {"C/.x.sv1", "hidden preset only"},
        {"D/readme.txt", "no preset"},
        {"E/sub/x.sv1", "preset one level too deep"},
        {"root.sv1", "preset of the User bank"},
    };
    for (const Entry& e : entries)
        writeFile(root.getChildFile(juce::String::fromUTF8(e.path)), e.content);
    ASSERT_TRUE(root.getChildFile("G").createDirectory()); // empty

    pm.scanPresetsFolder();
    // clang-format off
    EXPECT_EQ(pm.userBankNames, list({"User", "A", "Zed", "b", "\xc3\x9c" "ber"}));
    // clang-format on

    // A scan only reads: every file is still there with its content.
    for (const Entry& e : entries)
        EXPECT_EQ(root.getChildFile(juce::String::fromUTF8(e.path)).loadFileAsString(), e.content) << e.path;

    // Folders made or removed outside are seen at the next scan.
    ASSERT_TRUE(root.getChildFile("A").deleteRecursively());
    writeFile(root.getChildFile("B/y.sv1"), "new");
    pm.scanPresetsFolder();
    // clang-format off
    EXPECT_EQ(pm.userBankNames, list({"User", "B", "Zed", "b", "\xc3\x9c" "ber"}));
    // clang-format on
}

TEST_F(ProcessorTest, WithoutAUsablePresetFolderOnlyUserIsListed) {
    const auto pOwner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *pOwner;
    PresetManager& pm = p.presetManager;

    ASSERT_TRUE(presetsRoot().deleteRecursively());
    pm.scanPresetsFolder();
    EXPECT_EQ(pm.userBankNames, list({"User"}));

    // A system with no folder: no bank paths at all.
    pm.userPresetsFolder = {};
    pm.scanPresetsFolder();
    EXPECT_EQ(pm.userBankNames, list({"User"}));
    EXPECT_EQ(pm.getUserBankPath("User"), "");
    EXPECT_EQ(pm.getUserBankPath("Pads"), "");
    EXPECT_EQ(pm.getUserProgramPath("User", "x"), "");
}

TEST_F(ProcessorTest, APlainFileInThePlaceOfThePresetFolderIsLeftAlone) {
    writeFile(presetsRoot(), "the user's own file");
    const auto pOwner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *pOwner;
    EXPECT_EQ(presetsRoot().loadFileAsString(), "the user's own file");
    EXPECT_EQ(p.presetManager.userBankNames, list({"User"}));
}

TEST_F(ProcessorTest, BankAndPresetPaths) {
    const auto pOwner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *pOwner;
    const PresetManager& pm = p.presetManager;
    const juce::String root = presetsRoot().getFullPathName();
    EXPECT_EQ(pm.getUserBankPath("User"), root + "/");
    EXPECT_EQ(pm.getUserBankPath("Pads"), root + "/Pads/");
    EXPECT_EQ(pm.getUserBankPath("user"), root + "/user/"); // case matters: a subfolder
    EXPECT_EQ(pm.getUserBankPath("a..b"), root + "/a..b/");
    EXPECT_EQ(pm.getUserProgramPath("Pads", "A/B"), root + "/Pads/A B.sv1");
    EXPECT_EQ(pm.getUserProgramPath("User", "Bass 1"), root + "/Bass 1.sv1");
    EXPECT_EQ(pm.getUserProgramPath("Pads", "."), root + "/Pads/..sv1");
}

TEST_F(ProcessorTest, NamesThatCouldLeaveThePresetFolderAreRefused) {
    const auto pOwner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *pOwner;
    const PresetManager& pm = p.presetManager;
    for (const char* bank : {"", ".", "..", "a/b", "../Escape", "/etc", "Pads/"}) {
        SCOPED_TRACE(bank);
        EXPECT_FALSE(PresetManager::isValidBankName(bank));
        EXPECT_EQ(pm.getUserBankPath(bank), "");
        EXPECT_EQ(pm.getUserProgramPath(bank, "x"), "");
    }
    EXPECT_FALSE(PresetManager::isValidPresetName(""));
    EXPECT_EQ(pm.getUserProgramPath("Pads", ""), "");

    // A preset name can never leave its bank folder: its slashes become
    // blanks and the extension makes "." and ".." ordinary names.
    const juce::File pads = presetsRoot().getChildFile("Pads");
    for (const char* name : {"..", ".", "../../../../tmp/x", "/etc/passwd", "a/../../b", "~"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(PresetManager::isValidPresetName(name));
        const juce::File file(pm.getUserProgramPath("Pads", name));
        EXPECT_EQ(file.getParentDirectory(), pads);
        EXPECT_EQ(file.getFileExtension(), ".sv1");
    }
}

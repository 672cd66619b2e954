// sv1host snapshot on the built bundle: the editor opened by a host in a
// real window, shown as asked and read back from the X server.
#include "rig.h"

#include "ui/toolkit/SV1LookAndFeel.h"

using namespace sv1test;

namespace {

struct Snapshot {
    int exitCode = -1;
    juce::String output;
    juce::Image image;

    juce::Colour at(float designX, float designY, float scale) const {
        return image.getPixelAt(static_cast<int>(designX * scale), static_cast<int>(designY * scale));
    }
};

Snapshot snapshot(const juce::StringArray& options) {
    const juce::File out = home().getChildFile("snapshot.png");
    out.deleteFile();
    juce::StringArray command{SV1HOST_PATH, "snapshot", SV1_VST3_BUNDLE, "-o", out.getFullPathName()};
    command.addArray(options);
    Snapshot s;
    juce::ChildProcess host;
    if (!host.start(command))
        return s;
    s.output = host.readAllProcessOutput();
    if (!host.waitForProcessToFinish(60000))
        host.kill();
    s.exitCode = static_cast<int>(host.getExitCode());
    s.image = juce::ImageFileFormat::loadFrom(out);
    return s;
}

} // namespace

TEST_F(EditorTest, SnapshotsShowTheFrameAndTheSinglePartsPagesInBothSkins) {
    struct Case {
        const char* skin;
        const char* scale;
        int width, height;
    };
    // At half size the host rounds the height up to keep the aspect ratio.
    const Case cases[] = {{"classic", "1", 1375, 805}, {"green", "1", 1375, 805},
                          {"classic", "0.5", 687, 403}, {"green", "0.5", 687, 403}};
    for (const Case& c : cases) {
        SCOPED_TRACE(juce::String(c.skin) + " " + c.scale);
        const Snapshot s = snapshot({"--skin", c.skin, "--scale", c.scale});
        ASSERT_EQ(s.exitCode, 0) << s.output;
        ASSERT_TRUE(s.image.isValid()) << s.output;
        EXPECT_EQ(s.image.getWidth(), c.width);
        EXPECT_EQ(s.image.getHeight(), c.height);
        const tul::UXColor* table = std::string(c.skin) == "green" ? JadelineSV1Colors : NormalSV1Colors;
        const float scale = static_cast<float>(c.width) / 1375.0f;
        EXPECT_EQ(s.at(300, 35, scale), drawn(table[5]));  // top bar
        EXPECT_EQ(s.at(300, 785, scale), drawn(table[5])); // bottom bar
        EXPECT_EQ(s.at(700, 527, scale), drawn(table[5])); // between the page areas
        EXPECT_EQ(s.at(700, 300, scale), drawn(table[2])); // the overview page
        EXPECT_EQ(s.at(700, 650, scale), drawn(table[2])); // the filter-envelope page
    }
}

TEST_F(EditorTest, SnapshotsShowTheClassicLookPartsAndPagesAsked) {
    const Snapshot plain = snapshot({});
    const Snapshot classic = snapshot({"--classic-look"});
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    ASSERT_EQ(classic.exitCode, 0) << classic.output;
    // The classic look changes the bottom bar's logo and nothing else.
    int logoDiffers = 0, elsewhere = 0;
    for (int y = 0; y < plain.image.getHeight(); ++y)
        for (int x = 0; x < plain.image.getWidth(); ++x)
            if (plain.image.getPixelAt(x, y) != classic.image.getPixelAt(x, y))
                ++(y >= 765 && x >= 617 && x < 757 ? logoDiffers : elsewhere);
    EXPECT_GT(logoDiffers, 0);
    EXPECT_EQ(elsewhere, 0);

    const Snapshot pages = snapshot({"--part", "3", "--upper", "osc1", "--lower", "lfos"});
    EXPECT_EQ(pages.exitCode, 0) << pages.output;
    EXPECT_EQ(pages.image.getWidth(), 1375);

    // A page the editor does not know: the editor says so and opens as it
    // would without the request.
    const Snapshot unknown = snapshot({"--upper", "bogus"});
    EXPECT_EQ(unknown.exitCode, 0);
    EXPECT_TRUE(unknown.output.contains("cannot show 'upper=bogus'")) << unknown.output;

    // Bad command lines.
    for (const juce::StringArray& bad : {juce::StringArray{"--skin", "blue"}, juce::StringArray{"--scale", "0.3"},
                                         juce::StringArray{"--part", "9"}, juce::StringArray{"--upper", "Main Page"},
                                         juce::StringArray{"--classic-look", "--classic-look"}})
        EXPECT_EQ(snapshot(bad).exitCode, 2) << bad.joinIntoString(" ");
}

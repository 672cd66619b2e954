// sv1host snapshot on the built bundle: the editor opened by a host in a
// real window, shown as asked and read back from the X server.
#include "viewrig.h"

#include "BinaryData.h"
#include "ui/toolkit/SV1LookAndFeel.h"

#include <cmath>
#include <cstdlib>
#include <vector>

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

// Two snapshots' pixels differ by more than the rounding of an edge's
// coverage: the rounded corners of the combo boxes come out one step apart
// depending on which repaint drew them last.
bool visiblyDiffers(juce::Colour a, juce::Colour b) {
    constexpr int kCoverageRounding = 2;
    return std::abs(a.getRed() - b.getRed()) > kCoverageRounding ||
           std::abs(a.getGreen() - b.getGreen()) > kCoverageRounding ||
           std::abs(a.getBlue() - b.getBlue()) > kCoverageRounding;
}

// The colour table of the skin a snapshot was asked for.
const tul::UXColor* skinColours(const std::string& skin) {
    return skin == "green" ? JadelineSV1Colors : NormalSV1Colors;
}

// Both skins at both sizes, the cases most snapshot tests run through.
struct SkinAndScale {
    const char* skin;
    const char* scale;
};
constexpr SkinAndScale kSkinsAndScales[] = {{"classic", "1"}, {"green", "1"}, {"classic", "0.5"}, {"green", "0.5"}};

} // namespace

TEST_F(EditorTest, SnapshotsShowTheFrameAndTheSinglePartsPagesInBothSkins) {
    struct Case {
        const char* skin;
        const char* scale;
        int width, height;
    };
    // At half size the host rounds the height up to keep the aspect ratio.
    const Case cases[] = {{"classic", "1", 1375, 805},
                          {"green", "1", 1375, 805},
                          {"classic", "0.5", 687, 403},
                          {"green", "0.5", 687, 403}};
    for (const Case& c : cases) {
        SCOPED_TRACE(juce::String(c.skin) + " " + c.scale);
        const Snapshot s = snapshot({"--skin", c.skin, "--scale", c.scale});
        ASSERT_EQ(s.exitCode, 0) << s.output;
        ASSERT_TRUE(s.image.isValid()) << s.output;
        EXPECT_EQ(s.image.getWidth(), c.width);
        EXPECT_EQ(s.image.getHeight(), c.height);
        const tul::UXColor* table = skinColours(c.skin);
        const float scale = static_cast<float>(c.width) / 1375.0f;
        EXPECT_EQ(s.at(10, 35, scale), drawn(table[5]));   // top bar, left of the browser
        EXPECT_EQ(s.at(300, 785, scale), drawn(table[5])); // bottom bar
        EXPECT_EQ(s.at(700, 527, scale), drawn(table[5])); // between the page areas
        EXPECT_EQ(s.at(745, 300, scale), drawn(table[2])); // the overview page, between its controls
        EXPECT_EQ(s.at(685, 580, scale), drawn(table[2])); // the filter-envelope page
    }
}

TEST_F(EditorTest, SnapshotsShowTheClassicLookPartsAndPagesAsked) {
    const Snapshot plain = snapshot({});
    const Snapshot classic = snapshot({"--classic-look"});
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    ASSERT_EQ(classic.exitCode, 0) << classic.output;
    // The classic look changes the bottom bar's logo and the overview page's
    // big wavetable knob, and nothing else.
    const juce::Rectangle<int> logo(617, 765, 140, 40), wavetableKnob(85 + 430, 70 + 270, 150, 175);
    int logoDiffers = 0, knobDiffers = 0, elsewhere = 0;
    for (int y = 0; y < plain.image.getHeight(); ++y)
        for (int x = 0; x < plain.image.getWidth(); ++x)
            if (visiblyDiffers(plain.image.getPixelAt(x, y), classic.image.getPixelAt(x, y)))
                ++(logo.contains(x, y) ? logoDiffers : wavetableKnob.contains(x, y) ? knobDiffers : elsewhere);
    EXPECT_GT(logoDiffers, 0);
    EXPECT_GT(knobDiffers, 0);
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
    for (const juce::StringArray& bad :
         {juce::StringArray{"--skin", "blue"}, juce::StringArray{"--scale", "0.3"}, juce::StringArray{"--part", "9"},
          juce::StringArray{"--upper", "Main Page"}, juce::StringArray{"--classic-look", "--classic-look"}})
        EXPECT_EQ(snapshot(bad).exitCode, 2) << bad.joinIntoString(" ");
}

TEST_F(EditorTest, SnapshotsShowTheDisplayPreviewInBothSkins) {
    for (const SkinAndScale& c : kSkinsAndScales) {
        SCOPED_TRACE(juce::String(c.skin) + " " + c.scale);
        const Snapshot s = snapshot({"--lower", "preview", "--skin", c.skin, "--scale", c.scale});
        ASSERT_EQ(s.exitCode, 0) << s.output;
        ASSERT_TRUE(s.image.isValid()) << s.output;
        const tul::UXColor* table = skinColours(c.skin);
        const float scale = static_cast<float>(s.image.getWidth()) / 1375.0f;
        // The lower area from (85, 535): the page, the spectrum display's
        // black margin, and the root field C3 of the playing surface.
        EXPECT_EQ(s.at(95, 635, scale), drawn(table[2]));
        EXPECT_EQ(s.at(110, 700, scale), juce::Colour(0xFF000000));
        const tul::UXColor root{0.3f * table[1].r + 0.7f * table[2].r, 0.3f * table[1].g + 0.7f * table[2].g,
                                0.3f * table[1].b + 0.7f * table[2].b, 1.0f};
        EXPECT_EQ(s.at(1070, 645, scale), drawn(root));
    }
}

// A finger on the preview's playing surface plays a note that the host reads
// back as the instrument's MIDI output.
TEST_F(EditorTest, ANoteOfThePlayingSurfaceReachesTheHostsMidiOutput) {
    const Snapshot s = snapshot({"--lower", "preview", "--press"});
    ASSERT_EQ(s.exitCode, 0) << s.output;
    juce::StringArray noteOns;
    for (const juce::String& line : juce::StringArray::fromLines(s.output))
        if (line.startsWith("midi out: 90 "))
            noteOns.add(line);
    ASSERT_EQ(noteOns.size(), 1) << s.output;
    const juce::StringArray bytes =
        juce::StringArray::fromTokens(noteOns[0].fromFirstOccurrenceOf(": ", false, false), false);
    ASSERT_EQ(bytes.size(), 3) << noteOns[0];
    EXPECT_GT(bytes[2].getHexValue32(), 0) << noteOns[0]; // a velocity: a note-on, not a note-off
}

// The frame with the top bar's browser on a built-in bank and its program
// list open over the window, in both skins.
TEST_F(EditorTest, SnapshotsShowTheBrowserOpenOnABuiltInBank) {
    for (const char* skin : {"classic", "green"}) {
        SCOPED_TRACE(skin);
        const Snapshot s = snapshot({"--skin", skin, "--preset", "7:3", "--open", "programs"});
        ASSERT_EQ(s.exitCode, 0) << s.output;
        ASSERT_TRUE(s.image.isValid()) << s.output;
        const tul::UXColor* table = skinColours(skin);
        // The list hangs below the program box (x 220 to 420) over the
        // pages, in the popup colour; beside it the page shows.
        EXPECT_EQ(s.image.getPixelAt(410, 300), drawn(table[15]));
        EXPECT_EQ(s.image.getPixelAt(745, 300), drawn(table[2])); // between the main page's controls
        // The bank box names the built-in bank: its text's ink.
        bool ink = false;
        for (int x = 36; x < 180 && !ink; ++x)
            ink = s.image.getPixelAt(x, 36) != s.image.getPixelAt(34, 36);
        EXPECT_TRUE(ink);
    }
    // A bank that does not exist: the editor says so and opens as it would
    // without the request. Bad command lines.
    const Snapshot unknown = snapshot({"--preset", "9:0"});
    EXPECT_EQ(unknown.exitCode, 0);
    EXPECT_TRUE(unknown.output.contains("cannot show 'preset=9:0'")) << unknown.output;
    for (const juce::StringArray& bad : {juce::StringArray{"--open", "presets"}, juce::StringArray{"--preset", "six"}})
        EXPECT_EQ(snapshot(bad).exitCode, 2) << bad.joinIntoString(" ");
}

// The developer's test pane of every widget (SV1_EDITOR_VIEW "upper=widgets"),
// in both skins: the artwork at the frames its state asks for.
TEST_F(EditorTest, SnapshotsOfTheWidgetPaneShowTheArtworkAtTheRightFrames) {
    auto sum = [](juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); };
    auto close = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) <= 4 && std::abs(a.getGreen() - b.getGreen()) <= 4 &&
               std::abs(a.getBlue() - b.getBlue()) <= 4;
    };
    auto centreOf = [](const char* png, int size) {
        const juce::Image image = juce::ImageFileFormat::loadFrom(png, static_cast<std::size_t>(size));
        return image.getPixelAt(image.getWidth() / 2, image.getHeight() / 2);
    };
    for (const char* skin : {"classic", "green"}) {
        SCOPED_TRACE(skin);
        const Snapshot s = snapshot({"--skin", skin, "--upper", "widgets"});
        ASSERT_EQ(s.exitCode, 0) << s.output;
        ASSERT_TRUE(s.image.isValid());
        const tul::UXColor* table = skinColours(skin);
        EXPECT_EQ(s.image.getPixelAt(600, 560), drawn(table[2])); // the pane's background

        // Knobs held at 0, 0.5 and 1: the pointer (white) at -140, 0 and +140
        // degrees from 12 o'clock, 12 pixels out from the strip's centre.
        const float centres[] = {137.5f, 222.5f, 307.5f};
        const float angles[] = {-140.0f, 1.0f, 140.0f};
        for (int knob = 0; knob < 3; ++knob)
            for (int a = 0; a < 3; ++a) {
                const float rad = juce::degreesToRadians(angles[a]);
                const int x = static_cast<int>(centres[knob] + 12.0f * std::sin(rad));
                const int y = static_cast<int>(142.5f - 12.0f * std::cos(rad));
                const int brightness = sum(s.image.getPixelAt(x, y));
                if (knob == a)
                    EXPECT_GT(brightness, 600) << knob;
                else
                    EXPECT_LT(brightness, 450) << knob << " " << a;
            }

        // LEDs: off, red, green and amber on.
        const juce::Colour off = s.image.getPixelAt(914, 424);
        const juce::Colour red = s.image.getPixelAt(914, 446);
        const juce::Colour green = s.image.getPixelAt(914, 468);
        const juce::Colour amber = s.image.getPixelAt(914, 490);
        EXPECT_LT(std::max({off.getRed(), off.getGreen(), off.getBlue()}), 80);
        EXPECT_GT(red.getRed(), red.getGreen() + 80);
        EXPECT_GT(green.getGreen(), green.getRed() + 80);
        EXPECT_GT(amber.getGreen(), 150);
        EXPECT_LT(amber.getBlue(), amber.getGreen() - 60);

        // Buttons: the normal image, and the pressed one where held down.
        EXPECT_TRUE(close(s.image.getPixelAt(820, 341),
                          centreOf(BinaryData::gray_horizontal_out_png, BinaryData::gray_horizontal_out_pngSize)));
        EXPECT_TRUE(close(s.image.getPixelAt(960, 341),
                          centreOf(BinaryData::gray_horizontal_in_png, BinaryData::gray_horizontal_in_pngSize)));
        EXPECT_TRUE(close(s.image.getPixelAt(1075, 350),
                          centreOf(BinaryData::red_round_out_png, BinaryData::red_round_out_pngSize)));
        EXPECT_TRUE(close(s.image.getPixelAt(1165, 350),
                          centreOf(BinaryData::red_round_in_png, BinaryData::red_round_in_pngSize)));
    }
    // Only the upper area takes the name.
    const Snapshot lower = snapshot({"--lower", "widgets"});
    EXPECT_TRUE(lower.output.contains("cannot show 'lower=widgets'")) << lower.output;
}

TEST_F(EditorTest, SnapshotsShowTheGraphicViewsWithTheVoicesOfHeldNotes) {
    const Snapshot idle = snapshot({"--views"});
    const Snapshot held = snapshot({"--views", "--hold", "60", "--hold", "64"});
    ASSERT_EQ(idle.exitCode, 0) << idle.output;
    ASSERT_EQ(held.exitCode, 0) << held.output;
    // The developer page covers both page areas; its views are black.
    EXPECT_EQ(idle.at(1200, 650, 1.0f), drawn(NormalSV1Colors[2]));
    EXPECT_EQ(idle.at(115, 125, 1.0f), juce::Colours::black); // the filter view's corner
    // The held notes' voices show in the filter curve and on the volume
    // envelope, nowhere outside the views.
    auto differing = [&](juce::Rectangle<int> area) {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += idle.image.getPixelAt(x, y) != held.image.getPixelAt(x, y);
        return n;
    };
    EXPECT_GT(differing({105, 120, 482, 255}), 0); // filter view
    EXPECT_GT(differing({530, 425, 405, 150}), 0); // volume-envelope view
    EXPECT_EQ(differing({100, 710, 1200, 50}), 0); // below the views

    for (const juce::StringArray& bad : {juce::StringArray{"--hold", "128"}, juce::StringArray{"--hold", "C3"}})
        EXPECT_EQ(snapshot(bad).exitCode, 2) << bad.joinIntoString(" ");
}

// Held notes go on sounding while the editor settles: the multi page's
// meters and voice LEDs show the instruments that play them, not those
// whose window leaves the note out.
TEST_F(EditorTest, SnapshotsOfTheMultiPageShowTheHeldNotesOnTheirColumns) {
    const Snapshot s = snapshot({"--part", "1", "--set", "MultiInstCount=0.143", "--set", "InstKeyLimitHigh_P2=0.4646",
                                 "--upper", "multi", "--hold", "60"});
    ASSERT_EQ(s.exitCode, 0) << s.output;
    ASSERT_TRUE(s.image.isValid()) << s.output;
    // The page from (85, 70); column k's meter (black where it shows
    // nothing) from x 105 + 146 k + 121, its lower part down to y 393; its
    // voice LED from (105 + 146 k + 108, 62).
    auto meterOf = [&](int column) { return s.at(85.0f + 105.0f + 146.0f * column + 124.0f, 370.0f, 1.0f); };
    auto ledOf = [&](int column) { return s.at(85.0f + 105.0f + 146.0f * column + 117.5f, 71.0f + 70.0f, 1.0f); };
    EXPECT_NE(meterOf(0), juce::Colours::black) << "column 0 plays the note";
    EXPECT_EQ(meterOf(1), juce::Colours::black) << "column 1's window leaves it out";
    const juce::Colour lit = ledOf(0), unlit = ledOf(1);
    EXPECT_GT(lit.getRed(), unlit.getRed() + 100) << lit.toString() << " " << unlit.toString();
}

// The wave-envelope, instrument and LFO pages as a host shows them with a
// note held, in both skins: each page's background and headers in its
// skin, the wave-envelope view's black frame, and the lower column's LED
// on the page shown.
TEST_F(EditorTest, SnapshotsShowTheLowerSoundPagesInBothSkinsWithANoteHeld) {
    const juce::StringArray multi{"--part", "3", "--set", "MultiMode=1", "--set", "MultiInstCount=0.43",
                                  "--hold", "60"};
    for (const char* skin : {"classic", "green"}) {
        SCOPED_TRACE(skin);
        auto shot = [&](const char* page) {
            juce::StringArray options(multi);
            options.addArray({"--skin", skin, "--lower", page});
            return snapshot(options);
        };
        const Snapshot waveEnv = shot("waveenv");
        const Snapshot instrument = shot("instrument");
        const Snapshot lfos = shot("lfos");
        for (const Snapshot* s : {&waveEnv, &instrument, &lfos}) {
            ASSERT_EQ(s->exitCode, 0) << s->output;
            ASSERT_TRUE(s->image.isValid()) << s->output;
        }
        const tul::UXColor* table = skinColours(skin);
        const juce::Colour background = drawn(table[2]);
        const juce::Colour header = background.overlaidWith(drawn({table[1].r, table[1].g, table[1].b, 0.8f}));
        // The lower area from (85, 535); its headers' bars at y 28 of the page.
        auto lower = [](const Snapshot& s, float x, float y) { return s.at(85.0f + x, 535.0f + y, 1.0f); };
        EXPECT_EQ(lower(waveEnv, 1115, 100), background) << "between the view and the time-mod knob";
        EXPECT_EQ(lower(waveEnv, 701, 51), juce::Colour(0xFF000000)) << "the view's frame";
        EXPECT_TRUE(near(lower(instrument, 900, 28), header));
        EXPECT_EQ(lower(lfos, 900, 28), background) << "between the two LFO headers";
        EXPECT_TRUE(near(lower(lfos, 1200, 28), header));
        // The lower column's LEDs from (62, 557), one button 55 apart: the
        // Wave Env LED lit on its page, dark on the instrument page.
        auto ledRed = [](const Snapshot& s, int button) {
            return s.at(71.5f, 562.0f + 55.0f * static_cast<float>(button), 1.0f).getRed();
        };
        EXPECT_GT(ledRed(waveEnv, 0), ledRed(instrument, 0) + 80);
        EXPECT_GT(ledRed(lfos, 3), ledRed(instrument, 3) + 80);
    }
}

// The sound pages of the single part and of an instrument with notes held:
// the live displays show the voices; nothing else on the pages changes.
TEST_F(EditorTest, SnapshotsOfTheSoundPagesShowTheVoicesOfHeldNotes) {
    struct Case {
        const char* part;
        const char* skin;
        const char* upper;
        const char* lower;
        std::vector<juce::Rectangle<int>> liveViews; // window pixels, scale 1
    };
    // Upper pages start at (85, 70), lower pages at (85, 535). The wavetable
    // list's outline may show the window's focus or pointer, whatever plays.
    const juce::Rectangle<int> wavetableList(85 + 430, 70 + 240, 150, 25);
    const Case cases[] = {
        {"0", "classic", "main", "filterenv", {{460, 120, 262, 175}, {885, 121, 390, 242}, {275, 595, 405, 150}}},
        {"1", "green", "osc2", "ampenv", {{460, 120, 262, 175}, {275, 595, 405, 150}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(juce::String(c.upper) + " part " + c.part);
        const juce::StringArray options{"--part", c.part, "--skin", c.skin, "--upper", c.upper, "--lower", c.lower};
        juce::StringArray holding = options;
        holding.addArray({"--hold", "60", "--hold", "67"});
        const Snapshot idle = snapshot(options);
        const Snapshot held = snapshot(holding);
        ASSERT_EQ(idle.exitCode, 0) << idle.output;
        ASSERT_EQ(held.exitCode, 0) << held.output;
        int inViews[3] = {}, elsewhere = 0;
        for (int y = 70; y < 765; ++y)
            for (int x = 85; x < 1375; ++x) {
                if (!visiblyDiffers(idle.image.getPixelAt(x, y), held.image.getPixelAt(x, y)))
                    continue;
                bool inView = false;
                for (std::size_t v = 0; v < c.liveViews.size(); ++v)
                    if (c.liveViews[v].contains(x, y)) {
                        ++inViews[v];
                        inView = true;
                    }
                elsewhere += inView || wavetableList.contains(x, y) ? 0 : 1;
            }
        for (std::size_t v = 0; v < c.liveViews.size(); ++v)
            EXPECT_GT(inViews[v], 0) << c.liveViews[v].toString();
        EXPECT_EQ(elsewhere, 0);
    }
}

// The global page over the wave editor, and the analyzer page, as a host
// shows them, in both skins and at both sizes.
TEST_F(EditorTest, SnapshotsShowTheGlobalWaveEditorAndAnalyzerPagesInBothSkins) {
    for (const SkinAndScale& c : kSkinsAndScales) {
        SCOPED_TRACE(juce::String(c.skin) + " " + c.scale);
        const Snapshot pages =
            snapshot({"--upper", "global", "--lower", "waveedit", "--skin", c.skin, "--scale", c.scale});
        const Snapshot analyzer = snapshot({"--lower", "analyzer", "--skin", c.skin, "--scale", c.scale});
        ASSERT_EQ(pages.exitCode, 0) << pages.output;
        ASSERT_EQ(analyzer.exitCode, 0) << analyzer.output;
        ASSERT_TRUE(pages.image.isValid() && analyzer.image.isValid());
        const tul::UXColor* table = skinColours(c.skin);
        const float scale = static_cast<float>(pages.image.getWidth()) / 1375.0f;
        const juce::Colour black(0xFF000000);
        // Upper area from (85, 70): the page, and the tuning list's rows at
        // the left of their first column; lower area from (85, 535): the
        // wave view's black area, and the spectrum display's margin.
        EXPECT_EQ(pages.at(95, 80, scale), drawn(table[2]));
        EXPECT_EQ(pages.at(818, 234, scale), black);
        EXPECT_EQ(pages.at(238, 588, scale), black);
        EXPECT_EQ(pages.at(700, 650, scale), drawn(table[2]));
        EXPECT_EQ(analyzer.at(110, 700, scale), black);
        EXPECT_EQ(analyzer.at(1000, 650, scale), drawn(table[2]));
    }
}

// The tool pages in the lower area, in both skins at full and half size:
// the page, its section header, and on the randomizer the red image of the
// first Mutate button.
TEST_F(EditorTest, SnapshotsShowTheToolPagesInBothSkins) {
    struct Page {
        const char* name;
        float headerX; // a point inside the header bar, in page design units
    };
    auto near = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) <= 2 && std::abs(a.getGreen() - b.getGreen()) <= 2 &&
               std::abs(a.getBlue() - b.getBlue()) <= 2;
    };
    // The lower page area starts at (85, 535) in the window.
    constexpr float kPageX = 85.0f, kPageY = 535.0f;
    for (const Page& page : {Page{"randomizer", 600.0f}, Page{"hardware", 200.0f}, Page{"calibration", 600.0f}})
        for (const char* skin : {"classic", "green"})
            for (const char* scale : {"1", "0.5"}) {
                SCOPED_TRACE(juce::String(page.name) + " " + skin + " " + scale);
                const Snapshot s = snapshot({"--lower", page.name, "--skin", skin, "--scale", scale});
                ASSERT_EQ(s.exitCode, 0) << s.output;
                ASSERT_TRUE(s.image.isValid());
                const float k = static_cast<float>(s.image.getWidth()) / 1375.0f;
                const tul::UXColor* table = skinColours(skin);
                const juce::Colour background = drawn(table[2]);
                tul::UXColor bar = table[1];
                bar.a = 0.8f;
                EXPECT_EQ(s.at(kPageX + 1240.0f, kPageY + 200.0f, k), background);
                EXPECT_TRUE(near(s.at(kPageX + page.headerX, kPageY + 27.0f, k), background.overlaidWith(drawn(bar))));
                if (std::string(page.name) == "randomizer" && std::string(scale) == "1") {
                    const juce::Image red = juce::ImageFileFormat::loadFrom(BinaryData::red_round_out_png,
                                                                            BinaryData::red_round_out_pngSize);
                    const juce::Colour centre = red.getPixelAt(red.getWidth() / 2, red.getHeight() / 2);
                    EXPECT_TRUE(near(s.at(kPageX + 52.0f, kPageY + 173.0f, k), centre));
                }
            }
}

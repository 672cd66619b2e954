/*
 * Tests the config store and the file layer beneath it. Group files are written under a fresh data
 * folder, loaded by Config::readStore into tul::sConfigCache with one ConfigCacheGroup per group
 * id, and then looked up and converted through Config's read and write calls. Each case checks the
 * cached entries together with what StdoutCapture collected, because the store reports bad lines
 * and bad files on standard output. The fixture must set the data folder before it binds the
 * store, and it clears the static cache so that no entries carry over between tests. The last
 * tests exercise CosFileManager's path and folder helpers and CosFile's raw reads, seeks and line
 * reads directly.
 */
#include "engine/config.h"
#include "engine/file.h"
#include "support/capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using sv1test::StdoutCapture;

namespace {

// A fresh data folder per test, and a bound, empty store.
class ConfigStore : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place, so tmpl then names the folder it created. A fatal
    // assert here stops gtest from running the test body.
    void SetUp() override {
        char tmpl[] = "/tmp/sv1-config-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_TRUE(CosFileManager::SetDataFolder(dir.c_str()));
        tul::Config::bindStore();
        // sConfigCache is static and still holds the previous test's entries; clearing it after
        // binding gives every group a count of 0, as the folder test checks.
        for (auto& g : tul::sConfigCache)
            g.clear();
    }
    // Removes the whole temporary data folder through the shell; the mkdtemp path holds no quote
    // that could break the single quoting.
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // Full path of a group file; the store's own messages name it relative to the data folder, as
    // config/group-<name>.
    std::string groupPath(const std::string& group) const { return dir + "/config/group-" + group; }
    void writeGroup(const std::string& group, const std::string& content) {
        // The mkdir result is ignored, since on every call after the first the folder already
        // exists. The ofstream truncates, and binary mode writes CR bytes exactly as given.
        mkdir((dir + "/config").c_str(), 0755);
        std::ofstream(groupPath(group), std::ios::binary) << content;
    }
    // Indexes the static cache without a bounds check; callers pass only the kConfig group
    // constants.
    static tul::ConfigCacheGroup& group(int id) { return tul::sConfigCache[id]; }
    // find returns null for an absent name, which is mapped to "<missing>" so results compare as
    // std::string.
    static std::string value(int id, const char* name) {
        const char* v = group(id).find(name);
        return v ? v : "<missing>";
    }

    std::string dir;
};

} // namespace

TEST_F(ConfigStore, ReadsLinesWithTheirNameAndValueRules) {
    // Names and values of 126 bytes are kept, and 127 bytes in either is rejected.
    const std::string name126(126, 'n'), value126(126, 'v');
    const std::string name127(127, 'N'), value127(127, 'V');
    writeGroup("audio", "Transpose\t3\n"
                        "Tuning\tWerckmeister III\n"
                        "Tuning\tPythagorean\n"
                        "Path\ta\tb\n"
                        "Crlf\tx\r\n"
                        "no tab on this line\n"
                        "\n" +
                            name127 + "\t1\n" + "Empty\t\n" + "\tnameless\n" + name126 + "\t" + value126 + "\n" +
                            "Long\t" + value127 + "\n");
    // A skipped line is echoed with its tab and its line feed.
    StdoutCapture out;
    tul::Config::readStore();
    // Only four lines are reported: the tabless line and the blank line are dropped without a
    // message.
    EXPECT_EQ(out.text(), "Skipping line: " + name127 + "\t1\n" + "Skipping line: Empty\t\n" +
                              "Skipping line: \tnameless\n" + "Skipping line: Long\t" + value127 + "\n");

    const tul::ConfigCacheGroup& audio = group(tul::kConfigAudio);
    // Six kept: Transpose, both Tuning lines, Path, Crlf and the 126-byte pair, in file order.
    ASSERT_EQ(audio.count, 6);
    EXPECT_STREQ(audio.entries[0].name, "Transpose");
    EXPECT_STREQ(audio.entries[0].value, "3");
    EXPECT_STREQ(audio.entries[3].value, "a\tb"); // a second tab stays in the value
    EXPECT_STREQ(audio.entries[4].value, "x");    // CRLF ends a line as LF does
    EXPECT_EQ(value(tul::kConfigAudio, name126.c_str()), value126);

    // Both "Tuning" lines are kept; every lookup finds the first.
    EXPECT_STREQ(audio.entries[2].value, "Pythagorean");
    // Preset text shows whether read wrote anything.
    char text[128] = "unchanged";
    EXPECT_TRUE(tul::Config::read(tul::kConfigAudio, "Tuning", text, sizeof text));
    EXPECT_STREQ(text, "Werckmeister III");
    int transpose = 0;
    EXPECT_TRUE(tul::Config::readInt(tul::kConfigAudio, "Transpose", transpose));
    EXPECT_EQ(transpose, 3);
}

// No line is lost to how the file ends its lines: an unended last line is
// kept, and an overlong line is skipped without ending the read.
TEST_F(ConfigStore, EveryLineThatFitsIsKept) {
    // Far beyond any line bound, so it must be skipped rather than split into further lines.
    const std::string huge(10000, 'x');
    // With a name and a tab, lines of kConfigMaxLineBytes before the line
    // feed (a CR counts) and one byte more.
    const std::string y(tul::kConfigMaxLineBytes - 3, 'y');
    // what labels the trace, content becomes the audio file, entries are the expected pairs in
    // order, printed is the expected standard output.
    struct Case {
        const char* what;
        std::string content;
        std::vector<std::pair<std::string, std::string>> entries;
        std::string printed;
    };
    // In "the longest lines", L (counting its CR) and M have exactly kConfigMaxLineBytes bytes
    // before the line feed, C and D have one more, and the unended N has kConfigMaxLineBytes
    // bytes. L, M and N fit but fail the name/value rules and are echoed with the CR dropped,
    // while C and D get this message, which carries no text.
    const std::string skipped = "Config::readStore: Line too long, skipped!\n";
    // clang-format off
    const Case cases[] = {
        {"last line unended", "SendCC\t1\nTimeSync\t1", {{"SendCC", "1"}, {"TimeSync", "1"}}, ""},
        {"CRLF", "Tuning\tJust C\r\nTranspose\t3\r\n", {{"Tuning", "Just C"}, {"Transpose", "3"}}, ""},
        {"CRLF, last line unended", "Tuning\tJust C\r\nTranspose\t3", {{"Tuning", "Just C"}, {"Transpose", "3"}}, ""},
        {"overlong line", "PidForCC7\t40\nHuge\t" + huge + "\nPidForCC1\t41\n", {{"PidForCC7", "40"}, {"PidForCC1", "41"}}, skipped},
        {"two overlong lines in a row", "A\t1\n" + huge + "\n" + huge + huge + "\r\nB\t2", {{"A", "1"}, {"B", "2"}},
         skipped + skipped},
        {"overlong unended last line", "A\t1\n" + huge, {{"A", "1"}}, skipped},
        {"the longest lines", "L\t" + y + "\r\nM\t" + y + "y\nC\t" + y + "y\r\nD\t" + y + "yy\nN\t" + y + "y", {},
         "Skipping line: L\t" + y + "\nSkipping line: M\t" + y + "y\n" + skipped + skipped + "Skipping line: N\t" + y + "y\n"},
        {"only a line end", "\r\n", {}, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the file, and a changed file replaces the group's entries, so
        // nothing carries over from the previous case.
        writeGroup("audio", c.content);
        StdoutCapture out;
        tul::Config::readStore();
        EXPECT_EQ(out.text(), c.printed);
        const tul::ConfigCacheGroup& audio = group(tul::kConfigAudio);
        // ASSERT ends the test on a count mismatch, so c.entries[i] is never indexed past its end.
        ASSERT_EQ(audio.count, static_cast<int>(c.entries.size()));
        for (int i = 0; i < audio.count; ++i) {
            EXPECT_EQ(audio.entries[i].name, c.entries[i].first);
            EXPECT_EQ(audio.entries[i].value, c.entries[i].second);
        }
    }

    // A CRLF file's tuning name matches the name it spells.
    writeGroup("audio", "Tuning\tVallotti\r\n");
    // The CR is stripped, so the value equals names[1] exactly and the index comes out as 1.
    tul::Config::readStore();
    const char* const names[] = {"Equal", "Vallotti"};
    int index = -1;
    EXPECT_TRUE(tul::Config::readIndexedString(tul::kConfigAudio, "Tuning", names, 2, index));
    EXPECT_EQ(index, 1);
}

TEST_F(ConfigStore, CreatesTheFolderAndKeepsGroupsWhoseFileIsGone) {
    bool isDir = false;
    // The fresh folder has no config folder until prepare creates it; FileExists takes a path
    // relative to the data folder.
    ASSERT_FALSE(CosFileManager::FileExists("config", isDir));
    tul::Config::prepare();
    ASSERT_TRUE(CosFileManager::FileExists("config", isDir));
    EXPECT_TRUE(isDir);
    for (const auto& g : tul::sConfigCache)
        EXPECT_EQ(g.count, 0);

    writeGroup("pitch", "PidForCC1\t40\nPidForCC2\t41\n");
    writeGroup("plexon", "FinalColor\t1\n");
    tul::Config::readStore();
    EXPECT_EQ(group(tul::kConfigPitch).count, 2);

    // A file that disappears leaves its group as it was; a file that changes
    // replaces its group's entries.
    ASSERT_EQ(unlink(groupPath("pitch").c_str()), 0);
    // pitch's file is gone, so both of its entries stay; plexon's file changed, so its one old
    // entry is replaced rather than added to.
    writeGroup("plexon", "GlobalOutOverride\t0\n");
    tul::Config::readStore();
    EXPECT_EQ(value(tul::kConfigPitch, "PidForCC2"), "41");
    EXPECT_EQ(group(tul::kConfigPlexon).count, 1);
    EXPECT_EQ(value(tul::kConfigPlexon, "FinalColor"), "<missing>");
}

TEST_F(ConfigStore, GroupFileThatCannotBeOpenedKeepsTheGroup) {
    writeGroup("midi", "TimeSync\t1\n");
    tul::Config::readStore();
    ASSERT_EQ(unlink(groupPath("midi").c_str()), 0);
    // Opening a folder fails with EISDIR; the message gives the errno and the full path, then the
    // relative name, and the group keeps TimeSync.
    ASSERT_EQ(mkdir(groupPath("midi").c_str(), 0755), 0); // a folder in the file's place

    StdoutCapture out;
    tul::Config::readStore();
    EXPECT_EQ(out.text(), "CosFile::open: open returns " + std::to_string(EISDIR) + " for " + groupPath("midi") +
                              "\nCannot open file config/group-midi!\n");
    EXPECT_EQ(value(tul::kConfigMidi, "TimeSync"), "1");
}

// A group file is read whole, once: the largest file read keeps its last
// line; one byte more, and the file is ignored whole, its group staying as
// it was, and standard output says why, as for the file's other messages
// (nothing goes to the engine's log). A file of many bad lines reports a
// few of them and how many more there were.
TEST_F(ConfigStore, AFileOverTheBoundIsIgnoredWhole) {
    const std::string last = "SendCC\t1\n";
    // fill plus last is exactly kConfigMaxFileBytes bytes; the empty lines are dropped silently,
    // so nothing is printed.
    const std::string fill(tul::kConfigMaxFileBytes - last.size(), '\n');
    writeGroup("midi", fill + last);
    {
        StdoutCapture out;
        tul::Config::readStore();
        EXPECT_EQ(out.text(), "");
    }
    EXPECT_EQ(group(tul::kConfigMidi).count, 1);
    EXPECT_EQ(value(tul::kConfigMidi, "SendCC"), "1");

    // Snapshot of the log ring, to prove the oversize message goes only to standard output.
    const std::string before = sv1test::logRingContents();
    // Eleven bytes over the bound: the whole file is ignored, so TimeSync never appears and SendCC
    // keeps its old entry.
    writeGroup("midi", "TimeSync\t1\n" + fill + last);
    {
        StdoutCapture out;
        tul::Config::readStore();
        EXPECT_EQ(out.text(), "Config::readStore: config/group-midi holds more than " +
                                  std::to_string(tul::kConfigMaxFileBytes) + " bytes, ignored!\n");
    }
    EXPECT_EQ(group(tul::kConfigMidi).count, 1);
    EXPECT_EQ(value(tul::kConfigMidi, "SendCC"), "1");
    EXPECT_EQ(value(tul::kConfigMidi, "TimeSync"), "<missing>");
    EXPECT_EQ(sv1test::logRingContents(), before);

    std::string bad;
    // Each bad line is 10 bytes and the file is still read whole, since TimeSync after them is
    // found. Only the first 16 are echoed, and the summary counts the rest: 100000 - 16 = 99984.
    for (int i = 0; i < 100000; ++i)
        bad += "\tnameless\n";
    writeGroup("midi", bad + "TimeSync\t1");
    StdoutCapture out;
    tul::Config::readStore();
    std::string expected;
    for (int i = 0; i < 16; ++i)
        expected += "Skipping line: \tnameless\n";
    EXPECT_EQ(out.text(), expected + "Config::readStore: 99984 more lines of config/group-midi skipped!\n");
    EXPECT_EQ(value(tul::kConfigMidi, "TimeSync"), "1");
}

TEST_F(ConfigStore, LinesBeyond1200AreIgnored) {
    // Key0 to Key1199 fill the group's kConfigEntries slots, and the remaining 50 lines are
    // dropped without an entry.
    std::ostringstream text;
    for (int i = 0; i < 1250; ++i)
        text << "Key" << i << '\t' << i << '\n';
    writeGroup("screen", text.str());
    tul::Config::readStore();
    EXPECT_EQ(group(tul::kConfigScreen).count, tul::kConfigEntries);
    EXPECT_EQ(value(tul::kConfigScreen, "Key1199"), "1199");
    EXPECT_EQ(value(tul::kConfigScreen, "Key1200"), "<missing>");
}

TEST_F(ConfigStore, SetEntryReplacesAppendsAndRefuses) {
    // A standalone group, so sConfigCache is left untouched.
    auto g = std::make_unique<tul::ConfigCacheGroup>();
    {
        StdoutCapture out;
        // A null name and a null value are refused with the same message.
        EXPECT_FALSE(g->setEntry(nullptr, "1"));
        EXPECT_FALSE(g->setEntry("Name", nullptr));
        EXPECT_EQ(out.text(), "ConfigCacheGroup::setEntry: Empty name or value!\n"
                              "ConfigCacheGroup::setEntry: Empty name or value!\n");
    }
    // Texts longer than 127 characters are cut, and the cut name is the key.
    const std::string longName(200, 'a'), longValue(200, 'b');
    // Both texts are cut to 127 characters. The second call's 200-character name cuts to the same
    // key, so it replaces the value and count stays 1.
    EXPECT_TRUE(g->setEntry(longName.c_str(), longValue.c_str()));
    EXPECT_EQ(std::string(g->entries[0].name), std::string(127, 'a'));
    EXPECT_EQ(std::string(g->entries[0].value), std::string(127, 'b'));
    EXPECT_TRUE(g->setEntry(longName.c_str(), "short"));
    EXPECT_EQ(g->count, 1);
    EXPECT_STREQ(g->entries[0].value, "short");

    // One entry already exists, so this fills all kConfigEntries slots. A new name is then
    // refused, while replacing the existing K7 still succeeds.
    for (int i = 1; i < tul::kConfigEntries; ++i)
        ASSERT_TRUE(g->setEntry(("K" + std::to_string(i)).c_str(), "x"));
    StdoutCapture out;
    EXPECT_FALSE(g->setEntry("OneTooMany", "1"));
    EXPECT_TRUE(g->setEntry("K7", "replaced"));
    EXPECT_EQ(out.text(), "ConfigCacheGroup::setEntry: No entries left for name OneTooMany!\n");
    EXPECT_STREQ(g->find("K7"), "replaced");
    EXPECT_EQ(g->count, tul::kConfigEntries);
}

TEST_F(ConfigStore, AccessOperationsConvertAndFormat) {
    using tul::Config;
    // writeInt stores decimal text and writeFloat stores three decimals, so 442.25 becomes
    // "442.250".
    const int audio = tul::kConfigAudio;
    EXPECT_TRUE(Config::writeInt(audio, "Int", -7));
    EXPECT_TRUE(Config::writeFloat(audio, "Float", 442.25f));
    EXPECT_TRUE(Config::write(audio, "Text", "Vallotti"));
    EXPECT_EQ(value(audio, "Int"), "-7");
    EXPECT_EQ(value(audio, "Float"), "442.250");

    struct IntCase {
        const char* text;
        int expected;
    };
    // Every case reads as found. Empty or non-numeric text gives 0, leading digits are parsed up
    // to the first other character, a trailing CR is ignored, and out-of-range numbers clamp to
    // INT_MAX or INT_MIN. v starts at 1234 so an untouched output would show.
    for (const IntCase& c : {IntCase{"", 0}, IntCase{"abc", 0}, IntCase{"42xyz", 42}, IntCase{"-12", -12},
                             IntCase{"3\r", 3}, IntCase{"99999999999", INT_MAX}, IntCase{"-99999999999", INT_MIN}}) {
        group(audio).setEntry("Case", c.text);
        int v = 1234;
        EXPECT_TRUE(Config::readInt(audio, "Case", v));
        EXPECT_EQ(v, c.expected) << c.text;
    }
    // An empty value also reads as found, as 0.0.
    group(audio).setEntry("Case", "");
    float f = 5.0f;
    EXPECT_TRUE(Config::readFloat(audio, "Case", f));
    EXPECT_EQ(f, 0.0f);
    EXPECT_TRUE(Config::readFloat(audio, "Float", f));
    EXPECT_EQ(f, 442.25f);

    const char* const names[] = {"Equal", "Vallotti", "Rameau"};
    int idx = -1;
    EXPECT_TRUE(Config::readIndexedString(audio, "Text", names, 3, idx));
    EXPECT_EQ(idx, 1);
    idx = -1;
    // "-7" matches no name, yet the call returns true with index 0, the same result as a match on
    // names[0].
    EXPECT_TRUE(Config::readIndexedString(audio, "Int", names, 3, idx));
    EXPECT_EQ(idx, 0); // no match

    // A missing name leaves every output as it was.
    int i = 77;
    // Every output is preset, so any write by a failed lookup would show.
    float g = 7.5f;
    char text[16] = "keep";
    idx = 2;
    EXPECT_FALSE(Config::readInt(audio, "Missing", i));
    EXPECT_FALSE(Config::readFloat(audio, "Missing", g));
    EXPECT_FALSE(Config::read(audio, "Missing", text, sizeof text));
    EXPECT_FALSE(Config::readIndexedString(audio, "Missing", names, 3, idx));
    EXPECT_EQ(i, 77);
    EXPECT_EQ(g, 7.5f);
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(idx, 2);

    // read cuts to the caller's buffer.
    char small[4];
    // small holds 3 characters and the terminator, so "Vallotti" is cut to "Val".
    EXPECT_TRUE(Config::read(audio, "Text", small, sizeof small));
    EXPECT_STREQ(small, "Val");
}

TEST_F(ConfigStore, OperationsOnAnUnboundStoreOrBadGroupReportAndDoNothing) {
    using tul::Config;
    const char* const names[] = {"Equal"};
    // Runs all seven operations; each must fail, print its own "Bad group id" line in call order
    // and leave every output unchanged.
    auto runAll = [&](int groupId) {
        char text[16] = "keep";
        int i = 5, idx = 5;
        float f = 5.0f;
        EXPECT_FALSE(Config::read(groupId, "Transpose", text, sizeof text));
        EXPECT_FALSE(Config::readInt(groupId, "Transpose", i));
        EXPECT_FALSE(Config::readFloat(groupId, "Transpose", f));
        EXPECT_FALSE(Config::readIndexedString(groupId, "Tuning", names, 1, idx));
        EXPECT_FALSE(Config::write(groupId, "Transpose", "1"));
        EXPECT_FALSE(Config::writeInt(groupId, "Transpose", 1));
        EXPECT_FALSE(Config::writeFloat(groupId, "Transpose", 1.0f));
        EXPECT_STREQ(text, "keep");
        // Both i and idx start at 5, so a sum of 10 means neither was touched.
        EXPECT_EQ(i + idx, 10);
        EXPECT_EQ(f, 5.0f);
    };
    auto expected = [](int groupId) {
        std::string s;
        for (const char* op : {"read", "readInt", "readFloat", "readIndexedString", "write", "writeInt", "writeFloat"})
            s += std::string("Config::") + op + ": Bad group id " + std::to_string(groupId) + "\n";
        return s;
    };
    {
        StdoutCapture out;
        runAll(7);
        runAll(-1);
        EXPECT_EQ(out.text(), expected(7) + expected(-1));
    }
    // Clearing both of these unbinds the store; kConfigAudio then counts as a bad id and writes
    // never reach the cache.
    tul::gConfig = false;
    tul::ConfigCacheGroup::ConfigCache = nullptr;
    StdoutCapture out;
    runAll(tul::kConfigAudio);
    EXPECT_EQ(out.text(), expected(tul::kConfigAudio));
    EXPECT_EQ(group(tul::kConfigAudio).count, 0);
    // Drains the capture before rebinding.
    out.text();
    // Rebinding restores the store for any later code; SetUp also binds it for each fixture test.
    tul::Config::bindStore();
}

TEST_F(ConfigStore, ConcurrentPreparationsNeverShowAHalfReadGroup) {
    std::string text;
    // 200 filler lines before Transpose make each re-read longer, and a group seen mid-read would
    // lack its last entry.
    for (int i = 0; i < 200; ++i)
        text += "Filler" + std::to_string(i) + "\t0\n";
    writeGroup("audio", text + "Transpose\t3\n");
    tul::Config::readStore();

    // One instance re-reads the files while another looks a name up; with an
    // unguarded store the reader would find the group emptied mid-read.
    std::atomic<bool> done{false};
    // 300 prepare calls on a second thread while this thread reads in a loop until done is set.
    std::thread preparer([&] {
        for (int i = 0; i < 300; ++i)
            tul::Config::prepare();
        done = true;
    });
    int misses = 0, lookups = 0;
    while (!done) {
        int v = 0;
        // A failed lookup or any value but 3 counts as a miss.
        if (!tul::Config::readInt(tul::kConfigAudio, "Transpose", v) || v != 3)
            ++misses;
        ++lookups;
    }
    preparer.join();
    // Confirms that the reader loop ran at least once.
    EXPECT_GT(lookups, 0);
    EXPECT_EQ(misses, 0);
}

TEST(ConfigFiles, FullPathsAreRelativeToTheDataFolder) {
    // The folder need not exist; only path building is tested. This sets the global data folder
    // that fixture tests later replace.
    ASSERT_TRUE(CosFileManager::SetDataFolder("/data/Velmora/Sorvane 1"));
    char a[CosFileManager::kPathSize], b[CosFileManager::kPathSize];
    EXPECT_TRUE(CosFileManager::MakeFullPath("config", a));
    // A leading slash on the relative part is not doubled.
    EXPECT_TRUE(CosFileManager::MakeFullPath("/config", b));
    EXPECT_STREQ(a, "/data/Velmora/Sorvane 1/config");
    EXPECT_STREQ(b, a);

    // A path that does not fit is refused rather than cut to another name.
    EXPECT_FALSE(CosFileManager::MakeFullPath(std::string(1000, 'x').c_str(), a));
    // An over-long path is also refused by FileExists.
    bool isDir = true;
    EXPECT_FALSE(CosFileManager::FileExists(std::string(1000, 'x').c_str(), isDir));
    // Both refused calls leave the earlier data folder in place, as the next two checks show.
    EXPECT_FALSE(CosFileManager::SetDataFolder(std::string(1024, 'y').c_str()));
    EXPECT_FALSE(CosFileManager::SetDataFolder(""));
    EXPECT_TRUE(CosFileManager::MakeFullPath("config", a));
    EXPECT_STREQ(a, "/data/Velmora/Sorvane 1/config");
}

TEST(ConfigFiles, DefaultDataFolderFollowsHome) {
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    char out[CosFileManager::kPathSize];
    // The default folder is a fixed subpath under HOME.
    ASSERT_TRUE(CosFileManager::DefaultDataFolder(out));
    EXPECT_EQ(std::string(out), std::string(home) + "/.config/Velmora/Sorvane 1");
}

TEST_F(ConfigStore, MakeDirCreatesParentsAndNeverDeletesAFile) {
    bool isDir = false;
    // Intermediate folders are created, and an existing folder counts as success.
    EXPECT_TRUE(CosFileManager::MakeDir("a/b/c"));
    ASSERT_TRUE(CosFileManager::FileExists("a/b/c", isDir));
    EXPECT_TRUE(isDir);
    EXPECT_TRUE(CosFileManager::MakeDir("a/b")); // already there

    // A regular file where MakeDir expects a folder.
    std::ofstream(dir + "/plain") << "user data";
    StdoutCapture out;
    EXPECT_FALSE(CosFileManager::MakeDir("plain"));
    // A path below the file is refused with the same message naming the file, and the file's
    // content survives.
    EXPECT_FALSE(CosFileManager::MakeDir("plain/sub"));
    EXPECT_EQ(out.text(), "CosDir::MakeDir: " + dir + "/plain exists and is not a folder!\n" +
                              "CosDir::MakeDir: " + dir + "/plain exists and is not a folder!\n");
    std::string content;
    std::getline(std::ifstream(dir + "/plain"), content);
    EXPECT_EQ(content, "user data");

    // A missing path leaves isDir as it was.
    isDir = true;
    EXPECT_FALSE(CosFileManager::FileExists("missing", isDir));
    EXPECT_TRUE(isDir); // unchanged
}

TEST_F(ConfigStore, FileReadsSeeksAndReportsAClosedFile) {
    CosFile f;
    {
        StdoutCapture out;
        char buf[8];
        // A default CosFile is not open: read, the seeks and tell return -1 and isEOF returns
        // false, each with a message.
        EXPECT_EQ(f.read(buf, 8), -1);
        EXPECT_EQ(f.seekSet(0), -1);
        EXPECT_EQ(f.seekCur(0), -1);
        EXPECT_EQ(f.tell(), -1);
        EXPECT_FALSE(f.isEOF());
        // close on an unopened file prints nothing, and opening a missing file reports ENOENT.
        f.close();
        f.open((dir + "/nothing").c_str());
        EXPECT_EQ(out.text(), "CosFile::read: File not open!\nCosFile::seekSet: File not open!\n"
                              "CosFile::seekCur: File not open!\nCosFile::tell: File not open!\n"
                              "CosFile::isEOF: File not open!\n"
                              "CosFile::open: open returns " +
                                  std::to_string(ENOENT) + " for " + dir + "/nothing\n");
        EXPECT_FALSE(f.isOpen());
    }
    std::ofstream(dir + "/lines", std::ios::binary) << "one\ntwo\n";
    f.open((dir + "/lines").c_str());
    ASSERT_TRUE(f.isOpen());
    char line[CosFile::kLineBufferSize];
    int length = 0;
    EXPECT_FALSE(f.isEOF());
    // isEOF peeks ahead and restores the position, so tell is still 0.
    EXPECT_EQ(f.tell(), 0); // isEOF restores the position
    // The line keeps its line feed, and length counts it: 4 for "one\n".
    ASSERT_NE(f.readLine(line, &length), nullptr);
    EXPECT_STREQ(line, "one\n");
    EXPECT_EQ(length, 4);
    EXPECT_EQ(f.tell(), 4);
    // seekCur returns the new position, 4 + 2 = 6, and the read then gets only the 2 bytes left,
    // "o\n".
    EXPECT_EQ(f.seekCur(2), 6);
    EXPECT_EQ(f.read(line, 100), 2);
    EXPECT_TRUE(f.isEOF());
    // Seeking back to 4 makes "two\n" readable again, after which readLine returns null at the
    // end.
    EXPECT_EQ(f.seekSet(4), 4);
    EXPECT_STREQ(f.readLine(line), "two\n");
    EXPECT_TRUE(f.isEOF());
    EXPECT_EQ(f.readLine(line), nullptr);
}

TEST_F(ConfigStore, LinesUpToTheBufferFitAndLongerOnesAreSkipped) {
    // The longest line that fits ends within the first kLineBufferSize - 1
    // bytes read; one byte more and it is skipped, the next line read.
    const int longest = CosFile::kLineBufferSize - 2;
    // With its line feed the longest line takes kLineBufferSize - 1 bytes, leaving room for the
    // terminator. A CR counts toward the limit but is dropped from the line, and an unended last
    // line gets a line feed added.
    struct Case {
        std::string content;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {std::string(longest, 'a') + "\nnext\n", {std::string(longest, 'a') + "\n", "next\n"}},
        {std::string(longest + 1, 'a') + "\nnext\n", {"next\n"}},
        {std::string(longest - 1, 'a') + "\r\nnext", {std::string(longest - 1, 'a') + "\n", "next\n"}},
        {std::string(longest, 'a') + "\r\nnext", {"next\n"}},
        {std::string(longest, 'a'), {std::string(longest, 'a') + "\n"}},
        {std::string(longest + 1, 'a'), {}},
    };
    for (const Case& c : cases) {
        std::ofstream(dir + "/lines", std::ios::binary) << c.content;
        CosFile f;
        f.open((dir + "/lines").c_str());
        ASSERT_TRUE(f.isOpen());
        char line[CosFile::kLineBufferSize];
        std::vector<std::string> read;
        StdoutCapture out;
        int length = 0;
        // isEOF is checked first, and a skipped line is passed over within readLine so that the
        // next line is returned.
        while (!f.isEOF() && f.readLine(line, &length)) {
            read.emplace_back(line);
            // The reported length matches strlen of the returned line.
            EXPECT_EQ(length, static_cast<int>(read.back().size()));
        }
        EXPECT_EQ(read, c.lines) << c.content.size() << " bytes";
        EXPECT_TRUE(f.isEOF());
        // Drains the skip messages, whose text this test does not check.
        out.text();
    }
}

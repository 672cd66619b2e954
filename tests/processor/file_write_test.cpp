// Files written on a disk that fails: the one writer every saved file goes
// through, and the controller-map files and settings written with it. A
// failure at any step leaves the old file exactly as it was (or no file),
// leaves nothing else behind, and is reported; a success writes what the
// framework's own writers would.
#include "fixture.h"

#include "plugin/ControllerMapFile.h"
#include "plugin/FileWrite.h"
#include "plugin/Settings.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

using namespace sv1test;

namespace {

using Step = sv1file::WriteFault::Step;

struct FaultCase {
    const char* what;
    sv1file::WriteFault fault;
};

// A disk that fills up before the first byte and in the middle of the
// content, and one that fails to flush, to close and to rename.
const FaultCase kFaults[] = {
    {"full", {Step::write, 0, 0}},  {"fills up", {Step::write, 100, 0}}, {"flush", {Step::flush, 0, 0}},
    {"close", {Step::close, 0, 0}}, {"rename", {Step::rename, 0, 0}},
};

juce::File scratchFolder(const juce::String& name) {
    const juce::File f = home().getChildFile(name);
    f.deleteRecursively();
    EXPECT_TRUE(f.createDirectory().wasOk());
    return f;
}

// A file's bytes (compared whole; a mismatch prints only the sizes).
struct SavedBytes {
    juce::MemoryBlock block;
    bool operator==(const SavedBytes& other) const { return block == other.block; }
};
std::ostream& operator<<(std::ostream& out, const SavedBytes& b) { return out << b.block.getSize() << " bytes"; }

SavedBytes bytesOf(const juce::File& f) {
    SavedBytes b;
    EXPECT_TRUE(f.loadFileAsData(b.block));
    return b;
}

// Every entry of a folder, hidden ones too.
juce::StringArray entriesOf(const juce::File& folder) {
    juce::StringArray names;
    for (const juce::File& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
        names.add(f.getFileName());
    names.sort(false);
    return names;
}

juce::String repeated(const char* text, int times) { return juce::String::repeatedString(text, times); }

// The full controller map: every slot of every controller.
std::vector<ccmapfile::Mapping> fullMap() {
    std::vector<ccmapfile::Mapping> map;
    for (int c = 0; c < ControllerMap::kNumControllers; ++c)
        for (int s = 0; s < ControllerMap::kNumSlots; ++s)
            map.push_back({c, s, PluginProcessor::getFullParamName((c * 8 + s) % DSPParams::kFirstInstrument, 0)});
    return map;
}

int mappedSlots(PluginProcessor& p) {
    int n = 0;
    for (int c = 0; c < ControllerMap::kNumControllers; ++c)
        for (int s = 0; s < ControllerMap::kNumSlots; ++s)
            n += p.ccMap.get(c, s) != nullptr ? 1 : 0;
    return n;
}

} // namespace

TEST_F(ProcessorTest, TheWriterReplacesAFileWholeOrNotAtAll) {
    const juce::File folder = scratchFolder("writes");
    const juce::File target = folder.getChildFile("Mine.sv1");
    const juce::String old = repeated("old preset ", 500);
    const juce::String next = repeated("new content ", 3000);

    // A success: the new bytes, the old file's permissions, nothing beside.
    ASSERT_TRUE(target.replaceWithText(old));
    ASSERT_EQ(::chmod(target.getFullPathName().toRawUTF8(), 0640), 0);
    ASSERT_TRUE(sv1file::replaceFileWithText(target, next).wasOk());
    EXPECT_EQ(target.loadFileAsString(), next);
    struct stat st {};
    ASSERT_EQ(::stat(target.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entriesOf(folder), juce::StringArray({"Mine.sv1"}));

    for (const FaultCase& c : kFaults)
        for (const bool existed : {true, false}) {
            SCOPED_TRACE(juce::String(c.what) + (existed ? ", over an old file" : ", a new file"));
            folder.deleteRecursively();
            ASSERT_TRUE(folder.createDirectory().wasOk());
            if (existed) {
                ASSERT_TRUE(target.replaceWithText(old));
            }
            const juce::StringArray before = entriesOf(folder);
            juce::Result r = juce::Result::ok();
            {
                const sv1file::ScopedWriteFault failing(c.fault);
                r = sv1file::replaceFileWithText(target, next);
            }
            EXPECT_TRUE(r.failed());
            EXPECT_TRUE(r.getErrorMessage().isNotEmpty());
            if (c.fault.step == Step::write) {
                EXPECT_EQ(r.getErrorMessage(), juce::String(std::strerror(ENOSPC)));
            }
            EXPECT_EQ(entriesOf(folder), before);
            if (existed) {
                EXPECT_EQ(target.loadFileAsString(), old);
            }
        }

    // The fault spares the files it is told to, then fails every one.
    {
        const sv1file::ScopedWriteFault failing({Step::rename, 0, 2});
        for (const bool expected : {true, true, false, false})
            EXPECT_EQ(sv1file::replaceFileWithText(target, next).wasOk(), expected);
        EXPECT_EQ(failing.attempts(), 4);
    }
    // A folder in the way is never replaced.
    const juce::File blocking = folder.getChildFile("Folder.sv1");
    ASSERT_TRUE(blocking.getChildFile("inside").create().wasOk());
    EXPECT_TRUE(sv1file::replaceFileWithText(blocking, next).failed());
    EXPECT_TRUE(blocking.getChildFile("inside").existsAsFile());
}

// The system itself refusing bytes part way, as a disk that fills up does:
// a file-size limit makes the kernel cut a write short and then fail the
// next one, without privileges or a small file system.
TEST_F(ProcessorTest, AWriteTheSystemCutsShortFailsAndKeepsTheOldFile) {
    const juce::File folder = scratchFolder("limited");
    const juce::File target = folder.getChildFile("Sorvane1.props");
    const juce::String old = repeated("<VALUE name=\"k\" val=\"v\"/>", 100);
    ASSERT_TRUE(target.replaceWithText(old));

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 8192;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const juce::Result cut = sv1file::replaceFileWithText(target, repeated("x", 20000));
    const juce::Result fits = sv1file::replaceFileWithText(folder.getChildFile("small"), repeated("y", 8000));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(cut.failed());
    EXPECT_EQ(target.loadFileAsString(), old);
    EXPECT_TRUE(fits.wasOk());
    EXPECT_EQ(entriesOf(folder), juce::StringArray({"Sorvane1.props", "small"}));
}

// A controller-map file: the framework's XML properties text, and a save
// that fails leaves the file that was there.
TEST_F(ProcessorTest, AControllerMapFileIsNeverCutShort) {
    const juce::File folder = scratchFolder("maps");
    const juce::File file = folder.getChildFile(ccmapfile::kDefaultFileName);
    const juce::File reference = home().getChildFile("reference.ccmap");
    const std::vector<ccmapfile::Mapping> map = fullMap();
    ASSERT_TRUE(ccmapfile::write(file, map));
    ASSERT_TRUE(ccmapfile::document(map)->writeTo(reference));
    EXPECT_EQ(bytesOf(file), bytesOf(reference));
    const SavedBytes saved = bytesOf(file);

    const std::vector<ccmapfile::Mapping> other{{74, 0, "FilterFreq"}};
    for (const FaultCase& c : kFaults) {
        SCOPED_TRACE(c.what);
        const sv1file::ScopedWriteFault failing(c.fault);
        EXPECT_FALSE(ccmapfile::write(file, other));
        EXPECT_EQ(bytesOf(file), saved);
        EXPECT_EQ(entriesOf(folder), juce::StringArray({ccmapfile::kDefaultFileName}));
    }
}

// The settings file with a full controller map: written as the framework
// writes it; a save that fails says so, keeps the old file and keeps the
// values marked for the next save; the next instance finds every mapping.
TEST_F(ProcessorTest, TheSettingsFileSurvivesAFailingDisk) {
    const juce::File settingsFile = home().getChildFile("Sorvane 1/Sorvane1.props");
    {
        auto owner = std::make_unique<PluginProcessor>();
        PluginProcessor& p = *owner;
        for (const ccmapfile::Mapping& m : fullMap())
            p.mapParam(m.controller, m.parameterId);
        sv1settings::SettingsFile& s = *p.settings.getUserSettings();
        s.setValue(sv1settings::kMidiOutput, "Port \"A\" & <B>");
        s.setValue("Element", "<list><item n=\"1\"/></list>");
        s.setValue(sv1settings::kLayoutScale, 1.25);
        ASSERT_TRUE(p.settings.saveIfNeeded());

        // Byte for byte what the framework's properties file writes.
        juce::PropertiesFile::Options o = sv1settings::options();
        o.applicationName = "Reference";
        juce::PropertiesFile reference(o);
        reference.addAllPropertiesFrom(s);
        ASSERT_TRUE(reference.save());
        EXPECT_EQ(bytesOf(settingsFile), bytesOf(reference.getFile()));
        EXPECT_EQ(mappedSlots(p), ControllerMap::kNumControllers * ControllerMap::kNumSlots);

        const SavedBytes saved = bytesOf(settingsFile);
        for (const FaultCase& c : kFaults) {
            SCOPED_TRACE(c.what);
            s.setValue(sv1settings::kLayoutScale, 2.0);
            const sv1file::ScopedWriteFault failing(c.fault);
            EXPECT_FALSE(p.settings.saveIfNeeded());
            EXPECT_TRUE(s.needsToBeSaved());
            EXPECT_EQ(bytesOf(settingsFile), saved);
            EXPECT_EQ(entriesOf(settingsFile.getParentDirectory()),
                      juce::StringArray({"Reference.props", "Sorvane1.props"}));
        }
        // A change the disk does not take at the instance's end.
        p.deleteAllCCMappings();
        const sv1file::ScopedWriteFault failing({Step::write, 100, 0});
        owner.reset();
        EXPECT_EQ(failing.attempts(), 1);
        EXPECT_EQ(bytesOf(settingsFile), saved);
    }
    const auto next = std::make_unique<PluginProcessor>();
    EXPECT_EQ(mappedSlots(*next), ControllerMap::kNumControllers * ControllerMap::kNumSlots);
    EXPECT_EQ(next->settings.getUserSettings()->getValue(sv1settings::kMidiOutput), "Port \"A\" & <B>");
    EXPECT_EQ(next->settings.getUserSettings()->getDoubleValue(sv1settings::kLayoutScale, 0.0), 1.25);
}

namespace {

bool isLink(const juce::File& f) {
    struct stat st {};
    return ::lstat(f.getFullPathName().toRawUTF8(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string linkText(const juce::File& f) {
    char text[4096];
    const ssize_t n = ::readlink(f.getFullPathName().toRawUTF8(), text, sizeof text);
    return n < 0 ? std::string() : std::string(text, static_cast<std::size_t>(n));
}

void makeLink(const juce::File& link, const std::string& to) {
    ASSERT_EQ(::symlink(to.c_str(), link.getFullPathName().toRawUTF8()), 0) << link.getFullPathName();
}

} // namespace

// A file that is a symbolic link stays one: the new content replaces the
// file at the end of its chain of links (absolute or relative, the new file
// made beside that one, its permissions kept), and a file the chain names
// but that is missing is created. A chain that loops fails and changes
// nothing.
TEST_F(ProcessorTest, AWriteThroughALinkReplacesTheFileItLeadsTo) {
    const juce::File folder = scratchFolder("linked");
    const juce::File real = folder.getChildFile("real");
    const juce::File other = folder.getChildFile("other");
    ASSERT_TRUE(real.createDirectory().wasOk());
    ASSERT_TRUE(other.createDirectory().wasOk());
    const juce::File target = real.getChildFile("Sorvane1.props");
    ASSERT_TRUE(target.replaceWithText("old"));
    ASSERT_EQ(::chmod(target.getFullPathName().toRawUTF8(), 0640), 0);

    struct Case {
        const char* what;
        juce::File link;
        std::string to;
    };
    const Case cases[] = {
        {"an absolute link", folder.getChildFile("absolute.props"), target.getFullPathName().toStdString()},
        {"a relative link", folder.getChildFile("relative.props"), "real/Sorvane1.props"},
        {"a link to a link", folder.getChildFile("chain.props"), "relative.props"},
        {"a relative link from another folder", other.getChildFile("up.props"), "../real/Sorvane1.props"},
    };
    for (const Case& c : cases)
        makeLink(c.link, c.to);
    const juce::StringArray folderEntries = entriesOf(folder), otherEntries = entriesOf(other);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const juce::String text = juce::String("written through ") + c.what;
        ASSERT_TRUE(sv1file::replaceFileWithText(c.link, text).wasOk());
        EXPECT_EQ(target.loadFileAsString(), text);
        EXPECT_TRUE(isLink(c.link));
        EXPECT_EQ(linkText(c.link), c.to);
        struct stat st {};
        ASSERT_EQ(::stat(target.getFullPathName().toRawUTF8(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(entriesOf(real), juce::StringArray({"Sorvane1.props"}));
        EXPECT_EQ(entriesOf(folder), folderEntries);
        EXPECT_EQ(entriesOf(other), otherEntries);
    }

    // A link to a file not made yet.
    const juce::File dangling = folder.getChildFile("new.props");
    makeLink(dangling, "real/New.props");
    ASSERT_TRUE(sv1file::replaceFileWithText(dangling, "first").wasOk());
    EXPECT_TRUE(isLink(dangling));
    EXPECT_EQ(real.getChildFile("New.props").loadFileAsString(), "first");

    // A chain of 40 links is followed; one of 41, and a loop, are refused.
    const juce::File chains = scratchFolder("chains");
    for (int i = 0; i < 41; ++i)
        makeLink(chains.getChildFile("l" + juce::String(i)), i == 40 ? "end" : "l" + std::to_string(i + 1));
    makeLink(chains.getChildFile("a"), "b");
    makeLink(chains.getChildFile("b"), "a");
    makeLink(chains.getChildFile("self"), "self");
    EXPECT_TRUE(sv1file::replaceFileWithText(chains.getChildFile("l1"), "end of 40 links").wasOk());
    EXPECT_EQ(chains.getChildFile("end").loadFileAsString(), "end of 40 links");
    const juce::StringArray before = entriesOf(chains);
    for (const char* name : {"l0", "a", "self"}) {
        SCOPED_TRACE(name);
        const juce::Result r = sv1file::replaceFileWithText(chains.getChildFile(name), "never");
        EXPECT_TRUE(r.failed());
        EXPECT_EQ(r.getErrorMessage(), juce::String(std::strerror(ELOOP)));
        EXPECT_EQ(entriesOf(chains), before);
        EXPECT_TRUE(isLink(chains.getChildFile(name)));
    }
}

// Settings kept elsewhere through a link stay there: every save updates the
// linked file, and the next instance reads it.
TEST_F(ProcessorTest, ALinkedSettingsFileStaysALink) {
    const juce::File settingsFile = home().getChildFile("Sorvane 1/Sorvane1.props");
    const juce::File kept = scratchFolder("synced").getChildFile("Sorvane1.props");
    ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory().wasOk());
    makeLink(settingsFile, kept.getFullPathName().toStdString());
    {
        const auto p = std::make_unique<PluginProcessor>();
        p->mapParam(74, "FilterFreq");
        p->settings.getUserSettings()->setValue(sv1settings::kMidiOutput, "Port A");
        ASSERT_TRUE(p->settings.saveIfNeeded());
    }
    EXPECT_TRUE(isLink(settingsFile));
    EXPECT_TRUE(kept.loadFileAsString().contains("Port A"));
    const auto next = std::make_unique<PluginProcessor>();
    EXPECT_EQ(next->settings.getUserSettings()->getValue(sv1settings::kMidiOutput), "Port A");
    EXPECT_EQ(mappedSlots(*next), 1);
}

// Importing sound sets of the instrument, from sysex files and from MIDI
// files carrying their messages, into new user banks: the files written,
// the names they get, the sound loaded at the end, and imports that fail
// without touching anything of the user's.
#include "fixture.h"
#include "tests/support/sysexfiles.h"

#include "plugin/FileWrite.h"
#include "plugin/StateBlob.h"
#include "synth/DSPParams.h"
#include "synth/factorydata.h"
#include "synth/synthdata.h"
#include "synth/sysexloader.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>
#include <sys/stat.h>
#include <vector>

using namespace sv1test;

namespace {

constexpr const char* kSyxError = "Error importing .syx file!";
constexpr const char* kMidError = "Error importing .mid file!";

juce::File presetsRoot() { return home().getChildFile(".config/Velmora/Sorvane 1/Presets"); }

// A folder of files to import, apart from the presets.
juce::File importFolder() {
    const juce::File f = home().getChildFile("imports");
    f.createDirectory();
    return f;
}

juce::File writeFile(const juce::String& name, const Bytes& bytes) {
    const juce::File f = importFolder().getChildFile(name);
    // (An empty write deletes the file: an empty file is created instead.)
    EXPECT_TRUE(bytes.empty() ? f.deleteFile() && f.create().wasOk() : f.replaceWithData(bytes.data(), bytes.size()));
    return f;
}

juce::StringArray presetNames(const juce::File& bank) {
    juce::StringArray names;
    for (const juce::File& f : bank.findChildFiles(juce::File::findFiles, false, "*.sv1"))
        names.add(f.getFileNameWithoutExtension());
    names.sort(false);
    return names;
}

juce::String programName(const std::uint8_t* image) {
    char text[17] = {};
    std::memcpy(text, image + 148, 16);
    return text;
}

// The engine values a program image gives the sound records.
std::vector<float> soundOf(const std::uint8_t* image) {
    std::vector<float> v;
    for (int r = 0; r < DSPParams::kFirstInstrument; ++r) {
        const DSPParams::Info& info = DSPParams::Infos[r];
        v.push_back(info.hwNumber >= 0 ? DSPParams::ConvertFromHW(r, image[info.hwNumber]) : info.defaultValue);
    }
    return v;
}

std::vector<float> soundOfPart(PluginProcessor& p, int part) {
    std::vector<float> v;
    for (int r = 0; r < DSPParams::kFirstInstrument; ++r)
        v.push_back(PluginProcessor::engineValue(r, param(p, PluginProcessor::getFullParamName(r, part))));
    return v;
}

void expectSound(PluginProcessor& p, int part, const std::vector<float>& expected) {
    const std::vector<float> actual = soundOfPart(p, part);
    for (int r = 0; r < DSPParams::kFirstInstrument; ++r)
        ASSERT_NEAR(actual[static_cast<std::size_t>(r)], expected[static_cast<std::size_t>(r)], 1e-5f)
            << DSPParams::Infos[r].id << " of part " << part;
}

} // namespace

// Every factory set as a .syx file: a bank named after the file holding
// its 64 singles and its multis, the first single loaded at the end.
TEST_F(ProcessorTest, EachFactorySetImportsIntoANewBank) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    PresetManager& pm = p.presetManager;
    const auto reference = std::make_unique<tul::SynthData>();
    for (int set = 0; set < tul::kNumFactorySets; ++set) {
        SCOPED_TRACE(set);
        const juce::String name = "Set " + juce::String(set);
        const PresetManager::ImportResult r = pm.importSysexFile(writeFile(name + ".syx", factorySet(set)));
        EXPECT_EQ(r.bankName, name);
        EXPECT_EQ(r.alert, "");
        const int multis = tul::FactoryMultiCounts[set];
        EXPECT_EQ(r.written, 64 + multis);
        EXPECT_EQ(r.failed, 0);

        reference->getFactoryProgramData(set, 0, true);
        juce::StringArray expected;
        for (int n = 0; n < 64; ++n)
            expected.add(juce::String(n + 1).paddedLeft('0', 2) + " " + programName(reference->programs[n]));
        for (int m = 0; m < multis; ++m)
            expected.add("M" + juce::String(m + 1).paddedLeft('0', 2) + " " +
                         juce::String(tul::FactoryMultiNames[set][m]));
        expected.sort(false);
        EXPECT_EQ(presetNames(presetsRoot().getChildFile(name)), expected);
        EXPECT_TRUE(pm.userBankNames.contains(name));

        // The first single is loaded: its sound, its names, single mode.
        EXPECT_EQ(pm.bankNames[0], name);
        EXPECT_EQ(pm.programNames[0], "01 " + programName(reference->programs[0]));
        EXPECT_FALSE(pm.isMulti);
        EXPECT_EQ(param(p, "MultiMode").getValue(), 0.0f);
        expectSound(p, 0, soundOf(reference->programs[0]));

        // Another single of the bank holds its program.
        const juce::String seventh = "07 " + programName(reference->programs[6]);
        EXPECT_FALSE(pm.isUserProgramMulti(name, seventh));
        pm.loadUserProgram(name, seventh);
        expectSound(p, 0, soundOf(reference->programs[6]));
    }
}

// A multi file: multi mode, the multi's settings, each instrument's program
// and the names the instruments' browsers look for.
TEST_F(ProcessorTest, ImportedMultisHoldTheirInstruments) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    PresetManager& pm = p.presetManager;
    const auto reference = std::make_unique<tul::SynthData>();
    reference->getFactoryMultiData(0, 0, true);
    ASSERT_EQ(pm.importSysexFile(writeFile("Set 0.syx", factorySet(0))).bankName, "Set 0");

    const std::uint8_t* multi = reference->multis[2];
    const juce::String file = "M03 " + juce::String(tul::FactoryMultiNames[0][2]);
    EXPECT_TRUE(pm.isUserProgramMulti("Set 0", file));
    pm.loadUserProgram("Set 0", file);
    EXPECT_EQ(param(p, "MultiMode").getValue(), 1.0f);
    EXPECT_TRUE(pm.isMulti);
    EXPECT_NEAR(PluginProcessor::engineValue(215, param(p, "MultiInstCount")), DSPParams::ConvertFromHW(215, multi[6]),
                1e-6f);
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE(k);
        const int program = multi[26 + 25 * (k - 1) + 2];
        ASSERT_LT(program, 64);
        expectSound(p, k, soundOf(reference->programs[program]));
        EXPECT_NEAR(PluginProcessor::engineValue(193, param(p, "InstTranspose_P" + juce::String(k))),
                    DSPParams::ConvertFromHW(193, multi[34 + 25 * (k - 1)]), 1e-6f);
        EXPECT_EQ(pm.bankNames[k], "Set 0");
        const juce::String single =
            juce::String(program + 1).paddedLeft('0', 2) + " " + programName(reference->programs[program]);
        EXPECT_EQ(pm.programNames[k], single);
        EXPECT_TRUE(juce::File(pm.getUserProgramPath("Set 0", single)).existsAsFile());
    }
}

// The same file again: a second bank with a number in brackets, the first
// left as it was.
TEST_F(ProcessorTest, ImportingAgainMakesABracketedSecondBank) {
    const auto owner = std::make_unique<PluginProcessor>();
    PresetManager& pm = owner->presetManager;
    const juce::File syx = writeFile("Pads.syx", factorySet(1));
    ASSERT_EQ(pm.importSysexFile(syx).bankName, "Pads");
    juce::MemoryBlock first;
    const juce::File firstFile =
        presetsRoot().getChildFile("Pads").getChildFile("01 " + juce::String(tul::FactoryProgramNames[1][0]) + ".sv1");
    ASSERT_TRUE(firstFile.loadFileAsData(first));

    const PresetManager::ImportResult again = pm.importSysexFile(syx);
    EXPECT_EQ(again.bankName, "Pads(2)");
    EXPECT_EQ(pm.bankNames[0], "Pads(2)");
    EXPECT_EQ(presetNames(presetsRoot().getChildFile("Pads(2)")), presetNames(presetsRoot().getChildFile("Pads")));
    juce::MemoryBlock still;
    ASSERT_TRUE(firstFile.loadFileAsData(still));
    EXPECT_TRUE(still == first);
    EXPECT_EQ(pm.importSysexFile(syx).bankName, "Pads(3)");
}

// A MIDI file whose track carries the set's messages among notes and
// controllers gives the same presets as the sysex file.
TEST_F(ProcessorTest, AMidiFileCarryingASetImportsLikeItsSysexFile) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    PresetManager& pm = p.presetManager;
    ASSERT_EQ(pm.importSysexFile(writeFile("Keys.syx", factorySet(3))).bankName, "Keys");
    const PresetManager::ImportResult r = pm.importMidiFile(writeFile("Keys.mid", midiFileCarrying(factorySet(3))));
    EXPECT_EQ(r.bankName, "Keys(2)");
    EXPECT_EQ(r.alert, "");
    EXPECT_EQ(r.written, 64 + tul::FactoryMultiCounts[3]);
    const juce::StringArray names = presetNames(presetsRoot().getChildFile("Keys"));
    EXPECT_EQ(presetNames(presetsRoot().getChildFile("Keys(2)")), names);
    for (const juce::String& name : {names[0], names[40], names[70]}) {
        pm.loadUserProgram("Keys", name);
        const std::vector<float> fromSyx = soundOfPart(p, 0);
        pm.loadUserProgram("Keys(2)", name);
        EXPECT_EQ(soundOfPart(p, 0), fromSyx) << name;
    }
}

// Imports that cannot make a bank write nothing and leave the sound, the
// user waves and tables, and every value as they were.
TEST_F(ProcessorTest, FailedImportsChangeNothingOfTheUsers) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    PresetManager& pm = p.presetManager;
    // The user's own work: an edited wave and table, a changed sound.
    p.kernel.synthData.wavetable.userWaves[3][10] = 250;
    p.kernel.synthData.wavetable.userControlTables[2][0] = 300;
    param(p, "Osc1Wave").setValueNotifyingHost(0.3f);
    const juce::MemoryBlock before = stateOf(p);
    const Bytes programs = programDump();

    Bytes waveOnly = message(tul::sysex::kUserWave, Bytes(132, 0x07));
    Bytes junkAfter = programs;
    junkAfter.push_back(0x00);
    const Bytes cutShort(programs.begin(), programs.end() - 1);
    struct Case {
        const char* file;
        Bytes bytes;
        const char* alert;
    };
    const Case cases[] = {
        {"waves.syx", waveOnly, kSyxError}, // no program dump, and a wave id no user wave has
        {"junk.syx", junkAfter, kSyxError}, // ends with bytes that are no message
        {"cut.syx", cutShort, kSyxError},   // the dump never ends
        {"empty.syx", {}, kSyxError},
        {"nomidi.mid", programs, kMidError}, // not a MIDI file
        {"waves.mid", midiFileCarrying(waveOnly), kMidError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const juce::File f = writeFile(c.file, c.bytes);
        const PresetManager::ImportResult r = f.hasFileExtension("mid") ? pm.importMidiFile(f) : pm.importSysexFile(f);
        EXPECT_EQ(r.alert, c.alert);
        EXPECT_EQ(r.bankName, "");
        EXPECT_EQ(r.written, 0);
        EXPECT_TRUE(stateOf(p) == before);
        EXPECT_EQ(presetsRoot().findChildFiles(juce::File::findFilesAndDirectories, false).size(), 0);
    }
    // A file that cannot be read (missing, or a pipe that would block):
    // nothing to say, nothing done.
    ASSERT_EQ(mkfifo(importFolder().getChildFile("pipe.syx").getFullPathName().toRawUTF8(), 0600), 0);
    for (const char* missing : {"missing.syx", "pipe.syx"}) {
        const PresetManager::ImportResult r = pm.importSysexFile(importFolder().getChildFile(missing));
        EXPECT_EQ(r.alert, "");
        EXPECT_EQ(r.bankName, "");
    }
    EXPECT_TRUE(stateOf(p) == before);
}

namespace {

// What a complete dump's import must leave: a bank of its 64 singles and
// 64 multis, its programs and multis as the live sound data, its first
// program loaded.
void expectImportedDump(PluginProcessor& p, const PresetManager::ImportResult& r, const juce::String& bank,
                        const Bytes& dump) {
    ASSERT_EQ(dump.size(), static_cast<std::size_t>(tul::sysex::messageLength(tul::sysex::kCompleteDump)));
    const std::uint8_t* programs = dump.data() + tul::sysex::kHeaderBytes;
    const std::uint8_t* multis = programs + tul::sysex::kProgramsPayload;
    EXPECT_EQ(r.bankName, bank);
    EXPECT_EQ(r.alert, "");
    EXPECT_EQ(r.written, 64 + 64);
    EXPECT_EQ(presetNames(presetsRoot().getChildFile(bank)).size(), 64 + 64);
    const tul::SynthData& live = p.kernel.synthData;
    EXPECT_EQ(std::memcmp(live.programs, programs, tul::sysex::kProgramsPayload), 0);
    EXPECT_EQ(std::memcmp(live.multis, multis, tul::sysex::kMultisPayload), 0);
    EXPECT_EQ(p.presetManager.bankNames[0], bank);
    EXPECT_EQ(p.presetManager.programNames[0], "01 " + programName(programs));
    expectSound(p, 0, soundOf(programs));
}

// Messages of other devices (other makers, the universal family), each
// `length` bytes from F0 to F7, `count` of them.
Bytes otherDevicesMessages(int count, std::size_t length) {
    const std::uint8_t makers[] = {0x41, 0x43, 0x7E};
    Bytes out;
    for (int i = 0; i < count; ++i) {
        out.push_back(tul::sysex::kStart);
        out.push_back(makers[i % 3]);
        for (std::size_t b = 2; b + 1 < length; ++b)
            out.push_back(static_cast<std::uint8_t>((i + b) & 0x7F));
        out.push_back(tul::sysex::kEnd);
    }
    return out;
}

// A MIDI track's bytes of `count` notes in running status, with a meta
// event and controllers among them.
Bytes notesTrack(int count) {
    Bytes t = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90};
    for (int i = 0; i < count; ++i) {
        const std::uint8_t key = static_cast<std::uint8_t>(36 + i % 48);
        t.insert(t.end(), {0x10, key, 0x60, 0x30, key, 0x00});
        if (i % 1000 == 999)
            t.insert(t.end(), {0x00, 0xB0, 0x07, 0x64, 0x00, 0x90, key, 0x00});
    }
    return t;
}

const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// Files users keep, each larger than a megabyte: an archive of complete
// dumps (the walk passes them all: the last one's sound data wins), studio
// dumps of all devices with junk between their messages, a song with the
// dump at its head and its performance after. Each imports its dump.
TEST_F(ProcessorTest, ArchivesStudioDumpsAndSongsImportTheirDump) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    PresetManager& pm = p.presetManager;
    Bytes archive;
    for (int k = 1; k <= 30; ++k)
        archive = archive + completeDump({"Dump " + std::to_string(k)});
    const Bytes last = completeDump({"Dump 30"});
    const Bytes studio = completeDump({"Studio"});
    const Bytes song = completeDump({"Song"});
    const Bytes junk(4096, 0x55);
    struct Case {
        const char* file;
        Bytes bytes;
        const Bytes& dump;
    };
    const Case cases[] = {
        {"Archive.syx", archive, last},
        {"Studio.syx", junk + otherDevicesMessages(600, 1000) + junk + studio + junk + otherDevicesMessages(600, 1000),
         studio},
        {"Song.mid", midiFile({sysexTrack(song) + notesTrack(250'000) + kEndOfTrack, notesTrack(1000) + kEndOfTrack}),
         song},
        {"Studio Song.mid",
         midiFile({sysexTrack(otherDevicesMessages(600, 1000)) + kEndOfTrack,
                   notesTrack(10) +
                       sysexTrack(otherDevicesMessages(10, 300) + studio + otherDevicesMessages(600, 1000)) +
                       kEndOfTrack}),
         studio},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_GT(c.bytes.size(), std::size_t{1} << 20);
        const juce::File f = writeFile(c.file, c.bytes);
        const PresetManager::ImportResult r = f.hasFileExtension("mid") ? pm.importMidiFile(f) : pm.importSysexFile(f);
        expectImportedDump(p, r, f.getFileNameWithoutExtension(), c.dump);
    }
}

// The bound, 200 MB, of either kind imports; a byte more is refused
// unread, with the import's alert, and changes nothing. (Sparse files:
// the zeros after the dump of a .mid file, before it in a .syx file, take
// no disk. In the .mid file's one track they read as notes in running
// status, to the chunk's end.)
TEST_F(ProcessorTest, ImportsTakeFilesUpToTheBoundAndRefuseLargerOnesUnread) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    PresetManager& pm = p.presetManager;
    const Bytes dump = completeDump({"At the bound"});
    const std::uint64_t bound = PresetManager::kMaxImportBytes;
    ASSERT_EQ(bound, 200u << 20);
    const auto midiHead = [&](std::uint64_t size) {
        Bytes head = midiFile({sysexTrack(dump) + Bytes{0x00, 0x90, 0x3C, 0x40}});
        const std::uint64_t track = size - 22; // after the header and the track's chunk header
        for (int i = 0; i < 4; ++i)
            head[18 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(track >> (24 - 8 * i));
        return head;
    };
    const auto sparse = [&](const char* name, std::uint64_t size) {
        const juce::File f = importFolder().getChildFile(name);
        const bool midi = f.hasFileExtension("mid");
        EXPECT_TRUE(writeSparseFile(f.getFullPathName().toStdString(), size, midi ? midiHead(size) : Bytes{},
                                    midi ? Bytes{} : dump));
        EXPECT_EQ(static_cast<std::uint64_t>(f.getSize()), size);
        return f;
    };

    const juce::MemoryBlock before = stateOf(p);
    for (const char* name : {"Past.syx", "Past.mid"}) {
        SCOPED_TRACE(name);
        const juce::File f = sparse(name, bound + 1);
        const bool midi = f.hasFileExtension("mid");
        const PresetManager::ImportResult r = midi ? pm.importMidiFile(f) : pm.importSysexFile(f);
        EXPECT_EQ(r.alert, juce::String(midi ? kMidError : kSyxError) +
                               "\nThe file is far larger than any dump of the instrument.");
        EXPECT_EQ(r.bankName, "");
        EXPECT_EQ(r.written, 0);
        EXPECT_TRUE(stateOf(p) == before);
        EXPECT_EQ(presetsRoot().findChildFiles(juce::File::findFilesAndDirectories, false).size(), 0);
        f.deleteFile();
    }

    for (const char* name : {"Bound syx.syx", "Bound mid.mid"}) {
        SCOPED_TRACE(name);
        const juce::File f = sparse(name, bound);
        const PresetManager::ImportResult r = f.hasFileExtension("mid") ? pm.importMidiFile(f) : pm.importSysexFile(f);
        expectImportedDump(p, r, f.getFileNameWithoutExtension(), dump);
        f.deleteFile();
    }
}

// A dump of user waves and control tables without programs makes no bank,
// but what it carried goes live: the user areas cleared, its wave and table
// in place and the table's wavetable rebuilt from them. The same messages
// in a file that does not end with a complete one change nothing.
TEST_F(ProcessorTest, WavesAndTablesWithoutProgramsGoLiveWithoutABank) {
    constexpr int kWave = 5;   // user wave 5
    constexpr int kTable = 33; // user control table 33
    Bytes waveBytes(dsp::kWaveBytes);
    for (int i = 0; i < dsp::kWaveBytes; ++i)
        waveBytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(40 + 3 * i);
    const auto idNibbles = [](int id) {
        return Bytes{static_cast<std::uint8_t>(id >> 12 & 15), static_cast<std::uint8_t>(id >> 8 & 15),
                     static_cast<std::uint8_t>(id >> 4 & 15), static_cast<std::uint8_t>(id & 15)};
    };
    Bytes wave = idNibbles(dsp::kFirstUserWaveId + kWave);
    for (const std::uint8_t b : waveBytes) {
        wave.push_back(static_cast<std::uint8_t>(b >> 4));
        wave.push_back(static_cast<std::uint8_t>(b & 15));
    }
    Bytes table = {kTable};
    for (int pos = 0; pos < dsp::kTablePositions; ++pos) {
        const Bytes id = idNibbles(pos == 0 ? dsp::kFirstUserWaveId + kWave : 0xFFFF);
        table.insert(table.end(), id.begin(), id.end());
    }
    table.resize(1 + tul::sysex::kTableBlockBytes, 0);
    const Bytes dump = [&] {
        Bytes d = message(tul::sysex::kUserWave, wave);
        const Bytes t = message(tul::sysex::kControlTable, table);
        d.insert(d.end(), t.begin(), t.end());
        return d;
    }();
    Bytes trailing = dump;
    trailing.push_back(0x00);

    struct Case {
        const char* file;
        Bytes bytes;
        const char* alert;
        bool live;
    };
    const Case cases[] = {
        {"waves.syx", dump, kSyxError, true},
        {"waves.mid", midiFileCarrying(dump), kMidError, true},
        {"trailing.syx", trailing, kSyxError, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto owner = std::make_unique<PluginProcessor>();
        PluginProcessor& p = *owner;
        dsp::SV1Wavetable& m = p.kernel.synthData.wavetable;
        // The user's own work: an edited wave and another table.
        m.userWaves[3][10] = 250;
        m.userControlTables[2][0] = 300;
        param(p, "Osc1Wave").setValueNotifyingHost(0.3f);
        const juce::MemoryBlock before = stateOf(p);
        const float osc1Wave = param(p, "Osc1Wave").getValue();

        const juce::File f = writeFile(c.file, c.bytes);
        const PresetManager::ImportResult r =
            f.hasFileExtension("mid") ? p.presetManager.importMidiFile(f) : p.presetManager.importSysexFile(f);
        EXPECT_EQ(r.alert, c.alert);
        EXPECT_EQ(r.bankName, "");
        EXPECT_EQ(r.written, 0);
        EXPECT_EQ(presetsRoot().findChildFiles(juce::File::findFilesAndDirectories, false).size(), 0);
        EXPECT_EQ(param(p, "Osc1Wave").getValue(), osc1Wave);
        if (!c.live) {
            EXPECT_TRUE(stateOf(p) == before);
            continue;
        }
        EXPECT_EQ(Bytes(m.userWaves[kWave], m.userWaves[kWave] + dsp::kWaveBytes), waveBytes);
        EXPECT_EQ(m.userWaves[3][10], 0);
        EXPECT_EQ(m.userControlTables[kTable - dsp::kFirstUserTable][0], dsp::kFirstUserWaveId + kWave);
        EXPECT_EQ(m.userControlTables[2][0], 0);
        EXPECT_EQ(Bytes(m.waveBytes(kTable, 0), m.waveBytes(kTable, 0) + dsp::kWaveBytes), waveBytes);
        EXPECT_TRUE(m.isPresent(kTable, 0));
        EXPECT_FALSE(stateOf(p) == before);
    }
}

// A bank folder that cannot be created: nothing imported, and the alert
// says why.
TEST_F(ProcessorTest, ABankFolderThatCannotBeCreatedWritesNothing) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    PresetManager& pm = p.presetManager;
    const juce::File plain = home().getChildFile("plain file");
    ASSERT_TRUE(plain.replaceWithText("x"));
    pm.userPresetsFolder = plain.getChildFile("Presets").getFullPathName();
    p.kernel.synthData.wavetable.userWaves[0][0] = 3;
    const juce::MemoryBlock before = stateOf(p);

    const PresetManager::ImportResult r = pm.importSysexFile(writeFile("Set.syx", factorySet(0)));
    EXPECT_EQ(r.bankName, "");
    EXPECT_EQ(r.written, 0);
    EXPECT_TRUE(r.alert.startsWith(kSyxError));
    EXPECT_TRUE(r.alert.contains("could not be created"));
    EXPECT_TRUE(stateOf(p) == before);
    EXPECT_EQ(pm.finishImport("Set", p.kernel.synthData, 0), "");
}

#if JUCE_LINUX
// Files that cannot be written are counted and the import goes on with the
// next; when none can be written the user's state comes back. (Paths longer
// than the system takes make the writes fail here, where permissions would
// not stop the tests' user.)
TEST_F(ProcessorTest, PresetFilesThatCannotBeWrittenAreCountedAndReported) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    PresetManager& pm = p.presetManager;
    // A presets folder so deep that a bank folder fits, and the file of a
    // one-letter program, but not the file of a 16-letter one.
    // Linux takes paths of up to 4095 bytes. With the presets folder at
    // 4066, ".../B/.01 A.sv1.XXXXXX" (the temporary file a write goes
    // through, 16 characters) fits, while the temporary name of a 16-letter
    // program (31 characters) does not.
    constexpr int kFolderLength = 4066;
    juce::String path = home().getChildFile("deep").getFullPathName();
    while (kFolderLength - path.length() > 210)
        path += "/" + juce::String::repeatedString("d", 200);
    path += "/" + juce::String::repeatedString("e", kFolderLength - path.length() - 1);
    ASSERT_EQ(path.length(), kFolderLength);
    const juce::File deep(path);
    ASSERT_TRUE(deep.createDirectory().wasOk());
    pm.userPresetsFolder = deep.getFullPathName();
    std::vector<std::string> names(64, "PPPPPPPPPPPPPPPP");
    names[0] = "A";
    names[5] = "C";
    const PresetManager::ImportResult r = pm.importSysexFile(writeFile("B.syx", programDump(names)));
    EXPECT_EQ(r.bankName, "B");
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(r.failed, 62);
    EXPECT_EQ(r.alert, "Imported 2 of 64 presets into the bank \"B\"; 62 could not be written.");
    EXPECT_EQ(presetNames(deep.getChildFile("B")), juce::StringArray({"01 A", "06 C"}));
    EXPECT_EQ(pm.programNames[0], "01 A");

    // None written: no bank, the state as before.
    const juce::MemoryBlock before = stateOf(p);
    const PresetManager::ImportResult none =
        pm.importSysexFile(writeFile("B.syx", programDump(std::vector<std::string>(64, "QQQQQQQQQQQQQQQQ"))));
    EXPECT_EQ(none.bankName, "");
    EXPECT_EQ(none.written, 0);
    EXPECT_EQ(none.failed, 64);
    EXPECT_TRUE(none.alert.startsWith(kSyxError));
    EXPECT_FALSE(deep.getChildFile("B(2)").exists());
    EXPECT_TRUE(stateOf(p) == before);
    home().getChildFile("deep").deleteRecursively();
}
#endif

// A disk that fills up or fails part way through an import: every preset
// that could not be written is counted and reported, and every file in the
// bank is a whole preset (none empty, none cut short).
TEST_F(ProcessorTest, AnImportOnAFailingDiskCountsWhatItCouldNotWrite) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    PresetManager& pm = p.presetManager;
    using Step = sv1file::WriteFault::Step;
    const int total = 64 + tul::FactoryMultiCounts[0];
    struct Case {
        const char* bank;
        sv1file::WriteFault fault;
    };
    const Case cases[] = {
        {"Full", {Step::write, 0, 10}},
        {"Filling", {Step::write, 3000, 40}},
        {"Flush", {Step::flush, 0, 1}},
        {"Rename", {Step::rename, 0, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bank);
        PresetManager::ImportResult r;
        {
            const sv1file::ScopedWriteFault failing(c.fault);
            r = pm.importSysexFile(writeFile(juce::String(c.bank) + ".syx", factorySet(0)));
            EXPECT_EQ(failing.attempts(), total);
        }
        const int written = c.fault.sparedFiles;
        EXPECT_EQ(r.bankName, c.bank);
        EXPECT_EQ(r.written, written);
        EXPECT_EQ(r.failed, total - written);
        EXPECT_EQ(r.alert, "Imported " + juce::String(written) + " of " + juce::String(total) +
                               " presets into the bank \"" + c.bank + "\"; " + juce::String(total - written) +
                               " could not be written.");
        const juce::File bank = presetsRoot().getChildFile(c.bank);
        const juce::Array<juce::File> files = bank.findChildFiles(juce::File::findFilesAndDirectories, false, "*");
        EXPECT_EQ(files.size(), written);
        for (const juce::File& f : files) {
            juce::MemoryBlock bytes;
            ASSERT_TRUE(f.loadFileAsData(bytes));
            EXPECT_NE(sv1state::parse(bytes.getData(), bytes.getSize()), nullptr) << f.getFileName();
        }
    }

    // Nothing written at all: no bank, and the user's sound comes back.
    const juce::MemoryBlock before = stateOf(p);
    PresetManager::ImportResult none;
    {
        const sv1file::ScopedWriteFault failing({Step::close, 0, 0});
        none = pm.importSysexFile(writeFile("Closed.syx", factorySet(0)));
    }
    EXPECT_EQ(none.written, 0);
    EXPECT_EQ(none.failed, total);
    EXPECT_TRUE(none.alert.startsWith(kSyxError));
    EXPECT_FALSE(presetsRoot().getChildFile("Closed").exists());
    EXPECT_TRUE(stateOf(p) == before);
}

// Names from outside become safe, visible names inside the presets folder.
TEST_F(ProcessorTest, ImportedNamesStayVisibleAndInsideThePresetsFolder) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    PresetManager& pm = p.presetManager;
    struct Case {
        const char* file;
        const char* bank;
    };
    const Case cases[] = {
        {".hidden.syx", "hidden"}, // would never be listed
        {"User.syx", "User(2)"},   // would be the presets folder itself
        {"User.syx", "User(3)"},
        {"Factory.syx", "Factory(2)"}, // would be taken for the factory bank
        {"Corvin Hale.syx", "Corvin Hale(2)"},
        {"..syx", "Import"}, // "." alone
        {"a:b*c?.syx", "a b c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const PresetManager::ImportResult r = pm.importSysexFile(writeFile(c.file, programDump()));
        EXPECT_EQ(r.bankName, c.bank);
        EXPECT_TRUE(presetsRoot().getChildFile(c.bank).isDirectory());
        EXPECT_TRUE(pm.userBankNames.contains(c.bank));
    }
    EXPECT_EQ(presetNames(presetsRoot()).size(), 0); // nothing in the User bank

    // Program names with separators, wildcards and control characters.
    // clang-format off
    std::vector<std::string> names = {"a/b", "c*d?e:f", std::string("g\x01h\x1f" "i"), "..", "\\x"};
    // clang-format on
    ASSERT_EQ(pm.importSysexFile(writeFile("Odd.syx", programDump(names))).bankName, "Odd");
    const juce::StringArray files = presetNames(presetsRoot().getChildFile("Odd"));
    for (const char* name : {"01 a b", "02 c d e f", "03 g h i", "04 ..", "05  x"})
        EXPECT_TRUE(files.contains(name)) << name;

    // Bytes above 127 (which a sysex message cannot carry) in sound data
    // handed over directly become blanks too.
    const auto data = std::make_unique<tul::SynthData>(p.kernel.synthData);
    std::memcpy(data->programs[0] + 148, "\xC4tsch\xFF", 7);
    ASSERT_EQ(pm.finishImport("Latin", *data, 0), "Latin");
    EXPECT_TRUE(presetNames(presetsRoot().getChildFile("Latin")).contains("01  tsch "));
}

// A multi's instrument may name a program the sound data does not hold
// (64 and up): it gets the init sound.
TEST_F(ProcessorTest, AnInstrumentNamingProgram64OrAboveGetsTheInitSound) {
    const auto owner = std::make_unique<PluginProcessor>();
    PluginProcessor& p = *owner;
    PresetManager& pm = p.presetManager;
    const auto reference = std::make_unique<tul::SynthData>();
    reference->getFactoryMultiData(0, 0, true);
    Bytes multi(reference->multis[0], reference->multis[0] + 226);
    multi[26 + 2] = 70;     // instrument 1: program 71
    multi[26 + 25 + 2] = 3; // instrument 2: program 4
    std::memcpy(multi.data() + 10, "Far Away\0", 9);
    Bytes file = programDump();
    for (const Bytes& m : {message(tul::sysex::kMulti, multi), message(tul::sysex::kStoreMulti, Bytes{0})})
        file.insert(file.end(), m.begin(), m.end());
    const PresetManager::ImportResult r = pm.importSysexFile(writeFile("Far.syx", file));
    ASSERT_EQ(r.written, 65);

    pm.loadUserProgram("Far", "M01 Far Away");
    std::vector<float> init;
    for (int rec = 0; rec < DSPParams::kFirstInstrument; ++rec) {
        const DSPParams::Info& info = DSPParams::Infos[rec];
        init.push_back(info.initValue != -1.0f ? info.initValue : info.defaultValue);
    }
    expectSound(p, 1, init);
    EXPECT_EQ(pm.bankNames[1], "");
    EXPECT_EQ(pm.programNames[1], "");
    expectSound(p, 2, soundOf(reference->programs[3]));
    EXPECT_EQ(pm.programNames[2], "04 " + programName(reference->programs[3]));
}

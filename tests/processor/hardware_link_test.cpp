// The link to the hardware instrument: the bytes of every message it sends,
// the dumps read back through the sysex reader, and the output changing
// hands between the message thread and the audio thread.
#include "allocation_counter.h"
#include "fixture.h"
#include "recording.h"

#include "plugin/HardwareManager.h"
#include "plugin/Settings.h"
#include "synth/synthdata.h"
#include "synth/sysexloader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>
#include <vector>

using namespace sv1test;
using namespace std::chrono_literals;

namespace {

// The default output's path without a device: audio-thread messages go
// through a send queue, whose sender thread records them.
class QueuedRecordingOutput : public HardwareOutput {
public:
    explicit QueuedRecordingOutput(Recording& r)
        : rec(r), queue([this](const std::uint8_t* b, int n) { rec.add(b, n, true); }, 1 << 20) {}
    void send(const std::uint8_t* b, int n) override { queue.sendNow(b, n); }
    void sendFromAudioThread(const std::uint8_t* b, int n) noexcept override { queue.push(b, n); }

private:
    Recording& rec;
    HardwareSendQueue queue;
};

// Sets a record of part 0 (or a record above the sound records) to an
// engine value, as the preset loads do.
void setEngineValue(PluginProcessor& p, int record, float value) {
    const DSPParams::Info& info = DSPParams::Infos[record];
    const float normalised = info.numValues >= 2 ? value / static_cast<float>(info.numValues - 1) : value;
    param(p, info.id).setValueNotifyingHost(normalised);
}

// Puts a program image into the single part the way a factory program load
// does: every record with a hardware number from its byte, the others at
// their defaults, and the name from bytes 148-163.
void loadImage(PluginProcessor& p, const std::uint8_t* image) {
    for (int r = DSPParams::kFirstSound; r < DSPParams::kFirstInstrument; ++r) {
        const DSPParams::Info& info = DSPParams::Infos[r];
        setEngineValue(p, r,
                       info.hwNumber >= 0 ? DSPParams::ConvertFromHW(r, image[info.hwNumber]) : info.defaultValue);
    }
    char name[17] = {};
    std::memcpy(name, image + 148, 16);
    p.presetManager.programNames[0] = PluginProcessor::textFromLatin1(name);
}

Bytes framed(std::uint8_t type, const std::uint8_t* payload, int size) {
    Bytes m = hex({0xF0, 0x7D, 0x00, 0x00, type});
    m.insert(m.end(), payload, payload + size);
    m.push_back(tul::sysex::checksum(payload, static_cast<std::size_t>(size)));
    m.push_back(0xF7);
    return m;
}

// Waits (boundedly) for a condition another thread makes true.
template <typename Condition>
bool eventually(Condition condition) {
    for (int i = 0; i < 2000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return condition();
}

class HardwareLink : public ProcessorTest {};

} // namespace

// --- the messages ---------------------------------------------------------------

TEST_F(HardwareLink, LiveMessageLayouts) {
    struct Case {
        unsigned kind, number;
        int byte, device;
        Bytes expected;
    };
    const Case cases[] = {
        {1, 150, 64, 0, hex({0xF0, 0x7D, 0x00, 0x00, 0x60, 0x00, 0x09, 0x06, 0x40, 0x4F, 0xF7})},
        {2, 3, 100, 0, hex({0xF0, 0x7D, 0x00, 0x00, 0x62, 0x03, 0x64, 0x67, 0xF7})},
        // Only the number's low byte travels; data bytes lose their top bit,
        // the checksum still counts the whole byte.
        {1, 0x1A5, 200, 0, hex({0xF0, 0x7D, 0x00, 0x00, 0x60, 0x00, 0x0A, 0x05, 0x48, 0x57, 0xF7})},
        {2, 0x85, 0x90, 0, hex({0xF0, 0x7D, 0x00, 0x00, 0x62, 0x05, 0x10, 0x15, 0xF7})},
        {2, 1, 2, 0x10, hex({0xF0, 0x7D, 0x00, 0x10, 0x62, 0x01, 0x02, 0x03, 0xF7})},
        {0, 5, 5, 0, {}},
        {3, 5, 5, 0, {}},
    };
    for (const Case& c : cases) {
        std::uint8_t out[16] = {};
        const int size = HardwareManager::buildLiveMessage(c.kind, c.number, static_cast<std::uint8_t>(c.byte),
                                                           static_cast<std::uint8_t>(c.device), out);
        EXPECT_EQ(Bytes(out, out + size), c.expected) << "kind " << c.kind << " number " << c.number;
    }
}

TEST_F(HardwareLink, LiveParameterMessagesOfRecords) {
    Recording rec;
    HardwareManager link;
    link.setOutput(std::make_unique<RecordingOutput>(rec));
    struct Case {
        int record;
        float value;
        Bytes expected; // empty: nothing is sent
    };
    const Case cases[] = {
        {2, 0.5f, hex({0xF0, 0x7D, 0x00, 0x00, 0x60, 0x00, 0x00, 0x02, 0x40, 0x42, 0xF7})},   // Osc1Detune
        {0, 3.0f, hex({0xF0, 0x7D, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x30, 0x30, 0xF7})},   // octave index x 16
        {11, 87.0f, hex({0xF0, 0x7D, 0x00, 0x00, 0x60, 0x00, 0x01, 0x07, 0x57, 0x5F, 0xF7})}, // wavetable, number 23
        {22, 23.0f, hex({0xF0, 0x7D, 0x00, 0x00, 0x60, 0x00, 0x0A, 0x04, 0x17, 0x25, 0xF7})}, // number 164
        {23, 0.5f, hex({0xF0, 0x7D, 0x00, 0x00, 0x60, 0x00, 0x0A, 0x05, 0x40, 0x4F, 0xF7})},  // volume mod, steps of 8
        {126, 1.0f, hex({0xF0, 0x7D, 0x00, 0x00, 0x60, 0x00, 0x08, 0x0B, 0x5A, 0x6D, 0xF7})}, // LFO 2 phase: 139, 90
        {216, 100.0f / 128.0f, hex({0xF0, 0x7D, 0x00, 0x00, 0x62, 0x00, 0x64, 0x64, 0xF7})},  // MasterVolume
        {218, 1.0f, hex({0xF0, 0x7D, 0x00, 0x00, 0x62, 0x02, 0x7F, 0x01, 0xF7})},             // MasterTune
        {220, 7.0f, hex({0xF0, 0x7D, 0x00, 0x00, 0x62, 0x05, 0x07, 0x0C, 0xF7})},             // ControlX: number 5
        {15, 1.0f, {}},  // a sound record without hardware number
        {190, 0.5f, {}}, // instrument
        {243, 1.0f, {}}, // plug-in
        {-1, 0.0f, {}},
        {260, 0.0f, {}},
    };
    for (const Case& c : cases) {
        rec.clear();
        link.sendLiveParameter(c.record, c.value);
        if (c.expected.empty()) {
            EXPECT_EQ(rec.messages(), 0) << "record " << c.record;
            continue;
        }
        ASSERT_EQ(rec.messages(), 1) << "record " << c.record;
        EXPECT_EQ(rec.message(0), c.expected) << "record " << c.record;
        EXPECT_TRUE(rec.fromAudioThread(0));
    }
}

TEST_F(HardwareLink, ProgramDumpOfEveryFactorySoundIsItsImage) {
    // Each factory program, put into the parameter tree as a load does,
    // dumps back as exactly the image it came from: no audio callback has
    // run, so the dump can only have come from the tree.
    Recording rec;
    auto p = std::make_unique<PluginProcessor>();
    p->hardwareManager.setOutput(std::make_unique<RecordingOutput>(rec));
    auto sets = std::make_unique<tul::SynthData>();
    for (int set = 0; set < 6; ++set) {
        for (int program = 0; program < 64; ++program) {
            const std::uint8_t* image = sets->getFactoryProgramData(set, program, false);
            ASSERT_NE(image, nullptr);
            loadImage(*p, image);
            std::uint8_t filled[180];
            p->fillBPRD(filled, 180);
            rec.clear();
            p->hardwareManager.sendBPRD(filled);
            ASSERT_EQ(rec.messages(), 1);
            const Bytes sent = rec.message(0);
            ASSERT_EQ(sent, framed(tul::sysex::kProgramDump, image, 180)) << "set " << set << " program " << program;
            EXPECT_FALSE(rec.fromAudioThread(0));
        }
    }
    EXPECT_EQ(HardwareManager::kBPRDBytes, tul::sysex::messageLength(tul::sysex::kProgramDump));
}

TEST_F(HardwareLink, ProgramImageFollowsTheTreeAtOnce) {
    auto p = std::make_unique<PluginProcessor>();
    p->presetManager.programNames[0] = {}; // no name: blank name bytes
    std::uint8_t image[181];
    std::memset(image, 0xEE, sizeof image);
    p->fillBPRD(image, 179); // too small a buffer: untouched
    for (std::uint8_t b : image)
        ASSERT_EQ(b, 0xEE);

    setEngineValue(*p, 2, 0.25f);   // Osc1Detune, number 2: 32
    setEngineValue(*p, 0, 4.0f);    // Osc1Octave, number 0: 64
    setEngineValue(*p, 11, 40.0f);  // Osc1Wavetable, number 23
    setEngineValue(*p, 126, 0.5f);  // Lfo2PhaseShift, number 139: 45
    setEngineValue(*p, 216, 0.75f); // a global record: not in the image
    p->fillBPRD(image, 180);
    EXPECT_EQ(image[2], 32);
    EXPECT_EQ(image[0], 64);
    EXPECT_EQ(image[23], 40);
    EXPECT_EQ(image[139], 45);
    EXPECT_EQ(image[179], 0x55);
    EXPECT_EQ(image[180], 0xEE);
    for (int b = 148; b < 164; ++b)
        EXPECT_EQ(image[b], 0) << b;

    // A later change shows in the next image without any audio callback.
    setEngineValue(*p, 2, 1.0f);
    p->fillBPRD(image, 180);
    EXPECT_EQ(image[2], 127);
}

TEST_F(HardwareLink, ProgramNameBytes) {
    struct Case {
        juce::String name;
        Bytes expected; // bytes 148-163
    };
    const auto text = [](const char* s) { return juce::String::fromUTF8(s); };
    const auto padded = [](Bytes b) {
        b.resize(16, 0);
        return b;
    };
    // clang-format off
    const Case cases[] = {
        {"Abc", padded(hex({'A', 'b', 'c'}))},
        {"ABCDEFGHIJKLMNOPQRST", hex({'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P'})},
        {"0123456789abcdef", hex({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'})},
        {"a\tb\x1f" "c", padded(hex({'a', ' ', 'b', ' ', 'c'}))},
        {" ~\x7f", padded(hex({' ', '~', 0x7F}))},
        // Characters above 127 are blanks, whatever their code modulo 256
        // (U+0141 and U+0161 would read as 'A' and 'a').
        {text("Caf\xc3\xa9"), padded(hex({'C', 'a', 'f', ' '}))},
        {text("\xc5\x81\xc5\xa1x"), padded(hex({' ', ' ', 'x'}))},
        {text("\xe2\x82\xac" "5"), padded(hex({' ', '5'}))},
        {"", padded({})},
    };
    // clang-format on
    auto p = std::make_unique<PluginProcessor>();
    for (const Case& c : cases) {
        p->presetManager.programNames[0] = c.name;
        std::uint8_t image[180];
        p->fillBPRD(image, 180);
        EXPECT_EQ(Bytes(image + 148, image + 164), c.expected) << c.name;
        EXPECT_EQ(image[179], 0x55);
    }
}

TEST_F(HardwareLink, UserWaveDumpReadsBackIntoTheSameWaveMemory) {
    auto source = std::make_unique<tul::SynthData>();
    ASSERT_NE(source->getFactoryProgramData(5, 0, true), nullptr); // a set with its own waves and tables
    dsp::SV1Wavetable& m = source->wavetable;
    // Fill what the set leaves empty, so every block of the dump carries data.
    for (int t = 0; t < 12; ++t)
        if (m.userControlTables[t][0] == dsp::kEmptyWaveId)
            for (int w = 0; w < dsp::kTablePositions; ++w)
                m.userControlTables[t][w] =
                    w == 0 ? 246 : (w % 4 == 0 ? static_cast<std::uint16_t>((w * 37 + t) % 307) : dsp::kEmptyWaveId);
    for (int k = 0; k < 61; ++k)
        for (int i = 0; i < dsp::kWaveBytes; ++i)
            if (k >= 56)
                m.userWaves[k][i] = static_cast<std::uint8_t>(k * 7 + i * 13);
    m.generateAllUserWavetables(true);

    Recording rec;
    HardwareManager link;
    link.setOutput(std::make_unique<RecordingOutput>(rec));
    link.sendUWVD(&m);
    ASSERT_EQ(rec.messages(), 1);
    const Bytes sent = rec.message(0);
    ASSERT_EQ(static_cast<int>(sent.size()), HardwareManager::kUWVDBytes);
    EXPECT_EQ(HardwareManager::kUWVDBytes, tul::sysex::messageLength(tul::sysex::kWaveDump));
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 5), hex({0xF0, 0x7D, 0x00, 0x00, 0x53}));
    for (int t = 0; t < 12; ++t)
        for (int i = 244; i < 256; ++i)
            ASSERT_EQ(sent[static_cast<std::size_t>(5 + t * 256 + i)], 0x7F) << t << " " << i;
    EXPECT_EQ(sent[10885], tul::sysex::checksum(sent.data() + 5, 10880));
    EXPECT_EQ(sent[10886], 0xF7);

    auto target = std::make_unique<tul::SynthData>();
    tul::SysexLoader loader(target.get());
    loader.processSysex(sent.data(), static_cast<int>(sent.size()));
    ASSERT_EQ(loader.appliedCount(tul::sysex::kWaveDump), 1);
    const dsp::SV1Wavetable& back = target->wavetable;
    for (int t = 0; t < 12; ++t) {
        for (int w = 0; w < dsp::kTablePositions; ++w)
            ASSERT_EQ(back.userControlTables[t][w], m.userControlTables[t][w]) << "table " << t << " position " << w;
        const int table = dsp::kFirstUserTable + t;
        EXPECT_EQ(std::memcmp(back.waveData[table], m.waveData[table], sizeof m.waveData[table]), 0) << table;
        EXPECT_EQ(std::memcmp(back.present[table], m.present[table], sizeof m.present[table]), 0) << table;
    }
    for (int k = 0; k < 61; ++k)
        ASSERT_EQ(std::memcmp(back.userWaves[k], m.userWaves[k], dsp::kWaveBytes), 0) << "wave " << k;

    // Ids go out as stored; it is the reader that repairs an invalid one.
    m.userControlTables[10][3] = 500;
    rec.clear();
    link.sendUWVD(&m);
    ASSERT_EQ(rec.messages(), 1);
    const Bytes again = rec.message(0);
    EXPECT_EQ(Bytes(again.begin() + 5 + 10 * 256 + 12, again.begin() + 5 + 10 * 256 + 16), hex({0, 1, 0x0F, 4}));
}

TEST_F(HardwareLink, WithoutOutputNothingIsSent) {
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
    std::uint8_t image[180] = {};
    auto data = std::make_unique<tul::SynthData>();

    HardwareManager link;
    EXPECT_FALSE(link.hasOutput());
    link.sendBPRD(image);
    link.sendUWVD(&data->wavetable);
    link.sendLiveParameter(216, 0.5f);
    link.forwardMidi(midi);
    link.sendBPRD(nullptr);
    link.sendUWVD(nullptr);

    // Each way of choosing no output closes the one that was open, and
    // nothing reaches it afterwards.
    Recording rec;
    std::atomic<int> deleted{0};
    const std::function<void()> choices[] = {
        [&] { link.closeMidiOutput(); },  [&] { link.setMidiOutput("(disabled)"); },
        [&] { link.setMidiOutput(""); },  [&] { link.setMidiOutput("SV1 No Such Port"); },
        [&] { link.setOutput(nullptr); },
    };
    int expectedDeletions = 0;
    for (const auto& choose : choices) {
        link.setOutput(std::make_unique<RecordingOutput>(rec, &deleted));
        EXPECT_TRUE(link.hasOutput());
        choose();
        EXPECT_EQ(deleted.load(), ++expectedDeletions);
        EXPECT_FALSE(link.hasOutput());
        link.sendBPRD(image);
        link.sendUWVD(&data->wavetable);
        link.sendLiveParameter(216, 0.5f);
        link.forwardMidi(midi);
    }
    EXPECT_EQ(rec.messages(), 0);

    // Replacing one output by another deletes the first once.
    link.setOutput(std::make_unique<RecordingOutput>(rec, &deleted));
    link.setOutput(std::make_unique<RecordingOutput>(rec, &deleted));
    EXPECT_EQ(deleted.load(), expectedDeletions + 1);
    link.sendLiveParameter(216, 0.5f);
    EXPECT_EQ(rec.messages(), 1);
}

TEST_F(HardwareLink, ProcessorOpensTheOutputNamedInTheSettings) {
    {
        juce::ApplicationProperties s;
        s.setStorageParameters(sv1settings::options());
        s.getUserSettings()->setValue(sv1settings::kMidiOutput, "SV1 No Such Port");
        ASSERT_TRUE(s.getUserSettings()->saveIfNeeded());
    }
    // No device of that name exists on this machine: nothing opens, and the
    // dumps and live sends find no output.
    auto p = std::make_unique<PluginProcessor>();
    EXPECT_FALSE(p->hardwareManager.hasOutput());
    std::uint8_t image[180];
    p->fillBPRD(image, 180);
    p->hardwareManager.sendBPRD(image);
    p->hardwareManager.sendLiveParameter(216, 0.5f);
    EXPECT_EQ(p->settings.getUserSettings()->getValue(sv1settings::kMidiOutput), "SV1 No Such Port");
}

TEST_F(HardwareLink, LastListedDeviceOfANameIsChosen) {
    juce::Array<juce::MidiDeviceInfo> devices;
    devices.add({"SV1 Port", "id-1"});
    devices.add({"Other", "id-2"});
    devices.add({"SV1 Port", "id-3"});
    devices.add({"Nameless", ""});
    EXPECT_EQ(HardwareManager::findOutputIdentifier(devices, "SV1 Port"), "id-3");
    EXPECT_EQ(HardwareManager::findOutputIdentifier(devices, "Other"), "id-2");
    EXPECT_EQ(HardwareManager::findOutputIdentifier(devices, "sv1 port"), ""); // exact names only
    EXPECT_EQ(HardwareManager::findOutputIdentifier(devices, "Nameless"), "");
    EXPECT_EQ(HardwareManager::findOutputIdentifier(devices, "Missing"), "");
    EXPECT_EQ(HardwareManager::findOutputIdentifier({}, "SV1 Port"), "");
}

TEST_F(HardwareLink, ForwardingSendsTheBlockInBufferOrderWhileSwitchedOn) {
    Recording rec;
    auto p = std::make_unique<PluginProcessor>();
    const std::uint8_t sysex[] = {0x7D, 0x00, 0x00, 0x60, 0x00, 0x01, 0x02, 0x03, 0x06};
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
    midi.addEvent(juce::MidiMessage::controllerEvent(2, 7, 99), 5);
    midi.addEvent(juce::MidiMessage::pitchWheel(1, 8192), 3);
    midi.addEvent(juce::MidiMessage::createSysExMessage(sysex, sizeof sysex), 7);
    midi.addEvent(juce::MidiMessage::allNotesOff(3), 7);
    midi.addEvent(juce::MidiMessage::noteOff(1, 60), 700); // beyond the block: still forwarded
    // clang-format off
    const std::vector<Bytes> expected = {
        hex({0x90, 60, 100}),
        hex({0xE0, 0x00, 0x40}),
        hex({0xB1, 7, 99}),
        hex({0xF0, 0x7D, 0x00, 0x00, 0x60, 0x00, 0x01, 0x02, 0x03, 0x06, 0xF7}),
        hex({0xB2, 123, 0}),
        hex({0x80, 60, 0}),
    };
    // clang-format on

    // No output: nothing, and nothing breaks.
    setEngineValue(*p, 244, 1.0f);
    p->forwardMidiToHardware(midi);

    p->hardwareManager.setOutput(std::make_unique<RecordingOutput>(rec));
    setEngineValue(*p, 244, 0.0f);
    p->forwardMidiToHardware(midi);
    EXPECT_EQ(rec.messages(), 0);

    setEngineValue(*p, 244, 1.0f);
    p->forwardMidiToHardware(midi);
    EXPECT_EQ(rec.all(), expected);
    for (int i = 0; i < rec.messages(); ++i)
        EXPECT_TRUE(rec.fromAudioThread(i));
}

// --- the audio thread -----------------------------------------------------------

TEST_F(HardwareLink, AudioThreadSendsDoNotAllocate) {
    // The counter sees the framework's own allocation of a long MIDI message
    // (the reason the default output queues instead of sending directly).
    const std::uint8_t live[] = {0xF0, 0x7D, 0x00, 0x00, 0x62, 0x00, 0x64, 0x64, 0xF7};
    long frameworkAllocations = 0;
    std::thread([&] {
        ThreadAllocationCounter counter;
        juce::MidiMessage m(live, sizeof live, 0.0);
        frameworkAllocations = counter.count();
    }).join();
    if (kCountsAllocations) {
        EXPECT_GT(frameworkAllocations, 0);
    }

    auto p = std::make_unique<PluginProcessor>();
    setEngineValue(*p, 244, 1.0f);
    const std::uint8_t sysex[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C};
    juce::MidiBuffer midi;
    for (int i = 0; i < 16; ++i)
        midi.addEvent(juce::MidiMessage::noteOn(1, 40 + i, static_cast<juce::uint8>(90)), i * 4);
    midi.addEvent(juce::MidiMessage::createSysExMessage(sysex, sizeof sysex), 17);

    const auto runAudioThread = [&] {
        long allocations = -1;
        std::thread audio([&] {
            ThreadAllocationCounter counter;
            for (int round = 0; round < 16; ++round) {
                const float fraction = static_cast<float>(round) / 15.0f;
                for (int r = -1; r <= DSPParams::kNumInfos; ++r) {
                    const int numValues = r >= 0 && r < DSPParams::kNumInfos ? DSPParams::Infos[r].numValues : 0;
                    p->hardwareManager.sendLiveParameter(
                        r, numValues >= 2 ? fraction * static_cast<float>(numValues - 1) : fraction);
                }
                p->forwardMidiToHardware(midi);
            }
            allocations = counter.count();
        });
        audio.join();
        return allocations;
    };

    Recording direct;
    p->hardwareManager.setOutput(std::make_unique<RecordingOutput>(direct));
    SV1_EXPECT_NO_ALLOCATIONS(runAudioThread());

    Recording queued;
    p->hardwareManager.setOutput(std::make_unique<QueuedRecordingOutput>(queued));
    SV1_EXPECT_NO_ALLOCATIONS(runAudioThread());
    p->hardwareManager.closeMidiOutput(); // delivers what is still queued

    // Both outputs saw the same messages in the same order.
    EXPECT_GT(direct.messages(), 16 * 17);
    EXPECT_FALSE(direct.overflow.load());
    EXPECT_EQ(queued.all(), direct.all());
}

TEST_F(HardwareLink, AudioThreadNeverWaitsForADumpInProgress) {
    // A dump blocked inside the output holds the message side of the link;
    // live messages must still go out.
    struct BlockingDumpOutput : RecordingOutput {
        using RecordingOutput::RecordingOutput;
        std::atomic<bool> entered{false}, release{false};
        void send(const std::uint8_t* b, int n) override {
            entered = true;
            while (!release)
                std::this_thread::sleep_for(1ms);
            RecordingOutput::send(b, n);
        }
    };
    Recording rec;
    HardwareManager link;
    auto owned = std::make_unique<BlockingDumpOutput>(rec);
    BlockingDumpOutput& output = *owned;
    link.setOutput(std::move(owned));
    std::uint8_t image[180] = {};
    std::thread dump([&] { link.sendBPRD(image); });
    ASSERT_TRUE(eventually([&] { return output.entered.load(); }));

    auto live = std::async(std::launch::async, [&] {
        for (int i = 0; i < 100; ++i)
            link.sendLiveParameter(216, 0.5f);
    });
    const bool liveFinished = live.wait_for(5s) == std::future_status::ready;
    output.release = true;
    dump.join();
    live.wait();
    EXPECT_TRUE(liveFinished);
    EXPECT_EQ(rec.messages(), 101);
}

TEST_F(HardwareLink, ReplacedOutputIsDeletedOnlyAfterTheAudioThreadLeftIt) {
    struct SlowOutput : RecordingOutput {
        using RecordingOutput::RecordingOutput;
        std::atomic<bool> entered{false}, release{false};
        void sendFromAudioThread(const std::uint8_t* b, int n) noexcept override {
            entered = true;
            while (!release)
                std::this_thread::yield();
            RecordingOutput::sendFromAudioThread(b, n);
        }
    };
    Recording rec;
    std::atomic<int> deleted{0};
    HardwareManager link;
    auto owned = std::make_unique<SlowOutput>(rec, &deleted);
    SlowOutput& output = *owned;
    link.setOutput(std::move(owned));

    std::thread audio([&] { link.sendLiveParameter(216, 0.5f); });
    ASSERT_TRUE(eventually([&] { return output.entered.load(); }));
    std::atomic<bool> closed{false};
    std::thread message([&] {
        link.closeMidiOutput();
        closed = true;
    });
    // The output is out of the link at once, but stays alive while the
    // audio thread is inside it.
    ASSERT_TRUE(eventually([&] { return !link.hasOutput(); }));
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(closed.load());
    EXPECT_EQ(deleted.load(), 0);
    output.release = true;
    audio.join();
    message.join();
    EXPECT_TRUE(closed.load());
    EXPECT_EQ(deleted.load(), 1);
    EXPECT_EQ(rec.messages(), 1);
    EXPECT_EQ(gDeletedWhileSending.load(), 0);
}

TEST_F(HardwareLink, OutputsReplacedWhileTheAudioThreadSends) {
    gDeletedWhileSending = 0;
    Recording rec;
    std::atomic<int> deleted{0};
    HardwareManager link;
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
    midi.addEvent(juce::MidiMessage::noteOff(1, 60), 1);

    std::atomic<bool> stop{false};
    std::atomic<long> rounds{0};
    std::thread audio([&] {
        while (!stop) {
            link.sendLiveParameter(216, 0.5f);
            link.sendLiveParameter(2, 0.5f);
            link.forwardMidi(midi);
            ++rounds;
        }
    });
    int created = 0;
    for (int i = 0; i < 3000; ++i) {
        switch (i % 4) {
        case 0:
        case 1:
            link.setOutput(std::make_unique<RecordingOutput>(rec, &deleted));
            ++created;
            break;
        case 2: link.closeMidiOutput(); break;
        default: link.setMidiOutput("(disabled)"); break;
        }
        if (i % 512 == 0)
            std::this_thread::yield();
    }
    link.setOutput(std::make_unique<RecordingOutput>(rec, &deleted));
    ++created;
    ASSERT_TRUE(eventually([&] { return rounds.load() > 1000; }));
    stop = true;
    audio.join();
    link.closeMidiOutput();
    EXPECT_EQ(deleted.load(), created);
    EXPECT_EQ(gDeletedWhileSending.load(), 0);
    EXPECT_GT(rec.messages(), 0);
}

// --- the send queue of the default output --------------------------------------

TEST_F(HardwareLink, SendQueueDeliversInOrderOnItsOwnThread) {
    std::vector<Bytes> delivered; // written by one delivery at a time
    std::atomic<int> inside{0}, overlaps{0}, count{0};
    std::atomic<bool> firstOnOtherThread{false};
    const auto testThread = std::this_thread::get_id();
    std::vector<Bytes> pushed;
    {
        HardwareSendQueue queue(
            [&](const std::uint8_t* b, int n) {
                if (inside.fetch_add(1) != 0)
                    ++overlaps;
                if (count.load() == 0)
                    firstOnOtherThread = std::this_thread::get_id() != testThread;
                delivered.emplace_back(b, b + n);
                inside.fetch_sub(1);
                ++count;
            },
            1 << 12);
        // A queued message leaves on the sender thread with nothing else
        // happening on this one.
        const Bytes first = hex({0xF0, 0x01, 0xF7});
        ASSERT_TRUE(queue.push(first.data(), 3));
        pushed.push_back(first);
        ASSERT_TRUE(eventually([&] { return count.load() == 1; }));
        EXPECT_TRUE(firstOnOtherThread.load());

        // Direct sends are delivered before they return, never at the same
        // time as a queued message; a full ring drops whole messages.
        for (int i = 0; i < 2000; ++i) {
            Bytes m(static_cast<std::size_t>(1 + i % 300));
            for (std::size_t k = 0; k < m.size(); ++k)
                m[k] = static_cast<std::uint8_t>(i + static_cast<int>(k));
            if (queue.push(m.data(), static_cast<int>(m.size())))
                pushed.push_back(m);
            if (i % 100 == 0) {
                const int before = count.load();
                const std::uint8_t direct[] = {0xFE};
                queue.sendNow(direct, 1);
                EXPECT_GT(count.load(), before);
            }
        }
        EXPECT_EQ(static_cast<int>(pushed.size()) - 1 + queue.droppedMessages(), 2000);
        EXPECT_GT(pushed.size(), 1u);
        // Leaving the scope delivers what is still queued.
    }
    delivered.erase(std::remove(delivered.begin(), delivered.end(), Bytes{0xFE}), delivered.end());
    EXPECT_EQ(delivered, pushed);
    EXPECT_EQ(overlaps.load(), 0);
}

TEST_F(HardwareLink, SendQueuePushesWhileADeliveryIsUnderWay) {
    std::atomic<bool> holding{false}, release{false};
    std::vector<Bytes> delivered;
    std::vector<Bytes> kept;
    {
        HardwareSendQueue queue(
            [&](const std::uint8_t* b, int n) {
                if (delivered.empty()) {
                    holding = true;
                    while (!release)
                        std::this_thread::sleep_for(1ms);
                }
                delivered.emplace_back(b, b + n);
            },
            64);
        const Bytes first(11, 0xA0);
        ASSERT_TRUE(queue.push(first.data(), 11));
        kept.push_back(first);
        ASSERT_TRUE(eventually([&] { return holding.load(); }));

        // The sender thread sits in a delivery, holding the delivery lock;
        // the ring of 64 bytes takes four more messages of 11 + 4 bytes.
        int refused = 0;
        for (int i = 0; i < 6; ++i) {
            const Bytes m(11, static_cast<std::uint8_t>(i));
            if (queue.push(m.data(), 11))
                kept.push_back(m);
            else
                ++refused;
        }
        EXPECT_EQ(kept.size(), 5u);
        EXPECT_EQ(refused, 2);
        const Bytes tooLong(61, 0x01);
        EXPECT_FALSE(queue.push(tooLong.data(), 61));
        EXPECT_EQ(queue.droppedMessages(), 3);
        release = true;
    }
    EXPECT_EQ(delivered, kept);
}

// Threads of this process.
int threadCount() {
    int n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec); !ec && it != std::filesystem::end(it);
         it.increment(ec))
        ++n;
    return n;
}

// An instance with no output starts no sender thread; one comes with an
// open output and goes with it.
TEST_F(HardwareLink, SenderThreadRunsOnlyWhileAnOutputIsOpen) {
    // A thread started and ended first: a run-time's own helper thread (a
    // sanitizer's comes with the first thread made) is there before the count.
    std::thread([] {}).join();
    const int before = threadCount();
    auto p = std::make_unique<PluginProcessor>();
    p->prepareToPlay(48000.0, 512);
    EXPECT_FALSE(p->hardwareManager.hasOutput());
    EXPECT_EQ(threadCount(), before);
    Recording rec;
    p->hardwareManager.setOutput(std::make_unique<QueuedRecordingOutput>(rec));
    EXPECT_EQ(threadCount(), before + 1);
    p->hardwareManager.closeMidiOutput();
    // The framework's threads are detached: the stopped thread has left its
    // loop, and its task goes from the list a moment later.
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (threadCount() > before && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(threadCount(), before);
}

// With nothing to send the sender thread sleeps; a message wakes it and
// leaves, and it sleeps again.
TEST_F(HardwareLink, SendQueueSleepsWhileEmpty) {
    std::atomic<int> delivered{0};
    HardwareSendQueue queue([&](const std::uint8_t*, int) { ++delivered; }, 1 << 12);
    std::this_thread::sleep_for(100ms); // a thread polling each millisecond would wake about 100 times
    EXPECT_EQ(queue.wakeUps(), 0);

    const std::uint8_t message[] = {0xF0, 0x7D, 0x00, 0x00, 0x62, 0x03, 0x64, 0x67, 0xF7};
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(queue.push(message, sizeof message));
    ASSERT_TRUE(eventually([&] { return delivered.load() == 50; }));
    const long afterBurst = queue.wakeUps();
    EXPECT_GE(afterBurst, 1);
    EXPECT_LE(afterBurst, 50);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(queue.wakeUps(), afterBurst);
}

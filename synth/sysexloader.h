// The instrument's system-exclusive message family and the reader that
// applies its messages to a sound data object.
//
// Frame of every message: F0, 7D (manufacturer), 00 (instrument), device
// byte, type, payload, checksum (sum of the payload bytes modulo 128), F7.
// Every type has one fixed length. Numbers wider than 7 bits travel as
// nibbles, most significant first; a reader uses the low 4 bits of each.
#pragma once

#include "synth/programimage.h"

#include <cstddef>
#include <cstdint>

namespace tul {

class SynthData;

namespace sysex {

constexpr std::uint8_t kStart = 0xF0;
constexpr std::uint8_t kEnd = 0xF7;
constexpr std::uint8_t kManufacturer = 0x7D;
constexpr std::uint8_t kInstrument = 0x00;
constexpr int kHeaderBytes = 5; // F0, manufacturer, instrument, device, type
constexpr int kFrameBytes = 7;  // header + checksum + F7

// Message types.
constexpr std::uint8_t kProgramDump = 'B';  // one program image (not read)
constexpr std::uint8_t kMulti = 'C';        // one multi image, held until stored
constexpr std::uint8_t kUserWave = 'D';     // one user wave
constexpr std::uint8_t kControlTable = 'E'; // one user control table
constexpr std::uint8_t kTuning = 'F';       // one tuning table (0 or 1)
constexpr std::uint8_t kVelocity = 'G';     // one velocity table (0 or 1)
constexpr std::uint8_t kPrograms = 'P';     // 64 program images
constexpr std::uint8_t kMultis = 'Q';       // 64 multi images
constexpr std::uint8_t kTables = 'R';       // tuning and velocity tables 0 and 1
constexpr std::uint8_t kWaveDump = 'S';     // user waves 0-60 and user tables 32-43
constexpr std::uint8_t kCompleteDump = 'T'; // 'P', 'Q', 'R', 128 unread bytes, 'S'
constexpr std::uint8_t kLiveSound = 0x60;   // live sound parameter (sent only)
constexpr std::uint8_t kLiveGlobal = 0x62;  // live global parameter (sent only)
constexpr std::uint8_t kStoreMulti = 'p';   // store the held multi in a slot

// Payload sizes (a program or multi image: kProgramBytes, kMultiBytes).
constexpr int kWaveIdBytes = 4;                                   // one 16-bit wave id
constexpr int kWaveSampleBytes = 128;                             // 64 samples as nibble pairs
constexpr int kTableIdBytes = 61 * kWaveIdBytes;                  // 244
constexpr int kTableBlockBytes = 256;                             // 61 ids + 12 unread bytes
constexpr int kWaveDumpTables = 12;                               // user tables 32-43
constexpr int kWaveDumpWaves = 61;                                // user waves 0-60
constexpr int kUserWavePayload = kWaveIdBytes + kWaveSampleBytes; // 132
constexpr int kControlTablePayload = 1 + kTableBlockBytes;        // 257
constexpr int kTuningPayload = 1 + 256;
constexpr int kVelocityPayload = 1 + 128;
constexpr int kProgramsPayload = 64 * kProgramBytes; // 11520
constexpr int kMultisPayload = 64 * kMultiBytes;     // 14464
constexpr int kTablesPayload = 1024;
constexpr int kWaveDumpPayload = kWaveDumpTables * kTableBlockBytes + kWaveDumpWaves * kWaveSampleBytes; // 10880
constexpr int kCompleteGap = 128; // unread bytes before the 'S' part
constexpr int kCompletePayload =
    kProgramsPayload + kMultisPayload + kTablesPayload + kCompleteGap + kWaveDumpPayload; // 38016

// Whole length of a message of this type (F0 to F7), 0 for a type that is not
// in the family.
int messageLength(std::uint8_t type);

// Sum of the bytes modulo 128.
std::uint8_t checksum(const std::uint8_t* bytes, std::size_t count);

// Nibble encodings (most significant nibble first).
void encodeWaveId(std::uint16_t id, std::uint8_t* out4);
std::uint16_t decodeWaveId(const std::uint8_t* in4);
void encodeWaveSamples(const std::uint8_t* wave64, std::uint8_t* out128);
void decodeWaveSamples(const std::uint8_t* in128, std::uint8_t* wave64);

} // namespace sysex

// Applies messages to a bound sound data object. A loader lives for one read
// (a factory set or one imported file): the owner creates it with the sound
// data bound, feeds it messages and then reads its fields. It owns nothing.
//
// Malformed messages (short, wrong header or device byte, wrong checksum,
// wrong length for the type, unknown type, table or slot out of range) are
// ignored whole: the sound data and the loader's state stay as they were.
// Message thread.
class SysexLoader {
public:
    explicit SysexLoader(SynthData* data = nullptr) : synthData(data) {}

    // One complete message, data[0] the F0 and data[length - 1] the F7.
    void processSysex(const std::uint8_t* data, int length);

    // Walks a byte stream (a .syx file or a factory set): every run from an F0
    // to the next F7 is passed to processSysex. A run that meets another F0
    // before its F7 was cut short and is dropped, and the new F0 starts the
    // next run; a final run without F7 is dropped. Never reads past size.
    // True when the stream is empty or its last byte is the F7 of a run;
    // false when it ends inside a message or with bytes that hold no
    // further message (a file walked so is not complete).
    bool processStream(const std::uint8_t* data, std::size_t size);

    // Payload readers of 'E', 'D' and 'S' (and the 'S' part of 'T'). They do
    // nothing when no sound data is bound.
    void processWCOD(const std::uint8_t* payload);
    void processWAVD(const std::uint8_t* payload);
    void processUWVD(const std::uint8_t* payload);

    // Multi count a caller derives from the read: highest slot + 1 once any
    // multi was stored, else 0.
    int multiCount() const { return multisLoaded ? highestMultiSlot + 1 : 0; }

    // Messages applied and ignored, by type byte (diagnostics of a read).
    int appliedCount(std::uint8_t type) const { return tally[type].applied; }
    int ignoredCount(std::uint8_t type) const { return tally[type].ignored; }
    // Ignored runs too short to carry a type byte. (Runs cut off by another
    // F0 or by the end of the stream count as ignored under their type.)
    int ignoredUntyped() const { return untyped; }

    bool programsLoaded = false; // a 'P' or 'T' was applied
    bool multisLoaded = false;   // a 'Q', 'T' or 'p' was applied
    SynthData* synthData;
    std::uint8_t tempMulti[kMultiBytes] = {};
    bool tempMultiValid = false;
    int highestMultiSlot = 0; // 63 after 'Q' or 'T', else the highest 'p' slot

private:
    bool apply(const std::uint8_t* data, int length);
    bool readControlTable(const std::uint8_t* payload);
    bool readUserWave(const std::uint8_t* payload);
    void note(const std::uint8_t* data, std::size_t length, bool applied);

    struct Tally {
        int applied = 0;
        int ignored = 0;
    };
    Tally tally[256];
    int untyped = 0;
};

} // namespace tul

// The sysex reader. Every check of a message happens before its first write,
// so a rejected message never leaves part of itself in the sound data.
#include "synth/sysexloader.h"

#include "synth/synthdata.h"

#include <climits>
#include <cstring>

namespace tul {

namespace sysex {

// Full message length, frame included, for each type. Any other type gives 0 and is rejected by
// apply. The live messages have fixed lengths of their own.
int messageLength(std::uint8_t type) {
    switch (type) {
    case kProgramDump: return kFrameBytes + kProgramBytes;         // 187
    case kMulti: return kFrameBytes + kMultiBytes;                 // 233
    case kUserWave: return kFrameBytes + kUserWavePayload;         // 139
    case kControlTable: return kFrameBytes + kControlTablePayload; // 264
    case kTuning: return kFrameBytes + kTuningPayload;             // 264
    case kVelocity: return kFrameBytes + kVelocityPayload;         // 136
    case kPrograms: return kFrameBytes + kProgramsPayload;         // 11527
    case kMultis: return kFrameBytes + kMultisPayload;             // 14471
    case kTables: return kFrameBytes + kTablesPayload;             // 1031
    case kWaveDump: return kFrameBytes + kWaveDumpPayload;         // 10887
    case kCompleteDump: return kFrameBytes + kCompletePayload;     // 38023
    case kLiveSound: return 11;
    case kLiveGlobal: return 9;
    case kStoreMulti: return kFrameBytes + 1; // 8
    default: return 0;
    }
}

// Only the low 7 bits of the byte sum are kept. Example: 0x40 + 0x50 = 0x90 gives 0x10.
std::uint8_t checksum(const std::uint8_t* bytes, std::size_t count) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<std::uint8_t>(sum & 0x7F);
}

// Four 4-bit bytes, high nibble first. Example: 0x1234 gives 1, 2, 3, 4.
void encodeWaveId(std::uint16_t id, std::uint8_t* out4) {
    out4[0] = static_cast<std::uint8_t>((id >> 12) & 15);
    out4[1] = static_cast<std::uint8_t>((id >> 8) & 15);
    out4[2] = static_cast<std::uint8_t>((id >> 4) & 15);
    out4[3] = static_cast<std::uint8_t>(id & 15);
}

std::uint16_t decodeWaveId(const std::uint8_t* in4) {
    // Each byte is masked to 4 bits, so stray high bits in the input are dropped.
    return static_cast<std::uint16_t>(((in4[0] & 15) << 12) | ((in4[1] & 15) << 8) | ((in4[2] & 15) << 4) |
                                      (in4[3] & 15));
}

void encodeWaveSamples(const std::uint8_t* wave64, std::uint8_t* out128) {
    for (int i = 0; i < dsp::kWaveBytes; ++i) {
        // Each wave byte becomes two bytes, high nibble first. Example: 0xA7 gives 0x0A, 0x07.
        out128[2 * i] = static_cast<std::uint8_t>(wave64[i] >> 4);
        out128[2 * i + 1] = static_cast<std::uint8_t>(wave64[i] & 15);
    }
}

void decodeWaveSamples(const std::uint8_t* in128, std::uint8_t* wave64) {
    for (int i = 0; i < dsp::kWaveBytes; ++i)
        wave64[i] = static_cast<std::uint8_t>(((in128[2 * i] & 15) << 4) | (in128[2 * i + 1] & 15));
}

} // namespace sysex

namespace {

using namespace sysex;

// The block copies in apply take the whole payload, so the arrays must match it byte for byte.
static_assert(sizeof(SynthData::programs) == kProgramsPayload, "program block");
static_assert(sizeof(SynthData::multis) == kMultisPayload, "multi block");
void decodeTableBlock(const std::uint8_t* block, std::uint16_t* ids) {
    for (int w = 0; w < dsp::kTablePositions; ++w)
        ids[w] = dsp::repairedWaveId(decodeWaveId(block + kWaveIdBytes * w), w);
}

void storeTables(SynthData& d, const std::uint8_t* block) {
    // The offsets give 256 bytes to each user tuning and 128 to each user velocity table.
    d.storeUserTuning(0, block);
    d.storeUserTuning(1, block + 256);
    d.storeUserVelocities(0, block + 512);
    d.storeUserVelocities(1, block + 640);
}

} // namespace

void SysexLoader::note(const std::uint8_t* data, std::size_t length, bool applied) {
    // Too short to hold the type byte at index 4, so it is counted as untyped.
    if (length < kHeaderBytes) {
        ++untyped;
        return;
    }
    Tally& t = tally[data[4]];
    ++(applied ? t.applied : t.ignored);
}

void SysexLoader::processSysex(const std::uint8_t* data, int length) {
    // Null or empty input is neither applied nor counted.
    if (data == nullptr || length <= 0)
        return;
    note(data, static_cast<std::size_t>(length), apply(data, length));
}

bool SysexLoader::apply(const std::uint8_t* data, int length) {
    // Too short for the header and checksum, or nowhere to store, is rejected.
    if (length < 6 || synthData == nullptr)
        return false;
    if (data[1] != kManufacturer || data[2] != kInstrument || data[3] != 0)
        return false;
    // The checksum sits just before the closing byte. Messages shorter than 8 bytes are expected
    // to carry 0.
    const std::uint8_t expected = length >= 8 ? checksum(data + kHeaderBytes, static_cast<std::size_t>(length - 7)) : 0;
    if (data[length - 2] != expected)
        return false;
    const std::uint8_t type = data[4];
    // The checksum and the exact length must both match before any type-specific handling.
    if (messageLength(type) == 0 || length != messageLength(type))
        return false;

    SynthData& d = *synthData;
    const std::uint8_t* p = data + kHeaderBytes;
    switch (type) {
    case kMulti:
        // A single multi is only held here. It reaches the sound data when a later store-multi
        // message names a slot.
        std::memcpy(tempMulti, p, kMultiBytes);
        tempMultiValid = true;
        return true;
    case kUserWave: return readUserWave(p);
    case kControlTable: return readControlTable(p);
    case kTuning:
        // The index byte selects user tuning 0 or 1; other values reject the message.
        if (p[0] > 1)
            return false;
        d.storeUserTuning(p[0], p + 1);
        return true;
    case kVelocity:
        if (p[0] > 1)
            return false;
        d.storeUserVelocities(p[0], p + 1);
        return true;
    case kPrograms:
        std::memcpy(d.programs, p, kProgramsPayload);
        programsLoaded = true;
        return true;
    case kMultis:
        std::memcpy(d.multis, p, kMultisPayload);
        multisLoaded = true;
        // A full multi block fills every slot, so the highest loaded slot is the last one.
        highestMultiSlot = 63;
        return true;
    case kTables: storeTables(d, p); return true;
    case kWaveDump: processUWVD(p); return true;
    case kCompleteDump:
        std::memcpy(d.programs, p, kProgramsPayload);
        programsLoaded = true;
        p += kProgramsPayload;
        std::memcpy(d.multis, p, kMultisPayload);
        multisLoaded = true;
        highestMultiSlot = 63;
        p += kMultisPayload;
        storeTables(d, p);
        // A gap of kCompleteGap bytes separates the tables from the wave dump.
        p += kTablesPayload + kCompleteGap;
        processUWVD(p);
        return true;
    case kStoreMulti: {
        const int slot = p[0];
        // A store with no held multi, or a slot past the last, changes nothing.
        if (!tempMultiValid || slot >= kNumMultis)
            return false;
        std::memcpy(d.multis[slot], tempMulti, kMultiBytes);
        multisLoaded = true;
        // The highest slot only grows; a store to a lower slot leaves it.
        if (slot > highestMultiSlot)
            highestMultiSlot = slot;
        return true;
    }
    default: return false; // the program dump and the live messages carry nothing to keep
    }
}

bool SysexLoader::processStream(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr)
        return size == 0;
    // Whether everything read so far ended with the F7 of a run: bytes
    // outside a run clear it, the next complete run sets it again.
    bool complete = true;
    std::size_t i = 0;
    while (i < size) {
        // Bytes outside a start-to-end run are skipped one at a time.
        if (data[i] != kStart) {
            complete = false;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        // A run ends at the first end byte, or is cut short by a new start byte.
        while (j < size && data[j] != kEnd && data[j] != kStart)
            ++j;
        if (j == size) { // the stream ends inside a message
            // Counted as ignored, and the return reports the stream as incomplete.
            note(data + i, size - i, false);
            return false;
        }
        if (data[j] == kStart) { // cut short: the next message begins here
            note(data + i, j - i, false);
            i = j;
            continue;
        }
        const std::size_t length = j - i + 1;
        // Longer than an int can hold, so it could not be passed on without overflow.
        if (length > static_cast<std::size_t>(INT_MAX))
            note(data + i, length, false); // far longer than any message type
        else
            processSysex(data + i, static_cast<int>(length));
        // Example: a stream of one complete run followed by one stray byte returns false.
        complete = true;
        i = j + 1;
    }
    return complete;
}

bool SysexLoader::readControlTable(const std::uint8_t* payload) {
    if (synthData == nullptr)
        return false;
    const int table = payload[0];
    // Only user tables are accepted; u is the table's index among them.
    if (table < dsp::kFirstUserTable || table > dsp::kLastUserTable)
        return false;
    dsp::SV1Wavetable& m = synthData->wavetable;
    const int u = table - dsp::kFirstUserTable;
    decodeTableBlock(payload + 1, m.userControlTables[u]);
    m.dirty[u] = 1; // the caller rebuilds dirty tables after the read
    return true;
}

bool SysexLoader::readUserWave(const std::uint8_t* payload) {
    if (synthData == nullptr)
        return false;
    const std::uint16_t id = decodeWaveId(payload);
    // Only user wave ids below the first high factory id are accepted.
    if (id < dsp::kFirstUserWaveId || id >= dsp::kFirstHighFactoryId)
        return false;
    // No dirty flag: a table using the wave changes at its next rebuild.
    decodeWaveSamples(payload + kWaveIdBytes, synthData->wavetable.userWaves[id - dsp::kFirstUserWaveId]);
    return true;
}

// The success result is dropped here.
void SysexLoader::processWCOD(const std::uint8_t* payload) { readControlTable(payload); }

void SysexLoader::processWAVD(const std::uint8_t* payload) { readUserWave(payload); }

void SysexLoader::processUWVD(const std::uint8_t* payload) {
    if (synthData == nullptr)
        return;
    dsp::SV1Wavetable& m = synthData->wavetable;
    for (int u = 0; u < kWaveDumpTables; ++u) {
        // Tables are decoded first, then the waves. All waves are in place before any table is
        // rebuilt from them.
        decodeTableBlock(payload + kTableBlockBytes * u, m.userControlTables[u]);
        m.dirty[u] = 1;
    }
    const std::uint8_t* waves = payload + kWaveDumpTables * kTableBlockBytes;
    for (int w = 0; w < kWaveDumpWaves; ++w)
        decodeWaveSamples(waves + kWaveSampleBytes * w, m.userWaves[w]);
    // Rebuilt at once; the dirty flags stay set until the caller's next
    // rebuild of the dirty tables.
    for (int u = 0; u < kWaveDumpTables; ++u)
        m.generateWavetableFromControltable(static_cast<std::uint8_t>(dsp::kFirstUserTable + u));
}

} // namespace tul

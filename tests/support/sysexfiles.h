// Files of the instrument's system-exclusive messages for import tests: the
// factory sets, single messages, a 64-program dump and a complete dump with
// chosen names, and MIDI files carrying a sysex file's messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sv1test {

using Bytes = std::vector<std::uint8_t>;

// The bytes of factory sound set 0 to 5 as a .syx file holds them.
Bytes factorySet(int set);

// One message of a type around its payload: header, checksum, end.
Bytes message(std::uint8_t type, const Bytes& payload);

// The 64 programs of factory set 0 with their names replaced where given.
Bytes programDump(const std::vector<std::string>& names = {});

// Factory set 0's complete dump (programs, multis, tables and waves in one
// message) with its program names replaced where given.
Bytes completeDump(const std::vector<std::string>& names = {});

// The messages of a sysex file as the system-exclusive events of a MIDI
// file's first track, with notes and a controller around them.
Bytes midiFileCarrying(const Bytes& syx);

// A MIDI file written byte by byte: format 1, 96 ticks a quarter note, one
// "MTrk" chunk around each of the tracks' bytes.
Bytes midiFile(const std::vector<Bytes>& tracks);

// The bytes of a variable-length number in a MIDI file.
Bytes midiNumber(std::uint32_t value);

// A track's bytes carrying each message of a sysex file as a system-exclusive
// event with its stored length, the first at tick 0 and one tick apart (no
// end-of-track event: the caller appends what follows).
Bytes sysexTrack(const Bytes& syx);

// Writes a file of `size` bytes: head at its start, tail at its end and
// zeros between them left as a hole, so that a file of hundreds of
// megabytes takes almost no disk (the file system permitting). False when
// it cannot be written or head and tail do not fit.
bool writeSparseFile(const std::string& path, std::uint64_t size, const Bytes& head, const Bytes& tail = {});

} // namespace sv1test

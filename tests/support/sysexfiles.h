// Files of the instrument's system-exclusive messages for import tests: the
// factory sets, single messages, a 64-program dump with chosen names, and a
// MIDI file carrying a sysex file's messages.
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

// The messages of a sysex file as the system-exclusive events of a MIDI
// file's first track, with notes and a controller around them.
Bytes midiFileCarrying(const Bytes& syx);

} // namespace sv1test

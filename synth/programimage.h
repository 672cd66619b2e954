// Layout of the instrument's program and multi images: the bytes a program
// dump and a multi message carry, as the sound data stores them.
#pragma once

#include <cstdint>

namespace tul {

constexpr int kProgramBytes = 180;
constexpr int kProgramNameOffset = 148; // name bytes 148-163
constexpr int kMultiBytes = 226;
constexpr int kMultiNameOffset = 10;
constexpr int kImageNameBytes = 16; // 7-bit text, zero-padded when shorter
// The last byte of a program image (and byte 9 of a multi) holds this marker.
constexpr std::uint8_t kImageMarker = 0x55;
constexpr int kMultiMarkerByte = 9;

} // namespace tul

// The system-exclusive events of a standard MIDI file, for the .mid import:
// taken straight out of the file's track chunks, exactly as the framework's
// MIDI file reader (juce::MidiFile::readFrom, JUCE 7.0.5) gives them, but
// without building its sequences, which hold some 35 times a file's size
// (an object per event) and sort every track.
//
// What the framework's reader does, and so what this does:
//   - the header chunk "MThd" comes first, or within the first nine 32-bit
//     words of a "RIFF" file; its length must fit in the data but is not
//     used: the format, track count and time format are read from the six
//     bytes after it, and the next chunk starts there. Format 3 and up, and
//     format 0 with other than one track, are no MIDI file;
//   - as many chunks follow as the header counts tracks (read as a signed
//     16-bit number), each with its 8-byte header and its whole length in
//     the data; only "MTrk" chunks are read, and the data must end exactly
//     at the last one's end. Anything else (a chunk cut short, bytes after
//     the last) makes it no MIDI file, and then no event is passed;
//   - within a track: a delta time of at most four bytes (a longer or cut
//     one ends the track), then an event. A data byte in its place reuses
//     the last channel status (running status; without one it ends the
//     track). A meta event (FF) takes its stored length, cut at the chunk's
//     end. Every other status byte, F7 among them, takes the length its
//     status gives (one byte for F7: what follows it is read as events);
//   - a system-exclusive event (F0) skips its stored length's bytes but
//     does not use their value: it runs to its first F7 (included), or to
//     the first other byte of 80 or above (not included), or to the
//     chunk's end. The message passed is the F0 and those bytes.
// Events come in file order: the framework's sort of a track by time moves
// note-offs before note-ons of the same time but never one sysex event past
// another.
//
// Memory: the data is read where it lies; each message is assembled in one
// buffer, reused, that grows to the longest message. Time: one pass over
// the chunk headers, one over the tracks' bytes.
//
// Threading: no state; any thread but the audio thread (it allocates).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace sv1midi {

// The framework's reader reads no more of a file than this; what lies
// beyond it is not read here either.
inline constexpr std::size_t kMaxFileBytes = 200u << 20;

// Called with each system-exclusive message: message[0] is F0, length >= 1.
// The bytes are valid only during the call.
using SysexSink = std::function<void(const std::uint8_t* message, int length)>;

// Passes every event of `data` whose first byte is F0 to take, tracks in
// file order and events in their order. Returns false, having passed
// nothing, when the data is no MIDI file the framework's reader takes.
bool forEachSysexEvent(const std::uint8_t* data, std::size_t size, const SysexSink& take);

} // namespace sv1midi

#include "plugin/MidiFileSysex.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace sv1midi {

namespace {

constexpr std::uint8_t kSysexStart = 0xF0;
constexpr std::uint8_t kSysexEnd = 0xF7;
constexpr std::uint8_t kMeta = 0xFF;

constexpr std::uint32_t chunkId(const char (&id)[5]) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(id[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(id[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(id[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(id[3]));
}

// Big-endian numbers from the front of what is left of the data.
struct Cursor {
    const std::uint8_t* at;
    std::size_t left;

    bool read(std::uint32_t& value, std::size_t bytes) {
        if (left < bytes)
            return false;
        value = 0;
        for (std::size_t i = 0; i < bytes; ++i)
            value = value << 8 | at[i];
        at += bytes;
        left -= bytes;
        return true;
    }
    bool skip(std::uint32_t bytes) {
        if (left < bytes)
            return false;
        at += bytes;
        left -= bytes;
        return true;
    }
};

// A variable-length number as the framework reads it: at most four bytes,
// and at most `available`; bytes == 0 when no byte ends it in time.
struct Number {
    long value = 0;
    long bytes = 0;
};

Number readNumber(const std::uint8_t* p, long available) {
    const long limit = std::min(available, 4L);
    std::uint32_t v = 0;
    for (long n = 0; n < limit; ++n) {
        v = (v << 7) + (p[n] & 0x7Fu);
        if ((p[n] & 0x80) == 0)
            return {static_cast<long>(v), n + 1};
    }
    return {};
}

// The length of an event with this status byte that is neither F0 nor FF,
// the status included.
long eventLength(std::uint8_t status) {
    if (status < 0xC0 || (status >= 0xE0 && status < 0xF0) || status == 0xF2)
        return 3;
    if (status < 0xE0 || status == 0xF1 || status == 0xF3)
        return 2;
    return 1;
}

// Where the header chunk's fields end and how many track chunks follow;
// false for data the framework's reader takes for no MIDI file.
bool readHeader(Cursor& c, int& tracks) {
    std::uint32_t id = 0;
    if (!c.read(id, 4))
        return false;
    if (id != chunkId("MThd")) {
        if (id != chunkId("RIFF"))
            return false;
        bool found = false;
        for (int i = 0; i < 8 && !found; ++i) {
            if (!c.read(id, 4))
                return false;
            found = id == chunkId("MThd");
        }
        if (!found)
            return false;
    }
    std::uint32_t length = 0, format = 0, count = 0, timeFormat = 0;
    if (!c.read(length, 4) || length > c.left)
        return false;
    if (!c.read(format, 2) || format > 2)
        return false;
    if (!c.read(count, 2) || (format == 0 && count != 1))
        return false;
    if (!c.read(timeFormat, 2))
        return false;
    tracks = static_cast<std::int16_t>(count); // a count from 32,768 up reads as negative: no tracks
    return true;
}

class TrackReader {
public:
    explicit TrackReader(const SysexSink& sink) : take(sink) {}

    // The events of one "MTrk" chunk's bytes.
    void read(const std::uint8_t* data, std::uint32_t chunkBytes) {
        // The framework holds a chunk's length in an int: one of 2 GB or
        // more is negative there and holds no event.
        if (chunkBytes > static_cast<std::uint32_t>(INT_MAX))
            return;
        long size = static_cast<long>(chunkBytes);
        std::uint8_t lastStatus = 0;
        while (size > 0) {
            const Number delay = readNumber(data, size);
            if (delay.bytes == 0)
                break;
            data += delay.bytes;
            size -= delay.bytes;
            if (size <= 0)
                break;

            const bool running = data[0] < 0x80;
            const std::uint8_t status = running ? lastStatus : data[0];
            if (status < 0x80)
                break; // a data byte with no status to reuse
            // The bytes after the status byte (after none in running status).
            const std::uint8_t* body = running ? data : data + 1;
            const long available = running ? size : size - 1;
            long used = 0; // bytes of the chunk the event takes
            if (status == kSysexStart) {
                used = 1 + sysex(body, available);
            } else if (status == kMeta) {
                // Type byte, then the stored length, then that many bytes.
                const Number length = available > 1 ? readNumber(body + 1, available - 1) : Number{};
                used = std::min(available + 1, length.bytes + 2 + length.value);
            } else {
                const long length = std::min(eventLength(status), available + 1);
                used = running ? length - 1 : length;
            }
            if (used <= 0)
                break;
            if (status < 0xF0)
                lastStatus = status;
            data += used;
            size -= used;
        }
    }

private:
    // A sysex event's bytes after its F0 (`available` of them left in the
    // chunk): passes the message and returns how many bytes it took.
    long sysex(const std::uint8_t* body, long available) {
        const std::uint8_t* const end = body + available;
        const std::uint8_t* d = body;
        bool lengthRead = false; // the stored length's last byte was met
        long lengthBytes = 0;
        while (d < end) {
            if (*d >= 0x80) {
                if (*d == kSysexEnd) {
                    ++d;
                    break;
                }
                if (lengthRead)
                    break; // a status byte: the message ended without F7
                ++lengthBytes;
            } else if (!lengthRead) {
                lengthRead = true;
                ++lengthBytes;
            }
            ++d;
        }
        message.assign(1, kSysexStart);
        message.insert(message.end(), body + lengthBytes, d);
        take(message.data(), static_cast<int>(message.size()));
        return d - body;
    }

    const SysexSink& take;
    std::vector<std::uint8_t> message; // reused: it grows to the longest message
};

} // namespace

bool forEachSysexEvent(const std::uint8_t* data, std::size_t size, const SysexSink& take) {
    if (data == nullptr)
        return false;
    size = std::min(size, kMaxFileBytes);
    Cursor header{data, size};
    int tracks = 0;
    if (!readHeader(header, tracks))
        return false;

    // The chunks first: the framework's reader takes no track of a file
    // whose chunks do not fit it exactly.
    Cursor chunks = header;
    for (int t = 0; t < tracks; ++t) {
        std::uint32_t id = 0, length = 0;
        if (!chunks.read(id, 4) || !chunks.read(length, 4) || !chunks.skip(length))
            return false;
    }
    if (chunks.left != 0)
        return false;

    TrackReader reader(take);
    chunks = header;
    for (int t = 0; t < tracks; ++t) {
        std::uint32_t id = 0, length = 0;
        chunks.read(id, 4);
        chunks.read(length, 4);
        if (id == chunkId("MTrk"))
            reader.read(chunks.at, length);
        chunks.skip(length);
    }
    return true;
}

} // namespace sv1midi

/*
 * Keeps the process-wide configuration store: seven groups of fixed-size name/value entries in
 * static storage, filled from group files and then read or written in memory. Config::prepare
 * binds the store to sConfigCache and reads each named group's file. Every Config operation, and
 * setEntry and clear, takes the same recursive mutex, so calls nest under a held Config::Lock. A
 * group file is read whole and split at line feeds; each line with a tab between a name and a
 * value of 1 to 126 characters becomes one entry. Lookups and writes reach a group only through
 * groupFor.
 */
#include "engine/config.h"

#include "engine/file.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace tul {

// The last slot is null, so readStore skips it and its group stays empty unless written.
const char* const sCacheGroupNames[kConfigGroups] = {"midi", "screen", "mappings", "pitch", "audio", "plexon", nullptr};
ConfigCacheGroup sConfigCache[kConfigGroups];
ConfigCacheGroup* ConfigCacheGroup::ConfigCache = nullptr;
bool gConfig = false;

namespace {

// A function-local static is built on first use, so the mutex exists whenever any operation locks
// it, whatever the order of static initialisation.
std::recursive_mutex& storeMutex() {
    static std::recursive_mutex m;
    return m;
}

// Copies at most kConfigTextSize - 1 characters.
void copyText(char* dst, const char* src, size_t len) {
    // dst must hold kConfigTextSize bytes: a len of 300 keeps 127 characters, and dst[127], the
    // field's last byte, becomes the terminator.
    if (len > static_cast<size_t>(kConfigTextSize - 1))
        len = kConfigTextSize - 1;
    std::memcpy(dst, src, len);
    dst[len] = 0;
}

// The group of a bound store, or null after the operation's message.
ConfigCacheGroup* groupFor(const char* operation, int group) {
    // Refuses before binding as well as for an id outside 0 to 6; slot 6 passes this check.
    if (!gConfig || !ConfigCacheGroup::ConfigCache || group < 0 || group >= kConfigGroups) {
        std::printf("%s: Bad group id %d\n", operation, group);
        return nullptr;
    }
    return &ConfigCacheGroup::ConfigCache[group];
}

int parseInt(const char* text) {
    // strtol gives 0 for text without digits and LONG_MAX or LONG_MIN on overflow; where long has
    // 64 bits, "5000000000" is clamped to INT_MAX here.
    const long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Reads the whole of an open file into out. False when it fails or holds
// more than maxBytes (tooLarge; out is then empty).
bool readWholeFile(CosFile& file, std::vector<char>& out, std::size_t maxBytes, bool& tooLarge) {
    out.clear();
    tooLarge = false;
    struct stat st {};
    if (fstat(file.descriptor, &st) != 0)
        return false;
    // The stated size is checked before any allocation, so an oversized file costs no buffer.
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        tooLarge = true;
        return false;
    }
    // One byte more than the size: a file that grew meanwhile shows.
    out.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t have = 0;
    for (;;) {
        // When the buffer is full, more than maxBytes read so far means the file outgrew the
        // limit; otherwise the buffer doubles, capped at maxBytes + 1, so one more read can still
        // reveal an overshoot.
        if (have == out.size()) {
            if (have > maxBytes) {
                out.clear();
                tooLarge = true;
                return false;
            }
            out.resize(std::min(have * 2, maxBytes + 1));
        }
        // Chunks of at most 1 MiB keep the count within int.
        const int n = file.read(out.data() + have, static_cast<int>(std::min<std::size_t>(out.size() - have, 1 << 20)));
        if (n < 0) {
            out.clear();
            return false;
        }
        // A zero-byte read ends the file.
        if (n == 0)
            break;
        have += static_cast<std::size_t>(n);
    }
    // Trims the spare byte: a 1000-byte file leaves a 1001-byte buffer and have at 1000.
    out.resize(have);
    return true;
}

// Messages about skipped lines, a few per file: a file of many bad lines
// must not flood the output.
constexpr int kSkipMessages = 16;

// Reads one group file, whole and once; a missing or unopenable file, and
// one larger than kConfigMaxFileBytes, leaves the group as it was.
void readGroupFile(ConfigCacheGroup& group, const char* groupName) {
    char relative[CosFileManager::kPathSize];
    // A path relative to the data folder, e.g. "config/group-midi"; FileExists takes this form,
    // open takes the full path.
    std::snprintf(relative, sizeof relative, "%s/group-%s", "config", groupName);
    char full[CosFileManager::kPathSize];
    if (!CosFileManager::MakeFullPath(relative, full))
        return;
    bool isDir = false;
    if (!CosFileManager::FileExists(relative, isDir))
        return;
    CosFile file;
    file.open(full);
    if (!file.isOpen()) {
        std::printf("Cannot open file %s!\n", relative);
        return;
    }
    std::vector<char> text;
    bool tooLarge = false;
    const bool read = readWholeFile(file, text, kConfigMaxFileBytes, tooLarge);
    file.close();
    if (tooLarge) {
        std::printf("Config::readStore: %s holds more than %d bytes, ignored!\n", relative,
                    static_cast<int>(kConfigMaxFileBytes));
        return;
    }
    if (!read) {
        std::printf("Cannot read file %s!\n", relative);
        return;
    }

    // Cleared only after a successful whole read, so a failed or oversized file keeps the old
    // entries, while a readable file replaces them, even with nothing.
    group.clear();
    // A line of more than kConfigMaxLineBytes before its line feed (or the
    // file's end) is skipped; a CR before the LF belongs to the line end.
    static char line[kConfigMaxLineBytes + 2]; // used under the store's lock only
    int skippedMessages = 0, unreported = 0;
    const auto skipped = [&](const char* format, const char* what) {
        if (skippedMessages++ < kSkipMessages)
            std::printf(format, what);
        else
            ++unreported;
    };
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const std::size_t rest = static_cast<std::size_t>(end - p);
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', rest));
        const std::size_t lineLength = lf ? static_cast<std::size_t>(lf - p) : rest;
        const char* next = lf ? lf + 1 : end;
        // Checked before the copy: line has room for 9998 bytes plus the line feed and terminator.
        if (lineLength > static_cast<std::size_t>(kConfigMaxLineBytes)) {
            skipped("%s", "Config::readStore: Line too long, skipped!\n");
            p = next;
            continue;
        }
        std::size_t kept = lineLength;
        // A CR is dropped only before a line feed; a last line without one keeps its trailing CR
        // in the value.
        if (lf && kept > 0 && p[kept - 1] == '\r')
            --kept;
        const char* const start = p;
        p = next;
        const char* rawTab = static_cast<const char*>(std::memchr(start, '\t', kept));
        // Lines without a tab, such as blank ones, are ignored without a message.
        if (!rawTab)
            continue;
        std::memcpy(line, start, kept);
        // The line feed is put back so that the "Skipping line" message ends its own line.
        line[kept] = '\n';
        line[kept + 1] = 0;
        const int length = static_cast<int>(kept) + 1; // with the line feed
        const char* tab = line + (rawTab - start);
        const int nameLen = static_cast<int>(tab - line);
        // For "rate\t48000", length is 11, nameLen 4 and valueLen 11 - 1 - 4 - 1 = 5; the first
        // tab splits, later tabs stay in the value.
        const int valueLen = length - 1 - nameLen - 1; // without the tab and the line feed
        if (nameLen < 1 || nameLen > kConfigMaxFileText || valueLen < 1 || valueLen > kConfigMaxFileText) {
            skipped("Skipping line: %s", line);
            continue;
        }
        // Lines beyond the 1200th entry are dropped silently.
        if (group.count >= kConfigEntries)
            continue;
        // Appended without looking for an earlier entry of the same name: the
        // first line of a name is the one every lookup finds.
        ConfigCacheGroup::Entry& e = group.entries[group.count++];
        copyText(e.name, line, static_cast<size_t>(nameLen));
        copyText(e.value, tab + 1, static_cast<size_t>(valueLen));
    }
    if (unreported > 0)
        std::printf("Config::readStore: %d more lines of %s skipped!\n", unreported, relative);
}

} // namespace

// --- ConfigCacheGroup ----------------------------------------------------------

bool ConfigCacheGroup::setEntry(const char* name, const char* value) {
    if (!name || !value) {
        std::puts("ConfigCacheGroup::setEntry: Empty name or value!");
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(storeMutex());
    char cutName[kConfigTextSize];
    // The name is cut to 127 characters before comparing, so a longer name matches the entry
    // stored under its first 127.
    copyText(cutName, name, std::strlen(name));
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(entries[i].name, cutName) == 0) {
            copyText(entries[i].value, value, std::strlen(value));
            return true;
        }
    }
    if (count >= kConfigEntries) {
        std::printf("ConfigCacheGroup::setEntry: No entries left for name %s!\n", name);
        return false;
    }
    Entry& e = entries[count];
    copyText(e.name, cutName, std::strlen(cutName));
    copyText(e.value, value, std::strlen(value));
    ++count;
    return true;
}

// Takes no lock itself; the Config operations call it with the store's mutex held.
const char* ConfigCacheGroup::find(const char* name) const {
    if (!name)
        return nullptr;
    for (int i = 0; i < count; ++i)
        if (std::strcmp(entries[i].name, name) == 0)
            return entries[i].value;
    return nullptr;
}

void ConfigCacheGroup::clear() {
    std::lock_guard<std::recursive_mutex> lock(storeMutex());
    // Only the first byte of each text is zeroed; count 0 hides the rest.
    for (int i = 0; i < count; ++i) {
        entries[i].name[0] = 0;
        entries[i].value[0] = 0;
    }
    count = 0;
}

// --- Config -------------------------------------------------------------------

Config::Lock::Lock() { storeMutex().lock(); }
Config::Lock::~Lock() { storeMutex().unlock(); }

// Binding reads no file; until it runs, groupFor refuses every operation.
void Config::bindStore() {
    Lock lock;
    ConfigCacheGroup::ConfigCache = sConfigCache;
    gConfig = true;
}

bool Config::isBound() {
    Lock lock;
    return gConfig && ConfigCacheGroup::ConfigCache;
}

void Config::readStore() {
    Lock lock;
    // On an unbound store nothing is read and no folder is made.
    if (!ConfigCacheGroup::ConfigCache)
        return;
    bool isDir = false;
    if (!CosFileManager::FileExists("config", isDir))
        CosFileManager::MakeDir("config");
    for (int slot = 0; slot < kConfigGroups; ++slot)
        if (sCacheGroupNames[slot])
            readGroupFile(ConfigCacheGroup::ConfigCache[slot], sCacheGroupNames[slot]);
}

void Config::prepare() {
    Lock lock;
    bindStore();
    readStore();
}

bool Config::read(int group, const char* name, char* value, int size) {
    Lock lock;
    ConfigCacheGroup* g = groupFor("Config::read", group);
    // groupFor runs first, so a bad id is reported even when value is null.
    if (!g || !value || size <= 0)
        return false;
    const char* v = g->find(name);
    if (!v)
        return false;
    // With size 4 and the value "48000", value becomes "480".
    const size_t n = std::min(std::strlen(v), static_cast<size_t>(size - 1));
    std::memcpy(value, v, n);
    value[n] = 0;
    return true;
}

bool Config::readInt(int group, const char* name, int& value) {
    Lock lock;
    ConfigCacheGroup* g = groupFor("Config::readInt", group);
    if (!g)
        return false;
    const char* v = g->find(name);
    if (!v)
        return false;
    // A value without digits still counts as found: value becomes 0 and the result is true.
    value = parseInt(v);
    return true;
}

bool Config::readFloat(int group, const char* name, float& value) {
    Lock lock;
    ConfigCacheGroup* g = groupFor("Config::readFloat", group);
    if (!g)
        return false;
    const char* v = g->find(name);
    if (!v)
        return false;
    // As with readInt, an unparsable value gives 0.0 and true.
    value = std::strtof(v, nullptr);
    return true;
}

bool Config::readIndexedString(int group, const char* name, const char* const* texts, int count, int& index) {
    Lock lock;
    ConfigCacheGroup* g = groupFor("Config::readIndexedString", group);
    if (!g)
        return false;
    const char* v = g->find(name);
    if (!v)
        return false;
    // Once the name is found, index is reset to 0 even when no text matches.
    index = 0;
    for (int i = 0; texts && i < count; ++i) {
        if (texts[i] && std::strncmp(texts[i], v, kConfigTextSize) == 0) {
            index = i;
            break;
        }
    }
    return true;
}

bool Config::write(int group, const char* name, const char* value) {
    Lock lock;
    ConfigCacheGroup* g = groupFor("Config::write", group);
    return g && g->setEntry(name, value);
}

bool Config::writeInt(int group, const char* name, int value) {
    Lock lock;
    ConfigCacheGroup* g = groupFor("Config::writeInt", group);
    if (!g)
        return false;
    // 32 characters hold any int, sign included.
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    return g->setEntry(name, text);
}

bool Config::writeFloat(int group, const char* name, float value) {
    Lock lock;
    ConfigCacheGroup* g = groupFor("Config::writeFloat", group);
    if (!g)
        return false;
    // "%.3f" of the largest float needs 43 characters; setEntry keeps 127.
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return g->setEntry(name, text);
}

} // namespace tul

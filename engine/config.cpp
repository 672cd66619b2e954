#include "engine/config.h"

#include "engine/file.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tul {

const char* const sCacheGroupNames[kConfigGroups] = {"midi", "screen", "mappings", "pitch", "audio", "plexon", nullptr};
ConfigCacheGroup sConfigCache[kConfigGroups];
ConfigCacheGroup* ConfigCacheGroup::ConfigCache = nullptr;
bool gConfig = false;

namespace {

std::recursive_mutex& storeMutex() {
    static std::recursive_mutex m;
    return m;
}

// Copies at most kConfigTextSize - 1 characters.
void copyText(char* dst, const char* src, size_t len) {
    if (len > static_cast<size_t>(kConfigTextSize - 1))
        len = kConfigTextSize - 1;
    std::memcpy(dst, src, len);
    dst[len] = 0;
}

// The group of a bound store, or null after the operation's message.
ConfigCacheGroup* groupFor(const char* operation, int group) {
    if (!gConfig || !ConfigCacheGroup::ConfigCache || group < 0 || group >= kConfigGroups) {
        std::printf("%s: Bad group id %d\n", operation, group);
        return nullptr;
    }
    return &ConfigCacheGroup::ConfigCache[group];
}

int parseInt(const char* text) {
    const long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Reads one group file; a missing or unopenable file leaves the group as it
// was.
void readGroupFile(ConfigCacheGroup& group, const char* groupName) {
    char relative[CosFileManager::kPathSize];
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
    group.clear();
    static char line[CosFile::kLineBufferSize]; // used under the store's lock only
    while (!file.isEOF()) {
        int length = 0;
        if (!file.readLine(line, &length))
            break;
        const char* tab = static_cast<const char*>(std::memchr(line, '\t', static_cast<size_t>(length)));
        if (!tab)
            continue;
        const int nameLen = static_cast<int>(tab - line);
        const int valueLen = length - 1 - nameLen - 1; // without the tab and the line feed
        if (nameLen < 1 || nameLen > kConfigMaxFileText || valueLen < 1 || valueLen > kConfigMaxFileText) {
            std::printf("Skipping line: %s", line);
            continue;
        }
        if (group.count >= kConfigEntries)
            continue;
        // Appended without looking for an earlier entry of the same name: the
        // first line of a name is the one every lookup finds.
        ConfigCacheGroup::Entry& e = group.entries[group.count++];
        copyText(e.name, line, static_cast<size_t>(nameLen));
        copyText(e.value, tab + 1, static_cast<size_t>(valueLen));
    }
    file.close();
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
    for (int i = 0; i < count; ++i) {
        entries[i].name[0] = 0;
        entries[i].value[0] = 0;
    }
    count = 0;
}

// --- Config -------------------------------------------------------------------

Config::Lock::Lock() { storeMutex().lock(); }
Config::Lock::~Lock() { storeMutex().unlock(); }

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
    if (!g || !value || size <= 0)
        return false;
    const char* v = g->find(name);
    if (!v)
        return false;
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

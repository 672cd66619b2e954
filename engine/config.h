// The engine configuration store: seven named groups of name/value texts,
// read from the group files in the data folder's "config" folder at every
// preparation (each file whole, in one pass) and never written back to disk.
//
// The store is process-wide. Every access operation, and the reading of the
// files, takes one mutex, so plug-in instances preparing on different threads
// see each group either before or after a re-read, never half-filled. A caller
// that reads the files and then looks several names up (a preparation) holds
// Config::Lock across both so that no other instance re-reads in between.
// Preparation never runs on the audio thread; nothing here may be called
// there.
#pragma once

#include <cstddef>

namespace tul {

constexpr int kConfigGroups = 7;
constexpr int kConfigEntries = 1200;
constexpr int kConfigTextSize = 128;      // stored texts keep at most 127 characters
constexpr int kConfigMaxFileText = 126;   // longest name or value a file line may give
constexpr int kConfigMaxLineBytes = 9998; // longest line read, without its line feed (a CR counts)
// The largest group file read. A full group is 1200 lines of at most 255
// bytes (name, tab, value, CR, LF): some 300 KB. A larger file is ignored
// whole (its group stays as it was), with a message on standard output as
// the file's other messages.
constexpr std::size_t kConfigMaxFileBytes = 1u << 20;

enum ConfigGroupId {
    kConfigMidi = 0,
    kConfigScreen = 1,
    kConfigMappings = 2,
    kConfigPitch = 3,
    kConfigAudio = 4,
    kConfigPlexon = 5,
};

class ConfigCacheGroup {
public:
    struct Entry {
        char name[kConfigTextSize];
        char value[kConfigTextSize];
    };

    Entry entries[kConfigEntries] = {};
    int count = 0;

    // Replaces the value of the first entry named name, else appends one.
    // False (with a message) for a null text or a full group.
    bool setEntry(const char* name, const char* value);

    // Value of the first entry whose name equals name, or null. For a group
    // of the process-wide store the caller holds Config::Lock while it uses
    // the result.
    const char* find(const char* name) const;

    // Empties the group.
    void clear();

    // The seven groups once the store is bound; null before.
    static ConfigCacheGroup* ConfigCache;
};

// Names of the group slots; slot 6 has none and no file.
extern const char* const sCacheGroupNames[kConfigGroups];

// The seven groups in static storage.
extern ConfigCacheGroup sConfigCache[kConfigGroups];

// True once the store is bound.
extern bool gConfig;

class Config {
public:
    // Holds the store's mutex (recursive: the operations below may be called
    // while it is held).
    class Lock {
    public:
        Lock();
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
    };

    // Points the store at sConfigCache; the first preparation does this.
    static void bindStore();
    static bool isBound();

    // Creates the "config" folder when missing, then re-reads every named
    // group whose file exists.
    static void readStore();

    // bindStore and readStore under one lock: a preparation's step.
    static void prepare();

    // Lookups take the first entry whose name equals name exactly. A missing
    // name leaves the output unchanged and returns false.
    static bool read(int group, const char* name, char* value, int size);
    static bool readInt(int group, const char* name, int& value);
    static bool readFloat(int group, const char* name, float& value);
    // index = position of the first of count texts equal to the value
    // (compared over at most 128 characters), 0 when none is.
    static bool readIndexedString(int group, const char* name, const char* const* texts, int count, int& index);

    // Store in memory through setEntry.
    static bool write(int group, const char* name, const char* value);
    static bool writeInt(int group, const char* name, int value);
    static bool writeFloat(int group, const char* name, float value);
};

} // namespace tul

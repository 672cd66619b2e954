// The engine's small file layer: read-only files over POSIX descriptors and
// path and folder operations relative to the per-user data folder.
//
// Diagnostics of this layer print to standard output directly; it runs only
// at preparation and on the message thread, never on the audio thread.
#pragma once

#include <cstdint>

// Abstract sequential reader.
class CosReader {
public:
    virtual ~CosReader() = default;
    virtual int read(void* buffer, int size) = 0;
    virtual std::int64_t seekSet(std::int64_t offset) = 0;
    virtual std::int64_t seekCur(std::int64_t offset) = 0;
    virtual std::int64_t tell() = 0;
    virtual bool isEOF() = 0;
    virtual void close() = 0;
};

// A read-only file. Only regular files open: a folder or a device of the
// requested name fails like a missing file, so a reader never blocks on a
// pipe or reads a folder.
class CosFile : public CosReader {
public:
    static constexpr int kLineBufferSize = 10000;

    CosFile() = default;
    CosFile(const CosFile&) = delete;
    CosFile& operator=(const CosFile&) = delete;
    ~CosFile() override;

    // Opens an absolute path read-only; on failure prints the error number
    // and stays closed.
    void open(const char* path);
    bool isOpen() const { return opened; }

    int read(void* buffer, int size) override;
    std::int64_t seekSet(std::int64_t offset) override;
    std::int64_t seekCur(std::int64_t offset) override;
    std::int64_t tell() override;
    bool isEOF() override;
    void close() override;

    // Reads the next line into buffer (kLineBufferSize bytes), ending it
    // with one line feed and a zero, and leaves the position after it. A
    // line ends at a line feed or, for the last line, at the end of the
    // file; a carriage return before the line feed counts as part of the
    // line end (files written with CRLF read like files written with LF). A
    // line whose end is not within the first kLineBufferSize - 1 bytes is
    // skipped whole, with a message, and the line after it is read. Returns
    // buffer, or null at the end of the file or when reading fails. length,
    // when given, receives the line's length in bytes, its line feed
    // included.
    char* readLine(char* buffer, int* length = nullptr);

    int descriptor = -1;
    bool opened = false;

private:
    // Moves the position past the next line feed, reading through buffer;
    // false when the file ends first or reading fails.
    bool skipPastLineFeed(char* buffer);
};

// Paths relative to the data folder: the per-user application-data folder,
// then (macOS only) "/Application Support", then "/Velmora/Sorvane 1".
class CosFileManager {
public:
    static constexpr int kPathSize = 1024;

    // Sets the data folder, replacing the default. The engine never asks the
    // application framework where user data lives: the host side passes it.
    // Returns false (and changes nothing) when path is null, empty or not
    // below kPathSize characters.
    static bool SetDataFolder(const char* path);

    // The data folder below $HOME as the platform places per-user
    // application data; false (out empty) when $HOME is not set.
    static bool DefaultDataFolder(char* out);

    // Writes the data folder into out (kPathSize bytes). Computed from $HOME
    // on first use unless SetDataFolder gave one; false (out empty) when
    // neither is available.
    static bool GetDataFolder(char* out);

    // out (kPathSize bytes) = data folder, "/" unless name begins with "/",
    // name. Returns false when there is no data folder or the path would be
    // cut; out then holds the cut text, which no caller may use as a path.
    static bool MakeFullPath(const char* name, char* out);

    // True when the full path of name exists; isDirectory then tells whether
    // it is a folder (left unchanged otherwise).
    static bool FileExists(const char* name, bool& isDirectory);

    // Creates the folder name, and first its missing parents within the
    // data folder. True when the folder exists afterwards. A plain file of
    // that name is never removed: MakeDir then reports it and fails.
    static bool MakeDir(const char* name);
};

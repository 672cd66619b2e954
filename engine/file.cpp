/*
 * Reads files line by line through POSIX descriptors and finds them under a per-user data folder.
 * CosFile holds one descriptor and an opened flag; open refuses anything that is not a regular
 * file, and readLine reads a buffer-sized chunk, then seeks back to just past the first line feed,
 * so each call depends on the position the previous one left. CosFileManager keeps the data folder
 * in a mutex-guarded static, computed from HOME on first use unless SetDataFolder set it earlier,
 * and builds full paths, checks existence and makes folders, parents first, beneath it.
 */
#include "engine/file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

// --- CosFile -----------------------------------------------------------------

CosFile::~CosFile() { close(); }

void CosFile::open(const char* path) {
    // Closing first lets one object be reopened; any failed open leaves it closed.
    close();
    if (!path) {
        std::printf("CosFile::open: open returns %d for %s\n", EINVAL, "(null)");
        return;
    }
    // O_NONBLOCK: opening a pipe must not wait for a writer; anything that
    // is not a regular file is refused right after.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        std::printf("CosFile::open: open returns %d for %s\n", errno, path);
        return;
    }
    struct stat st;
    int error = 0;
    if (fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (error != 0) {
        ::close(fd);
        std::printf("CosFile::open: open returns %d for %s\n", error, path);
        return;
    }
    // Regular files never block; reads go back to the ordinary mode.
    const int flags = fcntl(fd, F_GETFL);
    // If the flags cannot be read, the descriptor stays non-blocking.
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    descriptor = fd;
    opened = true;
}

// Returns the bytes read, 0 at end of file, or -1 when not open, for a null buffer or negative
// size, or on a read error; a read interrupted by a signal is retried.
int CosFile::read(void* buffer, int size) {
    if (!opened) {
        std::puts("CosFile::read: File not open!");
        return -1;
    }
    if (!buffer || size < 0)
        return -1;
    ssize_t n;
    do {
        n = ::read(descriptor, buffer, static_cast<size_t>(size));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        std::printf("CosFile::read: read returns %d\n", static_cast<int>(n));
        return static_cast<int>(n);
    }
    return static_cast<int>(n);
}

std::int64_t CosFile::seekSet(std::int64_t offset) {
    if (!opened) {
        std::puts("CosFile::seekSet: File not open!");
        return -1;
    }
    // Returns the new offset as lseek gives it, -1 on failure.
    return static_cast<std::int64_t>(lseek(descriptor, static_cast<off_t>(offset), SEEK_SET));
}

std::int64_t CosFile::seekCur(std::int64_t offset) {
    if (!opened) {
        std::puts("CosFile::seekCur: File not open!");
        return -1;
    }
    return static_cast<std::int64_t>(lseek(descriptor, static_cast<off_t>(offset), SEEK_CUR));
}

std::int64_t CosFile::tell() {
    if (!opened) {
        std::puts("CosFile::tell: File not open!");
        return -1;
    }
    return static_cast<std::int64_t>(lseek(descriptor, 0, SEEK_CUR));
}

// Finds the end by seeking there, then restores the position unless it already was the end.
bool CosFile::isEOF() {
    if (!opened) {
        std::puts("CosFile::isEOF: File not open!");
        return false;
    }
    const off_t here = lseek(descriptor, 0, SEEK_CUR);
    const off_t end = lseek(descriptor, 0, SEEK_END);
    if (here < 0 || end < 0)
        return true; // a file that cannot seek cannot be read line by line
    if (here == end)
        return true;
    lseek(descriptor, here, SEEK_SET);
    return false;
}

// A second call after closing does nothing.
void CosFile::close() {
    if (!opened)
        return;
    ::close(descriptor);
    descriptor = -1;
    opened = false;
}

// The buffer must hold kLineBufferSize bytes. A CR before the LF is dropped and the line ends in
// one LF and a zero byte: for "ab\r\ncd", end is 2 after the CR trim, the file seeks to offset 4,
// and the buffer holds "ab\n" with length 3.
char* CosFile::readLine(char* buffer, int* length) {
    for (;;) {
        const std::int64_t start = tell();
        if (start < 0)
            return nullptr;
        const int n = read(buffer, kLineBufferSize - 1);
        if (n <= 0)
            return nullptr;
        // memchr, not strchr: a zero byte inside a line must not hide its end.
        const char* lf = static_cast<const char*>(std::memchr(buffer, '\n', static_cast<size_t>(n)));
        int end; // index of the line feed ending the kept line
        if (lf) {
            end = static_cast<int>(lf - buffer);
            seekSet(start + end + 1);
            if (end > 0 && buffer[end - 1] == '\r')
                --end;
        } else if (n < kLineBufferSize - 1) {
            end = n; // the last line, without a line feed of its own
        } else {
            std::puts("CosFile::readLine: Line too long, skipped!");
            if (!skipPastLineFeed(buffer))
                return nullptr;
            // Loops to read the line after the skipped one.
            continue;
        }
        // end + 1 is at most kLineBufferSize - 1, so the terminator stays inside the buffer.
        buffer[end] = '\n';
        buffer[end + 1] = 0;
        if (length)
            *length = end + 1;
        return buffer;
    }
}

// Reads chunk after chunk until one holds a line feed, then leaves the position just past it;
// false at end of file or on an error.
bool CosFile::skipPastLineFeed(char* buffer) {
    for (;;) {
        const std::int64_t start = tell();
        const int n = start < 0 ? -1 : read(buffer, kLineBufferSize - 1);
        if (n <= 0)
            return false;
        if (const void* lf = std::memchr(buffer, '\n', static_cast<size_t>(n))) {
            seekSet(start + (static_cast<const char*>(lf) - buffer) + 1);
            return true;
        }
    }
}

// --- CosFileManager ----------------------------------------------------------

namespace {

// The data folder, kept once computed. Guarded because two plug-in instances
// may prepare on different threads.
std::mutex sBasePathMutex;
char basePath[CosFileManager::kPathSize];
bool didInit = false;

} // namespace

// Builds HOME, the platform's application data folder and a fixed subpath; unset or empty HOME, or
// a result that does not fit kPathSize, fails and leaves out empty.
bool CosFileManager::DefaultDataFolder(char* out) {
    out[0] = 0;
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return false;
#if defined(__APPLE__)
    const char* appData = "/Library/Application Support";
#else
    const char* appData = "/.config";
#endif
    const int n = std::snprintf(out, kPathSize, "%s%s/Velmora/Sorvane 1", home, appData);
    if (n > 0 && n < kPathSize)
        return true;
    out[0] = 0;
    return false;
}

bool CosFileManager::SetDataFolder(const char* path) {
    if (!path || !*path)
        return false;
    const size_t len = std::strlen(path);
    if (len >= static_cast<size_t>(kPathSize))
        return false;
    // A later call replaces a folder already set or computed.
    std::lock_guard<std::mutex> lock(sBasePathMutex);
    std::memcpy(basePath, path, len + 1);
    didInit = true;
    return true;
}

bool CosFileManager::GetDataFolder(char* out) {
    std::lock_guard<std::mutex> lock(sBasePathMutex);
    // Computed once under the lock; a failed computation is tried again on the next call.
    if (!didInit) {
        char computed[kPathSize];
        if (!DefaultDataFolder(computed)) {
            out[0] = 0;
            return false;
        }
        std::memcpy(basePath, computed, sizeof basePath);
        didInit = true;
    }
    // out must hold kPathSize bytes.
    std::memcpy(out, basePath, sizeof basePath);
    return true;
}

// A leading slash in name is not doubled: "a/b" and "/a/b" give the same path.
bool CosFileManager::MakeFullPath(const char* name, char* out) {
    char base[kPathSize];
    if (!GetDataFolder(base) || !name) {
        out[0] = 0;
        return false;
    }
    const int n = std::snprintf(out, kPathSize, "%s%s%s", base, name[0] == '/' ? "" : "/", name);
    // A cut path names some other file or folder: refuse it.
    return n >= 0 && n < kPathSize;
}

bool CosFileManager::FileExists(const char* name, bool& isDirectory) {
    char full[kPathSize];
    if (!MakeFullPath(name, full))
        return false;
    struct stat st;
    if (stat(full, &st) != 0)
        return false;
    isDirectory = S_ISDIR(st.st_mode);
    return true;
}

bool CosFileManager::MakeDir(const char* name) {
    char full[kPathSize];
    if (!MakeFullPath(name, full))
        return false;
    bool isDir = false;
    if (FileExists(name, isDir)) {
        if (isDir)
            return true;
        std::printf("CosDir::MakeDir: %s exists and is not a folder!\n", full);
        return false;
    }
    // Missing parents are made first by recursing on the part before the last slash; a name whose
    // only slash comes first has no parent to make.
    const char* slash = std::strrchr(name, '/');
    if (slash && slash != name) {
        char parent[kPathSize];
        const size_t len = static_cast<size_t>(slash - name);
        std::memcpy(parent, name, len);
        parent[len] = 0;
        if (!MakeDir(parent))
            return false;
    }
    if (mkdir(full, 0755) == 0)
        return true;
    // errno is kept before FileExists can change it.
    const int error = errno;
    // Someone else may have made it in the meantime.
    if (FileExists(name, isDir) && isDir)
        return true;
    std::printf("CosDir::MakeDir: mkdir fails with %d for %s!\n", error, full);
    return false;
}

#include "plugin/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

namespace sv1file {

struct ScopedWriteFault::State {
    WriteFault fault;
    int attempts = 0;
};

namespace {

std::mutex faultMutex;
ScopedWriteFault::State* activeFault = nullptr; // guarded by faultMutex

// What the test fault asks of this one write, if anything.
struct Plan {
    bool active = false;
    WriteFault fault;
};

Plan takePlan() {
    const std::lock_guard<std::mutex> lock(faultMutex);
    Plan plan;
    if (activeFault != nullptr) {
        ++activeFault->attempts;
        plan.active = activeFault->attempts > activeFault->fault.sparedFiles;
        plan.fault = activeFault->fault;
    }
    return plan;
}

bool faultAt(const Plan& plan, WriteFault::Step step) { return plan.active && plan.fault.step == step; }

juce::Result failure(int error) { return juce::Result::fail(juce::String(std::strerror(error))); }

// A name no other writer picks at the same moment; hidden, so no listing of
// presets or banks shows it should it ever be left behind.
juce::String temporaryPath(const std::string& targetPath) {
    static std::atomic<juce::uint32> counter{0};
    juce::Random random(juce::Time::getHighResolutionTicks() ^ (static_cast<juce::int64>(::getpid()) << 32) ^
                        static_cast<juce::int64>(counter.fetch_add(1) * 0x9e3779b9u));
    constexpr const char* kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    juce::String suffix;
    for (int i = 0; i < 6; ++i)
        suffix << juce::String::charToString(static_cast<juce::juce_wchar>(kLetters[random.nextInt(62)]));
    const std::size_t slash = targetPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : targetPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? targetPath : targetPath.substr(slash + 1);
    return juce::String::fromUTF8(folder.c_str()) + "." + juce::String::fromUTF8(name.c_str()) + "." + suffix;
}

// Links followed before a chain counts as a loop (the system's own limit
// for a path's links is 40).
constexpr int kMaxLinks = 40;

// The file a write to path lands in: path itself unless it is a symbolic
// link, else the end of its chain of links (which need not exist yet). A
// relative link is taken from the folder the link sits in. Fails with
// ELOOP for a chain longer than kMaxLinks (a loop among them), or with the
// system's reason when a link cannot be read.
bool resolveLinks(std::string& path, int& error) {
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true; // missing or not a link: the writer's own checks follow
        if (links == kMaxLinks) {
            error = ELOOP;
            return false;
        }
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        for (;;) {
            const ssize_t n = ::readlink(path.c_str(), &target[0], target.size());
            if (n < 0) {
                error = errno;
                return false;
            }
            if (static_cast<std::size_t>(n) < target.size()) {
                target.resize(static_cast<std::size_t>(n));
                break;
            }
            target.resize(target.size() * 2); // the link changed meanwhile
        }
        if (target.empty()) {
            error = ENOENT;
            return false;
        }
        if (target[0] != '/') {
            const std::size_t slash = path.rfind('/');
            target = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
        }
        path = target;
    }
}

bool flushToDevice(int fd) {
#if defined(F_FULLFSYNC)
    // macOS: fsync leaves the data in the drive's cache.
    if (::fcntl(fd, F_FULLFSYNC) == 0)
        return true;
#endif
    // EINVAL: a file system with nothing to flush.
    return ::fsync(fd) == 0 || errno == EINVAL;
}

} // namespace

ScopedWriteFault::ScopedWriteFault(const WriteFault& fault) : state(std::make_unique<State>()) {
    state->fault = fault;
    const std::lock_guard<std::mutex> lock(faultMutex);
    activeFault = state.get();
}

ScopedWriteFault::~ScopedWriteFault() {
    const std::lock_guard<std::mutex> lock(faultMutex);
    activeFault = nullptr;
}

int ScopedWriteFault::attempts() const {
    const std::lock_guard<std::mutex> lock(faultMutex);
    return state->attempts;
}

juce::Result replaceFile(const juce::File& file, const void* data, std::size_t size) {
    const Plan plan = takePlan();
    if (file == juce::File())
        return juce::Result::fail("No file was named.");
    if (file.isDirectory())
        return juce::Result::fail("A folder of that name is in the way.");
    // A link (a settings file kept in a linked folder, say) stays a link:
    // the new content replaces the file it leads to.
    std::string targetPath = file.getFullPathName().toStdString();
    int linkError = 0;
    if (!resolveLinks(targetPath, linkError))
        return failure(linkError);

    // The new content's file, beside the target so that the rename stays
    // within one file system. Made with the usual permissions (the user's
    // umask applies); an existing file's own permissions are kept.
    juce::String tempPath;
    int fd = -1;
    for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
        tempPath = temporaryPath(targetPath);
        fd = ::open(tempPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return failure(errno);
    struct stat old {};
    if (::stat(targetPath.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);

    const auto abandon = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(tempPath.toRawUTF8());
        return failure(error);
    };

    // Every byte: a short write is not an error by itself, so go on until
    // all are written or the system says why not.
    const char* next = static_cast<const char*>(data);
    std::size_t left = size;
    std::size_t allowed =
        faultAt(plan, WriteFault::Step::write) ? plan.fault.bytes : std::numeric_limits<std::size_t>::max();
    while (left > 0) {
        if (allowed == 0)
            return abandon(ENOSPC);
        const std::size_t chunk = std::min({left, allowed, static_cast<std::size_t>(1) << 20});
        const ssize_t n = ::write(fd, next, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return abandon(errno);
        }
        if (n == 0)
            return abandon(ENOSPC);
        next += n;
        left -= static_cast<std::size_t>(n);
        allowed -= static_cast<std::size_t>(n);
    }

    // On the device before it takes the old file's place: the rename must
    // never be able to reach the disk before the content does.
    if (faultAt(plan, WriteFault::Step::flush) || !flushToDevice(fd))
        return abandon(faultAt(plan, WriteFault::Step::flush) ? EIO : errno);

    // A network or full file system may report a lost write only here.
    const int closed = ::close(fd);
    const int closeError = errno;
    fd = -1;
    if (faultAt(plan, WriteFault::Step::close))
        return abandon(EIO);
    if (closed != 0)
        return abandon(closeError);

    if (faultAt(plan, WriteFault::Step::rename))
        return abandon(EIO);
    if (::rename(tempPath.toRawUTF8(), targetPath.c_str()) != 0)
        return abandon(errno);
    return juce::Result::ok();
}

juce::Result replaceFileWithText(const juce::File& file, const juce::String& text) {
    return replaceFile(file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

} // namespace sv1file

#include "platform/db/file_lock.h"

#include "platform/db/database.h"
#include "platform/db/error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>
#include <vector>

namespace db {

// One open description of a held file and the locks placed through it;
// shared by the names of the file this program holds it under.
struct HeldLock {
    int fd = -1;
    FileHold hold = FileHold::Writing;
    ViewingCause cause = ViewingCause::OtherProgram;
    std::string detail; // the system's text, for Unchecked
    bool writable = false;
    dev_t dev = 0;
    ino_t ino = 0;
    HeldLock() = default;
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    ~HeldLock() {
        if (fd >= 0) ::close(fd);
    }
};

namespace {

// The two bytes of the hold lie just below the largest offset a lock can
// name: no file of ours ever reaches them, and they are far from the bytes
// the database engine locks (from 1 GiB on, see its PENDING_BYTE) and from
// its pages. A lock beyond the end of a file is allowed and costs nothing.
constexpr off_t kWriterByte = 0x7fff'ffff'ffff'0000;
constexpr off_t kOpenByte = kWriterByte + 1;

using LockPtr = std::shared_ptr<HeldLock>;

// Holds kept by windows (keepShared()), also when no longer among the held
// files.
std::vector<std::weak_ptr<HeldLock>>& keptLocks() {
    static std::vector<std::weak_ptr<HeldLock>> kept;
    return kept;
}

// Keyed by the file's full path, so two spellings of one name meet; two
// names of one file share their lock.
std::map<std::string, LockPtr>& heldFiles() {
    static std::map<std::string, LockPtr> files;
    static pid_t owner = ::getpid();
    // A forked process is another program: what its parent holds stays the
    // parent's (the descriptors it inherited are only closed here; the locks
    // belong to the descriptions, which the parent still has).
    if (owner != ::getpid()) {
        const auto drop = [](const LockPtr& lock) {
            if (lock && lock->fd >= 0) {
                ::close(lock->fd);
                lock->fd = -1;
            }
        };
        for (const auto& [key, lock] : files)
            drop(lock);
        files.clear();
        for (const auto& weak : keptLocks())
            drop(weak.lock());
        keptLocks().clear();
        owner = ::getpid();
    }
    return files;
}

std::string keyOf(const std::string& path) {
    std::error_code ec;
    const auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? path : p.string();
}

// F_OFD_SETLK: 0 when placed, else the error (EAGAIN or EACCES: another
// description holds a lock in the way).
struct flock lockRange(short type, off_t start, off_t len) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    return fl;
}

int setLock(int fd, short type, off_t start, off_t len) {
    struct flock fl = lockRange(type, start, len);
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 0 : errno;
}

// F_OFD_GETLK: 0 when the lock could be placed, EAGAIN when a lock of
// another description is in the way, else the error.
int testLock(int fd, short type, off_t start, off_t len) {
    struct flock fl = lockRange(type, start, len);
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return errno;
    return fl.l_type == F_UNLCK ? 0 : EAGAIN;
}

bool inTheWay(int error) {
    return error == EAGAIN || error == EACCES;
}

// Anyone else holding either byte of the hold (0 when no one, EAGAIN when
// someone, else the error).
int othersHold(int fd) {
    return testLock(fd, F_WRLCK, kWriterByte, 2);
}

// A descriptor for looking at the locks on the file `key` names: one this
// process already has open on it where there is one, else a new one,
// closed at the end. Closing a descriptor of a file drops every lock the
// engine holds on it in this process, a write lock included: a descriptor
// the engine may have is never opened and closed beside it.
class LookingAt {
public:
    explicit LookingAt(const std::string& key) {
        struct stat st {};
        if (::stat(key.c_str(), &st) == 0) fd_ = descriptorOf(st.st_dev, st.st_ino);
        if (fd_ >= 0) return;
        fd_ = ::open(key.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        own_ = fd_ >= 0;
    }
    ~LookingAt() {
        if (own_) ::close(fd_);
    }
    LookingAt(const LookingAt&) = delete;
    LookingAt& operator=(const LookingAt&) = delete;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    bool own_ = false;
};

// The held lock of the file named by `path`, under this name or another
// name of the same file.
LockPtr findLock(const std::string& path, const std::string& key) {
    auto& files = heldFiles();
    if (const auto it = files.find(key); it != files.end()) return it->second;
    struct stat st {};
    if (::stat(key.c_str(), &st) != 0) return nullptr;
    for (const auto& [name, lock] : files)
        if (lock->dev == st.st_dev && lock->ino == st.st_ino) return lock;
    auto& kept = keptLocks();
    std::erase_if(kept, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : kept)
        if (const LockPtr lock = weak.lock(); lock->dev == st.st_dev && lock->ino == st.st_ino)
            return lock;
    (void)path;
    return nullptr;
}

LockPtr findLock(const std::string& path) {
    return findLock(path, keyOf(path));
}

// An open description of the file for its locks: for reading and writing
// where this user may write it, else for reading. Nothing when it cannot be
// opened at all (the engine then cannot read it either, and says so).
LockPtr openLock(const std::string& key) {
    auto lock = std::make_shared<HeldLock>();
    lock->fd = ::open(key.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    lock->writable = lock->fd >= 0;
    if (lock->fd < 0) lock->fd = ::open(key.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (lock->fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(lock->fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    lock->dev = st.st_dev;
    lock->ino = st.st_ino;
    return lock;
}

void unchecked(HeldLock& lock, int error) {
    lock.hold = FileHold::Viewing;
    lock.cause = ViewingCause::Unchecked;
    lock.detail = std::strerror(error);
}

// Places the locks of a hold for writing, or for viewing where another
// program writes the file or the locks cannot be placed.
void take(HeldLock& lock) {
    if (const int e = setLock(lock.fd, F_RDLCK, kOpenByte, 1)) return unchecked(lock, e);
    if (!lock.writable) {
        lock.hold = FileHold::Viewing;
        lock.cause = ViewingCause::ReadOnly;
        return;
    }
    const int e = setLock(lock.fd, F_WRLCK, kWriterByte, 1);
    if (e == 0) {
        lock.hold = FileHold::Writing;
    } else if (inTheWay(e)) {
        lock.hold = FileHold::Viewing;
        lock.cause = ViewingCause::OtherProgram;
    } else {
        unchecked(lock, e);
    }
}

} // namespace

FileHold holdFile(const std::string& path) {
    const std::string key = keyOf(path);
    auto& files = heldFiles();
    if (const LockPtr lock = findLock(path, key)) {
        files[key] = lock;
        return lock->hold;
    }
    const LockPtr lock = openLock(key);
    if (!lock) return FileHold::Writing; // no file, or one no one can read
    // Nor is a file this program cannot change (its folder, or its mode when
    // run as root) held for writing: no other program is then kept from it.
    if (readOnlyReason(key)) lock->writable = false;
    take(*lock);
    files[key] = lock;
    return lock->hold;
}

bool shareFile(const std::string& path) {
    const std::string key = keyOf(path);
    auto& files = heldFiles();
    if (const LockPtr lock = findLock(path, key)) {
        files[key] = lock;
        return true;
    }
    const LockPtr lock = openLock(key);
    if (!lock) return false;
    lock->hold = FileHold::Shared;
    const int e = setLock(lock->fd, F_RDLCK, kOpenByte, 1);
    // Shared on the writer's byte too: no program takes a file others share
    // as its own to write alone.
    setLock(lock->fd, F_RDLCK, kWriterByte, 1);
    files[key] = lock;
    return e == 0;
}

bool takeForWriting(const std::string& path) {
    const LockPtr lock = findLock(path);
    if (!lock || lock->hold != FileHold::Viewing || lock->cause == ViewingCause::ReadOnly)
        return false;
    // Only the file that still has the name: one replaced under it is
    // another file.
    struct stat st {};
    if (::stat(keyOf(path).c_str(), &st) != 0 || st.st_dev != lock->dev || st.st_ino != lock->ino)
        return false;
    take(*lock);
    return lock->hold == FileHold::Writing;
}

void releaseFile(const std::string& path) {
    // Under every name: a hold left under another name of the file would
    // make it this program's to write while another program writes it.
    const LockPtr lock = findLock(path);
    if (!lock) return;
    std::erase_if(heldFiles(), [&lock](const auto& held) { return held.second == lock; });
}

void releaseAllFiles(const std::string& keep, bool keepShared) {
    // The file kept may be held under another of its names: it is kept under
    // its own name, and the hold with it.
    const LockPtr kept = keep.empty() ? nullptr : findLock(keep);
    if (kept) heldFiles()[keyOf(keep)] = kept;
    auto& files = heldFiles();
    for (auto it = files.begin(); it != files.end();) {
        if ((kept && it->second == kept) || (keepShared && it->second->hold == FileHold::Shared))
            ++it;
        else
            it = files.erase(it);
    }
}

void releaseSharedFiles() {
    auto& files = heldFiles();
    std::erase_if(files, [](const auto& held) { return held.second->hold == FileHold::Shared; });
}

std::shared_ptr<void> keepShared(const std::string& path) {
    if (!shareFile(path)) return nullptr;
    const LockPtr lock = findLock(path);
    if (lock) keptLocks().push_back(lock);
    return lock;
}

std::optional<FileHold> heldAs(const std::string& path) {
    const LockPtr lock = findLock(path);
    if (!lock) return std::nullopt;
    return lock->hold;
}

std::optional<ViewingCause> viewingCause(const std::string& path) {
    const LockPtr lock = findLock(path);
    if (!lock || lock->hold != FileHold::Viewing) return std::nullopt;
    return lock->cause;
}

namespace {

// Whether the name holds the file of this hold (and not another one put in
// its place since).
bool atName(const HeldLock& lock, const std::string& path) {
    struct stat st {};
    return ::stat(keyOf(path).c_str(), &st) == 0 && st.st_dev == lock.dev && st.st_ino == lock.ino;
}

// Whether other programs have the file `key` names, which this program
// does not hold: None, Elsewhere, or Unknown with the system's text.
FileUse othersUse(const std::string& key, std::string* detail) {
    const LookingAt file(key);
    if (file.fd() < 0) {
        if (detail) *detail = std::strerror(errno);
        return FileUse::Unknown;
    }
    const int e = othersHold(file.fd());
    if (e == 0) return FileUse::None;
    if (inTheWay(e)) return FileUse::Elsewhere;
    if (detail) *detail = std::strerror(e);
    return FileUse::Unknown;
}

} // namespace

bool openElsewhere(const std::string& path) {
    FileUse use = FileUse::None;
    if (const LockPtr lock = findLock(path)) {
        if (othersHold(lock->fd) != 0) return true;
        // Another file put in place of the one held is another program's.
        if (atName(*lock, path) || !std::filesystem::exists(keyOf(path))) return false;
        use = othersUse(keyOf(path), nullptr);
    } else {
        use = fileUse(path);
    }
    return use == FileUse::Elsewhere || use == FileUse::Unknown;
}

bool replacedAtName(const std::string& path) {
    const LockPtr lock = findLock(path);
    return lock && !atName(*lock, path) && std::filesystem::exists(keyOf(path));
}

FileUse fileUse(const std::string& path, std::string* detail) {
    const std::string key = keyOf(path);
    struct stat st {};
    if (::stat(key.c_str(), &st) != 0) return FileUse::None;
    if (findLock(path, key)) return FileUse::Here;
    return othersUse(key, detail);
}

std::optional<std::string> viewingReason(const std::string& path) {
    const LockPtr lock = findLock(path);
    if (!lock || lock->hold != FileHold::Viewing) return std::nullopt;
    const std::string file = "The file \"" + path + "\"";
    switch (lock->cause) {
    case ViewingCause::OtherProgram:
        return file + " is open in another Bandwright; it cannot be changed here";
    case ViewingCause::Unchecked:
        return file +
               " can only be viewed here: this program cannot make sure that no other "
               "Bandwright changes it at the same time (" +
               lock->detail + ")";
    case ViewingCause::ReadOnly:
        break;
    }
    return readOnlyReason(path).value_or(file + " can only be read here; it cannot be changed");
}

CopyHold::CopyHold(const std::string& copy, const std::string& name)
    : name_(name), lock_(openLock(keyOf(copy))) {
    if (lock_) take(*lock_);
}

CopyHold::~CopyHold() = default;

void CopyHold::keep() {
    if (lock_) heldFiles()[keyOf(name_)] = lock_;
}

namespace {

// The byte a work file's owner locks: apart from the bytes of a hold.
constexpr off_t kWorkByte = kWriterByte - 1;

std::atomic<int> workFileCount{0};

// "<digits>-<digits>", what follows a work suffix.
bool workTag(std::string_view tag) {
    const auto dash = tag.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == tag.size()) return false;
    const auto digits = [](std::string_view d) {
        return std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return digits(tag.substr(0, dash)) && digits(tag.substr(dash + 1));
}

// Whether a process with this number is alive (or cannot be asked about).
bool alive(pid_t pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

} // namespace

WorkFile::WorkFile(const std::string& name, const char* suffix) {
    const std::string base = keyOf(name) + suffix + std::to_string(::getpid()) + "-";
    for (int tries = 0; tries < 100 && fd_ < 0; ++tries) {
        path_ = base + std::to_string(++workFileCount);
        // Whatever a dead process of the same number left beside the name
        // (its journal) is not this file's.
        for (const char* journal : kEngineFileSuffixes)
            ::unlink((path_ + journal).c_str());
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd_ < 0) {
            if (errno == EEXIST) continue;
            break;
        }
        // Owned from now on; one a clean-up removed before it was marked is
        // given up for a new one.
        if (setLock(fd_, F_WRLCK, kWorkByte, 1) != 0) {
            const int error = errno;
            ::unlink(path_.c_str());
            ::close(fd_);
            fd_ = -1;
            errno = error;
            break;
        }
        if (!atName()) { // removed by a clean-up before it was marked
            ::close(fd_);
            fd_ = -1;
        }
    }
    if (fd_ < 0) {
        const std::string why = std::strerror(errno);
        std::error_code ec;
        const auto folder = std::filesystem::path(keyOf(name)).parent_path();
        if (!std::filesystem::is_directory(folder, ec))
            throw Error("The folder of \"" + name + "\" does not exist");
        throw Error("Cannot write \"" + name + "\" (" + why + ")");
    }
}

WorkFile::~WorkFile() {
    if (fd_ < 0) return;
    if (!kept_ && atName()) ::unlink(path_.c_str());
    ::close(fd_);
}

bool WorkFile::atName() const {
    struct stat mine {
    }, named{};
    return ::fstat(fd_, &mine) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
           mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

void clearStaleWorkFiles(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path key = keyOf(path);
    const std::string stem = key.filename().string();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(key.parent_path(), ec)) {
        std::string name = entry.path().filename().string();
        for (const std::string_view beside : kEngineFileSuffixes)
            if (name.size() > beside.size() && name.ends_with(beside)) {
                name.resize(name.size() - beside.size());
                break;
            }
        if (!name.starts_with(stem)) continue;
        const std::string_view rest = std::string_view(name).substr(stem.size());
        pid_t owner = 0;
        bool ours = false;
        for (const std::string_view suffix : {kCompactSuffix, kSavingSuffix}) {
            if (!rest.starts_with(suffix)) continue;
            const std::string_view tag = rest.substr(suffix.size());
            // The bare suffix: the one work name of earlier versions.
            ours = tag.empty() || workTag(tag);
            if (!tag.empty() && ours) owner = static_cast<pid_t>(std::stol(std::string(tag)));
        }
        if (!ours) continue;
        // A process that may still be making it (not yet marked as its own).
        if (owner != ::getpid() && alive(owner)) continue;
        const std::string file = entry.path().string();
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
        if (fd < 0) continue;
        struct stat st {};
        char head[16] = {};
        const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        const ssize_t got = regular ? ::pread(fd, head, sizeof head, 0) : -1;
        // A database, or nothing yet; a journal only beside such a name.
        const bool work = got == 0 ||
                          (got == 16 && std::memcmp(head, "SQLite format 3", 16) == 0) ||
                          (got >= 0 && entry.path().filename().string() != name);
        const bool owned = testLock(fd, F_WRLCK, kWorkByte, 1) != 0;
        ::close(fd);
        if (regular && work && !owned) fs::remove(entry.path(), ec);
    }
}

bool engineLocked(const std::string& path) {
    const LookingAt file(keyOf(path));
    if (file.fd() < 0) return false;
    // The engine's lock bytes: its pending and reserved bytes and the range
    // of its shared locks, from 1 GiB on.
    constexpr off_t kPendingByte = 0x4000'0000;
    return testLock(file.fd(), F_WRLCK, kPendingByte, 2 + 510) != 0;
}

int descriptorOf(unsigned long long device, unsigned long long inode) {
    if (inode == 0) return -1;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        const int fd = std::stoi(name);
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != device ||
            st.st_ino != inode)
            continue;
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) != O_WRONLY) return fd;
    }
    return -1;
}

std::string keepAside(const std::string& from, const std::string& file) {
    const std::string base =
        file + ".kept-" + std::to_string(::getpid()) + "-" + std::to_string(::time(nullptr));
    for (int n = 1; n <= 100; ++n) {
        const std::string to = n == 1 ? base : base + "-" + std::to_string(n);
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return to;
        if (errno != EEXIST) return {};
    }
    return {};
}

unsigned newFileMode() {
    // The umask, read without changing it where the system tells it.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("Umask:")) return 0666u & ~std::stoul(line.substr(6), nullptr, 8);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

bool syncFolderOf(const std::string& path) {
    const auto folder = std::filesystem::path(keyOf(path)).parent_path();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace db

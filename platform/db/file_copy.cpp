#include "platform/db/file_copy.h"

#include "platform/db/database.h"
#include "platform/db/file_lock.h"
#include "platform/db/file_state.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

namespace fs = std::filesystem;

// Bytes read and written at a time, through the engine and in the kernel.
constexpr std::size_t kChunk = 4u << 20;
constexpr long long kKernelChunk = 16ll << 20;

// The engine's words, as a statement's failure gives them.
Error cannotWrite(const std::string& why) {
    return Error("The database operation failed (" + why + ")");
}

// The copy could not be written: a full disk said as such, else the system's
// words.
Error writeFailure(const std::string& dest, int error) {
    if (error == ENOSPC || error == EDQUOT)
        return Error("The disk has no room for the copy \"" + dest +
                     "\": nothing was saved under that name. Make room on the disk and save "
                     "again");
    return Error("Cannot write \"" + dest + "\" (" + std::strerror(error) + ")");
}

// A database another program is using under the name to be replaced.
Error replacedInUse(const std::string& dest) {
    return Error("\"" + dest + "\" is in use by another program; it cannot be replaced now");
}

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileId&) const = default;
};

std::optional<FileId> fileAt(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

constexpr int kBusyMs = Database::kBusyMs;

// A program that commits without pause lets go of the file only for
// moments: they are watched for closely (the engine's own wait looks less
// and less often), for as long as the engine would wait.
int watchForGap(void* since, int) {
    const auto start = *static_cast<std::chrono::steady_clock::time_point*>(since);
    if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kBusyMs)) return 0;
    ::usleep(100);
    return 1;
}

// The engine's read lock on the source, held for the copy and let go
// whatever happens.
class ReadLock {
public:
    explicit ReadLock(Database& source) : db_(source.handle()) {
        if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw cannotWrite(sqlite3_errmsg(db_));
        // A read takes the lock.
        auto since = std::chrono::steady_clock::now();
        sqlite3_busy_handler(db_, watchForGap, &since);
        const int rc =
            sqlite3_exec(db_, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
        const int why = sqlite3_extended_errcode(db_);
        const std::string text = sqlite3_errmsg(db_);
        sqlite3_busy_timeout(db_, kBusyMs);
        if (rc == SQLITE_OK) {
            open_ = true;
            return;
        }
        // The connection leaves the transaction it began, whatever the read did.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        if ((why & 0xff) == SQLITE_BUSY || (why & 0xff) == SQLITE_LOCKED)
            throw Error(inUseMessage(source.path(), InUse::Read));
        throw cannotWrite(text);
    }
    ~ReadLock() {
        if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;

private:
    sqlite3* db_;
    bool open_ = false;
};

void writeAll(int fd, const char* data, std::size_t n, off_t at, const std::string& dest) {
    while (n > 0) {
        const ssize_t put = ::pwrite(fd, data, n, at);
        if (put < 0) {
            if (errno == EINTR) continue;
            throw writeFailure(dest, errno);
        }
        data += put;
        n -= static_cast<std::size_t>(put);
        at += put;
    }
}

// A file another tool switched to write-ahead logging keeps committed pages
// in its log too: copied through the engine's backup, in one step (a reader
// keeps no writer of such a file waiting).
void backupInto(Database& source, const std::string& work) {
    sqlite3* copy = nullptr;
    const int rc = sqlite3_open_v2(work.c_str(), &copy, SQLITE_OPEN_READWRITE, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(copy, sqlite3_close_v2);
    if (rc != SQLITE_OK) throw cannotWrite(copy ? sqlite3_errmsg(copy) : "out of memory");
    sqlite3_busy_timeout(copy, kBusyMs);
    sqlite3_exec(copy, "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source.handle(), "main");
    if (!backup) throw cannotWrite(sqlite3_errmsg(copy));
    const int step = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (step == SQLITE_DONE) return;
    if ((step & 0xff) == SQLITE_BUSY || (step & 0xff) == SQLITE_LOCKED)
        throw Error(inUseMessage(source.path(), InUse::Read));
    throw cannotWrite(sqlite3_errstr(step));
}

// Copies the bytes of the file behind `source` into the work file, under
// the engine's read lock and through the engine's own handle of the file
// (a descriptor of our own, once closed, would drop the engine's locks).
void copyBytes(Database& source, WorkFile& work, const std::string& dest,
               const CopyProgress& progress) {
    // A descriptor of the file this process has, read in the kernel where it can.
    const auto [device, inode] = source.fileIdentity();
    const int fd = descriptorOf(device, inode);
    // Read once before the lock is taken, so that a file not read lately
    // keeps no writer waiting for the disk: the copy under the lock then
    // reads what the system holds in memory. The first half of the way.
    double share = 1.0;
    if (struct stat st{}; fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0) {
        share = 0.5;
        std::vector<char> buffer(kChunk);
        for (off_t at = 0; at < st.st_size;) {
            const ssize_t n = ::pread(fd, buffer.data(), kChunk, at);
            if (n <= 0) break; // the copy says what it cannot read
            at += n;
            if (progress)
                progress(share * static_cast<double>(at) / static_cast<double>(st.st_size));
        }
    }
    std::optional<ReadLock> lock(source);
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(source.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) !=
            SQLITE_OK ||
        !file || !file->pMethods)
        throw cannotWrite("the file cannot be read");
    unsigned char head[20] = {};
    sqlite3_int64 total = 0;
    if (int rc = file->pMethods->xRead(file, head, sizeof head, 0); rc != SQLITE_OK)
        throw cannotWrite(sqlite3_errstr(rc));
    if (int rc = file->pMethods->xFileSize(file, &total); rc != SQLITE_OK)
        throw cannotWrite(sqlite3_errstr(rc));
    // Its read and write versions: 2 for a file kept with a write-ahead log.
    if (head[18] == 2 || head[19] == 2) {
        lock.reset();
        backupInto(source, work.path());
        if (progress) progress(1.0);
        return;
    }
    long long at = 0;
    const auto done = [&](long long n) {
        at += n;
        if (progress)
            progress(1.0 - share + share * static_cast<double>(at) / static_cast<double>(total));
    };
    // In the kernel, as a plain copy of the file does, where it can.
    if (fd >= 0) {
        while (at < total) {
            loff_t in = at, out = at;
            const ssize_t n = ::copy_file_range(
                fd, &in, work.fd(), &out,
                static_cast<std::size_t>(std::min<long long>(kKernelChunk, total - at)), 0);
            if (n > 0) {
                done(n);
                continue;
            }
            if (n < 0 &&
                (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
                break; // read and written below
            if (n == 0) throw cannotWrite("the file ended before its last page");
            if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)
                throw writeFailure(dest, errno);
            throw cannotWrite(std::strerror(errno));
        }
    }
    std::vector<char> buffer(kChunk);
    while (at < total) {
        const int n = static_cast<int>(std::min<long long>(kChunk, total - at));
        const int rc = file->pMethods->xRead(file, buffer.data(), n, at);
        if (rc != SQLITE_OK) throw cannotWrite(sqlite3_errstr(rc));
        writeAll(work.fd(), buffer.data(), static_cast<std::size_t>(n), at, dest);
        done(n);
    }
}

// Why the name cannot be replaced now: a file there another program has
// open, or (`found` empty) one put there since the copy began. `target` is
// the name with its links followed; `dest` is the name as the user gave it.
std::optional<std::string> takenName(const std::string& target, const std::string& dest,
                                     const std::optional<FileId>& found) {
    const auto now = fileAt(target);
    if (!now)
        return found ? std::optional<std::string>("\"" + dest +
                                                  "\" was removed by another program while "
                                                  "the copy was written. Save again to "
                                                  "make the copy.")
                     : std::nullopt;
    if (!found || !(*now == *found)) {
        if (fileUse(target) == FileUse::Elsewhere)
            return "\"" + dest +
                   "\" is being written by another Bandwright, which saved a copy under this "
                   "name while this one did. Choose another name for the copy.";
        return "\"" + dest +
               "\" was written by another program while the copy was made, and was left as it "
               "is. Save again to replace it.";
    }
    if (const auto why = replaceRefusal(target)) return why;
    if (engineLocked(target)) return replacedInUse(dest).what();
    return std::nullopt;
}

Error takenError(const std::string& target, const std::string& dest) {
    return Error(
        takenName(target, dest, std::nullopt)
            .value_or("\"" + dest + "\" was written by another program while the copy was made"));
}

// The engine's write lock on a database under the name being replaced,
// from the last look at it until the copy has its name: no other program
// begins a change of it (and a journal beside it) meanwhile, and one that
// tries later is refused, the file having moved. Nothing for a file that is
// not a database.
class ReplacedLock {
public:
    ReplacedLock(const std::string& target, const std::string& dest) {
        if (sqlite3_open_v2(target.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db_);
            db_ = nullptr;
            return;
        }
        sqlite3_busy_timeout(db_, 200);
        if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) return;
        const int why = sqlite3_extended_errcode(db_) & 0xff;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        if (why == SQLITE_BUSY || why == SQLITE_LOCKED) throw replacedInUse(dest);
    }
    ~ReplacedLock() {
        if (!db_) return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
    }
    ReplacedLock(const ReplacedLock&) = delete;
    ReplacedLock& operator=(const ReplacedLock&) = delete;

private:
    sqlite3* db_ = nullptr;
};

// Gives the copy its name: in place of `found` (the file the name held when
// the copy began), or where the name holds nothing. The engine's files
// beside the name belong to the file replaced (or to one deleted): they are
// moved to the work name's side first, so the copy never gets a journal that
// is not its own, and go with the file replaced.
void placeCopy(WorkFile& work, const std::string& target, const std::string& dest,
               const std::optional<FileId>& found) {
    if (const auto why = takenName(target, dest, found)) throw Error(*why);
    std::optional<ReplacedLock> lock;
    if (found) lock.emplace(target, dest);
    std::vector<std::pair<std::string, std::string>> moved;
    const auto putBack = [&] {
        for (const auto& [from, to] : moved)
            ::rename(to.c_str(), from.c_str());
    };
    for (const char* suffix : kEngineFileSuffixes) {
        const std::string beside = target + suffix, aside = work.path() + suffix;
        if (!fileAt(beside)) continue;
        if (::rename(beside.c_str(), aside.c_str()) != 0) {
            const std::string why = std::strerror(errno);
            putBack();
            throw Error("\"" + beside + "\", left beside \"" + dest +
                        "\", cannot be moved out of the way of the copy (" + why + ")");
        }
        moved.emplace_back(beside, aside);
    }
    const auto fail = [&](int error) {
        putBack();
        throw Error("Cannot write \"" + dest + "\" (" + std::strerror(error) + ")");
    };
    const char* from = work.path().c_str();
    if (found) {
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
            // What the copy took the name from: only the file found is replaced.
            if (!(fileAt(work.path()) == found)) {
                if (::renameat2(AT_FDCWD, from, AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
                    // The other file is kept, under a name no clean-up removes.
                    const std::string why = std::strerror(errno);
                    work.keep();
                    const std::string kept = keepAside(work.path(), target);
                    throw Error("\"" + dest +
                                "\" was written by another program as the copy took its name, "
                                "and that file could not be given its name back (" +
                                why + "): it is now \"" + (kept.empty() ? work.path() : kept) +
                                "\"");
                }
                putBack();
                throw takenError(target, dest);
            }
            ::unlink(from);
        } else if (!renameUnsupported(errno) || ::rename(from, target.c_str()) != 0) {
            fail(errno);
        }
    } else if (::renameat2(AT_FDCWD, from, AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        // Where the system cannot rename without replacing, a link fails as
        // well when the name holds a file.
        if (renameUnsupported(error) && ::link(from, target.c_str()) == 0) {
            ::unlink(from);
        } else {
            putBack();
            if (error == EEXIST || (renameUnsupported(error) && errno == EEXIST))
                throw takenError(target, dest);
            fail(renameUnsupported(error) ? errno : error);
        }
    }
    work.keep();
    for (const auto& [from, aside] : moved)
        ::unlink(aside.c_str());
    syncFolderOf(target);
}

void copyTo(const std::string& source, Database* open, const std::string& dest, bool hold,
            const CopyProgress& progress) {
    if (const auto why = copyNameRefusal(dest)) throw Error(*why);
    std::error_code ec;
    const fs::path from = fs::weakly_canonical(source, ec);
    // Through a link the file it leads to is replaced; the link stays.
    const std::string target = fs::weakly_canonical(dest, ec).string();
    if (!ec && from == target) throw Error("A file cannot be copied onto itself");
    if (const auto why = replaceRefusal(target)) throw Error(*why);
    // The file replaced is the one there now, and only that one.
    const auto found = fileAt(target);
    if (found && engineLocked(target)) throw replacedInUse(dest);
    clearStaleWorkFiles(target);

    WorkFile work(target, kSavingSuffix);
    std::shared_ptr<Database> opened;
    if (!open) {
        try {
            opened = Database::open(source);
        } catch (const Error& e) {
            // Held by another program: read for a copy, not opened to work on.
            if (e.kind() == Error::Kind::OpenInUse) throw Error(inUseMessage(source, InUse::Read));
            throw;
        }
        open = opened.get();
    }
    copyBytes(*open, work, dest, progress);
    opened.reset();
    if (::fdatasync(work.fd()) != 0) throw writeFailure(dest, errno);
    // What the engine reads of the copy: a file of ours whose tables it finds.
    Database::open(work.path())->scalar("SELECT count(*) FROM sqlite_schema");
    // Held before it has the name: no other program takes it meanwhile.
    std::optional<CopyHold> held;
    if (hold) held.emplace(work.path(), dest);
    placeCopy(work, target, dest, found);
    if (held) held->keep();
}

} // namespace

std::optional<std::string> copyNameRefusal(const std::string& dest) {
    if (dest.empty()) return "No file name was given for the copy";
    std::error_code ec;
    if (fs::is_directory(dest, ec))
        return "\"" + dest + "\" is a folder. Choose a file name for the copy.";
    for (const char* suffix : kEngineFileSuffixes)
        if (dest.size() > std::strlen(suffix) && dest.ends_with(suffix))
            return "\"" + dest +
                   "\" is a name the database engine keeps beside a database file (\"" + suffix +
                   "\") for its own use. Choose another name for the copy.";
    const fs::path folder = fs::absolute(dest, ec).parent_path();
    if (!ec && !fs::is_directory(folder, ec))
        return "The folder of \"" + dest + "\" does not exist. Choose another name for the copy.";
    return std::nullopt;
}

std::optional<std::string> replaceRefusal(const std::string& dest) {
    std::string detail;
    switch (fileUse(dest, &detail)) {
    case FileUse::None:
        return std::nullopt;
    case FileUse::Here:
        return "\"" + dest +
               "\" is open in this Bandwright; it cannot be replaced while it is open";
    case FileUse::Elsewhere:
        return "\"" + dest +
               "\" is open in another Bandwright; it cannot be replaced while it is open there";
    case FileUse::Unknown:
        break;
    }
    return "\"" + dest +
           "\" cannot be replaced: whether another Bandwright has it open cannot be checked (" +
           detail + ")";
}

void copyDatabaseFile(const std::string& source, const std::string& dest, bool hold,
                      const CopyProgress& progress) {
    copyTo(source, nullptr, dest, hold, progress);
}

void copyDatabaseFile(Database& source, const std::string& dest, bool hold,
                      const CopyProgress& progress) {
    copyTo(source.path(), &source, dest, hold, progress);
}

} // namespace db

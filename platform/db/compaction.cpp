#include "platform/db/compaction.h"

#include "platform/db/database.h"
#include "platform/db/file_lock.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

// Swaps the files under two names in one step; false with errno set where
// the system or the file system cannot.
bool exchangeNames(const std::filesystem::path& a, const std::filesystem::path& b) {
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

// True when `name` holds `file` itself (not a link to it).
bool holds(const std::filesystem::path& name, const struct stat& file) {
    struct stat st {};
    return ::lstat(name.c_str(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino;
}

// The engine's write lock on the file compacted, from before the copy is
// taken until the copy has the file's name: no other program commits to the
// file in between, so the copy holds everything committed to it. Let go
// whatever happens.
class WriteLock {
public:
    explicit WriteLock(const std::string& path) : db_(Database::open(path)) {
        if (sqlite3_exec(db_->handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK)
            return;
        const int rc = sqlite3_extended_errcode(db_->handle());
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
            throw Error("The file \"" + path +
                        "\" is in use by another program and was not compacted; it is as it "
                        "was. It can be compacted when you leave Bandwright while no other "
                        "program is using it");
        db_->fail("The database operation failed");
    }
    ~WriteLock() { sqlite3_exec(db_->handle(), "ROLLBACK", nullptr, nullptr, nullptr); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    Database& database() { return *db_; }

private:
    std::shared_ptr<Database> db_;
};

// The compacted copy gets what the user gave the file: its group (where
// this user may give it) and its mode. Where the group cannot be kept the
// users who share the file could no longer change it: nothing is replaced.
void keepOwnership(const WorkFile& work, const struct stat& file, const std::string& path) {
    struct stat mine {};
    if (::fstat(work.fd(), &mine) != 0)
        throw Error("The compacted copy of \"" + path + "\" is gone");
    if (mine.st_gid != file.st_gid &&
        ::fchown(work.fd(), static_cast<uid_t>(-1), file.st_gid) != 0) {
        const std::string why = std::strerror(errno);
        const struct group* g = ::getgrgid(file.st_gid);
        const std::string name = g ? g->gr_name : std::to_string(file.st_gid);
        throw Error("The file \"" + path +
                    "\" was not compacted: its compacted copy could not be "
                    "given the file's group \"" +
                    name + "\" (" + why +
                    "), without which the others who share the file could no longer change it. "
                    "The file is as it was");
    }
    ::fchmod(work.fd(), file.st_mode & 07777);
}

// The file under the name, after the copy took it: only `compacted` may be
// replaced. A file put under the name between the last check and the swap
// (a backup restored) is given its name back and kept.
void takeName(WorkFile& work, const std::filesystem::path& target, const std::string& path,
              const struct stat& compacted, const std::function<void(CompactStep)>& afterStep) {
    namespace fs = std::filesystem;
    const fs::path copyAt = work.path();
    if (!exchangeNames(copyAt, target)) {
        const int error = errno;
        std::error_code ec;
        // Where names cannot be swapped, a rename: one step too, the old
        // file or the new one, never neither.
        if (renameUnsupported(error))
            fs::rename(copyAt, target, ec);
        else
            ec.assign(error, std::generic_category());
        if (ec)
            throw Error("Cannot replace \"" + path + "\" by its compacted copy (" + ec.message() +
                        ")");
        work.keep();
        return;
    }
    work.keep();
    struct stat copy {};
    ::fstat(work.fd(), &copy);
    if (afterStep) afterStep(CompactStep::Exchanged);
    if (holds(copyAt, compacted)) {
        ::unlink(copyAt.c_str()); // the file compacted
        return;
    }
    const Error replaced("The file \"" + path +
                         "\" was replaced by another file while it was open here; the file now "
                         "under that name was neither compacted nor changed");
    if (!exchangeNames(copyAt, target)) {
        const std::string why = std::strerror(errno);
        const std::string kept = keepAside(copyAt, target);
        throw Error("The file \"" + path +
                    "\" was replaced by another file while it was compacted here, and that file "
                    "could not be given its name back (" +
                    why + "): it is now \"" + (kept.empty() ? copyAt.string() : kept) + "\"");
    }
    // What the name held when the file got it back is the copy, or a file
    // put there meanwhile: only the copy goes.
    if (holds(copyAt, copy)) {
        ::unlink(copyAt.c_str());
        throw replaced;
    }
    const std::string kept = keepAside(copyAt, target);
    throw Error("The file \"" + path +
                "\" was replaced by another file while it was compacted here, and by one more "
                "while that file was given its name back: the first one has the name, the last "
                "one is now \"" +
                (kept.empty() ? copyAt.string() : kept) + "\"");
}

} // namespace

void compactFile(const std::string& path, const std::function<void(CompactStep)>& afterStep) {
    namespace fs = std::filesystem;
    // Through a link the real file is compacted and replaced; the link stays.
    if (path.empty()) throw Error("No database file was named");
    std::error_code linkEc;
    const fs::path target = fs::canonical(path, linkEc);
    if (linkEc) throw Error("The file \"" + path + "\" does not exist");
    // A read-only file stays as it is, even where its folder would let the
    // rename through.
    if (auto why = readOnlyReason(path)) throw Error(*why);
    // Another program reading the old file would go on with a file no one sees.
    const Error inUse("The file \"" + path +
                      "\" is open in another Bandwright; it is compacted only when no other "
                      "Bandwright has it open");
    if (heldAs(path) == FileHold::Viewing || openElsewhere(path)) throw inUse;
    // Only the file this program has open is compacted, never another one put
    // under its name since: that may be another program's, or a backup restored.
    const Error replaced("The file \"" + path +
                         "\" was replaced by another file while it was open here; the file now "
                         "under that name was neither compacted nor changed");
    if (replacedAtName(path)) throw replaced;
    clearStaleWorkFiles(target.string());

    WriteLock lock(target.string());
    if (lock.database().scalar("PRAGMA journal_mode").toText() == "wal")
        throw Error("The file \"" + path +
                    "\" was set by another program to keep a write-ahead log beside it, and was "
                    "not compacted; it is as it was");
    // The file compacted, as locked: only this one is ever replaced by the copy.
    struct stat compacted {};
    if (::stat(target.c_str(), &compacted) != 0)
        throw Error("The file \"" + path + "\" does not exist");
    WorkFile work(target.string(), kCompactSuffix);
    Database::open(target.string())->Execute("VACUUM INTO ?", {Value(work.path())});
    if (afterStep) afterStep(CompactStep::CopyWritten);
    {
        auto copyDb = Database::open(work.path());
        const Value ok = copyDb->scalar("PRAGMA integrity_check");
        if (ok.toText() != "ok")
            throw Error("The compacted copy failed its check (" + ok.toText() + ")");
    }
    if (afterStep) afterStep(CompactStep::CopyChecked);
    keepOwnership(work, compacted, path);
    if (::fdatasync(work.fd()) != 0)
        throw Error("Cannot write the compacted copy of \"" + path + "\" (" + std::strerror(errno) +
                    ")");
    // Nor one that opened it or was put in its place while the copy was made.
    if (openElsewhere(path)) throw inUse;
    if (replacedAtName(path) || !holds(target, compacted)) throw replaced;
    if (afterStep) afterStep(CompactStep::NameChecked);
    // A hold this program has on the file (file_lock.h) stays with the old
    // one: compaction runs as the program lets go of the file.
    takeName(work, target, path, compacted, afterStep);
    syncFolderOf(target.string());
    if (afterStep) afterStep(CompactStep::Replaced);
}

} // namespace db

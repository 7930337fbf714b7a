#include "platform/db/compaction.h"

#include "platform/db/database.h"
#include "platform/db/file_lock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <fcntl.h>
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

// Moves `from` beside `file` under a name no file has and no clean-up
// removes, and gives that name; empty with errno set where it cannot.
std::filesystem::path moveAside(const std::filesystem::path& from,
                                const std::filesystem::path& file) {
    const std::string base = file.string() + ".restored-" + std::to_string(::getpid()) + "-" +
                             std::to_string(::time(nullptr));
    for (int n = 1; n <= 100; ++n) {
        const std::string to = n == 1 ? base : base + "-" + std::to_string(n);
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return to;
        if (errno != EEXIST) return {};
    }
    return {};
}

bool unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

} // namespace

void compactFile(const std::string& path, const std::function<void(CompactStep)>& afterStep) {
    namespace fs = std::filesystem;
    // Through a link the real file is compacted and replaced; the link stays.
    if (path.empty()) throw Error("No database file was named");
    std::error_code linkEc;
    const fs::path target = fs::canonical(path, linkEc);
    if (linkEc) throw Error("The file \"" + path + "\" does not exist");
    // One work name per file: what a killed compaction left there is only a
    // stale copy, cleared before this one starts.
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
    // The file compacted: only this one is ever replaced by the copy.
    struct stat compacted {};
    if (::stat(target.c_str(), &compacted) != 0)
        throw Error("The file \"" + path + "\" does not exist");
    fs::path work = target;
    work += kCompactSuffix;
    // Where the copy is once it left the work name, while it is not under
    // the file's name: removed on failure only while it holds the copy.
    fs::path copyAside;
    struct stat copy {};
    auto cleanup = [&] {
        std::error_code ec;
        fs::remove(work, ec);
        if (!copyAside.empty() && holds(copyAside, copy)) fs::remove(copyAside, ec);
    };
    try {
        cleanup();
        std::error_code staleEc;
        if (fs::exists(fs::symlink_status(work, staleEc)))
            throw Error("Cannot remove \"" + work.string() +
                        "\", left by an earlier compaction; remove it and try again");
        {
            auto db = Database::open(path);
            db->Execute("VACUUM INTO ?", {Value(work.string())});
        }
        if (afterStep) afterStep(CompactStep::CopyWritten);
        {
            auto copyDb = Database::open(work.string());
            const Value ok = copyDb->scalar("PRAGMA integrity_check");
            if (ok.toText() != "ok")
                throw Error("The compacted copy failed its check (" + ok.toText() + ")");
        }
        if (afterStep) afterStep(CompactStep::CopyChecked);
        // The compacted file keeps the permissions the user gave the original.
        std::error_code ignored;
        fs::permissions(work, fs::status(target).permissions(), ignored);
        if (::lstat(work.c_str(), &copy) != 0)
            throw Error("The compacted copy of \"" + path + "\" is gone");
        // Nor one that opened it or was put in its place while the copy was made.
        if (openElsewhere(path)) throw inUse;
        if (replacedAtName(path)) throw replaced;
        if (afterStep) afterStep(CompactStep::NameChecked);
        // A hold this program has on the file (file_lock.h) stays with the
        // old one: compaction runs as the program lets go of the file.
        // The copy and the file under the name swap names in one step, and
        // what the copy took the name from is looked at after: a file put
        // under the name since the check above (a backup restored) gets its
        // name back, and only the file compacted is removed. The swap is
        // made from a name of this compaction's own, never the work name:
        // whatever is left there (this program killed before the file got
        // its name back) is kept, never taken for a stale copy.
        std::error_code ec;
        const fs::path aside = moveAside(work, target);
        if (aside.empty()) {
            // Where names cannot be swapped, a rename: one step too, the old
            // file or the new one, never neither.
            if (unsupported(errno))
                fs::rename(work, target, ec);
            else
                ec.assign(errno, std::generic_category());
        } else {
            copyAside = aside;
            if (exchangeNames(aside, target)) {
                copyAside.clear();
                if (afterStep) afterStep(CompactStep::Exchanged);
                if (!holds(aside, compacted)) {
                    if (!exchangeNames(aside, target)) {
                        const std::string why = std::strerror(errno);
                        throw Error("The file \"" + path +
                                    "\" was replaced by another file while it was compacted "
                                    "here, and that file could not be given its name back (" +
                                    why + "): it is now \"" + aside.string() + "\"");
                    }
                    // What the name held when the file got it back is the
                    // copy, or a file put there meanwhile: only the copy goes.
                    copyAside = aside;
                    if (holds(aside, copy)) throw replaced;
                    throw Error("The file \"" + path +
                                "\" was replaced by another file while it was compacted here, "
                                "and by one more while that file was given its name back: the "
                                "first one has the name, the last one is now \"" +
                                aside.string() + "\"");
                }
                // The file compacted, now aside.
                fs::remove(aside, ec);
                ec.clear();
            } else if (unsupported(errno)) {
                fs::rename(aside, target, ec);
                if (!ec) copyAside.clear();
            } else {
                ec.assign(errno, std::generic_category());
            }
        }
        if (ec)
            throw Error("Cannot replace \"" + path + "\" by its compacted copy (" + ec.message() +
                        ")");
    } catch (...) {
        cleanup();
        throw;
    }
    if (afterStep) afterStep(CompactStep::Replaced);
}

} // namespace db

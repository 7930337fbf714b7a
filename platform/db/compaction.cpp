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
    bool keepWork = false;
    auto cleanup = [&] {
        std::error_code ec;
        fs::remove(work, ec);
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
            auto copy = Database::open(work.string());
            const Value ok = copy->scalar("PRAGMA integrity_check");
            if (ok.toText() != "ok")
                throw Error("The compacted copy failed its check (" + ok.toText() + ")");
        }
        if (afterStep) afterStep(CompactStep::CopyChecked);
        // The compacted file keeps the permissions the user gave the original.
        std::error_code ignored;
        fs::permissions(work, fs::status(target).permissions(), ignored);
        // Nor one that opened it or was put in its place while the copy was made.
        if (openElsewhere(path)) throw inUse;
        if (replacedAtName(path)) throw replaced;
        if (afterStep) afterStep(CompactStep::NameChecked);
        // A hold this program has on the file (file_lock.h) stays with the
        // old one: compaction runs as the program lets go of the file.
        // The copy and the file under the name swap names in one step, and
        // what the copy took the name from is looked at after: a file put
        // under the name since the check above (a backup restored) gets its
        // name back, and only the file compacted is removed.
        std::error_code ec;
        if (exchangeNames(work, target)) {
            struct stat out {};
            if (::stat(work.c_str(), &out) == 0 &&
                (out.st_dev != compacted.st_dev || out.st_ino != compacted.st_ino)) {
                if (!exchangeNames(work, target)) {
                    const std::string why = std::strerror(errno);
                    // Under a name of its own, which no clean-up removes.
                    fs::path kept = target;
                    kept += ".restored-" + std::to_string(::getpid()) + "-" +
                            std::to_string(::time(nullptr));
                    std::error_code moved;
                    if (fs::exists(kept, moved) || moved) {
                        kept = work;
                    } else {
                        fs::rename(work, kept, moved);
                        if (moved) kept = work;
                    }
                    keepWork = kept == work;
                    throw Error("The file \"" + path +
                                "\" was replaced by another file while it was compacted here, "
                                "and that file could not be given its name back (" +
                                why + "): it is now \"" + kept.string() + "\"");
                }
                throw replaced;
            }
        } else if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
            // Where names cannot be swapped, a rename: one step too, the old
            // file or the new one, never neither.
            fs::rename(work, target, ec);
        } else {
            ec.assign(errno, std::generic_category());
        }
        if (ec)
            throw Error("Cannot replace \"" + path + "\" by its compacted copy (" + ec.message() +
                        ")");
    } catch (...) {
        if (!keepWork) cleanup();
        throw;
    }
    // The file compacted, now under the work name (nothing there after a rename).
    cleanup();
    if (afterStep) afterStep(CompactStep::Replaced);
}

} // namespace db

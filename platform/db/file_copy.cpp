#include "platform/db/file_copy.h"

#include "platform/db/database.h"
#include "platform/db/file_lock.h"
#include "platform/db/file_state.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

namespace db {

namespace {

// Pages read under one read lock (about 1 MB of 4 KB pages, a few
// milliseconds): all a writer's commit waits for, far below its 2 s.
constexpr int kPagesPerStep = 256;
// A change by another program between steps starts the copy again from the
// first page. A writer that stores now and then is let in at every step for
// this many restarts; after that each restart doubles the step, so a file
// written without pause is still copied, after at most
// kPaceRestarts + log2(pages / kPagesPerStep) + 1 restarts. The writer then
// waits for one longer step at a time, refused only by a step over its 2 s.
constexpr int kPaceRestarts = 16;

// Copies the file behind `source` page by page into a new file `work`,
// letting go of the read lock between steps so that the program writing
// the file goes on; the copy is the file as it was at one moment.
void backupInto(Database& source, const std::string& work, const std::function<void()>& afterStep) {
    const auto copy = Database::create(work);
    // The work file is thrown away on any failure: it needs no journal.
    copy->Execute("PRAGMA journal_mode = OFF");
    // The engine's words, as a statement's failure gives them.
    const auto cannotWrite = [](const std::string& why) {
        return Error("The database operation failed (" + why + ")");
    };
    const std::unique_ptr<sqlite3_backup, int (*)(sqlite3_backup*)> backup(
        sqlite3_backup_init(copy->handle(), "main", source.handle(), "main"),
        sqlite3_backup_finish);
    if (!backup) throw cannotWrite(sqlite3_errmsg(copy->handle()));
    int step = kPagesPerStep, restarts = 0, copied = 0;
    for (;;) {
        const int rc = sqlite3_backup_step(backup.get(), step);
        if (rc != SQLITE_OK && rc != SQLITE_DONE) {
            // Waited for in vain (the busy time-out): another program kept
            // the file locked for writing.
            if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
                throw Error(inUseMessage(source.path(), InUse::Read));
            throw cannotWrite(sqlite3_errstr(rc));
        }
        const int total = sqlite3_backup_pagecount(backup.get());
        const int now = total - sqlite3_backup_remaining(backup.get());
        // Fewer pages than the step adds: the engine began again.
        if (copied > 0 && now < std::min(copied + step, total) && ++restarts > kPaceRestarts)
            step = step > total / 2 ? -1 : step * 2;
        copied = now;
        if (afterStep) afterStep();
        if (rc == SQLITE_DONE) break;
        std::this_thread::yield();
    }
}

void copyTo(const std::string& source, Database* open, const std::string& dest, bool hold,
            const std::function<void()>& afterStep) {
    namespace fs = std::filesystem;
    if (dest.empty()) throw Error("No file name was given for the copy");
    std::error_code ec;
    const fs::path from = fs::weakly_canonical(source, ec);
    const fs::path to = fs::weakly_canonical(dest, ec);
    if (!ec && from == to) throw Error("A file cannot be copied onto itself");
    if (fs::is_directory(dest, ec)) throw Error("\"" + dest + "\" is a folder");

    if (const auto why = replaceRefusal(dest)) throw Error(*why);

    fs::path work = to;
    work += kSavingSuffix;
    auto cleanup = [&] {
        std::error_code e;
        fs::remove(work, e);
    };
    try {
        cleanup();
        if (open) {
            backupInto(*open, work.string(), afterStep);
        } else {
            std::shared_ptr<Database> db;
            try {
                db = Database::open(source);
            } catch (const Error& e) {
                // Held by another program: read for a copy, not opened to work on.
                if (e.what() == inUseMessage(source, InUse::Open))
                    throw Error(inUseMessage(source, InUse::Read));
                throw;
            }
            backupInto(*db, work.string(), afterStep);
        }
        {
            auto copy = Database::open(work.string());
            const Value ok = copy->scalar("PRAGMA integrity_check");
            if (ok.toText() != "ok") throw Error("The copy failed its check (" + ok.toText() + ")");
        }
        // Held before it has the name: no other program takes it meanwhile.
        std::optional<CopyHold> held;
        if (hold) held.emplace(work.string(), dest);
        // Nor is a file replaced that another program opened while the copy
        // was made: it would go on with a file no one sees any more.
        if (const auto why = replaceRefusal(dest)) throw Error(*why);
        fs::rename(work, to, ec);
        if (ec) throw Error("Cannot write \"" + dest + "\" (" + ec.message() + ")");
        if (held) held->keep();
    } catch (...) {
        cleanup();
        throw;
    }
}

} // namespace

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
                      const std::function<void()>& afterStep) {
    copyTo(source, nullptr, dest, hold, afterStep);
}

void copyDatabaseFile(Database& source, const std::string& dest, bool hold,
                      const std::function<void()>& afterStep) {
    copyTo(source.path(), &source, dest, hold, afterStep);
}

} // namespace db

#include "platform/db/database.h"

#include "platform/db/file_lock.h"
#include "platform/db/file_state.h"
#include "platform/db/recordset.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/stat.h>

namespace db {

namespace {

// Marks files made by this program ("BWDB").
constexpr int kApplicationId = 0x42574442;
// The file format, in PRAGMA user_version: a newer file is refused, never
// written, since this version cannot know what its changes would break.
constexpr int kFormatVersion = 1;

int collateNoCase(void*, int n1, const void* p1, int n2, const void* p2) {
    return compareNoCase(std::string_view(static_cast<const char*>(p1), static_cast<size_t>(n1)),
                         std::string_view(static_cast<const char*>(p2), static_cast<size_t>(n2)));
}

// Whether the last failure was a journal left by a writer that did not
// finish, which this read-only connection cannot play back.
bool unfinishedChange(sqlite3* handle) {
    return sqlite3_extended_errcode(handle) == SQLITE_READONLY_ROLLBACK;
}

constexpr size_t kUnreadable = static_cast<size_t>(-1);

// The first bytes of a file, read through the engine's own file layer: a
// descriptor of our own, once closed, would drop every lock the engine
// holds on the file in this process (another connection's write lock
// included); the engine's layer keeps them.
size_t readHead(const std::string& full, char* head, int size) {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    std::vector<char> room(static_cast<size_t>(vfs->szOsFile));
    auto* file = reinterpret_cast<sqlite3_file*>(room.data());
    // Through symbolic links: the engine's layer opens no link.
    std::error_code ec;
    const std::string real = std::filesystem::canonical(full, ec).string();
    if (ec) return kUnreadable;
    std::vector<char> name(real.begin(), real.end());
    name.resize(name.size() + 2, '\0');
    int flags = 0;
    if (vfs->xOpen(vfs, name.data(), file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags) !=
        SQLITE_OK) {
        if (file->pMethods) file->pMethods->xClose(file);
        return kUnreadable;
    }
    sqlite3_int64 length = 0;
    file->pMethods->xFileSize(file, &length);
    const int n = static_cast<int>(std::min<sqlite3_int64>(length, size));
    const int rc = n > 0 ? file->pMethods->xRead(file, head, n, 0) : SQLITE_OK;
    file->pMethods->xClose(file);
    return rc == SQLITE_OK ? static_cast<size_t>(n) : kUnreadable;
}

} // namespace

const char* const Database::kUndone =
    "The change was undone by the database engine, and nothing of it was stored";

Database::Database(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

Database::~Database() {
    if (db_) sqlite3_close_v2(db_);
}

std::string Database::lastError() const {
    return db_ ? sqlite3_errmsg(db_) : "no database";
}

void Database::fail(const std::string& what) const {
    throw Error(what + " (" + lastError() + ")");
}

std::shared_ptr<Database> Database::openHandle(const std::string& path, int flags) {
    // The engine is built to read names beginning with "file:" as URIs (and
    // ":memory:" as no file): an absolute path is only ever a file's name.
    std::error_code ec;
    const std::string full = std::filesystem::absolute(path, ec).string();
    if (ec) throw Error("Cannot open the file \"" + path + "\" (" + ec.message() + ")");
    sqlite3* h = nullptr;
    const int rc = sqlite3_open_v2(full.c_str(), &h, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = h ? sqlite3_errmsg(h) : "out of memory";
        sqlite3_close_v2(h);
        throw Error("Cannot open the file \"" + path + "\" (" + msg + ")");
    }
    sqlite3_extended_result_codes(h, 1);
    sqlite3_busy_timeout(h, kBusyMs);
    sqlite3_create_collation_v2(h, "NOCASE", SQLITE_UTF8, nullptr, collateNoCase, nullptr);
    std::shared_ptr<Database> db(new Database(h, path));
    struct stat st {};
    db->fullPath_ = full;
    if (::stat(full.c_str(), &st) == 0) {
        db->device_ = st.st_dev;
        db->inode_ = st.st_ino;
    }
    return db;
}

std::string Database::readOnlyReason() const {
    // A file no longer under its name is said to be gone, whatever else kept
    // it from being written here (a viewer of a file compacted or restored
    // since is no longer kept from it by the program that had it).
    if (gone()) return goneShort(path_);
    return readOnlyReason_;
}

bool Database::gone() const {
    if (inode_ == 0) return false; // made by create() before the file was there
    struct stat st {};
    return ::stat(fullPath_.c_str(), &st) != 0 || st.st_dev != device_ || st.st_ino != inode_;
}

std::shared_ptr<Database> Database::open(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) throw Error("No database file was named");
    std::error_code ec;
    if (!fs::exists(path, ec)) throw Error("The file \"" + path + "\" does not exist");
    if (!fs::is_regular_file(path, ec)) throw Error("\"" + path + "\" is not a file");
    char head[32] = {};
    const size_t got = readHead(fs::absolute(path, ec).string(), head, sizeof head);
    if (got == kUnreadable) throw Error("The file \"" + path + "\" cannot be read");
    if (startsWithJetHeader(head, got))
        throw Error("\"" + path +
                    "\" is a Jet database made by another program; convert it to a "
                    "worksheet file before opening it here");
    const std::string notOurs = "\"" + path + "\" is not a database file of this program";
    if (got < 16 || std::memcmp(head, "SQLite format 3", 16) != 0) {
        if (got == 0) throw Error(notOurs + " (the file is empty)");
        throw Error(notOurs + ", or it is damaged");
    }
    // A read-only file opens for reading; the engine is told so too, and
    // every statement that would write is stopped before it runs.
    std::optional<std::string> readOnly = db::readOnlyReason(path);
    if (!readOnly) readOnly = viewingReason(path);
    auto db = openHandle(path, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    if (readOnly) db->readOnlyReason_ = *readOnly;
    Value appId, format;
    const auto probe = [&] {
        appId = db->scalar("PRAGMA application_id");
        format = db->scalar("PRAGMA user_version");
        db->scalar("SELECT count(*) FROM sqlite_schema");
    };
    try {
        probe();
    } catch (const Error&) {
        if ((sqlite3_extended_errcode(db->db_) & 0xff) == SQLITE_BUSY)
            throw Error(inUseMessage(path, InUse::Open), Error::Kind::OpenInUse);
        // A journal a killed writer left, which cannot be played back here
        // (the statement plays back what it can: see recoverUnfinished()).
        if (unfinishedChange(db->db_))
            throw Error(unfinishedMessage(path), Error::Kind::NotWritable);
        throw Error("The database file \"" + path + "\" is damaged and cannot be opened");
    }
    if (appId.isNull() || appId.toLong() != kApplicationId) throw Error(notOurs);
    // 0: made before files carried a number, read as the first format and
    // left so (numbering it would change a file the user only read).
    const long long version = format.toLong();
    if (version < 0) throw Error(notOurs + " (unknown file format " + format.toText() + ")");
    if (version > kFormatVersion)
        throw Error("The file \"" + path +
                    "\" was written by a newer version of this program (file format " +
                    format.toText() + "; this version reads formats up to " +
                    std::to_string(kFormatVersion) + ") and cannot be opened");
    return db;
}

std::shared_ptr<Database> Database::create(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) throw Error("No database file was named");
    std::error_code ec;
    if (fs::exists(path, ec)) throw Error("The file \"" + path + "\" already exists");
    const fs::path folder = fs::absolute(path, ec).parent_path();
    if (!ec && fs::is_directory(folder, ec) && locked(folder))
        throw Error("The folder of \"" + path + "\" is read-only; the file cannot be made there");
    auto db = openHandle(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    try {
        // The engine makes its files 0644: a new file follows the umask, as
        // other programs' files do (a group that shares a folder keeps 0664).
        ::chmod(db->fullPath_.c_str(), newFileMode());
        db->Execute("PRAGMA application_id = " + std::to_string(kApplicationId));
        db->Execute("PRAGMA user_version = " + std::to_string(kFormatVersion));
    } catch (...) {
        db.reset();
        fs::remove(path, ec);
        throw;
    }
    return db;
}

std::int64_t Database::Execute(std::string_view sql, const std::vector<Value>& params) {
    Statement st(*this, sql);
    st.bindAll(params);
    while (st.step()) {
    }
    return sqlite3_changes64(db_);
}

Value Database::scalar(std::string_view sql, const std::vector<Value>& params) {
    Statement st(*this, sql);
    st.bindAll(params);
    if (!st.step() || st.columnCount() == 0) return Value();
    return st.column(0);
}

std::int64_t Database::dataVersion() {
    return scalar("PRAGMA data_version").toLong();
}

bool Database::inTransaction() const {
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

Database::Transaction::Transaction(Database& db) : db_(db), outermost_(!db.inTransaction()) {
    // Inside a transaction the engine gave up, a new one would commit alone.
    if (db_.openTransactions_ > 0 && outermost_) throw Error(kUndone);
    db_.Execute(outermost_ ? "BEGIN" : "SAVEPOINT bw_tx");
    ++db_.openTransactions_;
}

Database::Transaction::~Transaction() {
    if (done_) return;
    --db_.openTransactions_;
    // Rolling back cannot be reported from here; the caller is already failing.
    if (outermost_)
        db_.rollbackAll();
    else
        sqlite3_exec(db_.handle(), "ROLLBACK TO bw_tx; RELEASE bw_tx", nullptr, nullptr, nullptr);
}

void Database::Transaction::commit() {
    if (done_) return;
    done_ = true;
    --db_.openTransactions_;
    if (!outermost_) {
        // A savepoint's release writes nothing and waits for no one; gone, it
        // went with a transaction the engine rolled back (a full disk), and
        // what it held is lost with it.
        if (sqlite3_exec(db_.handle(), "RELEASE bw_tx", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw Error(kUndone);
        return;
    }
    // The engine may already have rolled the whole transaction back (a full
    // disk, an I/O error): then nothing of it is in the file.
    if (!db_.inTransaction()) throw Error(kUndone);
    try {
        db_.Execute("COMMIT");
    } catch (...) {
        // A commit refused (another program reading the file, a full disk)
        // leaves the engine inside the transaction, and every later change
        // would be kept in it and never stored: it is undone whole here, so
        // the file is as before and the next change is stored on its own.
        db_.rollbackAll();
        throw;
    }
}

void Database::recoverUnfinished() const {
    if (gone()) throw Error(goneMessage(path_), Error::Kind::NotWritable);
    if (db::readOnlyReason(fullPath_))
        throw Error(unfinishedMessage(path_), Error::Kind::NotWritable);
    try {
        // Reading through a connection that may write plays the journal back.
        openHandle(fullPath_, SQLITE_OPEN_READWRITE)->scalar("SELECT count(*) FROM sqlite_schema");
    } catch (const Error&) {
        throw Error(unfinishedMessage(path_), Error::Kind::NotWritable);
    }
}

void Database::rollbackAll() {
    // A rollback needs no lock another program can hold; it ends the
    // transaction even where it reports a failure of its own.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

Recordset Database::OpenRecordset(std::string_view sql, const std::vector<Value>& params,
                                  LockType lock) {
    return Recordset::open(shared_from_this(), sql, params, lock);
}

} // namespace db

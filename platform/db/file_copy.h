#pragma once
// A copy of a whole database file under another name, written through the
// engine (so a file open elsewhere in the program is copied in a consistent
// state) and put in place only once it is complete.
#include <functional>
#include <optional>
#include <string>

namespace db {

class Database;

// Copies the database at `source` to `dest`: writes the copy beside `dest`
// under a work name, checks it, then renames it to `dest` in one step,
// replacing a file there, but never one open in this program or another
// (replaceRefusal). `dest` must not name `source` itself. With `hold` the
// copy is this program's to write (holdFile) from the moment it has the
// name. A failure throws db::Error and leaves `dest` as it was.
//
// The file is read in short steps, its read lock let go between them, so
// that another program writing it meanwhile is not kept from storing; the
// copy is the file as it was at the end of the last step. `afterStep` is
// called after each step (the last one too), while no lock is held.
void copyDatabaseFile(const std::string& source, const std::string& dest, bool hold = false,
                      const std::function<void()>& afterStep = {});
// The same from an open connection, which still reads a file that is gone.
void copyDatabaseFile(Database& source, const std::string& dest, bool hold = false,
                      const std::function<void()>& afterStep = {});

// Why the file at `dest` may not be replaced: it is open in this program
// or another one (under any of its names), or that cannot be checked.
// Nothing when no file is there or no program has it open.
std::optional<std::string> replaceRefusal(const std::string& dest);

} // namespace db

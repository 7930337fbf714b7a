#pragma once
// A copy of a whole database file under another name, read through the
// engine (so a file open elsewhere in the program is copied in a consistent
// state) and put in place only once it is complete.
#include <functional>
#include <optional>
#include <string>

namespace db {

class Database;

// Called as the copy goes on with the part done (0 to 1); it may throw
// CopyCancelled (or any exception) to give the copy up.
using CopyProgress = std::function<void(double done)>;
struct CopyCancelled {};

// Copies the database at `source` to `dest`: writes the copy beside `dest`
// under a work name of this process's own, then gives it the name in one
// step. A file under `dest` is replaced only when it is the one found there
// when the copy began and no program has it open (replaceRefusal), and the
// copy never gets a journal beside it that is not its own. `dest` must not
// name `source` itself. With `hold` the copy is this program's to write
// (holdFile) from the moment it has the name. A failure throws db::Error
// and leaves `dest` as it was.
//
// The file is read whole under the engine's read lock, at the speed of
// copying its bytes: a program writing it meanwhile waits for that time
// (well inside its wait for a lock) and is never refused. `progress` is
// called while the lock is held.
void copyDatabaseFile(const std::string& source, const std::string& dest, bool hold = false,
                      const CopyProgress& progress = {});
// The same from an open connection, which still reads a file that is gone.
void copyDatabaseFile(Database& source, const std::string& dest, bool hold = false,
                      const CopyProgress& progress = {});

// Why a copy may not be given the name `dest` whatever is there: no name, a
// folder, a folder that does not exist, or a name the engine keeps beside
// a database for its own files. Nothing when it may.
std::optional<std::string> copyNameRefusal(const std::string& dest);

// Why the file at `dest` may not be replaced: it is open in this program
// or another one (under any of its names), or that cannot be checked.
// Nothing when no file is there or no program has it open.
std::optional<std::string> replaceRefusal(const std::string& dest);

} // namespace db

#pragma once
// Compaction of a database file, which replaces the file only by a complete,
// checked copy.
#include <functional>
#include <string>

namespace db {

// Steps of a compaction, for tests that interrupt it. NameChecked: the name
// was last seen to hold the file compacted; the copy takes the name next.
// Exchanged: the copy has the name; what it took it from is checked next.
enum class CompactStep { CopyWritten, CopyChecked, NameChecked, Exchanged, Replaced };

// Compacts a database file: holds the engine's write lock on it, so that
// no other program commits meanwhile, writes a compacted copy beside it
// under a work name of this process's own, checks it, gives it the file's
// group and mode, and only then puts it in place of the file in one step,
// and only in place of that file: another one put under the name meanwhile
// gets it back, or is kept under a name of its own ("<file>.kept-..."),
// never removed. A failure at any step leaves the file as it was (and
// removes the copy). Through a symbolic link the file it leads to is
// compacted; the link stays. `afterStep` is called after each step; an
// exception from it interrupts the work.
void compactFile(const std::string& path, const std::function<void(CompactStep)>& afterStep = {});

} // namespace db

#pragma once
// What the file behind a connection is and whether it can still be written:
// read-only by its mode bits, a Jet file of another program, gone while
// open. The texts are the messages a user gets for each. readOnlyReason(),
// declared in database.h, is defined beside these.
#include <cstddef>
#include <filesystem>
#include <string>

namespace db {

bool locked(const std::filesystem::path& p);
bool startsWithJetHeader(const char* head, size_t n);
std::string goneShort(const std::string& path);
std::string goneMessage(const std::string& path);

// Another program holds the file (the engine's lock), so what was asked
// could not be done now: written, opened, or read for a copy.
enum class InUse { Write, Open, Read };
std::string inUseMessage(const std::string& path, InUse what);
// A program killed in the middle of a change left its journal beside the
// file, and it cannot be played back here (the file can only be read).
std::string unfinishedMessage(const std::string& path);
// The disk holding the file has no room for what was to be written.
std::string diskFullMessage(const std::string& path);

} // namespace db

// Small file-system steps the settings file and the replay files share, so
// that nothing the player has is replaced by accident or lost on power loss.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Makes a rename or a new file in `folder` survive power loss.
bool syncFolder(const std::filesystem::path& folder);
// Says on stderr that `file` has its new name but its folder could not be
// synced, so a power loss may still take the name back.
void sayFolderNotSynced(const std::filesystem::path& file, int error);
// Renames without ever replacing a file already at `to`; false when one is there.
bool moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
// Renames `file` to the first free name of file + suffix, + suffix + ".1", ...
// and returns that name; empty when it could not be moved. A folder that
// cannot be synced afterwards is said.
std::filesystem::path moveAside(const std::filesystem::path& file, std::string_view suffix);
// True when files can be made in `folder`.
bool folderWritable(const std::filesystem::path& folder);
// Writes all n bytes at offset `at`, through interrupted and short writes.
bool writeAll(int fd, const uint8_t* bytes, std::size_t n, off_t at);
// Makes what was written to fd survive power loss (its data and length).
bool syncData(int fd);
// Cuts the file open at fd to `length` bytes.
bool truncateFile(int fd, off_t length);
// Makes a folder with the mode; false with errno set (EEXIST: something is there).
bool makeFolder(const std::filesystem::path& folder, mode_t mode);

// Why openRegularFile gave no descriptor.
enum class OpenProblem { missing, link, folder, pipe, otherKind, unreadable };
struct OpenFailure {
  OpenProblem problem = OpenProblem::missing;
  int error = 0;  // for unreadable
};
// "missing", "a link", "a folder", "a pipe", "not a regular file", "unreadable (reason)".
std::string describe(const OpenFailure& why);

// Opens a file for reading only when it is a plain file: never through a link,
// never waiting on a pipe or device, never a folder. Returns the descriptor,
// or -1 with `why` saying what was found.
int openRegularFile(const std::filesystem::path& file, int flags, OpenFailure& why);

// What writeWholeFile does with a file already at the name.
enum class AtName {
  keep,     // never takes the name from it: the write fails with EEXIST
  replace,  // renames over it
};
// Makes `file` with exactly these bytes or leaves it as it was: written under
// its temporary name, synced, then given its name, then the folder synced.
// False with errno set when it was not made (EEXIST: the name is taken, or
// something the game did not make holds the temporary name). A folder that
// cannot be synced leaves the file made (true): the error goes to
// *folderSyncError when the caller asks for it (0 when synced), else stderr
// says it.
bool writeWholeFile(const std::filesystem::path& file, const uint8_t* bytes, std::size_t n, AtName atName,
                    int* folderSyncError = nullptr);
// The temporary name writeWholeFile writes under (never one the game lists).
constexpr std::string_view temporarySuffix = ".tmp";
std::filesystem::path temporaryNameOf(const std::filesystem::path& file);
// Removes what a stopped run of the game left at a temporary name: only a
// plain file of this user's. A link, a pipe, a folder or another user's file
// stays where it is (false then, as when nothing is there).
bool removeLeftover(const std::filesystem::path& temporary);

// Asked before each open and each call to the file system that could change
// something, in the steps here ("open", "pwrite", "fsync", "ftruncate",
// "mkdir", "rename", "link", "unlink"): a non-zero errno makes the call fail
// with it. For tests that fail a call, or
// stop the program at one as a kill or power loss would. Null in the game.
extern int (*fileCallFault)(const char* call);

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
// Renames without ever replacing a file already at `to`; false when one is there.
bool moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
// Renames `file` to the first free name of file + suffix, + suffix + ".1", ...
// and returns that name; empty when it could not be moved.
std::filesystem::path moveAside(const std::filesystem::path& file, std::string_view suffix);
// True when files can be made in `folder`.
bool folderWritable(const std::filesystem::path& folder);
// Writes all n bytes at offset `at`, through interrupted and short writes.
bool writeAll(int fd, const uint8_t* bytes, std::size_t n, off_t at);

// Opens a file for reading only when it is a plain file: never through a link,
// never waiting on a pipe or device, never a folder. Returns the descriptor,
// or -1 with `why` saying what was found ("missing" when there is nothing).
int openRegularFile(const std::filesystem::path& file, int flags, std::string& why);

// Makes `file` with exactly these bytes or not at all: written under a
// temporary name beside it, synced, then linked to its name, which it never
// takes from a file (or link) that is already there, then the folder synced.
// False with errno set (EEXIST: the name is taken) when it was not made.
bool createWholeFile(const std::filesystem::path& file, const uint8_t* bytes, std::size_t n);
// The temporary name createWholeFile writes under (never one the game lists).
std::filesystem::path temporaryNameOf(const std::filesystem::path& file);

// Asked before each call to the file system that could change something, in
// the steps above ("open", "pwrite", "fsync", "rename", "link", "unlink"): a
// non-zero errno makes the call fail with it. For tests that fail a call, or
// stop the program at one as a kill or power loss would. Null in the game.
extern int (*fileCallFault)(const char* call);

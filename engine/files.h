// Small file-system steps the settings file and the replay files share, so
// that nothing the player has is replaced by accident or lost on power loss.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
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

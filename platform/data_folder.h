// Which folder the desktop game keeps config.dat, replay/ and its lock in.
//
// SKYLANCE_HOME, when set, is the folder. Otherwise the XDG rules: an absolute
// XDG_DATA_HOME, else $HOME/.local/share (HOME absolute too), and skylance/ in
// it. A relative or unusable setting is passed over with a word; with no usable
// folder the game keeps nothing, and never falls back on the working folder.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace platform {

struct DataFolderChoice {
  std::filesystem::path folder;  // empty when there is none
  // For stderr: why a setting was passed over, or why there is no folder;
  // empty when all went as the settings asked.
  std::string note;
};

// The environment's values, null when unset. Creates the folder it picks.
DataFolderChoice chooseDataFolder(const char* skylanceHome, const char* xdgDataHome, const char* home);

// The folder chooseDataFolder would give for the same values, when it is
// there already; empty when it is not (then no copy of the game started with
// these values is running). Makes nothing and says nothing.
std::filesystem::path existingDataFolder(const char* skylanceHome, const char* xdgDataHome, const char* home);

// Makes the folder and those of its parents that are missing, private (0700)
// as the XDG rules ask; those that exist are the user's and keep their mode.
// ec says why one could not be made.
void makePrivateFolders(const std::filesystem::path& folder, std::error_code& ec);

}  // namespace platform

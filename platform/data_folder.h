// Which folder the desktop game keeps config.dat, replay/ and its lock in.
//
// SKYLANCE_HOME, when set, is the folder. Otherwise the XDG rules: an absolute
// XDG_DATA_HOME, else $HOME/.local/share (HOME absolute too), and skylance/ in
// it. A relative or unusable setting is passed over with a word; with no usable
// folder the game keeps nothing, and never falls back on the working folder.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

struct DataFolderChoice {
  std::filesystem::path folder;  // empty when there is none
  // For stderr: why a setting was passed over, or why there is no folder;
  // empty when all went as the settings asked.
  std::string note;
};

// The environment's values, null when unset. Creates the folder it picks.
DataFolderChoice chooseDataFolder(const char* skylanceHome, const char* xdgDataHome, const char* home);

}  // namespace platform

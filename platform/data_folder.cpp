#include "platform/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

void makePrivateFolders(const fs::path& p, std::error_code& ec) {
  std::vector<fs::path> missing;
  for (fs::path q = p; !q.empty(); q = q.parent_path()) {
    std::error_code e;
    if (fs::exists(fs::symlink_status(q, e)) || q == q.parent_path()) break;
    missing.push_back(q);
  }
  for (auto q = missing.rbegin(); q != missing.rend(); ++q) {
    if (::mkdir(q->c_str(), 0700) != 0 && errno != EEXIST) {
      ec.assign(errno, std::generic_category());
      return;
    }
  }
}

namespace {

// Makes the folder and its parents; why it cannot be used, or empty.
std::string problemWith(const fs::path& p) {
  std::error_code ec;
  makePrivateFolders(p, ec);
  std::error_code isDir;
  if (fs::is_directory(p, isDir)) return {};
  // Where a file stands in the way create_directories only says "File exists".
  for (fs::path q = p; !q.empty() && q != q.root_path(); q = q.parent_path()) {
    std::error_code e;
    if (fs::exists(q, e) && !fs::is_directory(q, e)) return q.string() + " is not a folder";
  }
  return ec ? ec.message() : "it cannot be made";
}

// What chooseDataFolder would find at p, asked without making anything: there,
// to be made (nothing in the way, and the nearest folder that exists can be
// written to), or unusable (it would pass p over).
enum class Found { there, toBeMade, unusable };
Found look(const fs::path& p) {
  std::error_code ec;
  if (fs::is_directory(p, ec)) return Found::there;
  for (fs::path q = p; !q.empty(); q = q.parent_path()) {
    const fs::file_status st = fs::status(q, ec);
    if (fs::exists(st))
      return fs::is_directory(st) && ::access(q.c_str(), W_OK | X_OK) == 0 ? Found::toBeMade : Found::unusable;
    if (q == q.parent_path()) break;
  }
  return Found::unusable;
}

void addReason(std::string& reasons, const std::string& reason) {
  if (!reasons.empty()) reasons += "; ";
  reasons += reason;
}

}  // namespace

DataFolderChoice chooseDataFolder(const char* skylanceHome, const char* xdgDataHome, const char* home) {
  if (skylanceHome && *skylanceHome) {
    // Asked for by name: never swapped for another folder behind the player's back.
    std::error_code ec;
    fs::path p = fs::absolute(skylanceHome, ec);
    if (ec) p = skylanceHome;
    const std::string problem = problemWith(p);
    if (problem.empty()) return {p, {}};
    return {{}, "SKYLANCE_HOME (" + p.string() + ") cannot be used: " + problem +
                    ": settings and replays will not be kept"};
  }
  std::string reasons;
  if (xdgDataHome && *xdgDataHome) {
    const fs::path xdg = xdgDataHome;
    if (!xdg.is_absolute()) {
      addReason(reasons, "XDG_DATA_HOME (" + xdg.string() + ") is not an absolute path");
    } else {
      const fs::path p = xdg / "skylance";
      const std::string problem = problemWith(p);
      if (problem.empty()) return {p, {}};
      addReason(reasons, p.string() + " cannot be used: " + problem);
    }
  }
  if (!home || !*home) {
    addReason(reasons, "HOME is not set");
  } else if (!fs::path(home).is_absolute()) {
    addReason(reasons, std::string("HOME (") + home + ") is not an absolute path");
  } else {
    const fs::path p = fs::path(home) / ".local" / "share" / "skylance";
    const std::string problem = problemWith(p);
    if (problem.empty()) return {p, reasons.empty() ? std::string() : reasons + ": keeping files in " + p.string()};
    addReason(reasons, p.string() + " cannot be used: " + problem);
  }
  return {{}, "no folder for settings and replays (" + reasons + "): they will not be kept"};
}

fs::path existingDataFolder(const char* skylanceHome, const char* xdgDataHome, const char* home) {
  if (skylanceHome && *skylanceHome) {
    std::error_code ec;
    fs::path p = fs::absolute(skylanceHome, ec);
    if (ec) p = skylanceHome;
    return look(p) == Found::there ? p : fs::path();
  }
  // In chooseDataFolder's order: the first that it would not pass over.
  std::vector<fs::path> candidates;
  if (xdgDataHome && *xdgDataHome && fs::path(xdgDataHome).is_absolute())
    candidates.push_back(fs::path(xdgDataHome) / "skylance");
  if (home && *home && fs::path(home).is_absolute()) candidates.push_back(fs::path(home) / ".local" / "share" / "skylance");
  for (const fs::path& p : candidates) {
    const Found found = look(p);
    if (found == Found::there) return p;
    if (found == Found::toBeMade) return {};
  }
  return {};
}

}  // namespace platform

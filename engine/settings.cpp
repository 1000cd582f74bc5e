#include "engine/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/files.h"
#include "engine/input.h"
#include "platform/data_folder.h"

uint8_t keyA = 0x0D, keyB = 0xC3, keyC = 0xC1, keyD = 0xC4;
uint8_t musicVolume = 4, effectsVolume = 4;
uint8_t difficultySetting = 1;
uint8_t vibrationOn = 1;
uint8_t reservedSettings[6] = {};
SaveFile* configFile = nullptr;

bool isButtonKey(uint8_t vk) { return platform::keys::assignable(vk); }

namespace {

bool validKey(const uint8_t* b) { return isButtonKey(*b); }
// Difficulty picks a table row everywhere it is read.
bool validDifficulty(const uint8_t* b) { return *b <= 2; }

}  // namespace

void resetEngineSettings() {
  keyA = 0x0D;
  keyB = 0xC3;
  keyC = 0xC1;
  keyD = 0xC4;
  musicVolume = effectsVolume = 4;
  difficultySetting = 1;
  vibrationOn = 1;
  std::memset(reservedSettings, 0, sizeof reservedSettings);
}

SaveFile::SaveFile(uint16_t extraCapacity, const char* fileName) : fileName_(fileName) {
  fields_.reserve(14u + extraCapacity);
  addField(&keyA, validKey);
  addField(&keyB, validKey);
  addField(&keyC, validKey);
  addField(&keyD, validKey);
  // Volumes and the vibration switch are used as read (the mixer clamps, any
  // non-zero switch vibrates) and saved back unchanged.
  addField(&musicVolume);
  addField(&effectsVolume);
  addField(&difficultySetting, validDifficulty);
  addField(&vibrationOn);
  addBlock(reservedSettings, sizeof reservedSettings);
}

void SaveFile::addField(void* address, bool (*valid)(const uint8_t*)) { addBlock(address, 1, valid); }

void SaveFile::addBlock(void* address, uint16_t size, bool (*valid)(const uint8_t*)) {
  fields_.push_back({size, address, valid});
}

uint32_t SaveFile::totalSize() const {
  uint32_t n = 0;
  for (const SaveField& field : fields_) n += field.size;
  return n;
}

std::filesystem::path SaveFile::path() const { return appFilePath(fileName_); }

void SaveFile::load() {
  const std::filesystem::path file = path();
  // Left by a run killed in the middle of a save; the old file is still whole.
  removeLeftover(temporaryNameOf(file));
  keepFile_ = false;

  // Read-only: a settings file that cannot be written is still read. Only a
  // plain file: a pipe would stop start-up for good, a link lead elsewhere.
  OpenFailure why;
  int fd = openRegularFile(file, O_RDONLY, why);
  if (fd < 0 && why.problem == OpenProblem::missing) return;
  if (fd < 0) {
    // Nothing is known of what it is: leave it alone and never write over it.
    keepFile_ = true;
    std::fprintf(stderr, "skylance: %s is %s, not a settings file; the default settings are used and it is left as it is\n",
                 file.c_str(), describe(why).c_str());
    return;
  }
  const uint32_t expected = totalSize();
  std::vector<uint8_t> bytes(expected + 1u);  // one more shows a longer file
  std::size_t got = 0;
  int readError = 0;
  while (got < bytes.size()) {
    ssize_t r = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) readError = errno;
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  ::close(fd);
  if (readError != 0) {
    keepFile_ = true;
    std::fprintf(stderr, "skylance: %s cannot be read (%s); the default settings are used and it is left as it is\n",
                 file.c_str(), std::strerror(readError));
    return;
  }

  bool damaged = got != expected;
  std::size_t offset = 0;
  for (const SaveField& field : fields_) {
    if (offset + field.size > got) {
      damaged = true;
      break;
    }
    const uint8_t* b = bytes.data() + offset;
    if (!field.valid || field.valid(b))
      std::memcpy(field.address, b, field.size);
    else
      damaged = true;
    offset += field.size;
  }
  if (!damaged) return;

  const std::string what = got > expected  ? "longer than " + std::to_string(expected) + " bytes"
                           : got < expected ? std::to_string(got) + " of " + std::to_string(expected) + " bytes"
                                            : "values out of range";
  const std::filesystem::path aside = moveAside(file, ".bad");
  if (aside.empty()) {
    keepFile_ = true;
    std::fprintf(stderr,
                 "skylance: %s is damaged (%s) and could not be moved aside; the default settings are used where it "
                 "was unreadable, and it will not be overwritten\n",
                 file.c_str(), what.c_str());
  } else {
    std::fprintf(stderr,
                 "skylance: %s is damaged (%s); kept as %s, the default settings are used where it was unreadable\n",
                 file.c_str(), what.c_str(), aside.filename().c_str());
  }
}

bool SaveFile::save() {
  if (keepFile_) return false;  // said when it was loaded
  std::filesystem::path target = path();
  // The data folder may have gone during play: made again as private as at start-up.
  std::error_code ec;
  platform::makePrivateFolders(target.parent_path(), ec);
  std::vector<uint8_t> bytes;
  bytes.reserve(totalSize());
  for (const SaveField& field : fields_) {
    const auto* b = static_cast<const uint8_t*>(field.address);
    bytes.insert(bytes.end(), b, b + field.size);
  }
  if (writeWholeFile(target, bytes.data(), bytes.size(), AtName::replace)) {
    unwritableFolderSaid_ = false;
    return true;
  }
  const int error = errno;
  // A folder nothing can be made in is said once while it stays so: at
  // start-up, or by the first save that finds it so.
  const bool unwritable = !folderWritable(target.parent_path());
  if (unwritable && unwritableFolderSaid_) return false;
  unwritableFolderSaid_ = unwritable;
  if (error == EEXIST)
    std::fprintf(stderr, "skylance: %s could not be saved: %s is not the game's and is left as it is\n",
                 target.c_str(), temporaryNameOf(target).filename().c_str());
  else
    std::fprintf(stderr, "skylance: %s could not be saved (%s); the file as it was is kept\n", target.c_str(),
                 std::strerror(error));
  return false;
}

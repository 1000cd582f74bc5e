#include "engine/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "engine/input.h"

uint8_t keyA = 0x0D, keyB = 0xC3, keyC = 0xC1, keyD = 0xC4;
uint8_t musicVolume = 4, effectsVolume = 4;
uint8_t difficultySetting = 1;
uint8_t vibrationOn = 1;
uint8_t reservedSettings[6] = {};
SaveFile* configFile = nullptr;

namespace {

void sanitizeVolume(void* p) {
  auto* v = static_cast<uint8_t*>(p);
  if (*v > 7) *v = 4;
}
void sanitizeDifficulty(void* p) {
  auto* v = static_cast<uint8_t*>(p);
  if (*v > 2) *v = 1;
}
void sanitizeFlag(void* p) {
  auto* v = static_cast<uint8_t*>(p);
  if (*v > 1) *v = 1;
}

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
  addField(&keyA);
  addField(&keyB);
  addField(&keyC);
  addField(&keyD);
  addField(&musicVolume, sanitizeVolume);
  addField(&effectsVolume, sanitizeVolume);
  addField(&difficultySetting, sanitizeDifficulty);
  addField(&vibrationOn, sanitizeFlag);
  addBlock(reservedSettings, sizeof reservedSettings);
}

void SaveFile::addField(void* address, void (*sanitize)(void*)) { addBlock(address, 1, sanitize); }

void SaveFile::addBlock(void* address, uint16_t size, void (*sanitize)(void*)) {
  fields_.push_back({size, address, sanitize});
}

std::filesystem::path SaveFile::path() const { return appFilePath(fileName_); }

void SaveFile::load() {
  // "rb": a read-only settings file is still read.
  FILE* f = std::fopen(path().c_str(), "rb");
  if (!f) return;
  std::vector<uint8_t> buf;
  for (const SaveField& field : fields_) {
    buf.resize(field.size);
    // A field the file covers only partly, and every later one, keep their values.
    if (std::fread(buf.data(), 1, field.size, f) != field.size) break;
    std::memcpy(field.address, buf.data(), field.size);
    if (field.sanitize) field.sanitize(field.address);
  }
  std::fclose(f);
}

bool SaveFile::save() {
  std::filesystem::path target = path();
  std::error_code ec;
  std::filesystem::create_directories(target.parent_path(), ec);
  std::filesystem::path tmp = target;
  tmp += ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = true;
  for (const SaveField& field : fields_)
    if (std::fwrite(field.address, 1, field.size, f) != field.size) ok = false;
  if (std::fflush(f) != 0) ok = false;
  if (ok && ::fsync(fileno(f)) != 0) ok = false;
  if (std::fclose(f) != 0) ok = false;
  if (ok) ok = std::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

// The settings file: an ordered list of memory fields written as their plain
// concatenation, and the engine's own fields (the file's first fourteen bytes).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

extern uint8_t keyA, keyB, keyC, keyD;  // virtual keys of buttons A-D
extern uint8_t musicVolume, effectsVolume;  // 0-7
extern uint8_t difficultySetting;           // 0-2
extern uint8_t vibrationOn;                 // 0 or 1
extern uint8_t reservedSettings[6];

struct SaveField {
  uint16_t size;
  void* address;
  // False for bytes no save of ours writes; such a field keeps its value on
  // load. Null accepts anything.
  bool (*valid)(const uint8_t* bytes);
};

class SaveFile {
 public:
  SaveFile(uint16_t extraCapacity, const char* fileName);

  void addField(void* address, bool (*valid)(const uint8_t*) = nullptr);
  void addBlock(void* address, uint16_t size, bool (*valid)(const uint8_t*) = nullptr);
  // Reads every field the file covers completely and holds valid bytes; the
  // others keep their values. A file of another length or with an invalid
  // field is damaged: it is renamed aside (name.bad, name.bad.1, ...) before
  // anything can overwrite it, and stderr says so. Anything but a plain file (a
  // link, a pipe, a folder) is not read, and is never written over or moved.
  // A missing file changes nothing.
  void load();
  // Writes a temporary file beside the old one and renames it over, so a crash
  // or a full disk never loses the settings; a missing folder is made again,
  // private. False when nothing was saved (and stderr says so, unless the load
  // already said the file is kept, or a folder nothing can be made in has been
  // said while it stays so); a damaged file that could not be moved aside is
  // never overwritten.
  bool save();
  // The player has been told that the folder cannot be written to: a save
  // that fails while it stays so says nothing more.
  void unwritableFolderSaid() { unwritableFolderSaid_ = true; }
  uint32_t totalSize() const;

  std::filesystem::path path() const;
  const std::vector<SaveField>& fields() const { return fields_; }

 private:
  const char* fileName_;
  std::vector<SaveField> fields_;
  bool keepFile_ = false;  // the file on disk is the only copy of a damaged file
  bool unwritableFolderSaid_ = false;
};

// A code that one of the device's keys produces and a button can take.
bool isButtonKey(uint8_t vk);

// Restores the engine's settings to their defaults (the values of a fresh start).
void resetEngineSettings();
// Saved by the shell at exit, loaded at start-up; set by the application's start hook.
extern SaveFile* configFile;

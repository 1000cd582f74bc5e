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
  // Puts an out-of-range value back to its default after loading; may be null.
  void (*sanitize)(void* address);
};

class SaveFile {
 public:
  SaveFile(uint16_t extraCapacity, const char* fileName);

  void addField(void* address, void (*sanitize)(void*) = nullptr);
  void addBlock(void* address, uint16_t size, void (*sanitize)(void*) = nullptr);
  // Reads every field the file covers completely; a missing file changes nothing.
  void load();
  // Writes a temporary file beside the old one and renames it over, so a crash
  // or a full disk never loses the settings. False when nothing was saved.
  bool save();

  std::filesystem::path path() const;
  const std::vector<SaveField>& fields() const { return fields_; }

 private:
  const char* fileName_;
  std::vector<SaveField> fields_;
};

// Restores the engine's settings to their defaults (the values of a fresh start).
void resetEngineSettings();
// Saved by the shell at exit, loaded at start-up; set by the application's start hook.
extern SaveFile* configFile;

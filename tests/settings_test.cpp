// The settings file: defaults, round trips, odd sizes and failed saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/settings.h"
#include "tests/support/harness.h"

namespace {

std::string readAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), {});
}
void writeAll(const std::filesystem::path& p, const std::string& s) {
  std::ofstream f(p, std::ios::binary);
  f << s;
}

}  // namespace

TEST(SaveFile, MissingFileKeepsDefaultsAndSaveWritesThem) {
  auto dir = testing_support::freshMachine("settings-defaults");
  SaveFile f(4, "config.dat");
  f.load();
  EXPECT_EQ(keyA, 0x0D);
  EXPECT_EQ(keyD, 0xC4);
  EXPECT_EQ(difficultySetting, 1);
  ASSERT_TRUE(f.save());
  EXPECT_EQ(readAll(dir / "config.dat"),
            std::string("\x0D\xC3\xC1\xC4\x04\x04\x01\x01\0\0\0\0\0\0", 14));
  EXPECT_FALSE(std::filesystem::exists(dir / "config.dat.tmp"));
}

TEST(SaveFile, RoundTripsEveryFieldAndHandlesLongAndShortFiles) {
  auto dir = testing_support::freshMachine("settings-roundtrip");
  uint8_t extra[3] = {7, 8, 9};
  SaveFile f(4, "config.dat");
  f.addBlock(extra, 3);
  keyB = '7';
  musicVolume = 7;
  reservedSettings[5] = 0xAA;
  ASSERT_TRUE(f.save());
  resetEngineSettings();
  extra[0] = extra[1] = extra[2] = 0;
  f.load();
  EXPECT_EQ(keyB, '7');
  EXPECT_EQ(musicVolume, 7);
  EXPECT_EQ(reservedSettings[5], 0xAA);
  EXPECT_EQ(extra[2], 9);

  // A longer file: its fields are read, the file is kept aside and the next
  // save writes the fields alone.
  const std::string longer = readAll(dir / "config.dat") + "tail";
  writeAll(dir / "config.dat", longer);
  f.load();
  EXPECT_EQ(readAll(dir / "config.dat.bad"), longer);
  EXPECT_EQ(extra[2], 9);
  ASSERT_TRUE(f.save());
  EXPECT_EQ(readAll(dir / "config.dat").size(), 17u);

  // A shorter file: whole fields are read, the rest keep their values.
  writeAll(dir / "config.dat", std::string("\x0D\xC3\xC1\xC4\x02\x03\x00\x00\x01", 9));
  extra[0] = 42;
  f.load();
  EXPECT_TRUE(std::filesystem::exists(dir / "config.dat.bad.1"));
  EXPECT_EQ(musicVolume, 2);
  EXPECT_EQ(effectsVolume, 3);
  EXPECT_EQ(difficultySetting, 0);
  EXPECT_EQ(reservedSettings[5], 0xAA);
  EXPECT_EQ(extra[0], 42);
}

TEST(SaveFile, VolumesAndVibrationLoadAsReadADifficultyOutOfRangeDoesNot) {
  // Volumes and the switch index nothing (the mixer clamps its output); the
  // difficulty picks table rows.
  auto dir = testing_support::freshMachine("settings-range");
  writeAll(dir / "config.dat", std::string("\x0D\xC3\xC1\xC4\x09\xFF\x07\x02\0\0\0\0\0\0", 14));
  SaveFile f(0, "config.dat");
  f.load();
  EXPECT_EQ(musicVolume, 9);
  EXPECT_EQ(effectsVolume, 0xFF);
  EXPECT_EQ(difficultySetting, 1);
  EXPECT_EQ(vibrationOn, 2);
}

TEST(SaveFile, AFailedSaveLeavesTheOldFileIntact) {
  auto dir = testing_support::freshMachine("settings-fail");
  SaveFile f(0, "config.dat");
  ASSERT_TRUE(f.save());
  std::string before = readAll(dir / "config.dat");
  // The temporary file cannot be created: nothing is replaced.
  std::filesystem::create_directory(dir / "config.dat.tmp");
  musicVolume = 1;
  EXPECT_FALSE(f.save());
  EXPECT_EQ(readAll(dir / "config.dat"), before);
  std::filesystem::remove(dir / "config.dat.tmp");
  // A read-only file is still read.
  std::filesystem::permissions(dir / "config.dat", std::filesystem::perms::owner_read);
  musicVolume = 1;
  f.load();
  EXPECT_EQ(musicVolume, 4);
}

// Damaged config.dat files: each one either loads as the original did or is
// kept aside before the exit save can write over it. (The game's own start-up
// over such a file is in e2e/data_folder_test.cpp.)
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/settings.h"
#include "game/records.h"
#include "tests/support/harness.h"
#include "tests/support/test_rng.h"

namespace fs = std::filesystem;

namespace {

using testing_support::readFile;
using testing_support::writeFile;

void resetGameRecords() {
  resetEngineSettings();
  shipTypeSetting = 1;
  topTenEasy = topTenNormal = topTenHard = HighScoreTable{};
}

// What the registered fields hold now, as a save would write it.
std::string fieldBytes(const SaveFile& f) {
  std::string s;
  for (const SaveField& field : f.fields()) s.append(static_cast<const char*>(field.address), field.size);
  return s;
}

void fillTable(HighScoreTable& t, int rows, uint16_t best) {
  for (int i = 0; i < rows; ++i) {
    HighScoreRecord& r = t.rows[i];
    r.shipType = static_cast<uint8_t>(i % 3);
    r.score = static_cast<uint16_t>(best - 37 * i);
    std::memcpy(r.name, i % 2 ? "AB\0\0" : "ZORK", 4);
    r.stage = static_cast<uint8_t>(i % 7);
    std::memcpy(r.startTime, "261218093000", 13);
  }
}

// A file as a player's game leaves it: settings changed, tables filled.
std::string playersFile(const SaveFile& f) {
  keyA = 0xC2;
  keyB = '5';
  musicVolume = 6;
  effectsVolume = 2;
  difficultySetting = 2;
  vibrationOn = 0;
  reservedSettings[3] = 0x77;
  shipTypeSetting = 0;
  fillTable(topTenEasy, 3, 900);
  fillTable(topTenNormal, 10, 5000);
  fillTable(topTenHard, 10, 60000);
  std::string bytes = fieldBytes(f);
  resetGameRecords();
  return bytes;
}

// Loads `bytes` as config.dat with stderr captured.
std::string loadCapturing(SaveFile& f, const fs::path& dir, const std::string& bytes) {
  writeFile(dir / "config.dat", bytes);
  ::testing::internal::CaptureStderr();
  f.load();
  return ::testing::internal::GetCapturedStderr();
}

class ConfigDamage : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::freshMachine(std::string("config-") +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    resetGameRecords();
    file.reset(makeConfigFile());
    defaults = fieldBytes(*file);
    original = playersFile(*file);
    ASSERT_EQ(original.size(), 675u);
  }
  void TearDown() override { resetGameRecords(); }

  // Every field the first n bytes of the original cover whole, the defaults after.
  std::string prefixKept(std::size_t n) const {
    std::string s;
    std::size_t at = 0;
    for (const SaveField& field : file->fields()) {
      s += at + field.size <= n ? original.substr(at, field.size) : defaults.substr(at, field.size);
      at += field.size;
    }
    return s;
  }

  fs::path dir;
  std::unique_ptr<SaveFile> file;
  std::string defaults, original;
};

TEST_F(ConfigDamage, EveryDamagedFileIsKeptAsideAndItsSoundFieldsLoad) {
  testing_support::Rng rng(2210);
  std::string random(675, '\0');
  for (char& c : random) c = static_cast<char>(rng.next());
  std::string zeros(675, '\0');
  std::string ones(675, '\xFF');

  // All zero: the buttons are 0, no key; everything else is a value a save writes.
  std::string zeroLoads = defaults.substr(0, 4) + std::string(671, '\0');
  // All 0xFF: volumes, the vibration switch and the reserved block are used as
  // read; buttons, difficulty, ship type and tables are not values of ours.
  std::string onesLoad = defaults;
  for (int i : {4, 5, 7, 8, 9, 10, 11, 12, 13}) onesLoad[i] = '\xFF';

  struct Case {
    std::string what;
    std::string bytes;
    std::string loads;  // the fields after loading; empty: only checked for sound values
  };
  std::vector<Case> cases = {
      {"empty", "", defaults},
      {"one byte", original.substr(0, 1), prefixKept(1)},
      {"random", random, ""},
      {"all 0xFF", ones, onesLoad},
      {"all zero", zeros, zeroLoads},
      {"one byte too long", original + "x", original},
      {"twice as long", original + original, original},
  };
  // Short at each field boundary and inside fields (one byte short loses only
  // the last table's last row: the whole table comes back as defaults).
  for (std::size_t n : {4, 8, 14, 15, 235, 455}) cases.push_back({"boundary " + std::to_string(n), original.substr(0, n), prefixKept(n)});
  for (std::size_t n : {2, 10, 16, 100, 300, 600, 674})
    cases.push_back({"inside " + std::to_string(n), original.substr(0, n), prefixKept(n)});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<fs::path> left;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) left.push_back(e.path());
    for (const fs::path& p : left) fs::remove(p);
    resetGameRecords();
    const std::string err = loadCapturing(*file, dir, c.bytes);
    // Moved aside whole, before anything was written.
    EXPECT_FALSE(fs::exists(dir / "config.dat"));
    ASSERT_TRUE(fs::exists(dir / "config.dat.bad"));
    EXPECT_EQ(readFile(dir / "config.dat.bad"), c.bytes);
    EXPECT_NE(err.find("config.dat.bad"), std::string::npos) << err;
    if (!c.loads.empty()) {
      EXPECT_EQ(fieldBytes(*file), c.loads);
    }
    EXPECT_LE(difficultySetting, 2);
    EXPECT_LE(shipTypeSetting, 2);
    EXPECT_TRUE(isButtonKey(keyA) && isButtonKey(keyB) && isButtonKey(keyC) && isButtonKey(keyD));

    // The exit save writes a whole file beside the kept copy, and that file loads cleanly.
    const std::string loaded = fieldBytes(*file);
    ASSERT_TRUE(file->save());
    EXPECT_EQ(readFile(dir / "config.dat.bad"), c.bytes);
    EXPECT_EQ(readFile(dir / "config.dat"), loaded);
    resetGameRecords();
    EXPECT_EQ(loadCapturing(*file, dir, loaded), "");
    EXPECT_EQ(fieldBytes(*file), loaded);
    EXPECT_FALSE(fs::exists(dir / "config.dat.bad.1"));
  }
}

TEST_F(ConfigDamage, ASoundFileLoadsAsWrittenAndStaysWhereItIs) {
  EXPECT_EQ(loadCapturing(*file, dir, original), "");
  EXPECT_EQ(fieldBytes(*file), original);
  EXPECT_FALSE(fs::exists(dir / "config.dat.bad"));
  ASSERT_TRUE(file->save());
  EXPECT_EQ(readFile(dir / "config.dat"), original);
}

TEST_F(ConfigDamage, AnEarlierKeptCopyIsNeverOverwritten) {
  writeFile(dir / "config.dat.bad", "first");
  writeFile(dir / "config.dat.bad.1", "second");
  loadCapturing(*file, dir, original.substr(0, 300));
  EXPECT_EQ(readFile(dir / "config.dat.bad"), "first");
  EXPECT_EQ(readFile(dir / "config.dat.bad.1"), "second");
  EXPECT_EQ(readFile(dir / "config.dat.bad.2"), original.substr(0, 300));
}

TEST_F(ConfigDamage, VolumesAndVibrationAreUsedAsReadButIndicesAreNot) {
  // Volumes and the switch index no table (the mixer clamps its output), so
  // they load as read and go back unchanged: the file is not damaged.
  std::string loud = original;
  loud[4] = 9;
  loud[5] = static_cast<char>(200);
  loud[7] = 5;
  EXPECT_EQ(loadCapturing(*file, dir, loud), "");
  EXPECT_EQ(musicVolume, 9);
  EXPECT_EQ(effectsVolume, 200);
  EXPECT_EQ(vibrationOn, 5);
  EXPECT_FALSE(fs::exists(dir / "config.dat.bad"));
  ASSERT_TRUE(file->save());
  EXPECT_EQ(readFile(dir / "config.dat"), loud);

  // Difficulty and ship type pick rows of tables: out of range they are defaults.
  struct Case {
    int offset;
    uint8_t value;
    uint8_t* field;
    uint8_t expected;
  };
  for (const Case& c : {Case{6, 3, &difficultySetting, 1}, Case{14, 3, &shipTypeSetting, 1},
                        Case{6, 255, &difficultySetting, 1}, Case{0, 0x25, &keyA, 0x0D}, Case{3, 0, &keyD, 0xC4}}) {
    SCOPED_TRACE(c.offset);
    fs::remove(dir / "config.dat.bad");
    resetGameRecords();
    std::string bad = original;
    bad[c.offset] = static_cast<char>(c.value);
    loadCapturing(*file, dir, bad);
    EXPECT_EQ(*c.field, c.expected);
    EXPECT_EQ(readFile(dir / "config.dat.bad"), bad);
    // Every other field is the original's.
    std::string expect = original;
    expect[c.offset] = static_cast<char>(c.expected);
    EXPECT_EQ(fieldBytes(*file), expect);
  }
}

TEST_F(ConfigDamage, TablesHoldOnlyWhatTheGameWrites) {
  // One broken table returns to empty; the other two are kept.
  struct Case {
    const char* what;
    std::function<void(HighScoreRecord&)> spoil;
    int row;
  };
  const std::vector<Case> cases = {
      {"ship type 3", [](HighScoreRecord& r) { r.shipType = 3; }, 2},
      {"stage 7", [](HighScoreRecord& r) { r.stage = 7; }, 0},
      {"name after its padding", [](HighScoreRecord& r) { std::memcpy(r.name, "A\0B\0", 4); }, 4},
      {"name with a control byte", [](HighScoreRecord& r) { r.name[1] = 3; }, 4},
      {"start time not digits", [](HighScoreRecord& r) { r.startTime[5] = 'x'; }, 1},
      {"start time unterminated", [](HighScoreRecord& r) { r.startTime[12] = '1'; }, 1},
      {"scores out of order", [](HighScoreRecord& r) { r.score = 65000; }, 9},
      {"an empty row before an entry", [](HighScoreRecord& r) { r = HighScoreRecord{}; }, 5},
      {"an empty row with a name", [](HighScoreRecord& r) { r = HighScoreRecord{}; r.name[0] = 'Q'; }, 9},
  };
  const std::string normalDefault = defaults.substr(235, 220);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir / "config.dat.bad");
    std::string bytes = original;
    HighScoreTable t;
    std::memcpy(&t, bytes.data() + 235, sizeof t);
    c.spoil(t.rows[c.row]);
    std::memcpy(bytes.data() + 235, &t, sizeof t);
    resetGameRecords();
    loadCapturing(*file, dir, bytes);
    EXPECT_TRUE(fs::exists(dir / "config.dat.bad"));
    EXPECT_EQ(fieldBytes(*file), original.substr(0, 235) + normalDefault + original.substr(455));
  }
  // The reserved byte of a record is carried as read.
  std::string bytes = original;
  bytes[235 + 22 * 3 + 1] = 0x42;
  resetGameRecords();
  EXPECT_EQ(loadCapturing(*file, dir, bytes), "");
  EXPECT_EQ(fieldBytes(*file), bytes);
}

TEST_F(ConfigDamage, AStaleTemporaryFileGoesAndAnUnreadableFileStays) {
  writeFile(dir / "config.dat", original);
  writeFile(dir / "config.dat.tmp", original.substr(0, 100));  // a save killed half-way
  file->load();
  EXPECT_FALSE(fs::exists(dir / "config.dat.tmp"));
  EXPECT_EQ(fieldBytes(*file), original);

  // What the game did not make at the temporary name stays through a load and
  // a save, which says so and leaves config.dat as it was.
  const fs::path tmp = dir / "config.dat.tmp";
  const fs::path target = dir / "elsewhere";
  writeFile(target, "theirs");
  for (const char* kind : {"link", "dangling link", "pipe"}) {
    SCOPED_TRACE(kind);
    const std::string k = kind;
    if (k == "link") fs::create_symlink(target, tmp);
    if (k == "dangling link") fs::create_symlink(dir / "nowhere", tmp);
    if (k == "pipe") {
      ASSERT_EQ(::mkfifo(tmp.c_str(), 0600), 0);
    }
    file->load();
    EXPECT_TRUE(fs::exists(fs::symlink_status(tmp)));
    musicVolume = 1;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(file->save());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("config.dat.tmp is not the game's"), std::string::npos) << err;
    EXPECT_EQ(k == "pipe" ? fs::is_fifo(fs::symlink_status(tmp)) : fs::is_symlink(tmp), true);
    EXPECT_EQ(readFile(dir / "config.dat"), original);
    EXPECT_EQ(readFile(target), "theirs");
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    fs::remove(tmp);
    file->load();
  }

  // A config.dat that cannot be read at all is never written over.
  fs::remove(dir / "config.dat");
  fs::create_directories(dir / "config.dat" / "inside");
  resetGameRecords();
  ::testing::internal::CaptureStderr();
  file->load();
  EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(fieldBytes(*file), defaults);
  EXPECT_FALSE(file->save());
  EXPECT_TRUE(fs::is_directory(dir / "config.dat" / "inside"));
}

// The exit save killed at each of its file-system calls: config.dat is the
// old file or the new one, whole, and what is left at the temporary name goes
// at the next load.
int savedCalls = 0;
int killSaveAt = 0;
int killSave(const char*) {
  if (++savedCalls == killSaveAt) ::_exit(9);
  return 0;
}

TEST_F(ConfigDamage, ASaveKilledAtAnyFileCallLeavesTheOldFileOrTheNew) {
  writeFile(dir / "config.dat", original);
  file->load();
  musicVolume = 1;
  const std::string changed = fieldBytes(*file);
  int completedAt = -1;
  for (int kill = 1; kill < 40 && completedAt < 0; ++kill) {
    SCOPED_TRACE("killed at call " + std::to_string(kill));
    writeFile(dir / "config.dat", original);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      killSaveAt = kill;
      fileCallFault = killSave;
      ::_exit(file->save() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0) {
      completedAt = kill;
    } else {
      ASSERT_EQ(WEXITSTATUS(status), 9);
    }
    const std::string now = readFile(dir / "config.dat");
    EXPECT_TRUE(now == original || now == changed);
    if (completedAt > 0) {
      EXPECT_EQ(now, changed);
    }
    file->load();
    EXPECT_FALSE(fs::exists(dir / "config.dat.tmp"));
    musicVolume = 1;
  }
  EXPECT_GE(completedAt, 4) << "the open, the write, the sync and the rename were kill points";
}

}  // namespace

// Replay files end to end: two recorded stages checked byte by byte and with
// outside zip tools, a stage loaded back, and damaged or hostile files refused.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/zip_writer.h"
#include "engine/files.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/replay/replay_files.h"
#include "game/player.h"
#include "screens/replay_list_scene.h"
#include "tests/support/game_start.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

uint32_t u32(const Bytes& b, std::size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

void setU32(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// Input words of a stage: runs of plausible words with some noise, negatives included.
int16_t inputWord(int stage, std::size_t i) {
  static const int16_t words[] = {2, 201, 203, -3, 101, 270, 4, 2, 3, 0, 202, 2};
  return static_cast<int16_t>(i % 97 == 0 ? int(i * 31 + stage) % 720 - 360 : words[(i / 5 + stage) % 12]);
}

Bytes stageBytes(int stage) {
  Bytes b(replayInputBytes);
  for (std::size_t i = 0; i < inputScriptWords; ++i) {
    const uint16_t w = static_cast<uint16_t>(inputWord(stage, i));
    b[2 * i] = uint8_t(w);
    b[2 * i + 1] = uint8_t(w >> 8);
  }
  return b;
}

// The ship's state at the start of each stage: stage-dependent, in range.
void stageState(int stage, uint8_t out[replayStateSize]) {
  const uint8_t s[replayStateSize] = {40, 0, 2, 0, uint8_t(stage), 0, 1, 0, 1, 0, 0, 0, 3, 0,
                                      0x34, 0x12, uint8_t(0x10 + stage), 0x27, 1, 0};
  std::memcpy(out, s, replayStateSize);
}

// The state of the game's ship, as the recorder would store it.
void stateOf(Sprite* ship, uint8_t out[replayStateSize]) {
  PlayerState st;
  if (auto* s = dynamic_cast<PlayerShip*>(ship)) s->saveState(&st);
  st.write(out);
}

// Marks the game's ship, so a failed load can be seen to have left it alone.
constexpr int16_t untouchedX = 777;

bool run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

class ReplayFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::freshMachine(std::string("replay_files_") +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "replay");
    recording = 1;
    replaying = 0;
    difficultySetting = 2;
    difficulty = 2;
    gameStartTime = {2007, 5, 1, 9, 30, 12};
    testing_support::startedGame();
    // The recorder as the game's start-up leaves it, for this test's folder.
    startReplayRecorder();
    game = GameScene::instance();
    setShip(0);
  }
  void TearDown() override {
    game->dropSubject();
    recording = replaying = 0;
    stageIndex = 0;
  }

  void fillInput(int stage) {
    for (std::size_t i = 0; i < inputScriptWords; ++i) game->inputScript[i] = inputWord(stage, i);
  }

  // The game's ship, a real one, in the state of the stage's start.
  void setShip(int stage) {
    game->dropSubject();
    auto* ship = new PlayerShip(120, 280, 0, shipImageSet);
    uint8_t bytes[replayStateSize];
    stageState(stage, bytes);
    const PlayerState st = PlayerState::read(bytes);
    ship->loadState(&st);
    ship->x = untouchedX;
    game->subject = ship;
  }
  bool shipUntouched() const { return game->subject && game->subject->x == untouchedX; }

  void recordStage(int stage) {
    stageIndex = uint8_t(stage);
    setShip(stage);
    recordReplay(game, game->inputScript, true);
    fillInput(stage);
    recordReplay(game, game->inputScript, false);
  }

  // A game recorded through stages 0 and 1: "0705010930122.rep".
  fs::path recordTwoStages() {
    recordStage(0);
    recordStage(1);
    return dir / "replay" / "0705010930122.rep";
  }

  fs::path dir;
  GameScene* game = nullptr;
};

TEST_F(ReplayFilesTest, NamesFollowTheStartTimeAndStageCount) {
  EXPECT_EQ(replayFileName({2007, 4, 29, 10, 0, 0}, 1), "0704291000001.rep");
  EXPECT_EQ(replayFileName({2026, 12, 18, 23, 59, 59}, 6), "2612182359596.rep");
  struct Case {
    const char* name;
    bool ok;
  };
  for (const Case& c : {Case{"0704291000001.rep", true}, {"9999999999996.rep", true}, {"0704291000000.rep", false},
                        {"0704291000007.rep", false}, {"070429100000a1.rep", false}, {"07042910000x1.rep", false},
                        {"0704291000001.REP", false}, {"0704291000001.rep ", false}, {"../x.rep", false},
                        {"../../etc/passwd", false}, {"070429/000001.rep", false}, {"", false}})
    EXPECT_EQ(isReplayFileName(c.name), c.ok) << c.name;
}

TEST_F(ReplayFilesTest, TwoRecordedStagesLayOutTheFile) {
  const fs::path file = recordTwoStages();
  ASSERT_TRUE(fs::exists(file));
  EXPECT_FALSE(fs::exists(dir / "replay" / "0705010930121.rep")) << "the first name is moved, not copied";
  EXPECT_EQ(replayRecorder.game.file, file);

  const Bytes b = readFile(file);
  ASSERT_GT(b.size(), replayHeaderSize);
  EXPECT_EQ(b[0], 2) << "the difficulty setting of the game's start";
  const uint32_t off0 = u32(b, 1 + 20), size0 = u32(b, 1 + 24);
  const uint32_t off1 = u32(b, 29 + 20), size1 = u32(b, 29 + 24);
  EXPECT_EQ(off0, 169u);
  EXPECT_EQ(off1, off0 + size0) << "each archive starts where the one before it ends";
  EXPECT_EQ(b.size(), std::size_t(off1) + size1);
  for (int stage = 0; stage < 2; ++stage) {
    uint8_t expected[replayStateSize];
    stageState(stage, expected);
    EXPECT_EQ(0, std::memcmp(&b[1 + 28 * stage], expected, replayStateSize)) << stage;
  }
  for (std::size_t at = 1 + 28 * 2; at < replayHeaderSize; ++at) EXPECT_EQ(b[at], 0) << "unfilled slot byte " << at;
  for (uint8_t v : replayRecorder.game.shipState) EXPECT_EQ(v, 0) << "zeroed after the stage end";

  // Each slice opens on its own with outside tools and holds exactly the input.
  ASSERT_TRUE(run("python3 --version") && run("unzip -v")) << "python3 and unzip are needed: ./check installs them";
  const fs::path work = dir / "slices";
  fs::create_directories(work);
  const std::string script = R"(import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
assert z.namelist() == ['fsm'], z.namelist()
i = z.getinfo('fsm')
assert i.compress_type == 8 and i.file_size == 331070, (i.compress_type, i.file_size)
assert z.read('fsm') == open(sys.argv[2], 'rb').read()
)";
  std::ofstream(work / "check.py") << script;
  const uint32_t offsets[] = {off0, off1}, sizes[] = {size0, size1};
  for (int stage = 0; stage < 2; ++stage) {
    const fs::path zip = work / ("stage" + std::to_string(stage) + ".zip");
    const fs::path want = work / ("stage" + std::to_string(stage) + ".bin");
    writeFile(zip, Bytes(b.begin() + offsets[stage], b.begin() + offsets[stage] + sizes[stage]));
    writeFile(want, stageBytes(stage));
    EXPECT_TRUE(run("python3 '" + (work / "check.py").string() + "' '" + zip.string() + "' '" + want.string() + "'"))
        << stage;
    EXPECT_TRUE(run("unzip -t '" + zip.string() + "'")) << stage;
  }
}

TEST_F(ReplayFilesTest, StageLoadsBackWordForWord) {
  const fs::path file = recordTwoStages();
  difficultySetting = 0;
  difficulty = 0;
  std::fill(std::begin(game->inputScript), std::end(game->inputScript), int16_t(2));
  ASSERT_TRUE(loadReplayStage("0705010930122.rep", 1));
  EXPECT_EQ(difficulty, 2) << "from byte 0, whatever the setting is now";
  // A new ship, carrying the state stage 2 started with.
  EXPECT_FALSE(shipUntouched());
  uint8_t expected[replayStateSize], loaded[replayStateSize];
  stageState(1, expected);
  stateOf(game->subject, loaded);
  EXPECT_EQ(0, std::memcmp(loaded, expected, replayStateSize));
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < inputScriptWords; ++i) wrong += game->inputScript[i] != inputWord(1, i);
  EXPECT_EQ(wrong, 0u);
  ASSERT_TRUE(loadReplayStage("0705010930122.rep", 0));
  EXPECT_EQ(game->inputScript[97 * 3], inputWord(0, 97 * 3));
}

// Variants of a good two-stage file, each to be refused for stage 0 or 1.
TEST_F(ReplayFilesTest, DamagedAndHostileFilesAreRefused) {
  const Bytes good = readFile(recordTwoStages());
  const uint32_t off1 = u32(good, 29 + 20), size1 = u32(good, 29 + 24);

  auto archiveWith = [](const Bytes& data, const char16_t* name) {
    ZipHandle* h = createMemoryArchive(nullptr, replayArchiveCapacity, "");
    addArchiveEntryFromMemory(h, name, data.data(), uint32_t(data.size()));
    const uint8_t* start = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(getArchiveBytes(h, &start, &length), zipOk);
    Bytes out(start, start + length);
    closeArchiveWriter(h);
    return out;
  };
  // Stage 1's archive replaced by another (its slot size follows).
  auto withStage1Archive = [&](const Bytes& archive) {
    Bytes b(good.begin(), good.begin() + off1);
    b.insert(b.end(), archive.begin(), archive.end());
    setU32(b, 29 + 24, uint32_t(archive.size()));
    return b;
  };
  // The entry's CRC flipped in both the local and the central header.
  auto crcBroken = [&] {
    Bytes a(good.begin() + off1, good.begin() + off1 + size1);
    a[14] ^= 0x5A;
    for (std::size_t i = 0; i + 4 <= a.size(); ++i)
      if (a[i] == 'P' && a[i + 1] == 'K' && a[i + 2] == 1 && a[i + 3] == 2) a[i + 16] ^= 0x5A;
    return withStage1Archive(a);
  };

  struct Case {
    const char* what;
    Bytes bytes;
    uint8_t stage;
    const char* said;  // on stderr, after "is damaged ("
  };
  const char* pastTheEnd = "its archive runs past the file's end";
  const char* stateOut = "the ship's state it starts from is out of range";
  std::vector<Case> cases;
  cases.push_back({"shorter than the header", Bytes(good.begin(), good.begin() + 100), 0,
                   "the file is shorter than its 169-byte header"});
  cases.push_back({"archive cut short", Bytes(good.begin(), good.end() - 1), 1, pastTheEnd});
  {
    Bytes b = good;
    setU32(b, 29 + 20, uint32_t(good.size()) + 10);
    cases.push_back({"offset past the end", b, 1, pastTheEnd});
  }
  {
    Bytes b = good;
    setU32(b, 29 + 24, size1 + 1);
    cases.push_back({"size past the end", b, 1, pastTheEnd});
  }
  {
    Bytes b = good;
    setU32(b, 29 + 20, 0xFFFFFF00u);
    setU32(b, 29 + 24, 0x200);
    cases.push_back({"offset and size wrap around", b, 1, pastTheEnd});
  }
  {
    Bytes b = good;
    setU32(b, 29 + 20, 0);
    cases.push_back({"offset into the header", b, 1, "its archive starts inside the header"});
  }
  {
    Bytes b = good;
    std::fill(b.begin() + 29, b.begin() + 57, 0);
    cases.push_back({"slot never filled", b, 1, "it was never stored"});
  }
  {
    Bytes b = good;
    b[0] = 7;
    cases.push_back({"difficulty out of range", b, 1, "its difficulty is out of range"});
  }
  {
    Bytes b = good;
    b[29 + 18] = 9;
    cases.push_back({"ship type out of range", b, 1, stateOut});
  }
  for (uint16_t lives : {uint16_t(replayMaxLives + 1), uint16_t(65535)}) {
    Bytes b = good;
    b[29 + 2] = uint8_t(lives);
    b[29 + 3] = uint8_t(lives >> 8);
    cases.push_back({lives == 65535 ? "65,535 lives" : "lives just out of range", b, 1, stateOut});
  }
  {
    Bytes b = good;
    for (uint32_t i = off1; i < off1 + size1; ++i) b[i] = uint8_t(i * 13);
    cases.push_back({"not a zip archive", b, 1, "its archive does not open"});
  }
  cases.push_back({"entry too short", withStage1Archive(archiveWith(Bytes(1000, 2), u"fsm")), 1,
                   "its input is 1000 bytes, not 331070"});
  cases.push_back({"entry too long", withStage1Archive(archiveWith(Bytes(replayInputBytes + 1, 2), u"fsm")), 1,
                   "its input is 331071 bytes, not 331070"});
  cases.push_back({"no fsm entry", withStage1Archive(archiveWith(stageBytes(1), u"FSM")), 1, "its archive holds no input"});
  cases.push_back({"CRC mismatch", crcBroken(), 1, "its input fails its CRC check"});

  const fs::path file = dir / "replay" / "0705010930122.rep";
  for (const Case& c : cases) {
    writeFile(file, c.bytes);
    std::fill(std::begin(game->inputScript), std::end(game->inputScript), int16_t(0x1234));
    difficulty = 1;
    setShip(0);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(loadReplayStage("0705010930122.rep", c.stage)) << c.what;
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "skylance: " + file.string() + " is damaged (" + c.said + "): stage " + std::to_string(c.stage + 1) +
                       " is not played\n")
        << c.what;
    EXPECT_TRUE(shipUntouched()) << c.what;
    EXPECT_EQ(difficulty, 1) << c.what;
    std::size_t touched = 0;
    for (int16_t w : game->inputScript) touched += w != 0x1234;
    EXPECT_EQ(touched, 0u) << c.what;
  }
  // The CRC case is refused for its CRC alone: with it mended the file plays.
  writeFile(file, withStage1Archive(archiveWith(stageBytes(1), u"fsm")));
  EXPECT_TRUE(loadReplayStage("0705010930122.rep", 1));
  // The most lives a state may hold still plays.
  Bytes most = good;
  most[29 + 2] = uint8_t(replayMaxLives);
  most[29 + 3] = uint8_t(replayMaxLives >> 8);
  writeFile(file, most);
  ASSERT_TRUE(loadReplayStage("0705010930122.rep", 1));
  uint8_t loaded[replayStateSize];
  stateOf(game->subject, loaded);
  EXPECT_EQ(loaded[2] | loaded[3] << 8, replayMaxLives);
}

TEST_F(ReplayFilesTest, OnlyTheGamesOwnNamesAreOpened) {
  const Bytes good = readFile(recordTwoStages());
  // Good copies where a name with a path, or a name of another shape, would find them.
  writeFile(dir / "x.rep", good);
  writeFile(dir / "replay" / "0705010930122.txt", good);
  writeFile(dir / "replay" / "07050109301x2.rep", good);
  writeFile(dir / "replay" / "0705010930127.rep", good);
  for (const char* name : {"../x.rep", "0705010930122.txt", "07050109301x2.rep", "0705010930127.rep",
                           "/tmp/0705010930122.rep", "0705010930122.rep/", ""}) {
    setShip(0);
    EXPECT_FALSE(loadReplayStage(name, 0)) << name;
    EXPECT_TRUE(shipUntouched()) << name;
  }
  EXPECT_FALSE(loadReplayStage(nullptr, 0));
  EXPECT_FALSE(loadReplayStage("0705010930122.rep", 2)) << "the name counts two stages";
  EXPECT_FALSE(loadReplayStage("0705010930129.rep", 0));
}

TEST_F(ReplayFilesTest, RecorderFailuresLoseNothingElse) {
  // No folder: the game goes on, and no stage end writes anywhere.
  fs::remove_all(dir / "replay");
  recordStage(0);
  EXPECT_FALSE(replayRecorder.game.recorded());
  recordStage(1);
  EXPECT_FALSE(fs::exists(dir / "replay"));

  // A game from the same second already has a later name: this game takes the
  // next free second for all its names, and the other file stays as it was.
  fs::create_directories(dir / "replay");
  const Bytes other(200, 0xAB);
  writeFile(dir / "replay" / "0705010930122.rep", other);
  recordStage(0);
  EXPECT_EQ(replayRecorder.game.file, dir / "replay" / "0705010930131.rep");
  recordStage(1);
  EXPECT_EQ(replayRecorder.game.file, dir / "replay" / "0705010930132.rep");
  EXPECT_EQ(readFile(dir / "replay" / "0705010930122.rep"), other);

  // A file that turns up at the next name during a game: the move must not
  // replace it; the stage is taken out again, said once, and the file keeps
  // the one stage its name counts. The recording ends there.
  recordStage(0);  // seconds 12 and 13 are taken
  const fs::path first = dir / "replay" / "0705010930141.rep";
  EXPECT_EQ(replayRecorder.game.file, first);
  const Bytes one = readFile(first);
  writeFile(dir / "replay" / "0705010930142.rep", other);
  ::testing::internal::CaptureStderr();
  recordStage(1);
  recordStage(2);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("stage 2 could not be written to " + (dir / "replay" / "0705010930142.rep").string()),
            std::string::npos)
      << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(readFile(dir / "replay" / "0705010930142.rep"), other);
  EXPECT_FALSE(replayRecorder.game.recorded());
  EXPECT_FALSE(fs::exists(dir / "replay" / "0705010930143.rep"));
  const Bytes b = readFile(first);
  EXPECT_EQ(b, one) << "the file as it was after its one stage";

  // A second end of the same stage changes nothing.
  recordReplay(game, game->inputScript, false);
  EXPECT_EQ(readFile(first), b);

  // A replay being watched never writes into the last recorded file.
  replaying = 1;
  stageIndex = 2;
  recordReplay(game, game->inputScript, true);
  recordReplay(game, game->inputScript, false);
  EXPECT_EQ(readFile(first), b);
}

// The replay folder replaced by something else, or crowded with names: said
// at the game's start, in one line, after one look at the folder.
TEST_F(ReplayFilesTest, AFolderThatCannotHoldReplaysIsSaidAtOnce) {
  const fs::path folder = dir / "replay";
  fs::remove_all(folder);
  writeFile(folder, Bytes(10, 0x22));
  ::testing::internal::CaptureStderr();
  stageIndex = 0;
  setShip(0);
  recordReplay(game, game->inputScript, true);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find((folder.string() + " cannot hold replays (it is a file); this game is not recorded")),
            std::string::npos)
      << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_FALSE(replayRecorder.game.recorded());
  ::testing::internal::CaptureStderr();
  fillInput(0);
  recordReplay(game, game->inputScript, false);
  recordStage(1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the rest of the game writes nothing";
  EXPECT_EQ(readFile(folder), Bytes(10, 0x22));

  // Two hours of seconds, each taken by a replay of some stage count or a
  // temporary name another run left: the game takes the first second after.
  fs::remove(folder);
  fs::create_directories(folder);
  platform::LocalTime t = gameStartTime;
  for (int i = 0; i < 7200; ++i) {
    std::string name = replayFileName(t, 1 + i % 6);
    if (i % 7 == 3) name += ".tmp";
    std::ofstream(folder / name).put('x');
    if (i + 1 < 7200) {
      t.second = (t.second + 1) % 60;
      if (t.second == 0 && ++t.minute == 60) t.minute = 0, ++t.hour;
    }
  }
  recordStage(0);
  EXPECT_EQ(replayRecorder.game.file, folder / "0705011130121.rep");
  ReplayStage st;
  EXPECT_TRUE(readReplayStage(replayRecorder.game.file, 0, st));
}

// Only what the game left at a temporary name goes at start-up: a link or a
// pipe planted there stays, and the game takes a second no such name holds.
TEST_F(ReplayFilesTest, OnlyTheGamesOwnLeftoversGo) {
  const fs::path folder = dir / "replay";
  const fs::path target = dir / "target";
  writeFile(target, Bytes(3, 0x33));
  writeFile(folder / "0705010930121.rep.tmp", Bytes(100, 1));  // a stopped run's
  fs::create_symlink(target, folder / "0705010930131.rep.tmp");
  fs::create_symlink(dir / "nowhere", folder / "0705010930142.rep.tmp");
  ASSERT_EQ(::mkfifo((folder / "0705010930153.rep.tmp").c_str(), 0600), 0);
  removeReplayLeftovers();
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "0705010930121.rep.tmp")));
  EXPECT_TRUE(fs::is_symlink(folder / "0705010930131.rep.tmp"));
  EXPECT_TRUE(fs::is_symlink(folder / "0705010930142.rep.tmp"));
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(folder / "0705010930153.rep.tmp")));
  EXPECT_EQ(readFile(target), Bytes(3, 0x33));
  recordStage(0);
  recordStage(1);
  EXPECT_EQ(replayRecorder.game.file, folder / "0705010930122.rep");
  // Later seconds' planted names: the game passes them and they stay.
  gameStartTime = {2007, 5, 1, 9, 30, 13};
  recordStage(0);
  EXPECT_EQ(replayRecorder.game.file, folder / "0705010930161.rep");
  EXPECT_TRUE(fs::is_symlink(folder / "0705010930131.rep.tmp"));
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(folder / "0705010930153.rep.tmp")));
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

TEST_F(ReplayFilesTest, ANewRecordingNeverWritesOverAnotherFileOrThroughALink) {
  // An older game's first file, and a link planted at the next second's name:
  // both are left alone and the game takes the first second free of either.
  const Bytes older(300, 0x5C);
  writeFile(dir / "replay" / "0705010930121.rep", older);
  const fs::path target = dir / "target";
  writeFile(target, Bytes(10, 0x11));
  fs::create_symlink(target, dir / "replay" / "0705010930131.rep");
  // A dangling link counts as taken, too.
  fs::create_symlink(dir / "nowhere", dir / "replay" / "0705010930145.rep");
  recordStage(0);
  const fs::path mine = dir / "replay" / "0705010930151.rep";
  EXPECT_EQ(replayRecorder.game.file, mine);
  EXPECT_EQ(readFile(dir / "replay" / "0705010930121.rep"), older);
  EXPECT_EQ(readFile(target), Bytes(10, 0x11));
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
  ASSERT_FALSE(fs::is_symlink(mine));
  EXPECT_GT(readFile(mine).size(), replayHeaderSize);

  // Seconds carry into minutes, hours, days, months and years.
  struct Case {
    platform::LocalTime start;
    const char* next;
  };
  for (const Case& c : {Case{{2007, 5, 1, 9, 59, 59}, "0705011000001.rep"}, Case{{2007, 2, 28, 23, 59, 59}, "0703010000001.rep"},
                        Case{{2008, 2, 28, 23, 59, 59}, "0802290000001.rep"}, Case{{2007, 12, 31, 23, 59, 59}, "0801010000001.rep"},
                        Case{{2007, 4, 30, 23, 59, 59}, "0705010000001.rep"}}) {
    SCOPED_TRACE(c.next);
    gameStartTime = c.start;
    writeFile(dir / "replay" / replayFileName(c.start, 1), older);
    recordStage(0);
    EXPECT_EQ(replayRecorder.game.file, dir / "replay" / c.next);
  }
}

TEST_F(ReplayFilesTest, AStageArchivedByAnotherZipWriterLoads) {
  ASSERT_TRUE(run("python3 --version")) << "python3 is needed: ./check installs it";
  const fs::path file = dir / "replay" / "0801020304051.rep";
  const std::string script = R"(import io, sys, zipfile, struct
b = io.BytesIO()
with zipfile.ZipFile(b, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('fsm', struct.pack('<2h', 201, -3) + b'\x02\x00' * 165533)
a = b.getvalue()
state = bytes([40, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 1, 0])
open(sys.argv[1], 'wb').write(bytes([1]) + state + struct.pack('<II', 169, len(a)) + bytes(140) + a)
)";
  std::ofstream(dir / "make.py") << script;
  ASSERT_TRUE(run("python3 '" + (dir / "make.py").string() + "' '" + file.string() + "'"));
  ASSERT_TRUE(loadReplayStage("0801020304051.rep", 0));
  EXPECT_EQ(difficulty, 1);
  EXPECT_EQ(game->inputScript[0], 201);
  EXPECT_EQ(game->inputScript[1], -3);
  EXPECT_EQ(game->inputScript[inputScriptWords - 1], 2);
}

}  // namespace

namespace {

// A kill at the Nth file-system call of the child that records.
int callsMade = 0;
int killAtCall = 0;
int killAt(const char*) {
  if (++callsMade == killAtCall) ::_exit(9);
  return 0;
}

// One call of a kind fails with an error, as on a full disk.
const char* failingCall = nullptr;
int failingError = 0;
int failOne(const char* call) { return failingCall && std::strcmp(call, failingCall) == 0 ? failingError : 0; }

}  // namespace

// A game's first, second and third stage, each killed at every file-system
// call of its start and its storing: every stage a listed name counts plays,
// a kill leaves at most the stage it hit unlisted, and once the stage is
// stored and named nothing more is lost.
TEST_F(ReplayFilesTest, AKillAtAnyFileCallLeavesNoStageListedThatDoesNotPlay) {
  const fs::path folder = dir / "replay";
  for (int killed = 0; killed < 3; ++killed) {
    int completedAt = -1;
    for (int kill = 1; kill < 100 && completedAt < 0; ++kill) {
      SCOPED_TRACE("stage " + std::to_string(killed + 1) + " killed at call " + std::to_string(kill));
      fs::remove_all(folder);
      fs::create_directories(folder);
      std::fflush(nullptr);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        for (int stage = 0; stage <= killed; ++stage) {
          if (stage == killed) {
            callsMade = 0;
            killAtCall = kill;
            fileCallFault = killAt;
          }
          recordStage(stage);
        }
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      if (WEXITSTATUS(status) == 0)
        completedAt = kill;
      else
        ASSERT_EQ(WEXITSTATUS(status), 9);

      listReplayFiles();
      ASSERT_LE(replayCount, 1);
      if (killed > 0 || completedAt > 0) {
        ASSERT_EQ(replayCount, 1) << "the stages stored stay listed";
      }
      for (uint16_t i = 0; i < replayCount; ++i) {
        const std::string name = replayNames.get(i);
        const int counted = name[12] - '0';
        EXPECT_TRUE(counted == killed || counted == killed + 1) << name;
        if (completedAt > 0) {
          EXPECT_EQ(counted, killed + 1) << "stored and named";
        }
        const Bytes b = readFile(folder / name);
        ASSERT_GE(b.size(), replayHeaderSize) << "a listed file has its whole header";
        EXPECT_EQ(b[0], 2);
        for (int stage = 0; stage < counted; ++stage) {
          ReplayStage st;
          EXPECT_TRUE(readReplayStage(folder / name, uint8_t(stage), st)) << name << " stage " << stage + 1;
        }
      }
      for (const auto& e : fs::directory_iterator(folder))
        EXPECT_TRUE(e.path().extension() == ".tmp" || fs::file_size(e.path()) >= replayHeaderSize) << e.path();
      // What a stopped run left behind goes at the next start-up.
      removeReplayLeftovers();
      for (const auto& e : fs::directory_iterator(folder)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
    }
    EXPECT_GE(completedAt, killed == 0 ? 7 : 8) << "every call of making, storing and naming was a kill point";
  }
  // The list's names are the screen's to free: an empty folder hands them back.
  fs::remove_all(folder);
  fs::create_directories(folder);
  listReplayFiles();
  EXPECT_EQ(replayCount, 0);
}

TEST_F(ReplayFilesTest, AStageThatCannotBeWrittenIsSaidAndTheFileKeepsTheStagesBefore) {
  const fs::path folder = dir / "replay";
  struct Case {
    const char* name;
    int failingStage;   // 0-2
    const char* call;   // made to fail, or null: the folder goes
    int error;
    const char* said;
    const char* left;   // the file left, or "" for none
  };
  for (const Case& c : {Case{"full-disk-stage-2", 1, "pwrite", ENOSPC, "stage 2 could not be written", "0705010930121.rep"},
                        Case{"full-disk-stage-3", 2, "pwrite", ENOSPC, "stage 3 could not be written", "0705010930122.rep"},
                        Case{"full-disk-stage-1", 0, "pwrite", ENOSPC, "the first stage could not be written", ""},
                        Case{"no-new-file", 0, "open", EROFS, "the first stage could not be written", ""},
                        Case{"file-not-reopened", 1, "open", EIO, "stage 2 could not be written", "0705010930121.rep"},
                        Case{"folder-gone", 1, nullptr, 0, "stage 2 could not be written", ""}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    ::testing::internal::CaptureStderr();
    for (int stage = 0; stage < 4; ++stage) {
      stageIndex = uint8_t(stage);
      setShip(stage);
      if (stage == c.failingStage && c.call && std::string(c.call) == "open") {
        failingCall = c.call;
        failingError = c.error;
        fileCallFault = failOne;
      }
      recordReplay(game, game->inputScript, true);
      fillInput(stage);
      if (stage == c.failingStage) {
        if (c.call) {
          failingCall = c.call;
          failingError = c.error;
          fileCallFault = failOne;
        } else {
          fs::remove_all(folder);
        }
      }
      recordReplay(game, game->inputScript, false);
      fileCallFault = nullptr;
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "said once, later stages write nothing: " << err;
    if (c.error) {
      EXPECT_NE(err.find(std::strerror(c.error)), std::string::npos) << err;
    }
    std::vector<std::string> files;
    if (fs::exists(folder))
      for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path().filename().string());
    if (*c.left) {
      ASSERT_EQ(files, std::vector<std::string>{c.left});
      for (int stage = 0; stage < c.failingStage; ++stage) {
        ReplayStage st;
        EXPECT_TRUE(readReplayStage(folder / c.left, uint8_t(stage), st)) << stage;
      }
    } else {
      EXPECT_EQ(files, std::vector<std::string>{});
    }
  }
  fileCallFault = nullptr;
}

namespace {

// The file-system calls the recorder makes, counted; from call failAt on (or
// at that call alone) each fails with failError.
int callsSeen = 0;
int failAt = 0;
bool failFromThenOn = false;
int failError = 0;
int failCounted(const char*) {
  ++callsSeen;
  return callsSeen == failAt || (failFromThenOn && failAt > 0 && callsSeen > failAt) ? failError : 0;
}

}  // namespace

// Another game's replay made under this game's planned name after the plan:
// the first stored stage never replaces it, and this game takes the next
// free second.
TEST_F(ReplayFilesTest, TheFirstStoredStageNeverReplacesAFileThatTookItsName) {
  const fs::path folder = dir / "replay";
  struct Case {
    const char* what;
    std::vector<const char*> taken;  // made between the plan and the stage's end
    const char* mine;
  };
  for (const Case& c : {Case{"the planned name", {"0705010930121.rep"}, "0705010930131.rep"},
                        Case{"it and a later name of the next second", {"0705010930121.rep", "0705010930133.rep"},
                             "0705010930141.rep"},
                        Case{"a link at the planned name", {"link:0705010930121.rep"}, "0705010930131.rep"}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder);
    fs::create_directories(folder);
    const Bytes other = readFile(recordTwoStages());
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path target = dir / "target.rep";
    writeFile(target, other);
    stageIndex = 0;
    setShip(0);
    recordReplay(game, game->inputScript, true);
    ASSERT_EQ(replayRecorder.game.plannedFile, folder / "0705010930121.rep");
    for (std::string name : c.taken) {
      if (name.rfind("link:", 0) == 0)
        fs::create_symlink(target, folder / name.substr(5));
      else
        writeFile(folder / name, other);
    }
    fillInput(0);
    recordReplay(game, game->inputScript, false);
    EXPECT_EQ(replayRecorder.game.file, folder / c.mine);
    for (std::string name : c.taken) {
      const bool link = name.rfind("link:", 0) == 0;
      const fs::path p = folder / (link ? name.substr(5) : name);
      EXPECT_EQ(fs::is_symlink(p), link) << p;
      EXPECT_EQ(readFile(p), other) << p;
    }
    EXPECT_EQ(readFile(target), other);
    ReplayStage st;
    ASSERT_TRUE(readReplayStage(folder / c.mine, 0, st));
    EXPECT_EQ(st.input[2 * 500], uint8_t(inputWord(0, 500)));
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(folder)) files += (void(e), 1);
    EXPECT_EQ(files, c.taken.size() + 1) << "nothing else was left";
  }
}

// Each file-system call of a three-stage recording failing in turn, alone and
// from then on (a disk gone bad), with EIO and with ENOSPC: no slot of the
// file left names bytes past its end, every stage its name counts plays, and
// the failure is said once.
TEST_F(ReplayFilesTest, AFailingFileCallLeavesNoSlotPastTheEndAndIsSaidOnce) {
  const fs::path folder = dir / "replay";
  // The three stages, and a fourth that must write nothing once one has failed.
  auto recordOnward = [&] {
    for (int stage = 0; stage < 4; ++stage) recordStage(stage);
  };
  // The calls each stage's storing makes, from a run where none fails, and
  // how long the file is once it holds 1, 2 and 3 stages.
  std::vector<int> callsBefore;  // calls made before each stage's start
  std::vector<std::uintmax_t> lengthWith = {0};
  fileCallFault = failCounted;
  callsSeen = 0;
  failAt = 0;
  for (int stage = 0; stage < 3; ++stage) {
    callsBefore.push_back(callsSeen);
    recordStage(stage);
    lengthWith.push_back(fs::file_size(replayRecorder.game.file));
  }
  const int total = callsSeen;
  fileCallFault = nullptr;
  ASSERT_GE(total, 6 + 7 + 7) << "each stage writes, syncs, renames and syncs the folder";
  auto stageOfCall = [&](int call) {
    int s = 0;
    while (s + 1 < 3 && call > callsBefore[s + 1]) ++s;
    return s;
  };

  for (int error : {EIO, ENOSPC})
    for (bool fromThenOn : {false, true})
      for (int call = 1; call <= total; ++call) {
        SCOPED_TRACE(std::string(std::strerror(error)) + (fromThenOn ? ", every call from call " : ", call ") +
                     std::to_string(call));
        fs::remove_all(folder);
        fs::create_directories(folder);
        callsSeen = 0;
        failAt = call;
        failFromThenOn = fromThenOn;
        failError = error;
        fileCallFault = failCounted;
        ::testing::internal::CaptureStderr();
        recordOnward();
        const std::string err = ::testing::internal::GetCapturedStderr();
        fileCallFault = nullptr;
        failAt = 0;

        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(std::strerror(error)), std::string::npos) << err;
        const int failedStage = stageOfCall(call);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        ASSERT_LE(names.size(), 1u) << "nothing but the replay is left";
        const bool stored = err.find(" is stored in ") != std::string::npos;
        const int counted = names.empty() ? 0 : names[0][12] - '0';
        EXPECT_EQ(counted, failedStage + (stored ? 1 : 0)) << err;
        if (names.empty()) continue;
        ASSERT_TRUE(isReplayFileName(names[0])) << names[0];
        const Bytes b = readFile(folder / names[0]);
        ASSERT_GE(b.size(), replayHeaderSize);
        // A stage not stored is taken out again where the disk lets it: cut
        // back to the stages its name counts (a disk gone bad may leave bytes
        // behind, which no slot names).
        if (fromThenOn) {
          EXPECT_GE(b.size(), lengthWith[counted]);
        } else {
          EXPECT_EQ(b.size(), lengthWith[counted]);
        }
        for (int slot = 0; slot < 6; ++slot) {
          const uint32_t offset = u32(b, 1 + 28 * slot + 20), size = u32(b, 1 + 28 * slot + 24);
          if (size == 0) continue;
          EXPECT_GE(offset, replayHeaderSize) << "slot " << slot;
          EXPECT_LE(uint64_t(offset) + size, b.size()) << "slot " << slot << " names bytes past the end";
        }
        for (int stage = 0; stage < counted; ++stage) {
          ReplayStage st;
          EXPECT_TRUE(readReplayStage(folder / names[0], uint8_t(stage), st)) << "stage " << stage + 1;
        }
      }
  fileCallFault = nullptr;
}

// The game's file turned into something else between two stages: said as
// what it now is, in config.dat's words, and left as it is.
TEST_F(ReplayFilesTest, AReplayFileThatBecameSomethingElseIsSaidAsWhatItIs) {
  const fs::path folder = dir / "replay";
  for (const char* what : {"a folder", "a pipe", "a link", "missing"}) {
    SCOPED_TRACE(what);
    fs::remove_all(folder);
    fs::create_directories(folder);
    recordStage(0);
    const fs::path file = folder / "0705010930121.rep";
    ASSERT_EQ(replayRecorder.game.file, file);
    const Bytes one = readFile(file);
    fs::remove(file);
    const std::string kind = what;
    if (kind == "a folder")
      fs::create_directory(file);
    else if (kind == "a pipe")
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    else if (kind == "a link")
      writeFile(dir / "elsewhere.rep", one), fs::create_symlink(dir / "elsewhere.rep", file);
    ::testing::internal::CaptureStderr();
    recordStage(1);
    recordStage(2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "skylance: stage 2 could not be written to " + file.string() + " (it is " + kind +
                       "); this game records no more\n");
    EXPECT_FALSE(replayRecorder.game.recorded());
    EXPECT_FALSE(fs::exists(folder / "0705010930122.rep"));
    if (kind == "a link") {
      EXPECT_EQ(readFile(dir / "elsewhere.rep"), one) << "nothing is written through the link";
    }
  }
}

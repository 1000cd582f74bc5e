/*
 * Lists the recorded games, lets the player sort, pick and delete them, and starts one stage of
 * the chosen file. enter() reads the folder, builds the scroll bar from the count, sorts, and then
 * finds the earlier choice again; leave() saves that choice before the names are freed. Input and
 * drawing share replaySelection: draw() works out stageCount from the selected row, and the next
 * handleInput() and play() rely on it. The scroll bar's firstRow ties list indices to screen rows,
 * so code that changes the selection or the list has to keep the two in step.
 */
#include "screens/replay_list_scene.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "engine/draw.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/power.h"
#include "engine/registry.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "engine/sprites/backgrounds.h"
#include "engine/sprites/scroll_bar.h"
#include "engine/surface.h"
#include "engine/transition_scene.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/replay/replay_files.h"
#include "screens/menu_common.h"
#include "screens/title_scene.h"

// The buffers come from calloc and go back through std::free, either in freeNames() or, for a
// single file, in removeSelected().
PtrArray<char> replayNames;
uint16_t replayCount = 0;
ReplaySelection replaySelection;

namespace {

constexpr std::size_t nameBufferSize = 32;
constexpr int visibleRows = 10;
constexpr uint16_t outlineColour = 0xA514;

const char tickerText[] = "Swap replays with other pilots and find more at skylance.example/replays";

FillStyle makeStyle(uint16_t a, uint16_t b, uint8_t colourMode, uint8_t alphaA, uint8_t alphaB, uint8_t pattern,
                    uint8_t mask) {
  FillStyle s;
  s.colourA = a;
  s.colourB = b;
  s.colourMode = colourMode;
  s.alphaA = alphaA;
  s.alphaB = alphaB;
  s.alphaMode = 1;
  s.pattern = pattern;
  s.patternMask = mask;
  return s;
}

const FillStyle listStyle = makeStyle(0x4208, 0xFFFF, 2, 128, 0, 4, 3);
const FillStyle highlightStyle = makeStyle(0xFFFF, 0x4208, 2, 128, 255, 0, 0);
const FillStyle stageStyle = makeStyle(0x4208, 0xC618, 4, 255, 255, 0, 0);

void text(int16_t x, int16_t y, const char* s, uint16_t font) {
  if (const FontDescriptor* f = getFont(font)) renderTarget->drawText(x, y, s, *f);
}

void box(const Rect& r, const FillStyle& style) {
  fillRectStyled(*renderTarget, r, style);
  drawRectOutline(*renderTarget, r, outlineColour);
}

// Walks the array's own count, not replayCount: after a deletion the array still has empty slots
// at its end, and freeing their null pointers does nothing.
void freeNames() {
  for (std::size_t i = 0; i < replayNames.count(); ++i) std::free(replayNames.get(i));
  replayNames.clear();
  replayCount = 0;
}

// Character 12 is the digit after the twelve of date and time, so a name ending in "4.rep" gives
// 4. A null name gives 0.
int stagesOf(const char* name) { return name ? name[12] - '0' : 0; }

}  // namespace

// Errors go to ec instead of being thrown: a folder that can't be opened gives an empty list, and
// a failure midway keeps the names found so far. The names come in directory order, which is
// unspecified, so the caller has to sort them.
void listReplayFiles() {
  freeNames();
  std::error_code ec;
  std::filesystem::directory_iterator it(appFilePath("replay"), ec), end;
  std::vector<std::string> found;
  for (; !ec && it != end; it.increment(ec)) {
    // Only the plain names the recorder makes: nothing from here can name a
    // path outside the folder.
    std::string name = it->path().filename().string();
    std::error_code typeError;
    // symlink_status() looks at the entry itself and not at what a link points to, so a link to a
    // regular file is skipped. A failed status query also counts as not regular.
    if (!isReplayFileName(name) || !std::filesystem::is_regular_file(it->symlink_status(typeError))) continue;
    found.push_back(std::move(name));
    if (found.size() >= replayListLimit) break;
  }
  for (const std::string& name : found) {
    // A name of the accepted pattern has 17 characters, so the zeroed 32-byte buffer still ends
    // the string after the copy. When memory runs out the list is merely shorter.
    char* buffer = static_cast<char*>(std::calloc(nameBufferSize, 1));
    if (!buffer) break;
    std::memcpy(buffer, name.data(), name.size());
    replayNames.append(buffer);
    ++replayCount;
  }
}

ReplayScene* ReplayScene::instance() {
  static ReplayScene* scene = new ReplayScene;
  return scene;
}

// The order matters: the files are listed before the scroll bar is built, as it takes replayCount
// for its total, and sorted before keepTheChoice(), which stores an index into the sorted list.
// The sort mode goes back to newest first at every visit.
void ReplayScene::enter() {
  playMusic(0);
  recording = 0;
  // Stays set while a replay runs; the stage result screen tests it to come back here instead of
  // going on to the next stage.
  replaying = 1;
  refusedWhileHeld = false;
  listReplayFiles();

  root->addChildBack(new PlasmaBackground);
  scrollBar = new ScrollBar(198, 55, 200, visibleRows, static_cast<int16_t>(replayCount), 0);
  root->addChildBack(scrollBar);
  static const FontDescriptor noFont;
  const FontDescriptor* tickerFont = getFont(15);
  root->addChildBack(new Ticker(282, tickerText, tickerFont ? *tickerFont : noFont));
  restorePowerTimeouts();
  sortMode = 1;
  sort();
  keepTheChoice();
}

void ReplayScene::keepTheChoice() {
  ReplaySelection& sel = replaySelection;
  // The list was made and sorted again: the file chosen last time is found by
  // its name wherever it now stands. Gone, the kept index stays, inside the list.
  bool found = false;
  for (uint16_t i = 0; !sel.chosenName.empty() && i < replayCount; ++i)
    if (sel.chosenName == replayNames.get(i)) {
      sel.file = i;
      found = true;
      break;
    }
  // The kept stage belonged to a file that is gone, so it means nothing for the one now at that
  // index.
  if (!found && !sel.chosenName.empty()) sel.stage = 0;
  if (sel.file >= replayCount) sel.file = replayCount ? replayCount - 1 : 0;
  // The list stands as it was left, moved only as far as it takes to show the
  // selected file: what is highlighted is what PLAY and DEL act on.
  const int lastFirst = std::max(0, replayCount - visibleRows);
  // With 25 files, lastFirst is 15. A kept firstRow of 3 and file 20 give a lower bound of 11 and
  // an upper bound of 15, so first becomes 11 and the file stands on the bottom row. The index has
  // to be inside the list before this, or the lower bound could exceed the upper one.
  int first = std::clamp<int>(sel.firstRow, 0, lastFirst);
  first = std::clamp(first, std::max(0, sel.file - (visibleRows - 1)), std::min<int>(sel.file, lastFirst));
  if (scrollBar) scrollBar->firstRow = static_cast<int16_t>(first);
}

void ReplayScene::leave() {
  stopMusic(0);
  // Listed again at the next visit; what the player chose is kept.
  ReplaySelection& sel = replaySelection;
  // Copied into a std::string before freeNames() releases the buffer it points to; firstRow is
  // likewise read before scrollBar is cleared. An empty list leaves an empty name, which
  // keepTheChoice() takes as nothing to look for.
  const char* chosen = sel.file < replayCount ? replayNames.get(sel.file) : nullptr;
  sel.chosenName = chosen ? chosen : "";
  sel.firstRow = scrollBar ? scrollBar->firstRow : 0;
  freeNames();
  scrollBar = nullptr;
  Scene::reset();
}

void ReplayScene::sort() {
  const int mode = sortMode;
  // From character 12 on, names differ only in the stage digit, so modes 2 and 3 compare the stage
  // count alone and files with equal counts keep the order they had.
  auto key = [mode](const char* n) { return (mode == 2 || mode == 3) ? n + 12 : n; };
  auto before = [&](const char* a, const char* b) {
    if (!a || !b) return false;
    const int c = std::strcmp(key(a), key(b));
    // Descending order swaps the test and doesn't reverse the result, so equal keys stay stable in
    // both directions.
    return (mode == 0 || mode == 2) ? c < 0 : c > 0;
  };
  // Held in a vector so the array's storage is never regrown while sorting.
  std::vector<char*> names;
  for (uint16_t i = 0; i < replayCount; ++i) names.push_back(replayNames.get(i));
  std::stable_sort(names.begin(), names.end(), before);
  for (uint16_t i = 0; i < replayCount; ++i) replayNames.at(i) = names[i];
}

void ReplayScene::back() {
  playSound(3, 0);
  Scene* title = TitleScene::instance();
  if (title) enterScene(TransitionScene::start(this, title, TransitionType::Random));
}

// Having nothing to play also returns true: false is kept for a stage that failed to load, which
// handleInput() uses to stop asking again while key A is held.
bool ReplayScene::play() {
  ReplaySelection& sel = replaySelection;
  if (replayCount == 0 || sel.file >= replayCount) return true;
  const char* name = replayNames.get(sel.file);
  const int n = stagesOf(name);
  // stageCount dates from the last draw, and a sort since then may have put another file at this
  // index. The count is therefore also read from the name itself, and the game's own limit is
  // checked.
  if (sel.stage >= sel.stageCount || sel.stage >= n || sel.stage >= replayStageCount) return true;
  const uint8_t savedStage = stageIndex;
  // Set before loading and put back on refusal, so a failed try leaves the current stage number
  // unchanged. After success it also picks the entry transition below.
  stageIndex = sel.stage;
  // A file that can't be played whole keeps the list on screen, and says so.
  if (!loadReplayStage(name, sel.stage)) {
    stageIndex = savedStage;
    menu::play(menu::refuseSound);
    return false;
  }
  // Watched after other stages or twice, a replay plays from the same start.
  resetCarryOver();
  applyPowerTimeouts(true);
  playSound(3, 0);
  enterScene(TransitionScene::start(this, GameScene::instance(), stageEntryTransitions[stageIndex]));
  return true;
}

// Takes the file off the disk and out of the list without reading the folder again. Of three names
// with index 1 selected, the second is freed, the third moves to slot 1, slot 2 becomes null and
// the count drops to 2.
void ReplayScene::removeSelected() {
  ReplaySelection& sel = replaySelection;
  if (replayCount == 0 || sel.file >= replayCount) return;
  playSound(3, 0);
  char* name = replayNames.get(sel.file);
  if (name && isReplayFileName(name)) {
    std::error_code ec;
    std::filesystem::remove(appFilePath("replay") / name, ec);  // gone from the list either way
  }
  std::free(name);
  for (uint16_t i = sel.file; i + 1 < replayCount; ++i) replayNames.at(i) = replayNames.get(i + 1);
  // The last pointer was just copied one slot down; left here too, it would be freed twice by
  // freeNames().
  replayNames.at(replayCount - 1) = nullptr;
  --replayCount;
  if (scrollBar) {
    scrollBar->totalRows = static_cast<int16_t>(replayCount);
    const int lastFirst = std::max(0, replayCount - visibleRows);
    // A shorter list may no longer fill the rows below firstRow: going from 12 files to 11 lowers
    // the last possible first row from 2 to 1.
    if (scrollBar->firstRow > lastFirst) scrollBar->firstRow = static_cast<int16_t>(lastFirst);
  }
  sel.stage = 0;
  // After deleting the last file the selection moves to the one before it; otherwise it stays and
  // now means the next file.
  if (replayCount > 0 && sel.file == replayCount) --sel.file;
}

// Handles one action a call, with taps and key A ahead of the other keys. Scene::handleInput()
// runs first, and the first row is read after it so that row taps are matched against the current
// scroll position.
bool ReplayScene::handleInput() {
  Scene::handleInput();
  ReplaySelection& sel = replaySelection;
  const int first = scrollBar ? scrollBar->firstRow : 0;
  const int n = sel.stageCount;
  bool remove = false;

  const bool tap = keyPressed(VK::LButton);
  const bool keyAHeld = isKeyDown(keyA);
  if (!keyAHeld) refusedWhileHeld = false;
  if (tap || keyAHeld) {
    uint16_t x = 0, y = 0;
    stylusPos(x, y);
    // Key A means PLAY wherever the stylus was last, so it is tested before the other tap areas.
    if ((x >= 175 && y >= 295) || keyAHeld) {
      // Held, PLAY is asked for every frame: a refused stage is tried once.
      if (tap || !refusedWhileHeld) refusedWhileHeld = !play() && keyAHeld;
      return true;
    }
    if (tap) {
      if (x <= 65 && y >= 295) {
        back();
        return true;
      }
      if (x >= 105 && x <= 135 && y >= 295) {
        remove = true;
      } else if (x > 80 && x < 210 && y > 36 && y < 56) {
        // The first tap on a column sorts it downwards and the next one turns it round: from mode
        // 1, a tap on the right column gives 3, then 2.
        if (x <= 167)
          sortMode = sortMode == 1 ? 0 : 1;
        else
          sortMode = sortMode == 3 ? 2 : 3;
        sort();
      } else {
        const int rows = std::min<int>(visibleRows, replayCount);
        // Rows start at y 56 and are 20 high: with first at 5, a tap at y 100 hits row 2 and so
        // file 7. Tapping the file already selected keeps its stage.
        for (int i = 0; i < rows; ++i) {
          if (x >= 30 && x < 210 && y >= 56 + 20 * i && y < 76 + 20 * i) {
            const int file = first + i;
            if (file < replayCount && file != sel.file) {
              sel.file = static_cast<uint16_t>(file);
              sel.stage = 0;
            }
            playSound(4, 0);
            return true;
          }
        }
        for (int j = 0; j < n; ++j) {
          // Cells are 18 wide, 20 apart: x 130 picks j 2, the third stage, while the two pixels
          // between cells pick nothing.
          if (x >= 85 + 20 * j && x < 103 + 20 * j && y >= 257 && y < 272) {
            sel.stage = static_cast<uint8_t>(j);
            playSound(4, 0);
            return true;
          }
        }
      }
    }
  } else if (keyPressed(VK::Up) && replayCount) {
    if (sel.file > 0) {
      --sel.file;
      if (scrollBar && sel.file < scrollBar->firstRow) scrollBar->firstRow = static_cast<int16_t>(sel.file);
      playSound(4, 0);
    }
    // Also reset at the top of the list, where the file itself doesn't change.
    sel.stage = 0;
  } else if (keyPressed(VK::Down) && replayCount) {
    if (sel.file + 1 < replayCount) {
      ++sel.file;
      if (scrollBar && sel.file > scrollBar->firstRow + visibleRows - 1)
        scrollBar->firstRow = static_cast<int16_t>(sel.file - (visibleRows - 1));
      playSound(4, 0);
    }
    sel.stage = 0;
  } else if (keyPressed(VK::Right)) {
    playSound(4, 0);
    // Wraps at both ends; with no stages, both this and the Left key give 0.
    sel.stage = static_cast<uint8_t>(sel.stage + 1 >= n ? 0 : sel.stage + 1);
  } else if (keyPressed(VK::Left)) {
    playSound(4, 0);
    sel.stage = static_cast<uint8_t>(sel.stage == 0 ? std::max(0, n - 1) : sel.stage - 1);
  } else if (isKeyDown(keyB)) {
    back();
    return true;
  } else if (keyPressed(keyC) || keyPressed(keyD)) {
    remove = true;
  }

  // The DEL tap and keys C and D meet here, so the clamping below sees the shortened list.
  if (remove) removeSelected();

  // Pulls the selection into the ten visible rows, so the highlight can't leave the list box: with
  // the first row at 8, file 3 becomes 8.
  if (scrollBar) {
    const int top = scrollBar->firstRow;
    if (sel.file < top) sel.file = static_cast<uint16_t>(top);
    if (sel.file > top + visibleRows - 1) sel.file = static_cast<uint16_t>(top + visibleRows - 1);
  }
  if (sel.file >= replayCount) sel.file = replayCount ? replayCount - 1 : 0;
  return true;
}

void ReplayScene::draw() {
  Scene::draw();
  Surface& s = *renderTarget;
  ReplaySelection& sel = replaySelection;
  const int first = scrollBar ? scrollBar->firstRow : 0;
  const int total = scrollBar ? scrollBar->totalRows : 0;

  text(8, 300, "BACK", 5);
  text(105, 300, "DEL", replayCount ? 5 : 9);
  text(180, 300, "PLAY", 5);
  text(80, 20, "REPLAY", 3);

  box(Rect::make(30, 55, 198, 255), listStyle);
  if (replayCount) {
    const int row = sel.file - first;
    fillRectStyled(s, Rect::make(30, 56 + 20 * row, 198, 76 + 20 * row), highlightStyle);
  }

  // Counted afresh in every draw. It stays 0 when the list is empty, and play() then starts
  // nothing.
  sel.stageCount = 0;
  const int rows = std::min(visibleRows, total);
  for (int i = 0; i < rows; ++i) {
    const int file = first + i;
    const char* name = file < replayCount ? replayNames.get(file) : nullptr;
    if (!name) continue;
    // Turns "yymmddhhmmssN" into "yy/mm/dd hh:mm:ss N": 19 characters and the closing zero fill
    // the array exactly.
    const char line[20] = {name[0], name[1], '/', name[2], name[3], '/', name[4], name[5], ' ', name[6],
                           name[7], ':', name[8], name[9], ':', name[10], name[11], ' ', name[12], 0};
    const bool selected = file == sel.file;
    text(36, static_cast<int16_t>(58 + 20 * i), line, selected ? 15 : 11);
    if (selected) sel.stageCount = static_cast<uint16_t>(std::max(0, stagesOf(name)));
  }

  // The arrow stands by the column in use. Its five lines widen downwards from y 45 for ascending
  // order and upwards from y 49 for descending.
  const int arrowX = sortMode >= 2 ? 167 : 80;
  const bool up = sortMode == 0 || sortMode == 2;
  for (int k = 0; k < 5; ++k)
    hLine(s, static_cast<int16_t>(arrowX - k), static_cast<int16_t>(up ? 45 + k : 49 - k),
          static_cast<int16_t>(arrowX + k), 0xFFFF);

  text(88, 40, "Time       Lv.", 15);

  box(Rect::make(30, 255, 210, 275), listStyle);
  box(Rect::make(30, 255, 80, 275), highlightStyle);
  text(36, 257, "STAGE", 11);

  for (int j = 0; j < sel.stageCount; ++j) {
    const bool selected = j == sel.stage;
    if (selected) box(Rect::make(85 + 20 * j, 257, 103 + 20 * j, 272), stageStyle);
    // Stages count from 0 inside and from 1 on screen.
    const char digit[2] = {static_cast<char>('1' + j), 0};
    text(static_cast<int16_t>(90 + 20 * j), 257, digit, selected ? 15 : 11);
  }
}

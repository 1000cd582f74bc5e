/*
 * Fills the image-set registry from a table of recipes, then loads the sounds, normally on a
 * background thread. The table is worked through in nine passes, one per group, and progress is
 * reported after each pass and once more after the sounds. A set is therefore registered before
 * the step that announces it. Control runs from startLoader through loadAssets to build and
 * replaceImageSet, and joinLoader waits for the end.
 */
#include "game/content/loader.h"

#include "engine/image_set.h"
#include "engine/load_progress.h"
#include "engine/registry.h"
#include "engine/sound.h"
#include "platform/platform.h"

// Must be joined before the program ends: destroying a std::thread that is still joinable
// terminates the process.
std::thread loaderThread;

namespace {

enum class Kind { Strip, Rotated, Frames, Explosion, Ship };

struct SetRecipe {
  uint16_t id;
  // The pass, 1 to 9, that builds this set; a row with another value would be skipped. Within a
  // pass the table order holds, so group 1 starts with sets 2, 5 and 78.
  uint8_t group;
  Kind kind;
  uint16_t resource;  // first resource
  // Explosion and Ship rows do not use resource or count: build has its own constants for them, so
  // a change to those sets belongs there.
  uint16_t count;     // frames (pictures for Frames)
};

// Which picture makes which image set, and after which progress step it exists.
constexpr SetRecipe recipes[] = {
    {1, 2, Kind::Strip, 102, 1},       {2, 1, Kind::Strip, 119, 4},       {3, 3, Kind::Rotated, 107, 10},
    {4, 3, Kind::Rotated, 108, 10},    {5, 1, Kind::Strip, 120, 4},       {6, 3, Kind::Frames, 110, 1},
    {7, 3, Kind::Frames, 130, 11},     {8, 7, Kind::Strip, 121, 1},       {9, 4, Kind::Ship, 141, 5},
    {10, 4, Kind::Rotated, 143, 10},   {11, 4, Kind::Rotated, 144, 10},   {12, 4, Kind::Frames, 145, 1},
    {13, 4, Kind::Frames, 146, 1},     {14, 5, Kind::Rotated, 147, 10},   {15, 5, Kind::Frames, 148, 1},
    {16, 5, Kind::Frames, 149, 1},     {17, 5, Kind::Frames, 150, 1},     {18, 5, Kind::Strip, 112, 5},
    {19, 6, Kind::Strip, 113, 3},      {20, 6, Kind::Rotated, 114, 10},   {21, 6, Kind::Rotated, 115, 10},
    {22, 7, Kind::Strip, 117, 9},      {23, 7, Kind::Strip, 118, 5},      {24, 7, Kind::Strip, 101, 3},
    {25, 9, Kind::Frames, 161, 1},     {26, 6, Kind::Rotated, 116, 10},   {27, 6, Kind::Rotated, 123, 10},
    {28, 6, Kind::Rotated, 124, 10},   {29, 6, Kind::Strip, 127, 1},      {30, 7, Kind::Strip, 122, 2},
    {31, 6, Kind::Rotated, 125, 1},    {32, 7, Kind::Strip, 126, 1},      {33, 7, Kind::Strip, 128, 1},
    {34, 2, Kind::Strip, 103, 28},     {35, 7, Kind::Strip, 129, 6},      {36, 7, Kind::Strip, 151, 1},
    {37, 7, Kind::Strip, 152, 4},      {38, 8, Kind::Strip, 153, 3},      {39, 6, Kind::Rotated, 154, 1},
    {40, 6, Kind::Frames, 155, 1},     {41, 6, Kind::Frames, 156, 1},     {42, 8, Kind::Frames, 157, 1},
    {43, 8, Kind::Rotated, 158, 1},    {44, 9, Kind::Rotated, 159, 10},   {45, 9, Kind::Rotated, 160, 10},
    {46, 5, Kind::Explosion, 0, 18},   {47, 5, Kind::Explosion, 0, 18},   {48, 5, Kind::Explosion, 0, 18},
    {49, 5, Kind::Strip, 162, 3},      {50, 5, Kind::Strip, 163, 1},      {51, 7, Kind::Rotated, 164, 10},
    {52, 4, Kind::Strip, 165, 3},      {53, 4, Kind::Frames, 166, 1},     {54, 7, Kind::Frames, 179, 2},
    {55, 5, Kind::Strip, 168, 1},      {56, 8, Kind::Rotated, 169, 10},   {57, 8, Kind::Rotated, 170, 10},
    {58, 9, Kind::Rotated, 171, 2},    {59, 9, Kind::Frames, 172, 1},     {60, 8, Kind::Rotated, 173, 10},
    {61, 5, Kind::Strip, 174, 1},      {62, 6, Kind::Strip, 175, 1},      {63, 9, Kind::Frames, 177, 1},
    {64, 4, Kind::Frames, 178, 1},     {65, 4, Kind::Strip, 167, 2},      {66, 5, Kind::Strip, 181, 2},
    {67, 8, Kind::Strip, 182, 1},      {68, 8, Kind::Frames, 183, 1},     {69, 8, Kind::Frames, 184, 1},
    {70, 8, Kind::Frames, 185, 1},     {71, 7, Kind::Strip, 186, 1},      {72, 8, Kind::Frames, 187, 1},
    {73, 9, Kind::Frames, 188, 1},     {74, 9, Kind::Frames, 189, 1},     {75, 9, Kind::Frames, 191, 2},
    {76, 9, Kind::Rotated, 193, 10},   {77, 9, Kind::Frames, 194, 1},     {78, 1, Kind::Frames, 195, 2},
    {79, 1, Kind::Rotated, 197, 10},   {80, 2, Kind::Frames, 198, 1},     {81, 4, Kind::Rotated, 199, 10},
    {82, 1, Kind::Frames, 200, 1},     {83, 8, Kind::Frames, 201, 1},     {84, 3, Kind::Frames, 202, 5},
    {85, 1, Kind::Frames, 207, 1},     {86, 1, Kind::Frames, 208, 1},     {87, 1, Kind::Frames, 209, 1},
    {88, 2, Kind::Frames, 210, 1},     {89, 2, Kind::Rotated, 211, 10},   {90, 1, Kind::Frames, 106, 1},
    {91, 1, Kind::Frames, 111, 1},     {92, 3, Kind::Frames, 212, 7},     {93, 8, Kind::Rotated, 190, 10},
    {94, 3, Kind::Frames, 109, 1},
};

// Returns a newly allocated set that the caller must take over; replaceImageSet hands it to the
// registry and deletes it when the id is replaced.
ImageSet* build(const SetRecipe& r) {
  switch (r.kind) {
    case Kind::Strip:
      return new StripImageSet(r.resource, r.count);
    case Kind::Rotated:
      return new RotatedImageSet(r.resource, r.count);
    case Kind::Frames:
      return new ImageSet(r.resource, r.count);
    case Kind::Explosion:
      return new ExplosionImageSet(48, 18);
    case Kind::Ship: {
      // Straight and two banking frames, then the two engine-flame frames.
      auto* s = new ImageSet(uint16_t{5});
      // The five slots are filled from two strips: picture 141 gives slots 0 to 2 and picture 142
      // gives slots 3 and 4.
      s->addStrip(0, 141, 3);
      s->addStrip(3, 142, 2);
      return s;
    }
  }
  return nullptr;
}

}  // namespace

namespace {
// A program started a second time in one process (the tests do) finds the
// first start's sets still registered; nothing draws while the loader runs.
void replaceImageSet(uint16_t id, ImageSet* set) {
  // The old pointer is fetched before registering overwrites it, and deleted only once the
  // registry holds the new one, so the registry does not point at a freed set. On a first start it
  // is null, and deleting null does nothing.
  ImageSet* old = getImageSet(id);
  registerImageSet(id, set);
  delete old;
}
}  // namespace

int loadAssets() {
  // No recipe has id 0, so this slot is explicitly left without a set.
  replaceImageSet(0, nullptr);
  for (uint8_t group = 1; group <= 9; ++group) {
    // The rows are sorted by id, not by group, so each pass scans the whole table.
    for (const SetRecipe& r : recipes)
      if (r.group == group) replaceImageSet(r.id, build(r));
    reportLoadProgress(1);
  }
  loadSound(1, 0, "WAV");
  loadSound(3, 2, "WAV");
  loadSound(2, 1, "WAV");
  loadSound(5, 4, "WAV");
  loadSound(4, 3, "WAV");
  // Up to resource 18 the slot is the resource number minus one, so 6 goes to slot 5 and 18 to
  // slot 17.
  for (uint16_t res = 6; res <= 18; ++res) loadSound(res, static_cast<int>(res - 1), "WAV");
  // From here the slot is the number plus one: 19 goes to slot 20 and 25 to slot 26. Slots 18 and
  // 19 are not filled here.
  for (uint16_t res = 19; res <= 25; ++res) loadSound(res, static_cast<int>(res + 1), "WAV");
  reportLoadProgress(1);
  return 0;
}

// An earlier loader must be joined first, because assigning to a std::thread that is still
// joinable terminates the process.
void startLoader() {
  loaderThread = std::thread([] {
    platform::setCurrentThreadPriority(platform::ThreadPriority::BelowNormal);
    // Published after the lowering, so a raise can never come before it.
    loaderThreadId.store(platform::currentThreadId(), std::memory_order_release);
    loadAssets();
  });
}

void joinLoader() {
  // The check covers a loader that was not started or is already joined, where join would throw.
  // The loader thread must not call this itself, since a thread cannot join itself.
  if (loaderThread.joinable()) loaderThread.join();
}

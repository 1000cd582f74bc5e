// Per-pixel rules of the blit modes, written once for a single pixel and for
// eight pixels at a time (GCC/Clang vector extensions), so the plain and the
// scaled blit share every formula.
#pragma once

#include <cstdint>
#include <cstring>

namespace blitpx {

using u16x8 = uint16_t __attribute__((vector_size(16)));
using i16x8 = int16_t __attribute__((vector_size(16)));
using u32x8 = uint32_t __attribute__((vector_size(32)));

// Signed lanes for the per-channel blends.
template <class V> struct Signed;
template <> struct Signed<uint16_t> {
  using T = int;
  static T of(uint16_t v) { return v; }
  static uint16_t back(T v) { return static_cast<uint16_t>(v); }
  static T k(int v) { return v; }
};
template <> struct Signed<u16x8> {
  using T = i16x8;
  static T of(u16x8 v) { return reinterpret_cast<i16x8>(v); }
  static u16x8 back(T v) { return reinterpret_cast<u16x8>(v); }
  static int16_t k(int v) { return static_cast<int16_t>(v); }
};

// All ones where x is non-zero.
inline uint16_t nz(uint16_t x) { return x ? 0xFFFF : 0; }
inline u16x8 nz(u16x8 x) { return reinterpret_cast<u16x8>(x != 0); }

template <class V> V splat(uint16_t v) { return V(V{} + v); }

template <class V> V sel(V m, V a, V b) { return V((a & m) | (b & ~m)); }

inline u16x8 load(const uint16_t* p) {
  u16x8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void store(uint16_t* p, u16x8 v) { std::memcpy(p, &v, sizeof v); }
// Pixels p[0], p[2], ... p[14]: the even halves of eight 32-bit words.
inline u16x8 loadEven(const uint16_t* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  u32x8 w;
  std::memcpy(&w, p, sizeof w);
  return __builtin_convertvector(w & 0xFFFFu, u16x8);
#else
  u16x8 v;
  for (int i = 0; i < 8; ++i) v[i] = p[2 * i];
  return v;
#endif
}

// Channel moves of modes 1-5 (red 11-15, green 5-10, blue 0-4). A 5-bit value
// put into green lands in its upper five bits.
template <class V> V swapGreenBlue(V c) { return V((c & 0xF800) | ((c & 0x1F) << 6) | ((c >> 6) & 0x1F)); }
template <class V> V rotateChannels(V c) {
  return V((((c >> 6) & 0x1F) << 11) | ((c & 0x1F) << 6) | (c >> 11));
}
template <class V> V swapRedGreen(V c) {
  return V((((c >> 6) & 0x1F) << 11) | (((c >> 11) & 0x1F) << 6) | (c & 0x1F));
}
template <class V> V swapRedBlue(V c) { return V(((c & 0x1F) << 11) | (c & 0x07E0) | (c >> 11)); }
template <class V> V rotateChannelsBack(V c) {
  return V(((c & 0x1F) << 11) | ((c >> 11) << 6) | ((c >> 6) & 0x1F));
}

// Average with the tint, each channel's lowest bit dropped first (both halves
// are even, so halving before the sum keeps 16-bit lanes from overflowing).
template <class V> V tint(V c, uint16_t tintPart) { return V(((c & 0xF7DE) >> 1) + static_cast<uint16_t>(tintPart >> 1)); }

template <class V> V shadow(V d) { return V((d >> 1) & 0x7BEF); }

template <class V> V exactHalf(V s, V d) {
  return V((s & d & 0x0821) + ((s & 0xF7DE) >> 1) + ((d & 0xF7DE) >> 1));
}

// One channel (at `shift`, `mask` wide) of `from` moved toward `to` by k/2^bits,
// rounded down, in place.
template <int Shift, int Mask, int Bits, class V> V channelToward(V from, V to, int k) {
  using S = Signed<V>;
  auto f = S::of(V((from >> Shift) & Mask)), t = S::of(V((to >> Shift) & Mask));
  return V(S::back(f + (((t - f) * S::k(k)) >> Bits)) << Shift);
}

// Moves `from` toward `to` by a/32. Defined on the spread form (green in the
// upper half, red and blue in the lower, 32-bit unsigned, logical shift); that
// form equals a per-channel from + floor((to - from) * a / 32), computed here
// in 16-bit lanes.
template <class V> V packedBlend(V from, V to, uint32_t a) {
  const int k = static_cast<int>(a);
  return V(channelToward<11, 31, 5>(from, to, k) | channelToward<5, 63, 5>(from, to, k) |
           channelToward<0, 31, 5>(from, to, k));
}

template <class V> V saturatingAdd(V s, V d) {
  V h = V(((d & 0xF7DF) >> 1) + ((s & 0xF7DF) >> 1));
  h = V(h | (nz(V(h & 0x8000)) & 0xF800));
  h = V(h | (nz(V(h & 0x0400)) & 0x07E0));
  h = V(h | (nz(V(h & 0x0010)) & 0x001F));
  return V(h << 1);
}

// Grey of s (red g, green 2g, blue g) moved toward d by the level: blendColor,
// whose packed red and blue equal the per-channel floor, as does its green.
template <class V> V greyBlend(V s, V d, unsigned level) {
  const V g = V((((s >> 5) & 0x3F) + (s >> 11) + (s & 0x1F)) >> 2);
  const V grey = V(g * 0x0841);
  const int k5 = static_cast<int>((level & 0xFF) >> 3), k6 = static_cast<int>((level & 0xFF) >> 2);
  return V(channelToward<11, 31, 5>(grey, d, k5) | channelToward<5, 63, 6>(grey, d, k6) |
           channelToward<0, 31, 5>(grey, d, k5));
}

}  // namespace blitpx

namespace blitpx {

// Runs the rule of `mode` (all but the opaque copy and the overlap test) through
// `run`, which applies the op it is given to every pixel pair of its box.
template <class Run>
void applyMode(uint16_t mode, uint16_t p, Run run) {
  const uint16_t t = p & 0xF7DE;
  const uint32_t level = (p & 0xFF) >> 3;
  auto keyedMove = [&](auto move) {
    if (t)
      run([=]<class V>(V s, V d) -> V { return sel(nz(s), tint(move(s), t), d); });
    else
      run([=]<class V>(V s, V d) -> V { return sel(nz(s), move(s), d); });
  };
  switch (mode) {
    case 0: keyedMove([]<class V>(V s) { return s; }); break;
    case 1: keyedMove([]<class V>(V s) { return swapGreenBlue(s); }); break;
    case 2: keyedMove([]<class V>(V s) { return rotateChannels(s); }); break;
    case 3: keyedMove([]<class V>(V s) { return swapRedGreen(s); }); break;
    case 4: keyedMove([]<class V>(V s) { return swapRedBlue(s); }); break;
    case 5: keyedMove([]<class V>(V s) { return rotateChannelsBack(s); }); break;
    case 6: run([]<class V>(V s, V d) -> V { return sel(nz(s), shadow(d), d); }); break;
    case 7: run([]<class V>(V s, V) -> V { return s; }); break;
    case 8:
      if (p == 128)
        run([]<class V>(V s, V d) -> V { return exactHalf(s, d); });
      else
        run([=]<class V>(V s, V d) -> V { return packedBlend(s, d, level); });
      break;
    case 9: run([=]<class V>(V s, V d) -> V { return sel(nz(s), packedBlend(s, d, level), d); }); break;
    case 10: run([]<class V>(V s, V d) -> V { return sel(nz(s), saturatingAdd(s, d), d); }); break;
    case 11: run([=]<class V>(V s, V d) -> V { return sel(nz(s), splat<V>(p), d); }); break;
    case 12: run([=]<class V>(V s, V d) -> V { return sel(nz(s), V(s | p), d); }); break;
    case 13: run([]<class V>(V s, V) -> V { return nz(s); }); break;
    case 15: run([=]<class V>(V s, V d) -> V { return greyBlend(s, d, p); }); break;
    default: break;
  }
}

}  // namespace blitpx

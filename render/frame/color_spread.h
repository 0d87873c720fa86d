// Colour-spread records: the 64 gradients that fills 64-127 select.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// R, G, B, strength A (255 full), opacity (255 opaque), spare.
struct SpreadColor {
  uint8_t r, g, b, a, opacity, spare;
};
static_assert(sizeof(SpreadColor) == 6, "SpreadColor is 6 bytes");

struct SpreadKey {
  uint16_t position;  // in key-length units
  SpreadColor color;
};
static_assert(sizeof(SpreadKey) == 8, "SpreadKey is 8 bytes");

enum : uint16_t {
  kSpreadLinearKeys = 0,
  kSpreadFourCorners = 1,
  kSpreadCornersAndCentre = 2,
};

enum : uint16_t {
  kSpreadKeysPrepared = 1,
  kSpreadCornersPrepared = 2,
  kSpreadCentrePrepared = 4,
};

constexpr int kMaxSpreadKeys = 16;
constexpr int kColorSpreadCount = 64;

struct ColorSpread {
  uint16_t kind;
  uint16_t flags;
  uint16_t keyCount;
  uint16_t keyLength;  // 65535 from page streams, 1000 for built defaults
  uint16_t rowsSize;
  uint16_t columnsSize;
  uint16_t centreColumn;
  uint16_t centreRow;
  int32_t slope;  // rows start 65536 / |slope| pixels further along; 0 runs down the rows
  SpreadColor topLeft;
  SpreadColor topRight;
  SpreadColor bottomLeft;
  SpreadColor bottomRight;
  SpreadColor centre;
  SpreadKey keys[kMaxSpreadKeys];
};
#pragma pack(pop)
static_assert(sizeof(ColorSpread) == 178, "ColorSpread is 178 bytes");
static_assert(offsetof(ColorSpread, slope) == 16, "slope offset");
static_assert(offsetof(ColorSpread, topLeft) == 20, "corner colours offset");
static_assert(offsetof(ColorSpread, keys) == 50, "keys offset");

extern ColorSpread g_ColorSpreads[kColorSpreadCount];

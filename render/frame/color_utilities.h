// Colour helpers for spread editing: hue records, broadcast-safe test,
// 3-byte ramps and previews of a spread in a 24-bit image; and the blend of
// a premultiplied buffer over a second one.
#pragma once
#include <cstdint>

#include "render/frame/color_spread.h"

struct TextColor;

struct Rgb {
  uint8_t r, g, b;
};

struct HueRecord {
  uint16_t hue;  // degrees, 0-359
  uint8_t minimum;
  uint8_t saturation;
};

Rgb HueToRgb(int hue);
HueRecord RgbToHueRecord(const Rgb& color);
Rgb HueRecordToRgb(const HueRecord& record);
// 1 when the colour stays inside the composite video range.
int IsColorSafe(const Rgb& color);
// Fills compare by fill number; solid colours by colour and opacity.
bool SpreadColorEquals(const TextColor& a, const TextColor& b);
// `count` pixels of 3 bytes from `from` toward `to` over `length` steps.
void FillRamp3(uint8_t* out, const Rgb& from, const Rgb& to, int32_t length, int32_t count);

class CRgbStepper {
 public:
  void Set(const Rgb& from, const Rgb& to, int32_t n);
  Rgb Step();

 private:
  int32_t value_[3] = {};
  int32_t step_[3] = {};
};

// Draws a spread into a 24-bit top-down image of B, G, R pixels, each row
// `stride` bytes; the key and corner forms force that kind on a copy.
void RenderSpreadPreview(const ColorSpread& spread, uint8_t* pixels, int32_t rows,
                         int32_t columns, int32_t stride);
void RenderKeySpreadRgb(const ColorSpread& spread, uint8_t* pixels, int32_t rows,
                        int32_t columns, int32_t stride);
void RenderCornerSpreadRgb(const ColorSpread& spread, uint8_t* pixels, int32_t rows,
                           int32_t columns, int32_t stride);

// Each of `count` premultiplied pixels blended over the pixel at the same place
// in `colours`, as CRenderFrameBuffer::BlendOverColor does over one colour.
void BlendOverBuffer(uint8_t* pixels, const uint8_t* colours, int64_t count);

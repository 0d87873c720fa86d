/*
 * Converts between RGB and hue records, tests colours for video range, and paints ramps and spread
 * previews. The steppers and conversions use integer arithmetic that drops remainders, so a round
 * trip can lose a level. Both forced-kind previews end in RenderSpreadPreview, which pulls one
 * line at a time from a shared generator.
 */
#include "render/frame/color_utilities.h"

#include <algorithm>
#include <cstring>

#include "render/frame/render_frame_buffer.h"
#include "render/frame/spread_generator.h"
#include "render/page/text_object.h"

Rgb HueToRgb(int hue) {
  hue %= 360;
  if (hue < 0) hue += 360;
  // Works in sixtieths of full scale: hue 90 has rising and falling 30, so red is 30 and green 60,
  // giving 127, 255, 0.
  const int rising = hue % 60, falling = 60 - rising;
  int r = 0, g = 0, b = 0;
  switch (hue / 60) {
    case 0: r = 60, g = rising; break;
    case 1: r = falling, g = 60; break;
    case 2: g = 60, b = rising; break;
    case 3: g = falling, b = 60; break;
    case 4: r = rising, b = 60; break;
    default: r = 60, b = falling; break;
  }
  auto scale = [](int v) { return static_cast<uint8_t>(v * 255 / 60); };
  return Rgb{scale(r), scale(g), scale(b)};
}

HueRecord RgbToHueRecord(const Rgb& c) {
  const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
  const int range = hi - lo;
  HueRecord out{0, static_cast<uint8_t>(lo), 0};
  if (range == 0) return out;
  // Saturation is the range as a share of the room above the minimum: 55 to 155 gives 100 * 255 /
  // 200 = 127. A minimum of 255 cannot reach this division, since its range is 0.
  out.saturation = static_cast<uint8_t>(range * 255 / (255 - lo));
  int hue;
  if (hi == c.r)
    hue = 60 * (c.g - c.b) / range;
  else if (hi == c.g)
    hue = 120 + 60 * (c.b - c.r) / range;
  else
    hue = 240 + 60 * (c.r - c.g) / range;
  // Hues between magenta and red come out negative: 255, 0, 128 gives -30, which wraps to 330.
  out.hue = static_cast<uint16_t>((hue + 360) % 360);
  return out;
}

Rgb HueRecordToRgb(const HueRecord& record) {
  const Rgb pure = HueToRgb(record.hue);
  const int lo = record.minimum, spread = record.saturation * (255 - lo);
  // 65025 is 255 squared, undoing the scale of both saturation and v. Minimum 55 with saturation
  // 127 brings a full channel back as 154.
  auto channel = [&](int v) { return static_cast<uint8_t>(lo + spread * v / 65025); };
  return Rgb{channel(pure.r), channel(pure.g), channel(pure.b)};
}

int IsColorSafe(const Rgb& c) {
  const int64_t y = (77 * c.r + 151 * c.g + 28 * c.b) / 256;
  int64_t luma = y * 179 + 19660;
  // Folds the upper half down so that luma measures the room to the nearer limit. White reaches
  // 65305 and folds to 0, which still passes because its colour differences are 0 too.
  if (luma > 32651) luma = 65305 - luma;
  const int64_t u = (c.r - y) * 225, v = (c.b - y) * 126;
  // Comparing squares avoids a root. Pure red has luma 32041 against u of 40275, so it fails.
  return luma * luma >= u * u + v * v ? 1 : 0;
}

bool SpreadColorEquals(const TextColor& a, const TextColor& b) {
  if (a.fill != 0) return a.fill == b.fill;
  return a.color == b.color && a.opacity == b.opacity;
}

void CRgbStepper::Set(const Rgb& from, const Rgb& to, int32_t n) {
  const uint8_t f[3] = {from.r, from.g, from.b}, t[3] = {to.r, to.g, to.b};
  const bool stepping = n > 0 && n <= 65535;
  for (int i = 0; i < 3; ++i) {
    value_[i] = f[i] * 65536;
    // A count outside 1 to 65535 gives zero steps, so the colour stays at `from`.
    step_[i] = stepping ? (t[i] - f[i]) * 65536 / n : 0;
  }
}

Rgb CRgbStepper::Step() {
  for (int i = 0; i < 3; ++i) value_[i] += step_[i];
  return Rgb{static_cast<uint8_t>(value_[0] >> 16), static_cast<uint8_t>(value_[1] >> 16),
             static_cast<uint8_t>(value_[2] >> 16)};
}

void FillRamp3(uint8_t* out, const Rgb& from, const Rgb& to, int32_t length, int32_t count) {
  CRgbStepper stepper;
  // Step advances before returning, so `from` is not written: 0 to 100 over 4 gives 25, 50, 75,
  // 100. A length of 0 acts as 1, making the first pixel `to`.
  stepper.Set(from, to, length == 0 ? 1 : length);
  for (int32_t k = 0; k < count; ++k, out += 3) {
    const Rgb c = stepper.Step();
    out[0] = c.r, out[1] = c.g, out[2] = c.b;
  }
}

void RenderSpreadPreview(const ColorSpread& spread, uint8_t* pixels, int32_t rows,
                         int32_t columns, int32_t stride) {
  static CSpreadGenerator generator;  // large; kept apart from the drawing's one
  // Columns past this limit are left unpainted.
  columns = std::min(columns, kSpreadRowPixels - 1);
  if (rows <= 0 || columns <= 0) return;
  generator.Begin(spread, rows, columns);
  for (int32_t y = 0; y < rows; ++y, pixels += stride) {
    const Color5* row = generator.NextLine();
    for (int32_t x = 0; x < columns; ++x) {
      pixels[x * 3 + 0] = row[x].c[2];
      pixels[x * 3 + 1] = row[x].c[1];
      pixels[x * 3 + 2] = row[x].c[0];
    }
  }
}

void RenderKeySpreadRgb(const ColorSpread& spread, uint8_t* pixels, int32_t rows,
                        int32_t columns, int32_t stride) {
  ColorSpread copy = spread;
  copy.kind = kSpreadLinearKeys;
  RenderSpreadPreview(copy, pixels, rows, columns, stride);
}

void RenderCornerSpreadRgb(const ColorSpread& spread, uint8_t* pixels, int32_t rows,
                           int32_t columns, int32_t stride) {
  ColorSpread copy = spread;
  // A spread with a centre keeps its kind; just a key spread is switched.
  if (copy.kind == kSpreadLinearKeys) copy.kind = kSpreadFourCorners;
  RenderSpreadPreview(copy, pixels, rows, columns, stride);
}

void BlendOverBuffer(uint8_t* pixels, const uint8_t* colours, int64_t count) {
  if (!pixels || !colours) return;
  for (int64_t i = 0; i < count; ++i, pixels += 4, colours += 4) {
    uint32_t colour;
    // Copying the bytes lets `colours` start at any address.
    std::memcpy(&colour, colours, 4);
    CRenderFrameBuffer::BlendOverColor(pixels, 1, colour);
  }
}

// Outline codes of rounded boxes: the synthetic box face and the line glyphs.
#include "render/page/face_memory.h"
#include "render/page/sine_table.h"

// Turns a rounded box into outline bytes. EncodeRoundedBox lays out one contour of straight sides
// and corner arcs, EncodeQuarterArc breaks an arc into short steps, and EncodeMove writes a step
// as two numbers through EncodeDelta. A number takes one byte up to 111 either way and two bytes
// up to 2047. The writers take the output position and return the one after their last byte, so
// the calls chain; the caller provides the room.
uint8_t* CFaceMemory::EncodeDelta(uint8_t* out, int v) {
  if (v >= -111 && v <= 111) {
    *out++ = uint8_t(v + 112);
  } else if (v >= -2047 && v <= 2047) {
    *out++ = uint8_t((v >> 8) + 232);
    *out++ = uint8_t(v & 255);
  } else {
    *out++ = 112;  // zero
  }
  return out;
}

uint8_t* CFaceMemory::EncodeMove(uint8_t* out, int dx, int dy) {
  if (dx >= -2047 && dx <= 2047 && dy >= -2047 && dy <= 2047) {
    out = EncodeDelta(out, dx);
    return EncodeDelta(out, dy);
  }
  // A longer step is halved until its parts fit, because EncodeDelta would write it as 0: 5000
  // becomes four steps of 1250.
  out = EncodeMove(out, dx / 2, dy / 2);
  return EncodeMove(out, dx - dx / 2, dy - dy / 2);
}

uint8_t* CFaceMemory::EncodeQuarterArc(uint8_t* out, int rx, int ry, bool rising) {
  if (rx == 0 && ry == 0) return out;
  int px = 0, py = 0;
  for (int k = 1; k <= 89; ++k) {
    int x, y;
    if (rising) {
      x = rx - ((rx * kSineTable[90 - k]) >> 15);
      y = (ry * kSineTable[k]) >> 15;
    } else {
      x = (rx * kSineTable[k]) >> 15;
      y = ry - ((ry * kSineTable[90 - k]) >> 15);
    }
    // Small radii round several degrees to one point, which needs no step.
    if (x == px && y == py) continue;
    out = EncodeMove(out, x - px, y - py);
    px = x;
    py = y;
  }
  return out;
}

int32_t CFaceMemory::EncodeRoundedBox(int height, int width, int radius_percent, int y_offset, int x_offset,
                                      uint8_t* out) {
  uint8_t* start = out;
  const int a = height, b = width, c = radius_percent;
  if (c >= 0 && c <= 100) {
    // A percentage of half the side: height 1000 at 20 percent gives r1 = 100 and a straight part
    // of 800.
    const int r1 = c * a / 200;
    const int r2 = c * b / 200;
    *out++ = kOutlineContourA;
    *out++ = kOutlineMoveAbs;
    out = EncodeMove(out, 0, 0);
    *out++ = kOutlineMoveRel;
    out = EncodeMove(out, x_offset, y_offset + r1);
    *out++ = kOutlineLineRel;
    out = EncodeMove(out, 0, a - 2 * r1);
    out = EncodeQuarterArc(out, r2, r1, true);
    out = EncodeMove(out, b - 2 * r2, 0);
    out = EncodeQuarterArc(out, r2, -r1, false);
    out = EncodeMove(out, 0, -(a - 2 * r1));
    out = EncodeQuarterArc(out, -r2, -r1, true);
    out = EncodeMove(out, -(b - 2 * r2), 0);
    out = EncodeQuarterArc(out, -r2, r1, false);
  }
  *out++ = kOutlineEnd;
  *out++ = kOutlineEnd;
  // The length in 16-bit words; with two end codes, one is still counted when the byte total is
  // odd.
  return int32_t((out - start) / 2);
}

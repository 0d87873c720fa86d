/*
 * Produces gradient rows in two stages. Begin works on its own copy of the spread, lets the
 * Prepare functions fill in missing keys, corners or centre from one another, and sets up either a
 * walk along one long colour axis or ramps between corner colours. NextLine then builds one row
 * per call from that state and moves it on, so Begin has to come first. The rows share the buffer
 * row_, so a returned row lasts until the next call.
 */
#include "render/frame/spread_generator.h"

#include <algorithm>
#include <cstdlib>

#include "render/frame/video_format.h"

ColorSpread g_ColorSpreads[kColorSpreadCount];
CSpreadGenerator g_SpreadGenerator;

namespace {

// Axis length for a slope of 0 and the cap for the others. It lets segment lengths fit in 32 bits
// and keeps position * axis well inside 64 bits.
constexpr int64_t kLongestAxis = 2147483647;

Color5 RawColor(const SpreadColor& c) { return Color5{{c.r, c.g, c.b, c.a, c.opacity}}; }

SpreadColor ToSpreadColor(const Color5& c, uint8_t spare) {
  return SpreadColor{c.c[0], c.c[1], c.c[2], c.c[3], c.c[4], spare};
}

// Table form: colour bytes scaled by the opacity, byte 3 the complement of
// the strength, byte 4 the opacity.
Color5 Premultiplied(const SpreadColor& c) {
  // Division rounds down: 200 at opacity 128 gives 25600 / 255 = 100, while opacity 255 leaves the
  // byte as it was.
  return Color5{{static_cast<uint8_t>(c.r * c.opacity / 255),
                 static_cast<uint8_t>(c.g * c.opacity / 255),
                 static_cast<uint8_t>(c.b * c.opacity / 255),
                 static_cast<uint8_t>(255 - c.a), c.opacity}};
}

// The cap matters for colorTable_, which has room for kMaxSpreadKeys colours plus one extra at
// either end.
int32_t KeyCount(const ColorSpread& s) { return std::min<int32_t>(s.keyCount, kMaxSpreadKeys); }

const SpreadColor& LastKeyColor(const ColorSpread& s) {
  const int32_t count = KeyCount(s);
  // With no keys this falls back to entry 0 instead of indexing -1.
  return s.keys[count > 0 ? count - 1 : 0].color;
}

// The colour `at` steps of `steps` along from -> to.
Color5 ColorBetween(const Color5& from, const Color5& to, int32_t steps, int32_t at) {
  CColorStepper stepper;
  stepper.Set(from, to, steps);
  Color5 out{};
  stepper.StepBy(out, at);
  return out;
}

}  // namespace

// Ends with the keys in units of n and sorted by position. Defaults are filled in only when the
// keys are not yet marked as prepared: from the corners if those are given, else red to blue. For
// n = 400 the default keys sit at 100 and 300, with a given centre at 200 between them.
void PrepareKeys(ColorSpread& s, int32_t n) {
  if (n == 0) n = 1000;
  // The range fits the 16-bit keyLength and keeps it above 0, as BeginKeys divides by it.
  n = std::clamp(n, 1, 65535);
  if (!(s.flags & kSpreadKeysPrepared)) {
    s.keyCount = 2;
    s.keyLength = static_cast<uint16_t>(n);
    s.slope = 0;
    if (s.flags & kSpreadCornersPrepared) {
      s.keys[0] = SpreadKey{static_cast<uint16_t>(n / 4), s.topLeft};
      if (s.flags & kSpreadCentrePrepared) {
        s.keys[1] = SpreadKey{static_cast<uint16_t>(n / 2), s.centre};
        s.keyCount = 3;
      }
      // Indexing by keyCount puts the bottom colour after the centre key when there is one: entry
      // 2 with a centre, entry 1 without.
      s.keys[s.keyCount - 1] = SpreadKey{static_cast<uint16_t>(n * 3 / 4), s.bottomRight};
    } else {
      s.keys[0] = SpreadKey{static_cast<uint16_t>(n / 4), SpreadColor{255, 0, 0, 255, 255, 0}};
      s.keys[1] = SpreadKey{static_cast<uint16_t>(n * 3 / 4), SpreadColor{0, 0, 255, 255, 255, 0}};
    }
    s.flags |= kSpreadKeysPrepared;
  }
  s.keyCount = static_cast<uint16_t>(KeyCount(s));
  if (s.keyLength == 0) {
    // Prepared keys without a unit: take the positions as rows.
    s.keyLength = static_cast<uint16_t>(n);
  } else if (s.keyLength != n) {
    // Keeps the proportions: position 25 of 100 becomes 100 when n is 400.
    for (int i = 0; i < s.keyCount; ++i)
      s.keys[i].position = static_cast<uint16_t>(int64_t{n} * s.keys[i].position / s.keyLength);
    s.keyLength = static_cast<uint16_t>(n);
  }
  // Keys at the same position keep their given order, which decides the colours on the two sides
  // of a sharp change.
  for (int i = 1; i < s.keyCount; ++i) {  // stable insertion sort
    const SpreadKey key = s.keys[i];
    int j = i;
    for (; j > 0 && s.keys[j - 1].position > key.position; --j) s.keys[j] = s.keys[j - 1];
    s.keys[j] = key;
  }
}

// Without given corners, both top ones take the first key's colour and both bottom ones the last
// key's, so the spread runs straight down and the keys between are dropped. PrepareKeys cannot
// call back here; with no corners marked it uses its own defaults.
void PrepareCorners(ColorSpread& s, int32_t rows) {
  if (!(s.flags & kSpreadCornersPrepared)) {
    if (!(s.flags & kSpreadKeysPrepared)) PrepareKeys(s, rows);
    s.topLeft = s.topRight = s.keys[0].color;
    s.bottomLeft = s.bottomRight = LastKeyColor(s);
    s.flags |= kSpreadCornersPrepared;
  }
  s.kind = kSpreadFourCorners;
}

// A missing centre is placed at half the rows and columns. Its colour comes from going down the
// left and right edges to that row, then across between the two results.
void PrepareCentre(ColorSpread& s, int32_t rows, int32_t columns) {
  if (!(s.flags & kSpreadCentrePrepared)) {
    if (!(s.flags & kSpreadCornersPrepared)) PrepareCorners(s, rows);
    s.rowsSize = static_cast<uint16_t>(rows);
    s.columnsSize = static_cast<uint16_t>(columns);
    s.centreColumn = static_cast<uint16_t>(columns / 2);
    s.centreRow = static_cast<uint16_t>(rows / 2);
    const Color5 left =
        ColorBetween(RawColor(s.topLeft), RawColor(s.bottomLeft), rows - 1, s.centreRow);
    const Color5 right =
        ColorBetween(RawColor(s.topRight), RawColor(s.bottomRight), rows, s.centreRow);
    s.centre = ToSpreadColor(ColorBetween(left, right, columns, s.centreColumn), s.centre.spare);
    s.flags |= kSpreadCentrePrepared;
  }
  // A given centre moves in proportion to the object: row 50 of 200 becomes row 25 of 100. A
  // stored size of 0 means there is nothing to scale by, so the position is taken as it is.
  if (s.rowsSize != 0 && s.rowsSize != rows)
    s.centreRow = static_cast<uint16_t>(int64_t{rows} * s.centreRow / s.rowsSize);
  if (s.columnsSize != 0 && s.columnsSize != columns)
    s.centreColumn = static_cast<uint16_t>(int64_t{columns} * s.centreColumn / s.columnsSize);
  s.rowsSize = static_cast<uint16_t>(rows);
  s.columnsSize = static_cast<uint16_t>(columns);
  s.kind = kSpreadCornersAndCentre;
}

void CSpreadGenerator::Begin(const ColorSpread& spread, int32_t rows, int32_t columns) {
  ColorSpread s = spread;
  // Leaves rows at 1 or more, which the divisions by rows in BeginKeys rely on.
  if (rows <= 0) rows = g_ScreenLines > 0 ? g_ScreenLines : 1;
  rows = std::min(rows, 65535);
  // Keeps a row within row_, which holds kSpreadRowPixels entries.
  columns = std::clamp(columns, 0, kSpreadRowPixels - 1);
  switch (s.kind) {
    case kSpreadLinearKeys:
      PrepareKeys(s, rows);
      BeginKeys(s, rows, columns);
      break;
    case kSpreadFourCorners:
      PrepareCorners(s, rows);
      BeginCorners(s, rows, columns);
      break;
    case kSpreadCornersAndCentre:
      PrepareCentre(s, rows, columns);
      BeginCorners(s, rows, columns);
      break;
    default:
      break;  // the previous pass stays in force
  }
}

void CSpreadGenerator::BeginKeys(const ColorSpread& s, int32_t rows, int32_t columns) {
  const int64_t slope = s.slope;
  // A row is a window of `columns` positions on the axis, and successive rows shift that window.
  // With 100 rows, 200 columns and a slope of 32768 the axis is 200 + 200 = 400 long and the
  // window moves 2 positions a row. A slope of 0 gives an axis so long that the colour hardly
  // changes within a row.
  const int64_t axis =
      slope == 0 ? kLongestAxis
                 : std::min<int64_t>(kLongestAxis, int64_t{rows} * 65536 / (slope < 0 ? -slope : slope) + columns);
  axisLength_ = static_cast<uint32_t>(axis);
  reverse_ = slope < 0;
  corners_ = centre_ = false;

  const int32_t count = std::max(KeyCount(s), 1);
  // A negative slope walks the keys from last to first, with positions mirrored below to match.
  auto key = [&](int32_t j) -> const SpreadKey& { return s.keys[reverse_ ? count - 1 - j : j]; };
  // The first colour is stored twice, so the stretch before the first key is flat; the last one is
  // doubled below for the same reason. Thus `count` keys make count + 1 segments.
  colorTable_[0] = Premultiplied(key(0).color);
  int64_t previous = 0;
  for (int32_t j = 0; j < count; ++j) {
    // Key 25 of 100 on an axis of 400 lands at 100, or at 300 when reversed.
    int64_t at = std::min(axis, int64_t{key(j).position} * axis / s.keyLength);
    if (reverse_) at = axis - at;
    // Lengths are stored unsigned, so a position may not fall behind the one before it.
    at = std::max(at, previous);
    segmentLengths_[j] = static_cast<uint32_t>(at - previous);
    colorTable_[j + 1] = Premultiplied(key(j).color);
    previous = at;
  }
  segmentLengths_[count] = static_cast<uint32_t>(axis - previous);
  colorTable_[count + 1] = colorTable_[count];
  lastSegment_ = count;

  const int64_t travel = axis - columns;
  // The shift is an integer part plus a 32-bit fraction: a travel of 250 over 100 rows gives 2 and
  // 0x80000000, or 2.5.
  rowShift_ = travel / rows;
  rowShiftFraction_ = static_cast<uint32_t>(((travel % rows) << 32) / rows);
  // Going forward, the first row starts one shift in; reversed, it starts rows - 1 shifts in, so
  // that the last row comes back to 0.
  const int64_t firstShifts = reverse_ ? rows - 1 : 1;
  const uint64_t fraction = uint64_t{rowShiftFraction_} * static_cast<uint64_t>(firstShifts);
  rowPosition_ = rowShift_ * firstShifts + static_cast<int64_t>(fraction >> 32);
  rowPositionFraction_ = static_cast<uint32_t>(fraction);
  segment_ = 0;
  rowCounter_ = 0;
  rowsLeft_ = rows;
  columns_ = columns;
}

// Reuses colorTable_ with fixed places: top left, bottom left, centre, top right, bottom right.
// Both edge colours step down over all the rows; with a centre, a third colour runs down the
// centre column and splits the row into two ramps.
void CSpreadGenerator::BeginCorners(const ColorSpread& s, int32_t rows, int32_t columns) {
  colorTable_[0] = Premultiplied(s.topLeft);
  colorTable_[1] = Premultiplied(s.bottomLeft);
  colorTable_[2] = Premultiplied(s.centre);
  colorTable_[3] = Premultiplied(s.topRight);
  colorTable_[4] = Premultiplied(s.bottomRight);
  leftColor_ = colorTable_[0];
  rightColor_ = colorTable_[3];
  leftStepper_.Set(colorTable_[0], colorTable_[1], rows);
  rightStepper_.Set(colorTable_[3], colorTable_[4], rows);
  corners_ = true;
  centre_ = s.kind == kSpreadCornersAndCentre;
  if (centre_) {
    centreRow_ = s.centreRow;
    // Keeps the right-hand part from getting a negative width.
    centreColumn_ = std::min<int32_t>(s.centreColumn, columns);
    columnsRightOfCentre_ = columns - centreColumn_;
    centreColumnColor_ = ColorBetween(colorTable_[0], colorTable_[3], columns, centreColumn_);
    centreStepper_.Set(centreColumnColor_, colorTable_[2], centreRow_);
  }
  rowCounter_ = 0;
  rowsLeft_ = rows;
  columns_ = columns;
}

const Color5* CSpreadGenerator::NextLine() {
  // Once the rows are used up, the last row built is returned again.
  if (rowsLeft_ <= 0) return row_;
  if (corners_)
    NextCornersLine();
  else
    NextKeysLine();
  ++rowCounter_;
  --rowsLeft_;
  return row_;
}

void CSpreadGenerator::NextKeysLine() {
  // Makes rowPosition_ relative to the segment it falls in. Empty segments are passed over, and
  // the last one is never left.
  while (segment_ < lastSegment_ && rowPosition_ >= segmentLengths_[segment_]) {
    rowPosition_ -= segmentLengths_[segment_];
    ++segment_;
  }
  int32_t filled = 0;
  int64_t offset = rowPosition_;
  for (int32_t seg = segment_; filled < columns_ && seg <= lastSegment_; ++seg, offset = 0) {
    const int64_t length = segmentLengths_[seg];
    // Both ends of the last segment have the same colour, so it can fill the rest of the row, even
    // past its length, without overshooting. Elsewhere, position 70 in a segment of 100 gives 30
    // pixels before the next segment takes over.
    const int64_t room = seg == lastSegment_ ? columns_ - filled : length - offset;
    const int32_t count = static_cast<int32_t>(std::min<int64_t>(room, columns_ - filled));
    if (count <= 0) continue;
    WriteRamp(colorTable_[seg], colorTable_[seg + 1], length, count, offset, row_ + filled);
    filled += count;
  }
  AdvanceRow();
}

void CSpreadGenerator::AdvanceRow() {
  if (!reverse_) {
    // Bit 32 of the sum is the carry into the integer part.
    const uint64_t sum = uint64_t{rowPositionFraction_} + rowShiftFraction_;
    rowPositionFraction_ = static_cast<uint32_t>(sum);
    rowPosition_ += rowShift_ + static_cast<int64_t>(sum >> 32);
    return;
  }
  // The borrow has to be worked out before the subtraction, which wraps around.
  const bool borrow = rowPositionFraction_ < rowShiftFraction_;
  rowPositionFraction_ -= rowShiftFraction_;
  rowPosition_ -= rowShift_ + (borrow ? 1 : 0);
  while (rowPosition_ < 0 && segment_ > 0) rowPosition_ += segmentLengths_[--segment_];
  // No segment lies before the first, so the position is held at its start.
  if (rowPosition_ < 0) rowPosition_ = 0, rowPositionFraction_ = 0;
}

void CSpreadGenerator::NextCornersLine() {
  if (!centre_) {
    WriteRamp(leftColor_, rightColor_, columns_, columns_, 0, row_);
    leftStepper_.Step(leftColor_);
    rightStepper_.Step(rightColor_);
    return;
  }
  // From here the centre column heads for the middle of the bottom edge. rowsLeft_ still counts
  // the current row: with 100 rows and centre row 40 it is 60.
  if (rowCounter_ == centreRow_) {
    const Color5 bottom = ColorBetween(colorTable_[1], colorTable_[4], columns_, centreColumn_);
    centreStepper_.Set(colorTable_[2], bottom, rowsLeft_);
    centreColumnColor_ = colorTable_[2];
  }
  WriteRamp(leftColor_, centreColumnColor_, centreColumn_, centreColumn_, 0, row_);
  WriteRamp(centreColumnColor_, rightColor_, columnsRightOfCentre_, columnsRightOfCentre_, 0,
            row_ + centreColumn_);
  leftStepper_.Step(leftColor_);
  rightStepper_.Step(rightColor_);
  centreStepper_.Step(centreColumnColor_);
}

void CSpreadGenerator::WriteRamp(const Color5& from, const Color5& to, int64_t length,
                                 int32_t count, int64_t offset, Color5* out) {
  // An empty ramp would otherwise divide by zero.
  if (length == 0) length = 1;
  int64_t value[5], step[5];
  for (int i = 0; i < 5; ++i) {
    const int64_t delta = (int64_t{to.c[i]} - from.c[i]) * 65536;
    value[i] = int64_t{from.c[i]} * 65536 + delta * offset / length;
    step[i] = delta / length;
  }
  for (int32_t k = 0; k < count; ++k) {
    // Stepping before writing makes the pixel at `length` reach the end colour: 0 to 100 over 4
    // gives 25, 50, 75, 100.
    for (int i = 0; i < 5; ++i) value[i] += step[i];
    Color5& px = out[k];
    px.c[0] = static_cast<uint8_t>(value[0] >> 16);
    px.c[1] = static_cast<uint8_t>(value[1] >> 16);
    px.c[2] = static_cast<uint8_t>(value[2] >> 16);
    // Channels 3 and 4 change places, as the table keeps the opacity last and the output pixel
    // keeps it fourth.
    px.c[3] = static_cast<uint8_t>(value[4] >> 16);
    px.c[4] = static_cast<uint8_t>(value[3] >> 16);
  }
}

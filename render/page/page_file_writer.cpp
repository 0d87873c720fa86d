// Writing the current settings and page as a page stream.
#include <cstring>

#include "render/frame/color_boxes.h"
#include "render/frame/color_spread.h"
#include "render/frame/interface_state.h"
#include "render/frame/video_format.h"
#include "render/page/attribute_table.h"
#include "render/page/message_funnel.h"
#include "render/page/page_code_table.h"
#include "render/page/page_margins.h"
#include "render/page/page_prompt_access.h"
#include "render/page/page_reader_links.h"
#include "render/page/page_store.h"
#include "render/page/page_store_hooks.h"
#include "render/page/page_stream_writer.h"
#include "render/page/substitution.h"

namespace {

// Face numbers run from 0 to 49 here. The code below takes 26 to 33 as textures and 34 to 49 as
// logos, and the path of face n is in slot n - 1.
constexpr int kUsedFaces = 50;
// Fills 1 to 8 mean textures and 64 to 127 colour spreads, so 129 entries hold both ranges.
constexpr int kUsedFills = 129;

// Collects which faces and fills the written attributes refer to. WriteRecords reads it after the
// template is done, to add the paths, textures and spreads that the page needs.
struct WriteMarks {
  uint8_t faces[kUsedFaces] = {};
  uint8_t fills[kUsedFills] = {};
  // Fill 0 and numbers from 129 up are dropped, so a colour without a texture or spread marks
  // nothing.
  void Fill(int fill) {
    if (fill > 0 && fill < kUsedFills) fills[fill] = 1;
  }
};

const char* PromptText(int n) {
  const char* text = PromptAt(n).text;
  return text != nullptr ? text : "";
}

// A code in the stream is a byte 1 followed by the code number; its operands are written by the
// caller straight after.
void Code(PageStreamWriter& out, int code) {
  out.Byte(1);
  out.Byte(code);
}

void ColorBytes(PageStreamWriter& out, const TextColor& c) {
  uint8_t bytes[6];
  std::memcpy(bytes, &c, 6);
  out.Bytes(bytes, 6);
}

// The selector word says which colours the six bytes go to. With own_line the code sits between
// bytes 13 and 10, as the text body needs it; without it the caller has already opened the line.
// Marking the fill here means that a colour written through this function also gets its texture or
// spread data later.
void WriteColorCode(PageStreamWriter& out, const TextColor& c, int selector, WriteMarks& marks, bool own_line) {
  if (own_line) out.Byte(13);
  Code(out, 60);
  out.Word(selector);
  ColorBytes(out, c);
  marks.Fill(c.fill);
  if (own_line) out.Byte(10);
}

bool SameColor(const TextColor& a, const TextColor& b) { return std::memcmp(&a, &b, sizeof(TextColor)) == 0; }

// a * 65535 / b, 0 for a zero divisor.
void WriteFraction(PageStreamWriter& out, int a, int b) {
  // The product is taken in 64 bits because a * 65535 leaves the int range once a passes about
  // 32768. Halfway, a = 1 and b = 2, gives 32767; a = b gives 65535.
  out.Word(b != 0 ? static_cast<int>((static_cast<int64_t>(a) * 65535) / b) : 0);
}

// Five bytes per colour, which the record lengths in WriteColorSpread count on. The last two are
// stored inverted: an opacity of 255 is written as 0.
void SpreadColor(PageStreamWriter& out, const struct SpreadColor& c) {
  out.Byte(c.r);
  out.Byte(c.g);
  out.Byte(c.b);
  out.Byte(255 - c.a);
  out.Byte(255 - c.opacity);
}

// Also five bytes: four of colour and one of opacity. Four corners make 20 of the 29 bytes of a
// box record.
void BoxColor(PageStreamWriter& out, const BoxCorner& corner) {
  uint8_t bytes[4];
  std::memcpy(bytes, &corner.color, 4);
  out.Bytes(bytes, 4);
  out.Byte(corner.opacity);
}

// Record framing for codes 192-255: a byte and a word of length.
void LongRecord(PageStreamWriter& out, int code, int64_t length) {
  out.Byte(13);
  Code(out, code);
  out.Byte(static_cast<int>((length >> 16) & 0xFF));
  out.Word(static_cast<int>(length & 0xFFFF));
}

// Built from single bytes, so the result does not depend on the machine's byte order or on
// alignment. The cast keeps the top byte from being shifted into the sign bit of an int.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

void WriteTextureImage(PageStreamWriter& out, int t) {
  int32_t words = 0;
  const uint8_t* data = g_PageReaderLinks.face_data(t + 25, &words);
  // Ten words are 20 bytes, the least that lets the length at bytes 16 to 19 be read.
  if (data == nullptr || words < 10) return;
  // The image states its own length in words, so it is doubled to get bytes.
  int64_t bytes = static_cast<int64_t>(Le32(data + 16)) * 2;
  if (bytes > static_cast<int64_t>(words) * 2) bytes = static_cast<int64_t>(words) * 2;  // never past the slot
  if (bytes + 2 > 0xFFFFFF) return;
  // The two extra bytes are the texture number, which counts as part of the record. It starts at 0
  // here, while fill numbers for the same textures start at 1.
  LongRecord(out, 193, bytes + 2);
  out.Word(t);
  out.Bytes(data, bytes);
  out.Byte(10);
}

// Writes a logo with a fresh 16-byte header in place of the 72-byte one it has in memory. Logo n
// lies in slot n + 32, so logo 1 is slot 33, the slot of face 34.
void WriteLogoImage(PageStreamWriter& out, int n) {
  int32_t words = 0;
  const uint8_t* block = g_PageReaderLinks.face_data(n + 32, &words);
  // 36 words are the 72 header bytes, which are read below up to byte 53.
  if (block == nullptr || words < 36) return;
  int64_t size = static_cast<int64_t>(Le32(block + 16)) * 2;
  if (size > static_cast<int64_t>(words) * 2) size = static_cast<int64_t>(words) * 2;
  const int64_t data = size - 72;
  // A block whose stated length is shorter than its own header gives a negative data size and is
  // left out. The 18 added bytes are the logo number (2) and the new header (16).
  if (data < 0 || data + 18 > 0xFFFFFF) return;
  LongRecord(out, 199, data + 18);
  out.Word(n);
  // Bytes 8 to 11 give the data length in words, low byte first and rounded up: 101 bytes of data
  // are 51 words.
  const uint8_t header[16] = {16, 0, 1, 0, block[20], block[21], block[52], block[53],
                              static_cast<uint8_t>((data + 1) / 2), static_cast<uint8_t>(((data + 1) / 2) >> 8),
                              static_cast<uint8_t>(((data + 1) / 2) >> 16), static_cast<uint8_t>(((data + 1) / 2) >> 24),
                              0, 0, 0, 0};
  out.Bytes(header, 16);
  out.Bytes(block + 72, data);
  out.Byte(10);
}

// The top bits of the spread's number tell the three forms apart: none for linear keys, 0x8000 for
// four corners, 0xC000 for corners with a centre. A spread whose flag bit does not match its kind
// writes nothing, not even the closing byte.
void WriteColorSpread(PageStreamWriter& out, int n) {
  const ColorSpread& s = g_ColorSpreads[n];
  if (s.kind == kSpreadLinearKeys && (s.flags & 1) != 0) {
    const int keys = s.keyCount < kMaxSpreadKeys ? s.keyCount : kMaxSpreadKeys;
    // Seven fixed bytes are the number (2), the slope (4) and the key count (1); each key adds a
    // position (2) and a colour (5). Three keys make 28.
    LongRecord(out, 196, 7 + 7 * keys);
    out.Word(n);
    out.Long(s.slope);
    out.Byte(keys);
    for (int i = 0; i < keys; ++i) {
      WriteFraction(out, s.keys[i].position, s.keyLength);
      SpreadColor(out, s.keys[i].color);
    }
  } else if (s.kind == kSpreadFourCorners && (s.flags & 2) != 0) {
    // A number of 2 bytes and four colours of 5 make 22. The form with a centre has a fifth colour
    // and two position words, hence 31.
    LongRecord(out, 196, 22);
    out.Word(n + 0x8000);
    for (const auto* c : {&s.topLeft, &s.topRight, &s.bottomLeft, &s.bottomRight}) SpreadColor(out, *c);
  } else if (s.kind == kSpreadCornersAndCentre && (s.flags & 4) != 0) {
    LongRecord(out, 196, 31);
    out.Word(n + 0xC000);
    for (const auto* c : {&s.topLeft, &s.topRight, &s.bottomLeft, &s.bottomRight, &s.centre}) SpreadColor(out, *c);
    WriteFraction(out, s.centreRow, s.rowsSize);
    WriteFraction(out, s.centreColumn, s.columnsSize);
  } else {
    return;
  }
  out.Byte(10);
}

// Writes a full set of attributes whatever was written before, unlike WriteCellAttributes, which
// writes differences. It serves the styles and the defaults, where each set has to stand by
// itself.
void WriteObjectAttributes(PageStreamWriter& out, const TextObject& o, WriteMarks& marks) {
  if (o.face <= kLastTypeface) {
    Code(out, 6);
    out.Word(o.face);
  }
  if (o.face < kUsedFaces) marks.faces[o.face] = 1;
  Code(out, 1), out.Word(o.size);
  // The byte form stops at 255, so code 5 follows with the full word. An aspect of 300 is written
  // as 255 and then as 300; the order matters, as the later code has to win.
  Code(out, 2), out.Byte(o.aspect < 255 ? o.aspect : 255);
  Code(out, 5), out.Word(o.aspect);
  Code(out, 3), out.Byte(static_cast<uint8_t>(o.slant));
  Code(out, 4), out.Word(o.rotation);
  Code(out, 16), out.Byte(o.edgeKind);
  Code(out, 17), out.Byte(o.edgeStyle);
  Code(out, 18), out.Byte(o.edgeSize);
  Code(out, 20), out.Byte(o.edgeSpread);
  // Only the low two bits: higher ones would switch the reader's selector.
  Code(out, 27), out.Byte((o.extent[0] & 3) | 4);
  Code(out, 29), out.Byte(o.extent[1]), out.Byte(o.extent[2]);
  Code(out, 27), out.Byte(o.extent[3] & 3);
  Code(out, 29), out.Byte(o.extent[4]), out.Byte(o.extent[5]);
  // Each row holds two colour slots and the group number added to the selector. Base 0xE000 sets
  // both slots at once, 0xE300 the first and 0xE0C0 the second.
  static const int kPairs[4][3] = {{0, 1, 1}, {4, 5, 2}, {6, 7, 4}, {8, 9, 5}};
  for (const auto& pair : kPairs) {
    const TextColor& first = o.colors[pair[0]];
    const TextColor& second = o.colors[pair[1]];
    if (SameColor(first, second)) {
      WriteColorCode(out, first, 0xE000 + pair[2], marks, false);
    } else {
      WriteColorCode(out, first, 0xE300 + pair[2], marks, false);
      WriteColorCode(out, second, 0xE0C0 + pair[2], marks, false);
    }
  }
  Code(out, 21), out.Byte(o.spread);
  Code(out, 15), out.Word(o.spacing);
  for (int slot : {0, 1, 4, 5, 6, 7, 8, 9}) marks.Fill(o.colors[slot].fill);
}

// A record text: characters that end or frame a record text are escaped too.
int RecordTextLength(const char16_t* text, int budget, int* units) {
  int bytes = 0;
  *units = 0;
  for (; text[*units] != 0; ++*units) {
    const int n = (text[*units] < 32 || text[*units] > 255 || text[*units] == 128) ? 3 : 1;
    if (bytes + n > budget) break;
    bytes += n;
  }
  return bytes;
}
void RecordText(PageStreamWriter& out, const char16_t* text, int units) {
  for (int i = 0; i < units; ++i) {
    const uint16_t c = text[i];
    if (c < 32 || c > 255 || c == 128) {
      out.Byte(128);
      out.Word(c);
    } else {
      out.Byte(c);
    }
  }
}

// Records 74 and 75 stay within the reader's 100-byte window.
void WriteVariable(PageStreamWriter& out, uint16_t code) {
  const SubstitutionSlot* slot = GetSubstitutionSlot(code);
  int name_units = 0;
  const int name_bytes = RecordTextLength(slot->name, 99, &name_units);
  out.Byte(13);
  Code(out, slot->source == kSourceFile ? 74 : 75);
  if (slot->source == kSourceFile) {
    out.Byte(name_bytes + 1);
    out.Byte(slot->alignKind);
    RecordText(out, slot->name, name_units);
  } else {
    int value_units = 0;
    const int value_bytes = RecordTextLength(slot->value, 99 - name_bytes, &value_units);
    out.Byte(name_bytes + value_bytes + 2);
    out.Byte(slot->alignKind);
    RecordText(out, slot->name, name_units);
    // A bare 10 parts the name from the value. It cannot be mistaken for text, because RecordText
    // escapes characters below 32.
    out.Byte(10);
    RecordText(out, slot->value, value_units);
  }
  out.Byte(10);
}

}  // namespace

namespace {

// What the reader will have in force at this point of the body: the attributes last written and
// the text block last named.
struct BodyState {
  TextObject last;
  int block = 0;
};

// Fills the record with values chosen to differ from those of a normal cell, so that the first
// cell writes its attributes in full. The casts store 129 as -127 in the signed bytes.
void InitLastWritten(TextObject& last) {
  std::memset(&last, 0, sizeof(last));
  last.face = 255;
  last.spacing = static_cast<int8_t>(129);
  last.slant = static_cast<int8_t>(129);
  last.edgeKind = last.edgeStyle = last.edgeSize = last.edgeSpread = last.spread = 255;
  for (uint8_t& e : last.extent) e = 127;
  last.size = -1000;
  last.rotation = -1000;
  last.aspect = 0xFFFF;
  for (TextColor& c : last.colors) c = {0, 0, 255};
}

// Writes just the attributes in which the cell differs from the last one and updates the record
// along with each, so that a run of like cells costs only its characters. An attribute written
// without updating last would be repeated at each cell; one updated without being written would be
// lost.
void WriteCellAttributes(PageStreamWriter& out, const TextObject& cell, BodyState& state, WriteMarks& marks) {
  TextObject& last = state.last;
  if (cell.face <= kLastTypeface && cell.face != last.face) {
    Code(out, 6), out.Word(cell.face);
    last.face = cell.face;
  }
  if (cell.face < kUsedFaces) marks.faces[cell.face] = 1;
  if (cell.spacing != last.spacing) Code(out, 15), out.Word(cell.spacing), last.spacing = cell.spacing;
  // Extents go in two groups of three, since codes 27 and 29 together set one group. Bit 4 in the
  // operand of code 27 marks the first group, so a change in one value rewrites its whole group.
  if (std::memcmp(cell.extent, last.extent, 3) != 0) {
    Code(out, 27), out.Byte((cell.extent[0] & 3) | 4);
    Code(out, 29), out.Byte(cell.extent[1]), out.Byte(cell.extent[2]);
    std::memcpy(last.extent, cell.extent, 3);
  }
  if (std::memcmp(cell.extent + 3, last.extent + 3, 3) != 0) {
    Code(out, 27), out.Byte(cell.extent[3] & 3);
    Code(out, 29), out.Byte(cell.extent[4]), out.Byte(cell.extent[5]);
    std::memcpy(last.extent + 3, cell.extent + 3, 3);
  }
  if (cell.size != last.size) Code(out, 1), out.Word(cell.size), last.size = cell.size;
  if (cell.aspect != last.aspect) {
    Code(out, 2), out.Byte(cell.aspect < 255 ? cell.aspect : 255);
    Code(out, 5), out.Word(cell.aspect);
    last.aspect = cell.aspect;
  }
  if (cell.slant != last.slant) Code(out, 3), out.Byte(static_cast<uint8_t>(cell.slant)), last.slant = cell.slant;
  if (cell.edgeKind != last.edgeKind) Code(out, 16), out.Byte(cell.edgeKind), last.edgeKind = cell.edgeKind;
  if (cell.edgeStyle != last.edgeStyle) Code(out, 17), out.Byte(cell.edgeStyle), last.edgeStyle = cell.edgeStyle;
  if (cell.edgeSize != last.edgeSize) Code(out, 18), out.Byte(cell.edgeSize), last.edgeSize = cell.edgeSize;
  if (cell.edgeSpread != last.edgeSpread) Code(out, 20), out.Byte(cell.edgeSpread), last.edgeSpread = cell.edgeSpread;
  if (cell.rotation != last.rotation) Code(out, 4), out.Word(cell.rotation), last.rotation = cell.rotation;
  static const int kPairs[6][3] = {{2, 3, 0}, {0, 1, 1}, {4, 5, 2}, {6, 7, 4}, {8, 9, 5}, {14, 15, 7}};
  for (const auto& pair : kPairs) {
    const TextColor& first = cell.colors[pair[0]];
    const TextColor& second = cell.colors[pair[1]];
    const bool first_differs = !SameColor(first, last.colors[pair[0]]);
    const bool second_differs = !SameColor(second, last.colors[pair[1]]);
    if (!first_differs && !second_differs) continue;
    // Both slots are recorded before the choice of code, because either branch leaves the reader
    // with both colours right. If the first turns blue while the second stays red, one 0xE300 code
    // is enough; if both end up equal, one 0xE000 code covers them.
    last.colors[pair[0]] = first;
    last.colors[pair[1]] = second;
    if (SameColor(first, second)) {
      WriteColorCode(out, first, 0xE000 + pair[2], marks, true);
    } else {
      if (first_differs) WriteColorCode(out, first, 0xE300 + pair[2], marks, true);
      if (second_differs) WriteColorCode(out, second, 0xE0C0 + pair[2], marks, true);
    }
  }
  if (cell.spread != last.spread) Code(out, 21), out.Byte(cell.spread), last.spread = cell.spread;
  // Kern and vertical offset belong to the single cell, so they are not compared with the last one
  // but written again for each cell that has them.
  if (cell.kern != 0 || cell.verticalOffset != 0) {
    Code(out, 11), out.Word(cell.kern), out.Word(cell.verticalOffset);
  }
}

void WriteTextBody(PageStreamWriter& out, WriteMarks& marks) {
  out.Byte(12);
  out.WriteTextLine("Pictavia ");
  int lines = 1;
  if (IsCrawlPage()) {
    // A crawl page has one line. It is put back at the left margin before writing, so the x word
    // below comes out as 0 and not as the current crawl position.
    g_PageStore.GetLine(0)->x = g_PageMargins.left;
    g_PageStore.MarkLineChanged(0, 1);
    g_TextCursor.row = g_TextCursor.column = 0;
  } else if (IsRollPageType(g_PageType)) {
    lines = kPageRows;
  } else {
    while (lines < kPageRows && g_PageStore.LineTop(lines) < g_ScreenLines) ++lines;
  }
  BodyState state;
  InitLastWritten(state.last);
  for (int row = 0; row < lines; ++row) {
    const TextLine& line = *g_PageStore.GetLine(row);
    out.Byte(13);
    // Negative block ids count as block 0, which is also the starting state, so a page without
    // blocks writes no code 70.
    const int block = line.blockId < 0 ? 0 : line.blockId;
    if (block != state.block) {
      Code(out, 70), out.Byte(6), out.Word(block), out.Long(line.y);
      state.block = block;
    }
    Code(out, 63), out.Byte(63);
    out.Word(line.tracking), out.Word(line.ascent), out.Word(line.spaceAbove);
    // The x is stored relative to the left margin: 120 with a margin of 100 is written as 20.
    out.Word(line.descent), out.Word(line.spaceBelow), out.Word(line.x - g_PageMargins.left);
    out.Byte(10);
    const int length = g_PageStore.GetLineLength(row, 0);  // a crawl line counts all its rows
    for (int column = 0; column < length; ++column) {
      const TextObject& cell = *g_PageStore.GetTextObject(row, column);
      WriteCellAttributes(out, cell, state, marks);
      if (cell.face >= 34) {
        Code(out, 19), out.Byte(cell.face - 34);
        // The logo code has replaced the typeface, so the record is set to 0. The next typeface
        // cell then writes its face again, even if it is the one used before the logo.
        state.last.face = 0;
      } else if (IsSubstitutionCode(cell.code) && GetSubstitutionSource(cell.code) >= 0) {
        WriteVariable(out, cell.code);
      } else {
        out.WriteCharacter(cell.code);
      }
    }
    out.Byte(13), out.Byte(10);
  }
  out.Byte(13), out.Byte(10);
  // Logos can be listed only now, after the cells have marked them. Face 34 takes its path from
  // slot 33 and is written as logo 1, followed by its image.
  for (int face = 34; face <= 49; ++face) {
    if (!marks.faces[face]) continue;
    const char* path = g_PageReaderLinks.face_path(face - 1);
    out.Byte(13);
    Code(out, 59), out.Word(face - 33), out.WriteTextLine(path != nullptr ? path : "");
    out.Byte(10);
    WriteLogoImage(out, face - 33);
  }
}

// The paths of a range of face slots as codes 57, 58 or 59.
void WriteFacePaths(PageStreamWriter& out, int code, int first_slot, int count) {
  bool any = false;
  for (int i = 0; i < count; ++i) {
    const char* path = g_PageReaderLinks.face_path(first_slot + i);
    if (path == nullptr || path[0] == 0) continue;
    if (any) Code(out, code);
    out.Word(i + 1);
    out.WriteTextLine(path);
    any = true;
  }
  if (!any) {
    out.Word(1);
    out.WriteTextLine("");
  }
}

}  // namespace

// Walks the template, a list of codes ended by 0, and writes the current value of each. Codes that
// frame their own records end in continue; the rest share the framing after the switch. Faces and
// fills met on the way are gathered in marks, and their paths and data follow at the end. The
// writers report failure by throwing, which is why no call in between is checked.
int32_t CPageFile::WriteRecords(PageStreamWriter& out, const uint8_t* codes) {
  WriteMarks marks;
  TextObject* defaults = g_PageReaderLinks.style_object(0);
  try {
    if (defaults != nullptr) store_->ApplyCurrentAttributes(kAttrAllButCode, kAllColorGroups, defaults);
    out.Byte(13), Code(out, 39), out.Byte(20), out.Byte(10);
    bool wrote57 = false, wrote58 = false;
    for (const uint8_t* c = codes; *c != 0; ++c) {
      const int code = *c;
      switch (code) {
        case 66:
          out.Byte(13);
          for (int i = 0; i < g_ColorBoxes.count && i < kMaxColorBoxes; ++i) {
            const ColorBox& box = g_ColorBoxes.boxes[i];
            Code(out, 66), out.Byte(29);
            // Edges are inclusive, so a box from 10 to 19 has a height of 10.
            out.Word(box.top), out.Word(box.left), out.Word(box.bottom - box.top + 1), out.Word(box.right - box.left + 1);
            for (const BoxCorner* corner : {&box.top_left, &box.top_right, &box.bottom_left, &box.bottom_right}) BoxColor(out, *corner);
            out.Byte(box.top_left.fill);
            marks.Fill(box.top_left.fill);
          }
          out.Byte(10);
          continue;
        case 67:
          out.Byte(13);
          for (int n = 1; n <= 60; ++n) {
            // Attributes go first and code 67 with the style number after them, since the style is
            // taken from the attributes in force when the code is read.
            if (TextObject* style = g_PageReaderLinks.style_object(n)) WriteObjectAttributes(out, *style, marks);
            Code(out, 67), out.Byte(2), out.Word(n);
          }
          out.Byte(10);
          continue;
        case 193:
          for (int t = 0; t < 8; ++t) WriteTextureImage(out, t);
          continue;
        case 194:
          for (int n = 1; n <= 16; ++n) WriteLogoImage(out, n);
          continue;
        case 196:
          for (int n = 0; n < kColorSpreadCount; ++n) WriteColorSpread(out, n);
          continue;
        case 254:
          out.Byte(13);
          if (defaults != nullptr) WriteObjectAttributes(out, *defaults, marks);
          out.Byte(10);
          continue;
        case 255:
          WriteTextBody(out, marks);
          continue;
        default: break;
      }
      if (code >= 32) out.Byte(13);
      Code(out, code);
      // A saved top margin of 0 or more takes precedence over the current one, in both code 41 and
      // code 72.
      const int top = g_PageMargins.savedTop >= 0 ? g_PageMargins.savedTop : g_PageMargins.top;
      if (code < kPageCodes) {
        const PageCodeEntry& entry = g_PageCodeTable[code];
        int value = 0;
        if (entry.target == kTargetPrompt) value = PromptAt(entry.prompt).value;
        if (entry.target == kTargetPagePrompt8) value = pagePrompt8;
        if (entry.target == kTargetPageType) value = g_PageType;
        switch (entry.kind) {
          case kValueWord:
          case kValueVerticalWord: out.Word(value); break;
          case kValueByte:
          case kValueVerticalByte:
          case kValueAspectByte: out.Byte(value & 0xFF); break;
          case kValueText:
            out.WriteTextLine(entry.target == kTargetPrompt ? PromptText(entry.prompt)
                                                       : entry.target == kTargetWorkingPath ? g_WorkingPath : "");
            break;
          case kValueSpecial:
            switch (code) {
              case 40:
                for (int i = 0; i < kTabStops; ++i) {
                  const int16_t stop = static_cast<int16_t>(store_->TabStops()[i]);
                  if (stop > 0) out.Word(stop);
                }
                // The zero word ends the list, which is why stops that are not positive are left
                // out above.
                out.Word(0);
                break;
              case 41: out.Word(top), out.Word(g_PageMargins.bottom), out.Word(g_PageMargins.left), out.Word(g_PageMargins.right); break;
              case 51: out.WriteTextLine(PromptText(15)); break;
              case 54:
                out.Byte(1), out.WriteTextLine(PromptText(31));
                for (int sub = 2; sub <= 5; ++sub) Code(out, 54), out.Byte(sub), out.WriteTextLine(PromptText(31));
                Code(out, 54), out.Byte(6), out.WriteTextLine(PromptText(68));
                Code(out, 54), out.Byte(7), out.WriteTextLine(PromptText(65));
                break;
              case 55: out.WriteTextLine(PromptText(36)); break;
              case 57: WriteFacePaths(out, 57, 0, 25), wrote57 = true; break;
              case 58: WriteFacePaths(out, 58, 25, 8), wrote58 = true; break;
              case 59: WriteFacePaths(out, 59, 33, 16); break;
              case 60:
                for (int n = 0; n < 64; ++n) {
                  // The first code was written before the switch, so only the following 63 entries
                  // bring their own.
                  if (n > 0) Code(out, 60);
                  out.Word(0x6000 + n);
                  ColorBytes(out, g_PageReaderLinks.palette_color(n));
                }
                break;
              case 62: out.Byte(1), out.Word(PromptAt(37).value); break;
              default: break;
            }
            break;
          default: break;
        }
      } else if (code == 72) {
        const int64_t divisor = static_cast<int64_t>(g_ScreenColumns) * g_ScreenRatio;
        out.Byte(14);
        out.Word(top), out.Word(g_PageMargins.bottom), out.Word(g_PageMargins.left), out.Word(g_PageMargins.right);
        out.Word(g_ScreenLines), out.Word(g_ScreenColumns);
        // The ratio has 4096 as its unit: when the divisor equals the line count, 4096 is written.
        // A divisor that is not positive gives 0 rather than a division by zero.
        out.Word(divisor > 0 ? static_cast<int>(static_cast<int64_t>(g_ScreenLines) * 4096 / divisor) : 0);
      } else if (code == 73) {
        const VideoWindow& w = g_VideoWindow;
        // One mode byte, eight words and two colours of six bytes make 29.
        out.Byte(29);
        out.Byte((w.mode & 3) + (w.keep_aspect != 0 ? 8 : 0));
        out.Word(w.top), out.Word(w.bottom), out.Word(w.left), out.Word(w.right);
        out.Word(w.border_kind), out.Word(w.border_style), out.Word(w.border_size), out.Word(w.border_spread);
        ColorBytes(out, w.first_color);
        ColorBytes(out, w.second_color);
      }
      if (code >= 32) out.Byte(10);
    }
    for (int t = 1; t <= 8; ++t) {
      // A texture used as a fill needs its path as well, so it is marked as face 26 to 33. This
      // has to happen before the check for code 58 below.
      if (marks.fills[t]) marks.faces[25 + t] = 1;
    }
    // Where the template did not list all the paths, those of the faces in use are written here,
    // so that the page names what it needs.
    if (!wrote57 || !wrote58) {
      out.Byte(13);
      if (!wrote57) {
        for (int n = 1; n <= kLastTypeface; ++n) {
          const char* path = g_PageReaderLinks.face_path(n - 1);
          if (!marks.faces[n] || path == nullptr) continue;
          Code(out, 57), out.Word(n), out.WriteTextLine(path);
        }
      }
      if (!wrote58) {
        for (int t = 1; t <= 8; ++t) {
          const char* path = g_PageReaderLinks.face_path(t + 24);
          if (!marks.faces[25 + t] || path == nullptr) continue;
          Code(out, 58), out.Word(t), out.WriteTextLine(path);
        }
      }
      out.Byte(10);
    }
    for (int t = 1; t <= 8; ++t) {
      // Fill 1 is texture 0; in the same way fill 64 is spread 0 below.
      if (marks.fills[t]) WriteTextureImage(out, t - 1);
    }
    for (int f = 64; f < 128; ++f) {
      if (marks.fills[f]) WriteColorSpread(out, f - 64);
    }
    if (defaults != nullptr) store_->ReportAttributes(0xFFFFFFFF, 0xFFFF, defaults);
    out.Byte(kStreamEnd);
  } catch (const StreamWriteFailure& failure) {
    // A failure without an error number becomes -1, since 0 would tell the caller that the write
    // succeeded.
    return failure.error != 0 ? failure.error : -1;
  }
  return 0;
}

int32_t CPageFile::WriteSetup(const char* path) {
  PageStreamWriter out;
  if (out.OpenForWriting(path) != 0) return ReportFileError(out.error(), -1, out.path(), 0);
  int32_t result = WriteRecords(out, g_SetupTemplate);
  if (result != 0) ReportFileError(result, -1, out.path(), 0);
  // The file is closed even after a failed write. Either error is reported, but the first one is
  // what the caller gets.
  const int closed = out.Close();
  if (closed != 0) {
    ReportFileError(closed, -1, out.path(), 0);
    if (result == 0) result = closed;
  }
  return result;
}

int32_t CPageFile::WritePage() {
  PageStreamWriter out;
  if (out.OpenForWriting(g_WorkingPath) != 0) {
    ReportFileError(out.error(), -1, out.path(), 0);
    return -1;
  }
  // Writing goes through the current attributes, so they are copied first and put back once the
  // page has been written.
  TextObject saved = {};
  store_->ApplyCurrentAttributes(kAttrAllButCode, kAllColorGroups, &saved);
  int32_t result = WriteRecords(out, g_PageTemplate);
  const int closed = out.Close();
  // A close error counts only if the records went out without one, so a single error is reported,
  // and the caller gets -1 for either.
  if (result == 0) result = closed;
  if (result != 0) {
    ReportFileError(result, -1, out.path(), 0);
    return -1;
  }
  g_PageStoreHooks.set_current_attributes(saved);
  return 0;
}

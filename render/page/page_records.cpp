// The length-prefixed records 64-255 of the page stream.
#include <cstring>

#include "render/frame/byte_fields.h"
#include "render/frame/color_spread.h"
#include "render/frame/video_format.h"
#include "render/page/page_margins.h"
#include "render/page/page_prompt_access.h"
#include "render/page/page_reader_links.h"
#include "render/page/page_store.h"
#include "render/page/substitution.h"
#include "render/page/text_block_list.h"

namespace {

// A record's body: fields are counted against the declared length; what a
// handler leaves unread is skipped.
class RecordBody {
 public:
  // The read methods do not test the length themselves, so a handler asks Has first. Reading past
  // the end takes the count below zero, after which Has fails and SkipRest does nothing.
  RecordBody(PageStreamState* stream, int64_t length) : stream_(stream), remaining_(length) {}
  bool Has(int64_t n) const { return remaining_ >= n; }
  int64_t Remaining() const { return remaining_; }
  uint8_t Byte() {
    --remaining_;
    return stream_->ReadByte();
  }
  int16_t Word() {
    remaining_ -= 2;
    return stream_->ReadWord();
  }
  int32_t Long() {
    remaining_ -= 4;
    return stream_->ReadLong();
  }
  void Bytes(uint8_t* out, int64_t n) {
    for (int64_t i = 0; i < n; ++i) out[i] = Byte();
  }
  void Skip(int64_t n) {
    if (n <= 0) return;
    remaining_ -= n;
    stream_->Skip(n);
  }
  void SkipRest() { Skip(remaining_); }
  PageStreamState* stream() { return stream_; }

 private:
  PageStreamState* stream_;
  int64_t remaining_;
};

// Takes four bytes, or five when the record form carries opacity; the short form gets full
// opacity. The fill is cleared here and may be set by the caller.
TextColor BoxColor(RecordBody& body, bool with_opacity) {
  TextColor c;
  uint8_t bytes[4];
  body.Bytes(bytes, 4);
  std::memcpy(&c.color, bytes, 4);
  c.opacity = with_opacity ? body.Byte() : 255;
  c.fill = 0;
  return c;
}

// Transparency and opacity are stored complemented.
SpreadColor ReadSpreadColor(RecordBody& body) {
  // Takes five bytes, a size the length tests in ReadSpread are built on. A stored 0 becomes 255
  // and a stored 255 becomes 0.
  SpreadColor c;
  c.r = body.Byte();
  c.g = body.Byte();
  c.b = body.Byte();
  c.a = static_cast<uint8_t>(255 - body.Byte());
  c.opacity = static_cast<uint8_t>(255 - body.Byte());
  c.spare = 0;
  return c;
}

uint32_t GetLe16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t GetLe32(const uint8_t* p) { return GetLe16(p) | (GetLe16(p + 2) << 16); }

constexpr int kBlockHeaderBytes = 72;  // face header (48) and rendering header (24)
// Byte offset of the block length within the face header; the length is counted in 16-bit words.
constexpr int kFaceLengthField = 16;
constexpr int kRenderingHeader = 48;

// Texts of the substitution records, from a window of the body.
void ReadWindowText(RecordBody& body, int64_t& window, char16_t* out) {
  // Reads one text and lowers the caller's window by the bytes used, so a second call goes on
  // where the first stopped. A byte below 32 ends the text and is consumed. Byte 128 announces a
  // 16-bit character: the bytes 65, 128, a word and 0 give two characters and use five bytes.
  int length = 0;
  while (window > 0) {
    uint8_t b = body.Byte();
    --window;
    if (b < 32) break;
    uint16_t unit = b;
    if (b == 128) {
      unit = static_cast<uint16_t>(body.Word());
      window -= 2;
    }
    // Characters beyond the limit are still read, to keep the window in step, but not stored. The
    // buffer needs one more unit for the terminator.
    if (length < kSubstitutionTextMax) out[length++] = unit;
  }
  out[length] = 0;
}

void ReadSpread(RecordBody& body) {
  const uint16_t w = static_cast<uint16_t>(body.Word());
  // The low byte picks the spread and the top two bits its form: 0xC003 is spread 3 with four
  // corners and a centre, 0x8003 the same spread with corners only.
  const int n = w & 0xFF;
  if (n >= kColorSpreadCount) return;
  ColorSpread& spread = g_ColorSpreads[n];
  // Cleared before the length tests, so a record that is too short leaves an empty spread and not
  // the old one.
  std::memset(&spread, 0, sizeof(spread));
  if ((w & 0x8000) != 0) {
    // Four corner colours of five bytes each.
    if (!body.Has(20)) return;
    spread.topLeft = ReadSpreadColor(body);
    spread.topRight = ReadSpreadColor(body);
    spread.bottomLeft = ReadSpreadColor(body);
    spread.bottomRight = ReadSpreadColor(body);
    // The centre needs one colour and two words, nine bytes. If they are not there, the spread
    // falls back to four corners.
    if ((w & 0x4000) != 0 && body.Has(9)) {
      spread.kind = kSpreadCornersAndCentre;
      spread.flags = 6;
      spread.centre = ReadSpreadColor(body);
      spread.centreRow = static_cast<uint16_t>(body.Word());
      spread.centreColumn = static_cast<uint16_t>(body.Word());
      spread.rowsSize = 65535;
      spread.columnsSize = 65535;
    } else {
      spread.kind = kSpreadFourCorners;
      spread.flags = 2;
    }
    return;
  }
  // Four bytes of slope, one of count and two keys of seven bytes, so a record with fewer than two
  // keys is not taken.
  if (!body.Has(19)) return;
  spread.kind = kSpreadLinearKeys;
  spread.flags = 1;
  spread.keyLength = 65535;
  spread.slope = body.Long();
  const int count = body.Byte();
  // The record may claim more keys than a spread holds.
  int kept = 0;
  for (int i = 0; i < count && body.Has(7); ++i) {
    const uint16_t position = static_cast<uint16_t>(body.Word());
    const SpreadColor color = ReadSpreadColor(body);
    // Surplus keys are read and dropped; keyCount tells how many were stored, not how many the
    // record claimed.
    if (kept < kMaxSpreadKeys) {
      spread.keys[kept].position = position;
      spread.keys[kept].color = color;
      ++kept;
    }
  }
  spread.keyCount = static_cast<uint16_t>(kept);
}

}  // namespace

void CPageFile::PlaceText(const char16_t* text) {
  for (; text != nullptr && *text != 0; ++text) AppendCharacter(*text);
}

// Reads the length prefix that belongs to the code, then lets the handler take what it needs from
// a counted body. A handler leaves the switch with break, never with return, so that the closing
// SkipRest brings the stream to the next record.
void CPageFile::ExecuteRecord(int code, PageStreamState* stream) {
  int64_t length;
  if (code < 128) {
    length = stream->ReadByte();
  } else if (code < 192) {
    // Never interpreted; the length word is taken unsigned.
    stream->Skip(static_cast<uint16_t>(stream->ReadWord()));
    return;
  } else {
    // The high byte comes first in the stream and is read in its own statement to fix that order.
    // A high byte of 1 and a word of 16 give 65552; the cast keeps a word above 32767 from
    // counting as negative.
    const int64_t high = stream->ReadByte();
    length = high * 65536 + static_cast<uint16_t>(stream->ReadWord());
  }
  RecordBody body(stream, length);
  switch (code) {
    case 65: {  // colour band
      // Two words and two colours of four bytes make 12; an opacity byte for each colour makes 14.
      if (length < 12 || g_PageReaderLinks.color_box_count() >= 32) break;
      boxesStarted = 1;
      const bool long_form = length >= 14;
      PageBoxSpec box = {};
      box.top = ScaleVertical(body.Word());
      // The stream holds a height, while the box wants its last row inclusive: scaled values of
      // top 10 and height 5 give bottom 14.
      box.bottom = box.top + ScaleVertical(body.Word()) - 1;
      box.left = 0;
      box.right = g_ScreenColumns - 1;
      // Left and right share a colour, so the band varies only from top to bottom.
      box.topLeft = box.topRight = BoxColor(body, long_form);
      box.bottomLeft = box.bottomRight = BoxColor(body, long_form);
      g_PageReaderLinks.add_color_box(box);
      break;
    }
    case 66: {  // colour box
      // Four words and four colours make 24 bytes, or 28 with opacity.
      if (length < 24 || g_PageReaderLinks.color_box_count() >= 32) break;
      boxesStarted = 1;
      const bool long_form = length >= 28;
      PageBoxSpec box = {};
      // The stream order is row, column, height, width, so these four reads must not be
      // rearranged.
      box.top = ScaleVertical(body.Word());
      box.left = ScaleHorizontal(body.Word());
      box.bottom = box.top + ScaleVertical(body.Word()) - 1;
      box.right = box.left + ScaleHorizontal(body.Word()) - 1;
      // Only the columns are limited to the screen; the rows are passed on as scaled.
      if (box.left > g_ScreenColumns - 1) box.left = g_ScreenColumns - 1;
      if (box.right > g_ScreenColumns - 1) box.right = g_ScreenColumns - 1;
      box.topLeft = BoxColor(body, long_form);
      box.topRight = BoxColor(body, long_form);
      box.bottomLeft = BoxColor(body, long_form);
      box.bottomRight = BoxColor(body, long_form);
      // One optional byte after the colours serves all four corners and replaces the 0 set by
      // BoxColor.
      const uint8_t fill = body.Has(1) ? body.Byte() : 255;
      box.topLeft.fill = box.topRight.fill = box.bottomLeft.fill = box.bottomRight.fill = fill;
      g_PageReaderLinks.add_color_box(box);
      break;
    }
    case 67: {  // style
      const int n = body.Word();
      // The style takes the attributes current at this point of the stream, so the record has to
      // follow the ones that set them. Style 0, the default, cannot be changed from here.
      if (n >= 1 && n <= 60) {
        g_PageReaderLinks.capture_style(n);
        stylesChanged = 1;
      }
      break;
    }
    case 70: {  // text block and y
      if (!body.Has(6)) break;
      const int16_t block = body.Word();
      const int32_t y = body.Long();
      g_TextCursor.blockId = block;
      newLineY = ScaleVertical(y);
      // The block and position are kept in the cursor and newLineY even when there is no line at
      // the cursor's row.
      if (TextLine* line = GetLine(g_TextCursor.row)) {
        line->blockId = block;
        line->y = newLineY;
      }
      break;
    }
    case 71:
      if (body.Has(10)) body.Skip(10);
      break;
    case 72: {  // text area
      if (!body.Has(12)) break;
      textArea = 0;
      // The file's own values are kept unscaled; g_PageMargins gets the scaled ones further down.
      fileTop = static_cast<uint16_t>(body.Word());
      fileBottom = static_cast<uint16_t>(body.Word());
      fileLeft = static_cast<uint16_t>(body.Word());
      fileRight = static_cast<uint16_t>(body.Word());
      const uint16_t rows = static_cast<uint16_t>(body.Word());
      const uint16_t columns = static_cast<uint16_t>(body.Word());
      if (body.Has(2)) fileSeventh = static_cast<uint16_t>(body.Word());
      // With no rows or columns the area and the margins stay as they were, though the file values
      // above are already replaced.
      if (rows == 0 || columns == 0) break;
      SetTextArea(rows, columns);
      g_PageMargins.top = static_cast<int16_t>(ScaleVertical(fileTop));
      g_PageMargins.bottom = static_cast<int16_t>(ScaleVertical(fileBottom));
      g_PageMargins.left = static_cast<int16_t>(ScaleHorizontal(fileLeft));
      g_PageMargins.right = static_cast<int16_t>(ScaleHorizontal(fileRight));
      g_PageMargins.savedTop = -1;
      break;
    }
    case 73: {  // video window
      // The record has three stages, ending at 9, 17 and 29 bytes. A shorter record stops at the
      // last stage it fills, and what was set before stands.
      if (!body.Has(9)) break;
      const uint8_t m = body.Byte();
      PageVideoWindowSpec window = {};
      // A byte of 0x0A gives mode 2 with the aspect kept; prompt 69 receives the whole byte.
      window.mode = m & 3;
      window.keepAspect = (m >> 3) & 1;
      window.top = ScaleVertical(body.Word());
      window.bottom = ScaleVertical(body.Word());
      window.left = ScaleHorizontal(body.Word());
      window.right = ScaleHorizontal(body.Word());
      SetPromptValueNotify(69, m);
      g_PageReaderLinks.set_video_window(window);
      if (!body.Has(8)) break;
      int16_t values[4];
      for (int i = 0; i < 4; ++i) {
        values[i] = body.Word();
        PromptAt(70 + i).value = values[i];
      }
      g_PageReaderLinks.set_video_window_values(values);
      if (!body.Has(12)) break;
      TextColor colors[2];
      for (TextColor& c : colors) {
        uint8_t bytes[6];
        body.Bytes(bytes, 6);
        // The six bytes are laid straight over TextColor, so its member order is part of the
        // stream format.
        std::memcpy(&c, bytes, 6);
      }
      g_PageReaderLinks.set_video_window_colors(colors[0], colors[1]);
      PromptAt(74).changed = -1;
      PromptAt(75).changed = -1;
      break;
    }
    case 74: {  // variable valued from the substitution file
      if (!body.Has(1)) break;
      const int kind = body.Byte();
      int64_t window = length - 1 < kSubstitutionTextMax ? length - 1 : kSubstitutionTextMax;
      char16_t name[kSubstitutionTextUnits];
      ReadWindowText(body, window, name);
      const uint16_t slot_code = AllocateSubstitutionSlot(0, kSourceFile);
      // Slot code 0 means that none could be allocated; the variable is then dropped and no text
      // is placed.
      if (slot_code == 0) break;
      // The variable is registered before its text is fetched, since the name read here is what
      // identifies it.
      RegisterSubstitutionVariable(slot_code, kind, name);
      if (kind != 0) store_->SetPendingLayout(g_TextCursor.row, kind);
      PlaceText(GetSubstitutionText(slot_code));
      break;
    }
    case 75: {  // variable valued in the page
      const uint16_t slot_code = AllocateSubstitutionSlot(0, kSourcePage);
      if (slot_code == 0 || !body.Has(1)) break;
      const int kind = body.Byte();
      // Name and value draw on this one window, so the limit applies to both together and a long
      // name leaves less for the value.
      int64_t window = length - 1 < kSubstitutionTextMax ? length - 1 : kSubstitutionTextMax;
      char16_t name[kSubstitutionTextUnits];
      char16_t value[kSubstitutionTextUnits];
      ReadWindowText(body, window, name);
      ReadWindowText(body, window, value);
      RegisterSubstitutionVariable(slot_code, kind, name);
      if (kind != 0) store_->SetPendingLayout(g_TextCursor.row, kind);
      SubstitutionSlot* slot = GetSubstitutionSlot(slot_code);
      CopySubstitutionText(slot->value, value, kSubstitutionTextMax);
      if (expand != 0) {
        PlaceText(GetSubstitutionText(slot_code));
      } else {
        // Without expansion the slot code itself goes into the line as a single character standing
        // for the variable.
        AppendCharacter(slot_code);
      }
      break;
    }
    case 193: {  // texture image
      const int t = body.Word();
      // Textures 0 to 7 go to slots 25 to 32, just below the logos.
      if (t < 0 || t > 7) break;
      const int64_t bytes = length - 2;
      int32_t free_bytes = 0;
      uint8_t* out = g_PageReaderLinks.pool_free(&free_bytes);
      if (out == nullptr || bytes < 0 || free_bytes <= bytes) break;
      body.Bytes(out, bytes);
      g_PageReaderLinks.adopt_slot_data(t + 25, out, static_cast<int32_t>(bytes / 2), true);
      // The space is claimed only after the data is in place; a record given up earlier leaves the
      // pool as it was.
      g_PageReaderLinks.pool_commit(static_cast<int32_t>(bytes));
      break;
    }
    case 194: {  // logo image, older form
      const int n = body.Word();
      if (n < 1 || n > 16 || !body.Has(68)) break;
      uint8_t header[kBlockHeaderBytes] = {};
      body.Bytes(header, 48);
      // The stored rendering header has 20 bytes where the block in memory has 24; the last four
      // stay zero.
      body.Bytes(header + kRenderingHeader, 20);
      // Widened before doubling, because a 32-bit word count times two may not fit in 32 bits.
      const int64_t length_bytes = static_cast<int64_t>(GetLe32(header + kFaceLengthField)) * 2;
      // A block shorter than its own headers cannot be placed.
      if (length_bytes > length - 2 || length_bytes < 68) break;
      // Adds the four header bytes and rounds up to an even size. A stored length of 534 words is
      // 1068 bytes and becomes 1072, written back as 536 words, with 500 words of data after the
      // headers.
      const int64_t size = (length_bytes + 4 + 1) & ~int64_t{1};
      int32_t free_bytes = 0;
      uint8_t* out = g_PageReaderLinks.pool_free(&free_bytes);
      if (out == nullptr || free_bytes <= size) break;
      PutLe32(header + kRenderingHeader, static_cast<uint32_t>((length_bytes - 68) / 2));
      PutLe32(header + kFaceLengthField, static_cast<uint32_t>(size / 2));
      std::memcpy(out, header, kBlockHeaderBytes);
      // The data never runs past the block.
      int64_t data = body.Remaining();
      if (data > size - kBlockHeaderBytes) data = size - kBlockHeaderBytes;
      body.Bytes(out + kBlockHeaderBytes, data);
      // Logos 1 to 16 go to slots 33 to 48, the last being the highest of the 49 face slots.
      g_PageReaderLinks.adopt_slot_data(n + 32, out, static_cast<int32_t>(size / 2), true);
      g_PageReaderLinks.pool_commit(static_cast<int32_t>(size));
      break;
    }
    case 196: ReadSpread(body); break;
    case 197: {  // text block list
      if (!body.Has(3)) break;
      const int count = static_cast<uint16_t>(body.Word());
      const int m = body.Byte();
      // Tested before SetCount, so a list that is too long leaves the present one untouched.
      if (count > kTextBlockEntries) break;
      g_TextBlockList.SetCount(count);
      // Entries are stored last first. When the record ends early, it is the low-numbered entries
      // that are not set.
      for (int i = count - 1; i >= 0 && body.Has(m + 2); --i) {
        const uint16_t id = static_cast<uint16_t>(body.Word());
        char name[65] = {};
        for (int k = 0; k < m; ++k) {
          const uint8_t c = body.Byte();
          // Name bytes after the 64th are read but not kept, so the next entry starts in the right
          // place; the zeroed array supplies the terminator.
          if (k < 64) name[k] = static_cast<char>(c);
        }
        // 0xC005 is block 5 with both flags set.
        g_TextBlockList.SetEntry(i, id & 0xFFF, (id & 0x8000) != 0, (id & 0x4000) != 0);
        g_TextBlockList.SetName(i, name);
      }
      break;
    }
    case 199: {  // logo image
      const int n = body.Word();
      if (n < 1 || n > 16 || !body.Has(16)) break;
      uint8_t head[16];
      body.Bytes(head, 16);
      const int header_length = static_cast<int>(GetLe16(head));
      const uint32_t height = GetLe16(head + 4);
      const uint32_t width = GetLe16(head + 6);
      const int64_t runs = GetLe32(head + 8);
      // A header longer than the 16 bytes known here is passed over, so the data is found after
      // it.
      if (header_length > 16) body.Skip(header_length - 16);
      const int64_t remaining = body.Remaining();
      if (remaining < 0 || runs * 2 > remaining) break;
      const int64_t size = (runs * 2 + kBlockHeaderBytes + 1) & ~int64_t{1};
      int32_t free_bytes = 0;
      uint8_t* out = g_PageReaderLinks.pool_free(&free_bytes);
      // Everything left in the record is copied, which may be more than the runs need, so the pool
      // must hold both the block and the copy.
      if (out == nullptr || free_bytes < size || free_bytes < remaining + kBlockHeaderBytes) break;
      std::memset(out, 0, kBlockHeaderBytes);
      // 500 runs give 1072 bytes with the headers, hence a length of 536 words.
      PutLe32(out + kFaceLengthField, static_cast<uint32_t>(size / 2));
      PutLe16(out + 20, height);
      PutLe32(out + kRenderingHeader, static_cast<uint32_t>(runs + 12));
      PutLe16(out + kRenderingHeader + 4, width);
      PutLe16(out + kRenderingHeader + 10, width);
      PutLe16(out + kRenderingHeader + 12, height);
      PutLe16(out + kRenderingHeader + 18, height);
      body.Bytes(out + kBlockHeaderBytes, remaining);
      // The header is built here and carries no name, so none is asked for.
      g_PageReaderLinks.adopt_slot_data(n + 32, out, static_cast<int32_t>(size / 2), false);
      g_PageReaderLinks.pool_commit(static_cast<int32_t>(size));
      break;
    }
    default: break;
  }
  // Passes over whatever the handler left, including the whole body of an unknown or refused
  // record.
  body.SkipRest();
}

// The setting codes 0-63 of the page stream.
#include <cstring>

#include "render/frame/interface_state.h"
#include "render/page/attribute_table.h"
#include "render/page/page_code_table.h"
#include "render/page/page_margins.h"
#include "render/page/page_prompt_access.h"
#include "render/page/page_reader_links.h"
#include "render/page/page_store.h"
#include "render/page/page_stream_color.h"

namespace {

// Stores the low-order byte. A byte into a prompt that takes negative values is
// sign-extended, so that a stored slant of -10 does not read back as 246 (and
// clamp to +45); other targets keep their old high byte.
int16_t WithLowByte(int16_t old, uint8_t b, bool signed_target) {
  if (signed_target) return static_cast<int8_t>(b);
  // The high byte stays: 0x1234 with byte 0x56 becomes 0x1256.
  return static_cast<int16_t>((old & 0xFF00) | b);
}

// Colour-slot pairs selected by code 60's bits 0-3.
constexpr int kSlotPairs[8][2] = {{2, 3}, {0, 1}, {4, 5}, {10, 11}, {6, 7}, {8, 9}, {12, 13}, {14, 15}};

}  // namespace

// Codes below 64 are settings driven by the table; the rest are records.
void CPageFile::ExecuteCode(int code, PageStreamState* stream) {
  if (code < kPageCodes) {
    ExecuteSettingCode(code, stream);
  } else {
    ExecuteRecord(code, stream);
  }
}

// The table entry gives two independent choices: the target says where the value goes, the kind
// says how many bytes are read and how they are converted. The bytes are read even when the value
// is dropped, because the next code starts right after them.
void CPageFile::ExecuteSettingCode(int code, PageStreamState* stream) {
  const PageCodeEntry& entry = g_PageCodeTable[code];
  // Catches values without a target, so the reading below needs no separate case for them.
  int16_t scratch = 0;
  int16_t* target = &scratch;
  bool signed_target = false;
  switch (entry.target) {
    case kTargetPrompt: {
      PromptEntry& p = PromptAt(entry.prompt);
      target = reinterpret_cast<int16_t*>(reinterpret_cast<char*>(&p) + offsetof(PromptEntry, value));
      // A prompt whose minimum is below zero takes its byte as signed.
      signed_target = p.minimum < 0;
      break;
    }
    case kTargetPagePrompt8: target = &pagePrompt8; break;
    case kTargetPageType: target = &g_PageType; break;
    default: break;
  }
  switch (entry.kind) {
    case kValueNone: return;
    case kValueByte: *target = WithLowByte(*target, stream->ReadByte(), signed_target); return;
    case kValueWord: *target = stream->ReadWord(); return;
    case kValueTwoWords:
      stream->ReadWord();
      stream->ReadWord();
      return;
    case kValueText: {
      if (entry.target == kTargetWorkingPath) {
        ReadTextLine(stream, g_WorkingPath, kPathChars);
      } else if (entry.target == kTargetPrompt && PromptAt(entry.prompt).text != nullptr) {
        ReadTextLine(stream, PromptAt(entry.prompt).text, PromptAt(entry.prompt).text_length + 1);
      } else {
        // Without a destination the text line is still read, to get past it in the stream.
        ReadTextLine(stream, nullptr, 0);
      }
      return;
    }
    case kValueVerticalByte: {
      const int v = LimitToPrompt(ScaleVertical(stream->ReadByte()), entry.prompt);
      *target = WithLowByte(*target, static_cast<uint8_t>(v), signed_target);
      return;
    }
    case kValueVerticalWord:
      *target = static_cast<int16_t>(LimitToPrompt(ScaleVertical(stream->ReadWord()), entry.prompt));
      return;
    case kValueAspectByte:
    case kValueAspectWord: {
      int32_t v = entry.kind == kValueAspectByte ? stream->ReadByte() : stream->ReadWord();
      // The factor is in 1/256: 100 at 320 gives 125. The product is taken in 64 bits so that it
      // cannot overflow. Outside a text area the value is stored unscaled and without the limit.
      if (textArea != 0) v = LimitToPrompt(static_cast<int32_t>((static_cast<int64_t>(v) * aspectFactor) / 256), entry.prompt);
      *target = static_cast<int16_t>(v);
      return;
    }
    case kValueSpecial: ExecuteSpecialCode(code, stream); return;
    default: return;
  }
}

// Numbers 0 to 15 put a logo cell at the cursor, with faces 34 to 49; higher numbers leave an
// empty cell that still takes the pending offsets. The cursor moves on even when no cell could be
// had.
void CPageFile::PlaceLogoCell(int n) {
  if (TextObject* cell = store_->GetOrAllocateTextObject(g_TextCursor.row, g_TextCursor.column)) {
    if (n < 16) {
      // SetObjectCode comes before the face is set: it replaces a face past the last typeface with
      // the current attributes, which would undo the logo face.
      store_->SetObjectCode(255, cell);
      cell->face = static_cast<uint8_t>(34 + n);
    } else {
      store_->ClearCell(cell);
    }
    cell->kern = static_cast<int16_t>(pendingKern);
    cell->verticalOffset = static_cast<int16_t>(pendingVerticalOffset);
  }
  ++g_TextCursor.column;
  // The offsets of code 11 serve one cell only.
  pendingKern = 0;
  pendingVerticalOffset = 0;
}

// Handles the codes whose data has a layout of its own. Some leave state for later codes: 27
// selects where 29 stores, 39 sets the colour format for 60, and 41 sets the left margin that 63
// counts from.
void CPageFile::ExecuteSpecialCode(int code, PageStreamState* stream) {
  switch (code) {
    case 11:
      pendingKern = ReadHorizontal(stream);
      pendingVerticalOffset = ReadVertical(stream);
      return;
    case 12: stream->ReadWord(); return;
    case 19: PlaceLogoCell(stream->ReadByte()); return;
    case 27: {
      const uint8_t b = stream->ReadByte();
      // Bits 2 and 3 are kept for code 29, bits 0 and 1 are the value. Byte 6 gives selector 4 and
      // puts 2 into prompt 39; with selector 8 or 12 the value is dropped.
      attributeSelector = b & 12;
      if (attributeSelector == 0) PromptAt(42).value = b & 3;
      if (attributeSelector == 4) PromptAt(39).value = b & 3;
      return;
    }
    case 29: {
      // Both bytes are signed and are read before the selector is looked at, so the stream stays
      // in step when neither pair of prompts takes them.
      const int a = LimitToPrompt(ScaleVertical(static_cast<int8_t>(stream->ReadByte())), 40);
      const int b = LimitToPrompt(ScaleVertical(static_cast<int8_t>(stream->ReadByte())), 41);
      if (attributeSelector == 0) {
        PromptAt(43).value = static_cast<int16_t>(a);
        PromptAt(44).value = static_cast<int16_t>(b);
      } else if (attributeSelector == 4) {
        PromptAt(40).value = static_cast<int16_t>(a);
        PromptAt(41).value = static_cast<int16_t>(b);
      }
      return;
    }
    case 39: formatCode = stream->ReadByte(); return;
    case 40: {
      int32_t* stops = store_->TabStops();
      int n = 0;
      for (; n < kTabStops; ++n) {
        const int16_t word = stream->ReadWord();
        // A zero word ends the list, so a stop of 0 cannot be stored.
        if (word == 0) break;
        stops[n] = ScaleHorizontal(word);
      }
      if (n < kTabStops) {
        for (; n < kTabStops; ++n) stops[n] = 0;
      } else {
        // A full list has not met its zero word yet: further words are dropped up to and including
        // it, 999 at most.
        for (int extra = 0; extra < 999 && stream->ReadWord() != 0; ++extra) {
        }
      }
      return;
    }
    case 41:
      g_PageMargins.top = static_cast<int16_t>(ReadVertical(stream));
      g_PageMargins.bottom = static_cast<int16_t>(ReadVertical(stream));
      g_PageMargins.left = static_cast<int16_t>(ReadHorizontal(stream));
      g_PageMargins.right = static_cast<int16_t>(ReadHorizontal(stream));
      g_PageMargins.savedTop = -1;
      return;
    case 51: {
      const PromptEntry& p = PromptAt(15);
      if (p.text == nullptr) {
        ReadTextLine(stream, nullptr, 0);
      } else if (ReadTextLine(stream, p.text, p.text_length + 1) != 0) {
        setupNameChanged = 1;
      }
      return;
    }
    case 54: {
      const uint8_t s = stream->ReadByte();
      int prompt = -1;
      int width_less = 0;
      // The first byte is either a selector below 32 or already part of the text. In the second
      // case it is put back and the text goes to prompt 31, with one character less room.
      if (s >= 32 || s == 0) {
        stream->UnreadByte();
        prompt = 31;
        width_less = 1;
      } else if (s == 1) {
        prompt = 31;
      } else if (s == 6) {
        prompt = 68;
      } else if (s == 7) {
        prompt = 65;
      } else if (s == 10) {
        // Selector 10 empties both texts and has no text line after it.
        SetPromptText(31, "");
        SetPromptText(68, "");
        return;
      }
      // Selectors without a prompt, such as 2, still have their text line read and dropped.
      if (prompt < 0 || PromptAt(prompt).text == nullptr) {
        ReadTextLine(stream, nullptr, 0);
        return;
      }
      ReadTextLine(stream, PromptAt(prompt).text, PromptAt(prompt).text_length + 1 - width_less);
      return;
    }
    case 55: {
      const PromptEntry& p = PromptAt(36);
      if (p.text == nullptr) {
        ReadTextLine(stream, nullptr, 0);
      } else if (ReadTextLine(stream, p.text, p.text_length + 1) != 0) {
        backgroundPending = 1;
      }
      return;
    }
    case 56:
    case 57:
    case 58:
    case 59: ReadFacePath(code, stream); return;
    case 60: ReadColorCode(stream); return;
    case 61: {
      const int n = stream->ReadByte();
      // The values are read only to get past them.
      for (int i = 0; i < n; ++i) ReadVertical(stream);
      return;
    }
    case 62: {
      const int n = stream->ReadByte();
      for (int i = 0; i < n; ++i) {
        const int16_t word = stream->ReadWord();
        // Only the first word is used; the others are read and dropped.
        if (i == 0) PromptAt(37).value = word;
      }
      return;
    }
    case 63: ReadLineMetrics(stream); return;
    default: return;
  }
}

// Maps a face number to a path slot by code: 56 takes -24 to -1 to slots 0 to 23, 57 takes n to n
// - 1, 58 takes 1 to 8 to slots 25 to 32, and 59 takes 1 to 16 to slots 33 to 48. A number out of
// range leaves the slot at -1 and its path is dropped.
void CPageFile::ReadFacePath(int code, PageStreamState* stream) {
  const int n = stream->ReadWord();
  int slot = -1;
  bool empty_when_changed = true;
  if (code == 56 && n >= -24 && n <= -1) slot = n + 24;
  if (code == 57 && n >= 1 && n <= kLastTypeface) {
    slot = n - 1;
    // The typeface counts as used even when its path stays the same.
    usedTypefaces[n - 1] = 1;
  }
  if (code == 58 && n >= 1 && n <= 8) {
    slot = n + 24;
    empty_when_changed = false;
  }
  if (code == 59 && n >= 1 && n <= 16) slot = n + 32;
  char* path = slot >= 0 ? g_PageReaderLinks.face_path(slot) : nullptr;
  if (path == nullptr) {
    ReadTextLine(stream, nullptr, 0);
    return;
  }
  // The face in the slot is unloaded after a nonzero read result, except for code 58.
  if (ReadTextLine(stream, path, kStreamPathChars) != 0 && empty_when_changed) g_PageReaderLinks.unload_face(slot);
}

// The flag word comes first, then four colour bytes, then opacity and fill only where their flags
// are set; otherwise they are 255 and 0. All of it is read before the destination is chosen, so a
// colour without one leaves the stream in step.
void CPageFile::ReadColorCode(PageStreamState* stream) {
  const uint16_t w = static_cast<uint16_t>(stream->ReadWord());
  uint8_t bytes[4];
  for (uint8_t& b : bytes) b = stream->ReadByte();
  TextColor color;
  color.opacity = (w & 0x4000) != 0 ? stream->ReadByte() : 255;
  color.fill = (w & 0x2000) != 0 ? stream->ReadByte() : 0;
  // With both format bits set the four bytes are YCbCr and are converted before they are stored.
  if ((formatCode & 0x30) == 0x30) {
    uint8_t converted[4];
    YCbCrToRgb(converted, bytes);
    std::memcpy(bytes, converted, 4);
  }
  std::memcpy(&color.color, bytes, 4);
  // Without the top bit the low ten bits are a palette number; 64 and above are dropped.
  if ((w & 0x8000) == 0) {
    const int n = w & 0x3FF;
    if (n < 64) g_PageReaderLinks.set_palette_color(n, color);
    return;
  }
  const int selector = w & 0xF;
  if (selector >= 8) return;
  const int first = kSlotPairs[selector][0];
  const int second = kSlotPairs[selector][1];
  // Bits 0xC0 pick the second slot of the pair and win over 0x300, which picks the first; with
  // neither, both slots get the colour. For example, 0x8041 selects pair {0, 1} and sets slot 1
  // alone.
  if ((w & 0xC0) != 0) {
    g_CurrentColors[second] = color;
  } else if ((w & 0x300) != 0) {
    g_CurrentColors[first] = color;
  } else {
    g_CurrentColors[first] = color;
    g_CurrentColors[second] = color;
  }
}

// One flag byte says which metrics follow, so the order of the reads below is the order in the
// stream. Metrics whose bit is clear keep their value.
void CPageFile::ReadLineMetrics(PageStreamState* stream) {
  const uint8_t f = stream->ReadByte();
  const bool relative = (f & 0x80) != 0;
  int row = g_TextCursor.row;
  if ((f & 0x40) != 0) {
    const int word = stream->ReadWord();
    // A relative row counts from the cursor's row: -1 at row 3 means row 2.
    row = relative ? row + word : word;
  }
  row &= 0x3FF;
  TextLine* line = GetLine(row);
  auto field = [&](uint8_t bit, int16_t& value, bool vertical) {
    if ((f & bit) == 0) return;
    const int v = vertical ? ReadVertical(stream) : ReadHorizontal(stream);
    // In relative mode an ascent of 50 with -5 read becomes 45; otherwise the value read replaces
    // it.
    value = static_cast<int16_t>(relative ? value + v : v);
  };
  int16_t tracking = line->tracking, ascent = line->ascent, space_above = line->spaceAbove;
  int16_t descent = line->descent, space_below = line->spaceBelow;
  field(0x20, tracking, false);
  field(0x10, ascent, true);
  field(0x08, space_above, true);
  field(0x04, descent, true);
  field(0x02, space_below, true);
  line->tracking = tracking;
  line->ascent = ascent;
  line->spaceAbove = space_above;
  line->descent = descent;
  line->spaceBelow = space_below;
  if ((f & 0x01) != 0) {
    const int x = ReadHorizontal(stream);
    // An absolute x counts from the left margin: 100 with a margin of 40 gives 140. A relative one
    // shifts the line's present x, so the margin is not added again.
    line->x = relative ? line->x + x : x + g_PageMargins.left;
  }
  // The old alignment and extents no longer fit the new metrics, so they are reset whatever the
  // flags say.
  line->pendingAlign = 0;
  line->extentAbove = 0;
  line->extentBelow = 0;
  line->blockId = static_cast<int16_t>(g_TextCursor.blockId);
  line->y = newLineY;
  store_->MarkLineChanged(row, 1);
}

// The page stream's top level: controls, characters, the text body and what
// follows the end of a stream.
#include <cstring>

#include "render/page/message_funnel.h"
#include "render/page/page_prompt_access.h"
#include "render/page/page_reader_links.h"
#include "render/page/page_store.h"
#include "render/page/substitution.h"

namespace {

const char kBodyMarker[] = "Pictavia \n";

void SyncSelection() {
  g_TextCursor.selectionRow = g_TextCursor.row;
  g_TextCursor.selectionColumn = g_TextCursor.column;
}

}  // namespace

// Cuts the text to text_length characters, then adds a zero, so the prompt's buffer must hold
// text_length + 1 bytes. A negative length counts as 0.
void SetPromptText(int n, const char* text) {
  PromptEntry& p = PromptAt(n);
  if (p.text == nullptr) return;
  const size_t room = p.text_length > 0 ? static_cast<size_t>(p.text_length) : 0;
  size_t length = std::strlen(text);
  if (length > room) length = room;
  std::memcpy(p.text, text, length);
  p.text[length] = 0;
}

// Decodes one character in the current mode, settling the mode first if it is undecided. The
// escape flag matters just in 8-bit mode, where byte 128 announces a high-byte-first word: 128,
// 32, 172 gives 8364.
uint16_t CPageFile::ReadCharacter(PageStreamState* stream, bool escape) {
  switch (characterMode) {
    case kModeLittle16: {
      // The low byte is read in its own statement, because C++ leaves open which operand of the |
      // is evaluated first.
      const uint8_t low = stream->ReadByte();
      return static_cast<uint16_t>(low | (stream->ReadByte() << 8));
    }
    case kModeBig16: {
      const uint8_t high = stream->ReadByte();
      return static_cast<uint16_t>((high << 8) | stream->ReadByte());
    }
    case kModeUndecided: {
      const uint8_t b = stream->ReadByte();
      if (b == 255 || b == 254) {
        const uint8_t partner = stream->ReadByte();
        // The pair 255, 254 selects little-endian and 254, 255 big-endian; the mark itself is
        // returned as code 0.
        if (partner == (b == 255 ? 254 : 255)) {
          characterMode = b == 255 ? kModeLittle16 : kModeBig16;
          return 0;
        }
        // Half a mark is an ordinary character. The mode stays undecided, so the next character is
        // tested again.
        stream->UnreadByte();
        return b;
      }
      // The mode is set before the recursive call, which therefore goes straight to the 8-bit
      // case.
      characterMode = kMode8Bit;
      stream->UnreadByte();
      return ReadCharacter(stream, escape);
    }
    default: {
      const uint8_t b = stream->ReadByte();
      if (b == 128 && escape) return static_cast<uint16_t>(stream->ReadWord());
      return b;
    }
  }
}

// Consumes input through the next 10 or 0 even when the text is too long or width is 0, which
// keeps the stream in step. A width of 5 keeps four characters, and the rest of the buffer is
// zeroed. Returns -1 if the text differs from what the buffer held, else 0.
int CPageFile::ReadTextLine(PageStreamState* stream, char* buffer, int width) {
  char text[kMaxTextLine] = {};
  const int kept = width > 0 ? (width - 1 < kMaxTextLine - 1 ? width - 1 : kMaxTextLine - 1) : 0;
  int length = 0;
  for (;;) {
    const uint8_t b = stream->ReadByte();
    if (b == 10 || b == 0) break;
    if (length < kept) text[length++] = static_cast<char>(b);
  }
  if (width <= 0) return 0;
  const bool changed = std::strncmp(buffer, text, static_cast<size_t>(width)) != 0;
  std::memset(buffer, 0, static_cast<size_t>(width));
  std::memcpy(buffer, text, static_cast<size_t>(length));
  return changed ? -1 : 0;
}

void CPageFile::AppendCharacter(uint16_t code) {
  if (TextObject* cell = store_->GetOrAllocateTextObject(g_TextCursor.row, g_TextCursor.column)) {
    cell->kern = static_cast<int16_t>(pendingKern);
    cell->verticalOffset = static_cast<int16_t>(pendingVerticalOffset);
    PromptEntry& face = PromptAt(7);
    if (face.value > kLastTypeface) face.value = kLastTypeface;
    store_->SetObjectCode(code, cell);
  }
  // The cursor advances even if no cell could be had, and the pending kern and offset are spent on
  // this one character.
  ++g_TextCursor.column;
  pendingKern = 0;
  pendingVerticalOffset = 0;
}

// Resets the parse state and the page's collected resources before reading the body, so what the
// stream sets is not wiped afterwards. A failed read returns its error code, or -1 if that is 0,
// and skips FinishStream; whatever was read by then stays in place.
int32_t CPageFile::ParseStream(PageStreamState* stream, int background, uint32_t flags) {
  if (stream == nullptr || store_ == nullptr) return -1;
  attributeSelector = 0;
  g_TextCursor.blockId = 0;
  stylesChanged = 0;
  expand = (flags & kParseKeepVariables) == 0 ? 1 : 0;
  std::memset(usedTypefaces, 0, sizeof(usedTypefaces));
  g_PageReaderLinks.clear_glyph_buffers();
  try {
    g_PageReaderLinks.clear_character_cache();
    backgroundPending = 0;
    boxesStarted = 0;
    g_PageReaderLinks.clear_color_boxes();
    setupNameChanged = 0;
    textArea = 0;
    SetPromptText(36, "");
    g_PageReaderLinks.clear_background();
    g_PageReaderLinks.reset_video_window();
    ClearSubstitutionSlots();
    for (int prompt : {37, 38, 80, 81}) SetPromptValueNotify(prompt, 0);
    SetPromptValueNotify(67, 100);
    SetPromptText(66, "");
    formatCode = 20;
    characterMode = kModeUndecided;
    pendingKern = 0;
    pendingVerticalOffset = 0;
    ReadBody(stream);
  } catch (const StreamReadFailure& failure) {
    return failure.error != 0 ? failure.error : -1;
  }
  FinishStream(background, flags);
  return 0;
}

void CPageFile::LineBreak() {
  pendingKern = 0;
  pendingVerticalOffset = 0;
  g_TextCursor.column = 0;
  // On row 1023 the row stays put while the column returns to 0, so further text overwrites that
  // row from its start.
  if (g_TextCursor.row < kPageRows - 1) ++g_TextCursor.row;
  if (TextLine* line = GetLine(g_TextCursor.row)) {
    line->blockId = static_cast<int16_t>(g_TextCursor.blockId);
    line->y = newLineY;
  }
}

// Dispatches on one raw byte at a time until it meets 26, which the stream's end filler also
// supplies, so a truncated stream still finishes. Bytes that are not controls are pushed back and
// decoded by ReadCharacter.
void CPageFile::ReadBody(PageStreamState* stream) {
  for (;;) {
    // Keeps the selection on the cursor before each item is handled.
    SyncSelection();
    const uint8_t b = stream->ReadByte();
    switch (b) {
      case kStreamEnd:
        return;
      case 1: {
        const uint8_t code = stream->ReadByte();
        // Codes of 32 and above are consumed without effect here.
        if (code < 32) ExecuteCode(code, stream);
        break;
      }
      case 10:
        // In little-endian text the line feed's zero high byte is swallowed with it; any other
        // following byte is put back.
        if (!(stream->ReadByte() == 0 && characterMode == kModeLittle16)) stream->UnreadByte();
        break;
      case 12:
        for (const char* m = kBodyMarker; *m != 0; ++m) {
          if (stream->ReadByte() != static_cast<uint8_t>(*m)) {
            // Just the byte that differs is put back. Marker bytes matched before it stay
            // consumed, and the page text is cleared either way.
            stream->UnreadByte();
            break;
          }
        }
        store_->ResetCursor();
        pendingKern = 0;
        pendingVerticalOffset = 0;
        store_->ClearTextFrom(0, 0);
        if (TextLine* line = GetLine(0)) line->blockId = 0;
        break;
      case 13: {
        uint8_t next = stream->ReadByte();
        // In little-endian text the carriage return's own high byte comes next. For 13, 0, 10, 0
        // the break happens at the first pair, and the line feed case then swallows the second.
        if (next == 0 && characterMode == kModeLittle16) next = 10;
        if (next == 10) {
          if (IsCrawlPage()) {
            // A crawl page runs its text on across lines, so a break becomes a space.
            AppendCharacter(32);
          } else {
            LineBreak();
          }
          break;
        }
        // A record line: codes and records up to the line feed; 26 ends it early.
        while (next != 10 && next != kStreamEnd) {
          if (next == 1) ExecuteCode(stream->ReadByte(), stream);
          next = stream->ReadByte();
        }
        break;
      }
      default: {
        stream->UnreadByte();
        const uint16_t code = ReadCharacter(stream, true);
        // From column 101 on, a space ends the row and is itself dropped. Unlike LineBreak, this
        // leaves the new row's block id and y as they are.
        if (code == 32 && !IsCrawlPage() && g_TextCursor.column > 100) {
          pendingKern = 0;
          pendingVerticalOffset = 0;
          g_TextCursor.column = 0;
          // Wrapped text stops on the last row, as a record line's break does.
          if (g_TextCursor.row < kPageRows - 1) ++g_TextCursor.row;
        } else {
          AppendCharacter(code);
        }
        break;
      }
    }
  }
}

// Runs after a body read without error: it homes the cursor, settles and publishes the page type,
// then loads faces and background. The type must be settled before prompts 10 and 8 are notified.
void CPageFile::FinishStream(int background, uint32_t flags) {
  g_PageReaderLinks.compact_face_memory(1);
  g_TextCursor.blockId = 0;
  g_TextCursor.row = g_PageReaderLinks.find_line_of_block(0);
  g_TextCursor.column = 0;
  SyncSelection();
  if (g_PageType != 4 && g_PageType != 5) {
    g_PageType = 0;
    pagePrompt8 = 1;
    SetPromptValueNotify(9, 150);
  }
  SetPromptValueNotify(10, g_PageType);
  SetPromptValueNotify(8, pagePrompt8);
  NotifyRefresh();
  // Leaving here skips face loading, text area placement and the background, though the prompts
  // are already up to date.
  if ((flags & kParseStopAfterPrompts) != 0 || (setupNameChanged != 0 && (flags & kParseStopOnSetupName) != 0)) return;
  for (int slot = 0; slot < kFaceSlots; ++slot) {
    const char* path = g_PageReaderLinks.face_path(slot);
    // The first slot without a path ends the scan, so later slots are not looked at.
    if (path == nullptr) break;
    const bool loaded = g_PageReaderLinks.face_has_data(slot);
    if (slot < kFirstLogoSlotNumber) {
      if (!loaded) g_PageReaderLinks.load_typeface_slot(slot, slot < kFirstTextureSlotNumber ? ".FAC" : ".TXR");
    } else if (loaded && path[0] == '[') {
      g_PageReaderLinks.reload_logo(slot);
    }
  }
  if (stylesChanged != 0) NotifyFaceLoaded(-1);
  g_PageReaderLinks.place_text_area();
  // A nonzero background argument cancels the load the stream asked for and empties its path.
  if (background != 0) {
    backgroundPending = 0;
    SetPromptText(36, "");
  }
  if (backgroundPending != 0) {
    const PromptEntry& path = PromptAt(36);
    g_PageReaderLinks.load_background(path.text != nullptr ? path.text : "", PromptAt(37).value);
    backgroundPending = 0;
  }
}

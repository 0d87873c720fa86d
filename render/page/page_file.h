// The page-file object: reads (and writes) the page stream into the page
// store, the prompts and the current attributes.
#pragma once
#include <cstdint>

#include "render/page/page_stream_state.h"
#include "render/page/text_object.h"

class CPageStore;

// ParseStream flags.
enum : uint32_t {
  kParseStopAfterPrompts = 1,  // no face loading, layout or background picture
  kParseStopOnSetupName = 2,   // stop when the page names another setup
  kParseKeepVariables = 4,     // keep substitution variables as codes; LoadPageFile reports nothing
};

// Character modes of a stream.
enum CharacterMode : int32_t { kModeUndecided = 0, kMode8Bit = 1, kModeLittle16 = 2, kModeBig16 = 3 };

class CPageFile {
 public:
  CPageFile() = default;
  virtual ~CPageFile() = default;
  CPageFile(const CPageFile&) = delete;
  CPageFile& operator=(const CPageFile&) = delete;

  void SetPageStore(CPageStore* store) { store_ = store; }
  TextLine* GetLine(int row);

  // Read paths.
  int32_t ParseStream(PageStreamState* stream, int background, uint32_t flags);
  int32_t ReadSetup(const char* path, uint32_t flags);
  int32_t ReadCurrentSetup(uint32_t flags);
  int32_t ReadCurrentPage(int quiet, uint32_t flags);

  // Writing (8-bit streams only).
  int32_t WriteSetup(const char* path);
  int32_t WritePage();
  // Writes the records a template names to an open stream; 0 or the error number.
  int32_t WriteRecords(class PageStreamWriter& out, const uint8_t* template_codes);

  // Stream primitives used by the codes and records.
  uint16_t ReadCharacter(PageStreamState* stream, bool escape);
  int32_t ScaleVertical(int32_t v) const;
  int32_t ScaleHorizontal(int32_t v) const;
  // The horizontal rule without the text area (file pixel width to ours).
  int32_t ScaleHorizontalByPixelWidth(int32_t v) const;
  int32_t ReadVertical(PageStreamState* stream) { return ScaleVertical(stream->ReadWord()); }
  int32_t ReadHorizontal(PageStreamState* stream) { return ScaleHorizontal(stream->ReadWord()); }
  // Next text line into buffer (width bytes incl. terminator; 0 skips the line).
  // -1 when the buffer's content changed, else 0.
  int ReadTextLine(PageStreamState* stream, char* buffer, int width);
  void ExecuteCode(int code, PageStreamState* stream);
  void AppendCharacter(uint16_t code);
  // Sets the text area from record 72's values.
  void SetTextArea(uint16_t file_rows, uint16_t file_columns);

 private:
  void ReadBody(PageStreamState* stream);
  void FinishStream(int background, uint32_t flags);
  void LineBreak();
  void ExecuteSettingCode(int code, PageStreamState* stream);
  void ExecuteSpecialCode(int code, PageStreamState* stream);
  void ExecuteRecord(int code, PageStreamState* stream);
  void ReadColorCode(PageStreamState* stream);
  void ReadLineMetrics(PageStreamState* stream);
  void ReadFacePath(int code, PageStreamState* stream);
  void PlaceLogoCell(int n);
  void PlaceText(const char16_t* text);

 public:

  // Reading state, reset at the start of every stream.
  CPageStore* store_ = nullptr;
  int32_t attributeSelector = 0;
  int32_t stylesChanged = 0;
  uint8_t expand = 1;
  int32_t boxesStarted = 0;
  int32_t backgroundPending = 0;
  uint8_t formatCode = 20;
  int32_t pendingVerticalOffset = 0;
  int32_t pendingKern = 0;
  int32_t newLineY = 0;        // kept across streams
  int16_t textArea = 0;        // -1 in force
  uint16_t fileTop = 0, fileBottom = 0, fileLeft = 0, fileRight = 0;
  uint16_t fileRows = 0, fileColumns = 0, fileSeventh = 0;
  uint16_t aspectFactor = 256;
  int32_t characterMode = kModeUndecided;
  int32_t setupNameChanged = 0;
  int16_t pagePrompt8 = 0;     // the page's prompt-8 value (codes 30 and 44)
  uint8_t usedTypefaces[kLastTypeface] = {};

  // Kept by ReadCurrentSetup for ClearPage.
  int16_t setupPageType = 0;
  int16_t setupPrompt8 = 0;
  int16_t setupPrompt9 = 0;
};

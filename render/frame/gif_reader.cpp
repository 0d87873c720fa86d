// GIF87a / GIF89a: screen descriptor, global and local colour tables,
// extensions skipped by their sub-blocks, LZW-coded images (interlaced or not).
// Each image is placed in turn, so the last one remains.
#include <cstring>
#include <memory>

#include "render/frame/byte_fields.h"
#include "render/frame/picture_import.h"
#include "render/frame/picture_placement.h"
#include "render/frame/picture_readers.h"
#include "render/frame/row_source.h"

namespace {

constexpr int kMaxCodes = 4096;
constexpr int kMaxCodeBits = 12;
constexpr uint8_t kExtension = 0x21;
constexpr uint8_t kImage = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr int kPrefixBlock = 128;
constexpr int kHeaderSize = 13;

struct Pass {
  int32_t first;
  int32_t step;  // 0 ends the table
};
// For 10 rows the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
constexpr Pass kInterlacedPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}, {0, 0}};
constexpr Pass kSequentialPasses[] = {{0, 1}, {0, 0}};

// Drops data sub-blocks up to and including the zero-length one.
void SkipSubBlocks() {
  for (;;) {
    uint8_t n = ImportReadByte();
    // The end mark stops the loop too, so a file cut short cannot keep it running.
    if (n == 0 || g_ImportEndMark != 0) return;
    if (ImportSkipBytes(n) != 0) return;
  }
}

// Decodes one LZW image row by row. DecodeCode unfolds a code onto stack_ and ReadRow pops pixels
// from it; what does not fit the row stays there for the next one, because strings run across row
// ends. Start must have succeeded before the first ReadRow.
class CGifRowSource : public CRowSource {
 public:
  CGifRowSource(int32_t rows, int32_t columns, const uint32_t* palette, bool interlaced)
      : CRowSource(rows, columns, palette),
        pass_(interlaced ? kInterlacedPasses : kSequentialPasses) {
    next_row_ = pass_->first;
    SettlePass();
  }

  // Reads the minimum code size; false when it is outside 1..11.
  bool Start() {
    int minimum = ImportReadByte();
    // With 11 as the maximum the first code size is at most 12 bits, so each code stays below
    // kMaxCodes and can index the tables.
    if (g_ImportEndMark != 0 || minimum < 1 || minimum > 11) return false;
    minimum_ = minimum;
    clear_ = 1 << minimum;
    end_ = clear_ + 1;
    ResetTable();
    return true;
  }

  // Gives the rows in the order the file stores them, and -1 once the passes are used up.
  int32_t NextRowIndex() override {
    if (pass_->step == 0) return -1;
    int32_t row = next_row_;
    next_row_ += pass_->step;
    if (next_row_ >= rows_) {
      ++pass_;
      next_row_ = pass_->first;
      SettlePass();
    }
    return row;
  }

  int ReadRow() override;
  // Called after placement: the rest of the image data is passed over.
  void SkipRemainingData() {
    if (!terminated_) SkipSubBlocks();
    terminated_ = true;
  }

 private:
  // Passes over passes that have no row in a low image: with 3 rows, {4, 8} is left out and {2, 4}
  // follows {0, 8}.
  void SettlePass() {
    while (pass_->step != 0 && pass_->first >= rows_) ++pass_;
    next_row_ = pass_->first;
  }
  // For minimum 8 the clear code is 256 and the end code 257, so entries start at 258 with 9-bit
  // codes and a limit of 512. previous_ at -1 makes the next code add no entry, as it has no
  // predecessor.
  void ResetTable() {
    code_size_ = minimum_ + 1;
    limit_ = clear_ * 2;
    next_free_ = clear_ + 2;
    previous_ = -1;
  }
  void Corrupt() {
    g_ImportEndMark = -1;
    end_of_data_ = true;
  }
  bool NextDataBlock();
  int ReadCode();
  void DecodeCode();

  const Pass* pass_;
  uint8_t block_[255];
  int block_length_ = 0;
  int block_pos_ = 0;
  bool end_of_data_ = false;
  bool terminated_ = false;
  uint32_t bits_ = 0;
  int bit_count_ = 0;
  int minimum_ = 0;
  int clear_ = 0;
  int end_ = 0;
  int code_size_ = 0;
  int limit_ = 0;
  int next_free_ = 0;
  int previous_ = -1;
  uint8_t first_char_ = 0;
  uint16_t prefix_[kMaxCodes];
  uint8_t suffix_[kMaxCodes];
  uint8_t stack_[kMaxCodes + 1];
  int stack_size_ = 0;
};

bool CGifRowSource::NextDataBlock() {
  block_pos_ = 0;
  block_length_ = 0;
  int n = ImportReadByte();
  if (n == 0 || g_ImportEndMark != 0) {
    // The terminator is consumed here; without this flag SkipRemainingData would read on into the
    // next block of the file.
    terminated_ = true;
    end_of_data_ = true;
    return false;
  }
  if (ImportReadBytes(block_, static_cast<size_t>(n)) != 0) {
    end_of_data_ = true;
    return false;
  }
  block_length_ = n;
  return true;
}

// Next code, least significant bit first; -1 when the data has ended.
int CGifRowSource::ReadCode() {
  while (bit_count_ < code_size_) {
    if (block_pos_ >= block_length_ && !NextDataBlock()) return -1;
    // At most 11 bits are waiting when a byte is added, so 32 bits are enough. With 9-bit codes
    // the bytes 0x00, 0x03 give 0x300: code 256, and 7 bits with value 1 stay for the next code.
    bits_ |= uint32_t{block_[block_pos_++]} << bit_count_;
    bit_count_ += 8;
  }
  int code = static_cast<int>(bits_ & ((1u << code_size_) - 1));
  bits_ >>= code_size_;
  bit_count_ -= code_size_;
  return code;
}

// Handles one code. A clear or end code leaves the stack empty, which ReadRow has to expect.
void CGifRowSource::DecodeCode() {
  int code = ReadCode();
  if (code < 0) {
    end_of_data_ = true;
    return;
  }
  if (code == clear_) {
    ResetTable();
    return;
  }
  if (code == end_) {
    SkipRemainingData();
    end_of_data_ = true;
    return;
  }
  // The highest code allowed is the entry about to be added, and that one needs a previous string
  // to build on.
  if (code > next_free_ || (code == next_free_ && previous_ < 0)) {
    Corrupt();
    return;
  }
  const int in_code = code;
  // The code names the entry this very step adds: the previous string followed by its own first
  // character. That character comes last, so it is pushed first. With minimum 2, the codes 1, 6
  // after a clear give pixel 1 and then 1, 1.
  if (code == next_free_) {
    stack_[stack_size_++] = first_char_;
    code = previous_;
  }
  // Follows the prefix chain from the last character to the first; codes below clear_ are plain
  // pixel values.
  while (code >= clear_) {
    if (stack_size_ >= kMaxCodes) {  // a chain no table can hold
      Corrupt();
      return;
    }
    stack_[stack_size_++] = suffix_[code];
    code = prefix_[code];
  }
  first_char_ = static_cast<uint8_t>(code);
  stack_[stack_size_++] = first_char_;
  // The new entry is the previous string plus the first character of this one. Once 4096 entries
  // exist the table stays as it is until a clear code.
  if (previous_ >= 0 && next_free_ < kMaxCodes) {
    prefix_[next_free_] = static_cast<uint16_t>(previous_);
    suffix_[next_free_] = first_char_;
    ++next_free_;
    // The code size grows as soon as the next free entry needs another bit: at 512 it goes from 9
    // to 10. It stays at 12 afterwards.
    if (next_free_ >= limit_ && code_size_ < kMaxCodeBits) {
      ++code_size_;
      limit_ *= 2;
    }
  }
  // The code as read, since code itself has been walked down to a single character.
  previous_ = in_code;
}

int CGifRowSource::ReadRow() {
  if (g_ImportEndMark != 0 || end_of_data_) return 0;
  uint32_t* out = row_buffer_.get();
  int32_t x = 0;
  while (x < columns_) {
    if (stack_size_ == 0) {
      DecodeCode();
      if (stack_size_ == 0) {
        if (end_of_data_) break;
        // A clear code gave no pixels but the data goes on, so another code is read.
        continue;
      }
    }
    // The stack holds the string last character first.
    while (stack_size_ > 0 && x < columns_) out[x++] = palette_[stack_[--stack_size_]];
  }
  if (x == 0) return 0;
  for (; x < columns_; ++x) out[x] = palette_[0];  // data ended inside the row
  return 1;
}

// The bytes 0x12, 0x34, 0x56 become 0x00563412; the top byte stays 0.
void BuildPalette(const uint8_t* table, uint32_t* palette) {
  for (int i = 0; i < 256; ++i, table += 3)
    palette[i] = uint32_t{table[0]} | uint32_t{table[1]} << 8 | uint32_t{table[2]} << 16;
}

// Reads a colour table of 2^(size field + 1) entries into a zeroed 768-byte area.
bool ReadColorTable(uint8_t flags, uint8_t* table) {
  std::memset(table, 0, 768);
  if ((flags & 0x80) == 0) return true;
  // The largest size field, 7, gives 256 entries or 768 bytes, which just fills the table.
  size_t entries = size_t{2} << (flags & 7);
  return ImportReadBytes(table, entries * 3) == 0;
}

int ReadImage(ImportTarget& target, int fit_mode, const uint8_t* global_table,
              bool has_global, uint8_t background) {
  uint8_t d[9];
  if (ImportReadBytes(d, sizeof d) != 0) return 2;
  ByteFields descriptor(d, sizeof d);
  const int32_t columns = descriptor.U16(4);
  const int32_t rows = descriptor.U16(6);
  const uint8_t flags = d[8];
  uint8_t local_table[768];
  if (!ReadColorTable(flags, local_table)) return 2;
  uint32_t palette[256];
  // A local table takes precedence over the global one; with neither, each index gives colour 0.
  if (flags & 0x80) {
    BuildPalette(local_table, palette);
  } else if (has_global) {
    BuildPalette(global_table, palette);
  } else {
    std::memset(palette, 0, sizeof palette);
  }

  // The source carries over 16 KB of decoding tables, so it is kept off the stack.
  auto source = std::make_unique<CGifRowSource>(rows, columns, palette, (flags & 0x40) != 0);
  if (!source->Start()) return 2;
  int result = 1;
  if (rows >= 1 && columns >= 1) {
    if (!source->IsValid()) return 3;
    result = PlaceIntoTarget(target, *source, rows, columns, palette[background], fit_mode);
  }
  // Placement may stop before the last row; the caller needs the stream to stand at the next block
  // type.
  source->SkipRemainingData();
  return result;
}

}  // namespace

int ReadGifStream(ImportTarget& target, int fit_mode) {
  uint8_t h[kHeaderSize];
  if (ImportReadBytes(h, sizeof h) != 0) return 2;
  if (h[0] == 0) {  // a 128-byte block in front of the file
    // 13 of the 128 bytes have been read as a header already, so 115 remain.
    if (ImportSkipBytes(kPrefixBlock - kHeaderSize) != 0) return 2;
    if (ImportReadBytes(h, sizeof h) != 0) return 2;
  }
  if (h[0] != 'G' || h[1] != 'I' || h[2] != 'F') return 3;
  const uint8_t screen_flags = h[10];
  const uint8_t background = h[11];
  uint8_t global_table[768];
  if (!ReadColorTable(screen_flags, global_table)) return 2;
  const bool has_global = (screen_flags & 0x80) != 0;

  bool any_image = false;
  int result = 0;
  for (;;) {
    uint8_t block = ImportReadByte();
    // An end mark met here, before the trailer, gives 2 even when an image has been placed.
    if (g_ImportEndMark != 0) return 2;
    if (block == kTrailer) break;
    if (block == kExtension) {
      ImportReadByte();  // label
      SkipSubBlocks();
    } else if (block == kImage) {
      result = ReadImage(target, fit_mode, global_table, has_global, background);
      any_image = true;
      if (result != 0) return result;
    }
    if (g_ImportEndMark < 0) return 2;
  }
  return any_image ? result : 2;
}

int ReadGifFile(const char* path, ImportTarget& target, int fit_mode) {
  return ReadImportFile(path, "GIF", target, fit_mode, ReadGifStream);
}

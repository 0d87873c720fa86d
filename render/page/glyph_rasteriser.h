// The glyph rasteriser: turns a text object into its face and edge renderings
// (RenderedCharacter blocks in the face pool, recorded in the character cache).
// Outlines are transformed into eighths of a pixel, traced into edges, scan
// converted into signed sub-row crossings, filtered by the spread and coded as
// run-lists.
#pragma once
#include <cstdint>

#include "render/page/bit_set.h"
#include "render/page/edge_profile.h"
#include "render/page/image_scaler.h"
#include "render/page/rendered_character.h"
#include "render/page/run_list.h"

struct TextObject;
struct TextLine;

// Logo renderings are built by the picture side; it registers them here.
class LogoRenderings {
 public:
  virtual ~LogoRenderings() = default;
  virtual RenderedCharacter* RenderLogo(TextObject& object) = 0;
  // packed: edge spread in bits 0-7, kind 8-15, style 16-23, size 24-31.
  virtual RenderedCharacter* RenderLogoEdge(TextObject& object, uint32_t packed, int variant) = 0;
};
void SetLogoRenderings(LogoRenderings* renderings);

// The tab stop beyond x (0 when none); registered by the layout side.
using TabStopFinder = int (*)(int x, int right_to_left);
void SetTabStopFinder(TabStopFinder finder);

// Extents of a character, raised by CharacterExtent (pixels, y up).
struct CharacterExtents {
  int16_t ascent;
  int16_t descent;
  int16_t above;
  int16_t below;
};

class CGlyphRasteriser {
 public:
  static constexpr int kCrossingEndRow = 0;
  static constexpr int kCrossingEndList = 32766;
  static constexpr int kMaxCrossings = 262144;
  static constexpr int kMaxPointValues = 65528;
  static constexpr int kMaxEdges = kMaxPointValues / 2;
  static constexpr int kMaxActiveEdges = 512;
  static constexpr int kRingRows = 28;
  static constexpr int kRowPositions = 8192;
  static constexpr int kCountPositions = 65536;
  static constexpr int32_t kFaceReserve = 11024;
  static constexpr int32_t kEdgeReserve = 31024;
  static constexpr int32_t kWriteStop = 1024;

  CGlyphRasteriser();
  virtual ~CGlyphRasteriser() = default;
  CGlyphRasteriser(const CGlyphRasteriser&) = delete;
  CGlyphRasteriser& operator=(const CGlyphRasteriser&) = delete;

  void Reset();

  int BuildCharacter(TextObject& object, int force);
  int BuildCharacter(TextObject& object, int row, int column, int force);
  RenderedCharacter* RenderCharacter(TextObject& object, int force);
  RenderedCharacter* RenderCharacterEdge(TextObject& object, int force);
  RenderedCharacter* RenderUnderline(TextObject& object, int force);
  RenderedCharacter* RenderBar(TextObject& object, int force);

  int CharacterAdvance(const TextObject& object, int x, int* vertical, int* extra, int right_to_left);
  void CharacterExtent(const TextObject& object, CharacterExtents* record, int vertical, int* position);
  // CharacterAdvance with the direction of the object's line.
  int AdvanceAt(const TextObject& object, const TextLine& line, int x, int* vertical, int* extra);

  bool SetupTransform(const TextObject& object);
  void TransformPoint(int x, int y, int* out_x, int* out_y) const;
  // box: left, top, right, bottom in outline units -> smallest and largest X and Y.
  void TransformBox(const int box[4], int* min_x, int* min_y, int* max_x, int* max_y) const;
  static void SinCos(int degrees, int* sine, int* cosine);

  // Rasterises one glyph (kind 0 face, 1 underline, 2 bar) into the crossing list.
  bool RasteriseCharacter(const TextObject& object, const uint8_t* glyph, const uint8_t* glyph_end,
                          int* advance_x, int* advance_y, int kind);
  int RasteriseString(const TextObject& object, const char16_t* text, int* advance_y, int kind);
  // Traces outline codes into edges; the edge count, or -1 when the outline is too complex.
  int TraceOutline(const uint8_t* glyph, const uint8_t* glyph_end, bool first);
  // Orders the traced edges for scanning (a negative count scans as blank); the
  // crossing list is then written when first needed.
  void PrepareScan(int edges);
  void ScanConvert(int edges);

  int32_t EncodeFaceCoverage(uint8_t* out, int32_t free_bytes, int spread);
  int32_t EncodeEdgeCoverage(uint8_t* out, int32_t free_bytes, int spread);
  void SetEdgeProfile(const TextObject& object, EdgeProfile* profile);
  void ClearEdgeProfile(const TextObject& object, EdgeProfile* profile);
  int SpreadSetup(int spread);

  // State the logo renderings share.
  CImageScaler& Scaler() { return scaler_; }
  RunDecodeState& DecodeState() { return decode_; }
  PixelRowMode& PixelMode() { return pixel_mode_; }
  uint32_t* LineBuffer() { return line_buffer_; }
  const EdgeProfile& CurrentProfile() const { return current_profile_; }
  const EdgeProfile& WorkingProfile() const { return working_profile_; }

  // Faces coded from the crossing list instead of the direct scan (the same bytes).
  void SetFacesFromCrossingList(bool on) { faces_from_list_ = on; }
  // Edges swept through the count row instead of by span unions (the same bytes).
  void SetEdgesFromCountRow(bool on) { edges_from_counts_ = on; }

  // Results of the last rasterising, for tests and measuring.
  const int16_t* Crossings() {
    EnsureCrossings();
    return crossings_;
  }
  int OriginX() const { return origin_x_; }
  int OriginY() const { return origin_y_; }
  int LargestX() const { return box_max_x_; }
  int LargestY() const { return box_max_y_; }
  bool WorkAreasEmpty() const;

 private:
  struct PhaseEntry {
    int16_t offset;
    uint8_t lead;
    uint8_t weight;
    uint16_t span;
    uint8_t tail;
  };
  // A chain (edges of one contour in a row, going down) while a face is
  // scanned: its rounded x from the current sub-row down, and what it is to the
  // spans of a sub-row (+1 start, -1 end, 0 inside) for either orientation.
  struct FaceChain {
    const int16_t* at;
    int32_t bottom;  // its last sub-row
    int8_t sign;
    int8_t role[2];
  };
  struct Edge {
    int32_t x;      // 16.16 at the current sub-row's centre
    int32_t step;   // added per sub-row downwards
    int32_t top;    // first sub-row (y of its lower side), inclusive
    int32_t bottom; // last sub-row, inclusive
    int32_t sign;
  };
  enum Variant { kFace, kEdge };

  RenderedCharacter* RenderVariant(TextObject& object, int variant, int kind);
  void AddKernel(int ring_row, int x, int sign);
  void AddKernelCells(int ring_row, int x, int sign);
  void WriteCrossings();
  void EnsureCrossings() {
    if (!crossings_ready_) WriteCrossings();
  }
  bool CanScanFaceDirectly() const;
  void StartFaceScan();
  // `sub_rows` (at most 8) sub-rows of the face into one ring row.
  template <int kCells>
  void ScanFaceRows(int write_row, int sub_rows) {
    if (phase_spread_ == 0) return ScanTwoCellRows(write_row, sub_rows);
    ScanWideFaceRows<kCells>(write_row, sub_rows);
  }
  void ScanTwoCellRows(int write_row, int sub_rows);
  void ScanTwoCellPixelRow(int write_row, int sub_rows);
  // Rows being coded: where they go and what they held.
  struct FaceRowCoding {
    uint8_t* w;
    uint8_t* limit;
    uint8_t* runs;
    int y, row_index, last_row, coded_columns;
    bool overflow;
    // The end of the row just coded (null when it did not fit: coding goes on
    // from the start so that every change is retired) and what it held; gives
    // where the next row goes.
    uint8_t* Took(uint8_t* next, int any, int coded_end) {
      if (!next) {
        overflow = true;
        return runs;
      }
      if (any) {
        last_row = row_index;
        coded_columns = coded_columns > coded_end ? coded_columns : coded_end;
      }
      return next;
    }
  };
  void CodeTwoCellFaceRows(int write_row, FaceRowCoding& coding);
  template <int kCells>
  void ScanWideFaceRows(int write_row, int sub_rows);
  int StartFaceRun(int& row, int& sub_rows);
  int FaceOrientation(int* run) const;
  bool DropEndedFaceChains(int row);
  void SortFaceChains();
  template <int kCells>
  void AddChainKernels(int16_t* ring, const int16_t* at, int sub_rows, int role, int& lo, int& hi) const;
  void AddFaceArrivals(int row);
  void UpdateFaceRoles();
  void AddContourEdges(const int32_t* points, int n, int sign);
  void EndRun(int lo, int hi, bool down);
  void CloseContourChains();
  void PutChainValues(int from, int to);
  void SetChain(int slot, int head, int tail);
  void PutRun(int slot, int lo, int hi, bool down);
  const int16_t* AccumulateSubRow(const int16_t* crossings, int write_row);
  void AccumulateEdgeRow(int write_row, int shift);
  const int16_t* AddEdgeSubRow(const int16_t* crossings, int shift, int direction);
  bool PrepareSweptSpans();
  void AddSweptRow(int write_row, int row, int shift);
  int FinishRow(int write_row);
  int RetireRow(int encode_row);
  int32_t EncodeCoverage(uint8_t* out, int32_t free_bytes, int spread, bool edge);

  // Transform.
  int64_t a_ = 0, b_ = 0, c_ = 0, d_ = 0;
  int32_t shear_ = 0;
  int32_t origin_x_ = 0, origin_y_ = 0;
  int32_t size_sign_ = 1;
  int16_t ascent_ = 0, descent_ = 0;
  int32_t design_height_ = 0;
  const TextObject* raster_object_ = nullptr;  // the crossings are of this object
  bool raster_valid_ = false;
  int advance_x_ = 0, advance_y_ = 0;

  // Tracing.
  int32_t box_max_x_ = 0, box_max_y_ = 0, box_min_y_ = 0, box_min_x_ = 0;
  bool overflow_ = false;
  int point_values_ = 0;
  int edge_count_ = 0;
  Edge edges_[kMaxEdges];
  int32_t edge_order_[kMaxEdges];
  // Chains: a contour's runs of edges going one way (the last and first run
  // joined when they go the same way), their rounded x in face_x_ from `start`.
  struct ChainStart {
    int32_t start;
    int32_t top;     // its first sub-row
    int32_t bottom;  // its last sub-row
    int32_t sign;
  };
  ChainStart chains_[kMaxEdges];  // by head edge while tracing, by top once prepared
  int chain_count_ = 0;
  int scan_chains_ = 0;  // chains ordered for scanning
  int32_t run_first_ = -1;  // first edge of the contour's open run; -1 before its first edge
  bool run_down_ = false;
  // The contour's first run, written when the contour closes, and its place in chains_.
  int32_t first_run_lo_ = 0, first_run_hi_ = 0, first_run_slot_ = -1;
  bool first_run_down_ = false;
  int64_t traced_values_ = 0;  // sub-rows of every traced edge
  int16_t crossings_[kMaxCrossings];
  int crossing_count_ = 0;
  int scan_edges_ = 0;           // edges ordered for scanning
  int64_t scan_crossings_ = 0;   // at most this many crossings plus one 0 per sub-row
  bool crossings_ready_ = false;
  bool faces_from_list_ = false;
  bool edges_from_counts_ = false;

  // Direct scanning of a face's chains, in runs of sub-rows, without the crossing list.
  FaceChain face_active_[kMaxActiveEdges];
  int face_active_count_ = 0;
  int face_next_ = 0;
  static constexpr int kNoFaceChain = -(1 << 30);
  int face_next_top_ = kNoFaceChain;    // top of the next chain to join
  int face_max_bottom_ = kNoFaceChain;  // the active chains' highest last sub-row
  int face_row_ = 0;
  int face_rows_left_ = 0;
  int face_winding_sum_ = 0;
  bool face_roles_stale_ = true;
  // The rounded x of every chain's sub-rows, written as it is traced (at most
  // scan_crossings_, and room for reading eight and writing sixteen at a time).
  int16_t face_x_[kMaxCrossings + 16] = {};
  int face_x_used_ = 0;

  // Coverage.
  PhaseEntry phase_[8] = {};
  int phase_spread_ = -1;  // the spread row the phase and kernel tables were built for
  static constexpr int kMaxKernelCells = 16;
  int16_t kernel_cells_[8][kMaxKernelCells] = {};  // phase i's kernel from pixel offset phase_[i].offset on
  int kernel_width_ = 0;
  // Phase i's kernel placed 0 or 1 pixel right of a base column, phase_[i].offset
  // included: the base is the crossing's pixel plus the smallest offset.
  static constexpr int kPlacedCells = 24;  // kMaxKernelCells + 2, in whole lanes of 8
  int16_t placed_cells_[8][2][kPlacedCells] = {};
  int kernel_min_offset_ = 0;
  int16_t counts_[kCountPositions] = {};
  BitSet count_marks_;
  int16_t accumulators_[kRowPositions] = {};
  int16_t ring_[kRingRows + 1][kRowPositions] = {};
  // Columns [lo, hi) outside which a ring row, or the accumulators, hold only 0.
  struct ColumnRange {
    int32_t lo = kRowPositions, hi = 0;
    void Widen(int32_t from, int32_t to) {
      if (from < lo) lo = from;
      if (to > hi) hi = to;
    }
    void Empty() { *this = ColumnRange(); }
  };
  ColumnRange ring_range_[kRingRows + 1];
  ColumnRange acc_range_;
  int ring_rows_ = kRingRows;  // rows the ring cycles through for this rendering

  EdgeProfile working_profile_ = kDefaultEdgeProfile;
  EdgeProfile current_profile_ = kDefaultEdgeProfile;
  EdgeProfile second_profile_ = kDefaultEdgeProfile;

  CImageScaler scaler_;
  RunDecodeState decode_;
  PixelRowMode pixel_mode_;
  uint32_t line_buffer_[kRunLineBufferPixels] = {};
};

// Inline: tracing calls it for every outline point.
inline void CGlyphRasteriser::TransformPoint(int x, int y, int* out_x, int* out_y) const {
  const int64_t sx = x + ((int64_t(shear_) * y) >> 15);
  *out_x = int(((sx * a_ + int64_t(y) * b_) >> 8) + origin_x_);
  *out_y = int(int16_t(((int64_t(y) * d_ + sx * c_) >> 8) + origin_y_));
}

extern CGlyphRasteriser g_GlyphRasteriser;

void ResetGlyphRasteriser();

// Box blur of 8-bit coverage rows (levels 0..128) fed one row after another:
// running sums across and down, so every pixel costs the same whatever the
// width. Used by logo edges and the video window's border.
#pragma once
#include <cstdint>

class CBoxBlur {
 public:
  static constexpr int kMaxWidth = 12;
  static constexpr int kRowPixels = 1324;

  // Prepares a blur of width w (at most 12); below 3 the blur is off. Returns the radius.
  int InitBlur(int width);
  // Blurs one row in place; rows must come in order. Nothing while off.
  void BlurRow(int count, uint8_t* row);

  bool Enabled() const { return enabled_; }
  int Radius() const { return radius_; }
  int Scale() const { return scale_; }
  int HorizontalLength() const { return n_; }
  int VerticalLength() const { return m_; }

 private:
  bool enabled_ = false;
  int radius_ = 0;
  int n_ = 0;
  int m_ = 0;
  bool odd_ = false;
  int current_ = 1;  // history row 1..m
  uint16_t scale_ = 0;
  uint16_t totals_[kRowPixels] = {};
  uint16_t history_[kMaxWidth + 1][kRowPixels] = {};
};

extern CBoxBlur g_GlyphBlur;

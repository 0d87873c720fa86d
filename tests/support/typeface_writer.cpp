/*
 * Encodes typeface and texture files byte by byte from specs and writes byte vectors to disk.
 * BuildTypeface lays out a header, an optional page index, the glyph tables and then the glyph
 * records, whose outlines come from EncodeOutline or are given raw. Offsets are stored in 2-byte
 * units, so Align2 has to run before a position that may be odd is recorded.
 */
#include "support/typeface_writer.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace testing_support {
namespace {

// Values from -112 to 111 take one byte, 0 to 223. Others take two, the first being 224 to 239 as
// long as v lies in -2048..2047, which keeps clear of the command bytes from 240 up. 300 becomes
// 233, 44.
void PutNumber(std::vector<uint8_t>& out, int v) {
  if (v >= -112 && v <= 111) {
    out.push_back(uint8_t(v + 112));
  } else {
    out.push_back(uint8_t((v >> 8) + 232));
    out.push_back(uint8_t(v & 255));
  }
}

// A relative step, split while either part leaves -2048..2047.
void PutStep(std::vector<uint8_t>& out, int dx, int dy) {
  if (dx < -2048 || dx > 2047 || dy < -2048 || dy > 2047) {
    PutStep(out, dx / 2, dy / 2);
    // Subtracting the first half keeps odd distances exact: 5001 splits into 2500 and 2501, and
    // each is split again.
    PutStep(out, dx - dx / 2, dy - dy / 2);
    return;
  }
  PutNumber(out, dx);
  PutNumber(out, dy);
}

void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = uint8_t(v);
  out[at + 1] = uint8_t(v >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

void Align2(std::vector<uint8_t>& out) {
  if (out.size() & 1) out.push_back(0);
}

}  // namespace

std::vector<uint8_t> EncodeOutline(const std::vector<Contour>& contours) {
  std::vector<uint8_t> out;
  for (const Contour& c : contours) {
    if (c.empty()) continue;
    out.push_back(241);
    out.push_back(244);
    PutNumber(out, 0);
    PutNumber(out, 0);
    out.push_back(245);
    PutStep(out, c[0].first, c[0].second);
    out.push_back(247);
    // The last round wraps to the first point and closes the contour; a step of zero length is
    // left out.
    for (size_t i = 1; i <= c.size(); ++i) {
      const OutlinePoint& from = c[i - 1];
      const OutlinePoint& to = c[i % c.size()];
      if (to != from) PutStep(out, to.first - from.first, to.second - from.second);
    }
  }
  out.push_back(240);
  out.push_back(240);
  return out;
}

std::vector<uint8_t> BuildTypeface(const TypefaceSpec& spec) {
  std::vector<uint8_t> out(48, 0);
  std::memcpy(out.data(), spec.name.data(), std::min<size_t>(spec.name.size(), 16));
  Put16(out, 20, spec.design_height);
  Put16(out, 22, spec.paged ? 1 : 0);

  // Glyphs by page (high byte) and low byte; a later glyph of one slot wins.
  std::map<int, std::map<int, const OutlineGlyph*>> pages;
  for (const OutlineGlyph& g : spec.glyphs) pages[spec.paged ? g.code >> 8 : 0][g.code & 255] = &g;

  size_t page_index = 0;
  if (spec.paged) {
    page_index = out.size();
    Put32(out, 24, uint32_t(page_index / 2));
    out.resize(out.size() + 1024, 0);
  }
  // All tables are placed before any glyph, 256 entries of 4 bytes each. An entry stays zero when
  // its code has no glyph.
  std::map<int, size_t> tables;
  for (auto& [page, glyphs] : pages) {
    tables[page] = out.size();
    if (spec.paged) Put32(out, page_index + 4 * page, uint32_t(out.size() / 2));
    out.resize(out.size() + 1024, 0);
  }
  for (auto& [page, glyphs] : pages) {
    for (auto& [low, g] : glyphs) {
      Align2(out);
      Put32(out, tables[page] + 4 * low, uint32_t(out.size() / 2));
      std::vector<uint8_t> outline = g->raw_outline.empty() ? EncodeOutline(g->contours) : g->raw_outline;
      size_t at = out.size();
      out.resize(at + 16, 0);
      // The length is in 2-byte units, rounded up; the next Align2 supplies the padding byte for
      // an odd outline.
      Put16(out, at + 0, uint16_t((outline.size() + 1) / 2));
      Put16(out, at + 2, uint16_t(g->advance));
      Put16(out, at + 4, uint16_t(g->left));
      Put16(out, at + 6, uint16_t(g->right));
      Put16(out, at + 10, uint16_t(g->bottom));
      Put16(out, at + 12, uint16_t(g->top));
      out.insert(out.end(), outline.begin(), outline.end());
    }
  }
  if (!spec.long_name.empty()) {
    Align2(out);
    Put32(out, 32, uint32_t(out.size() / 2));
    out.insert(out.end(), spec.long_name.begin(), spec.long_name.end());
    out.push_back(0);
  }
  Align2(out);
  // The total size is known only now, after the final alignment.
  Put32(out, 16, uint32_t(out.size() / 2));
  return out;
}

std::vector<uint8_t> BuildTexture(int columns, int rows, bool four_bytes, const std::vector<uint32_t>& pixels,
                                  bool mirror_x, bool mirror_y) {
  std::vector<uint8_t> out(68, 0);
  out[46] = four_bytes ? 1 : 0;
  Put16(out, 52, uint16_t(columns));
  Put16(out, 54, uint16_t(rows));
  Put16(out, 58, mirror_x ? 1 : 0);
  Put16(out, 62, mirror_y ? 1 : 0);
  for (int i = 0; i < columns * rows; ++i) {
    uint32_t p = i < int(pixels.size()) ? pixels[i] : 0;
    for (int b = 0; b < (four_bytes ? 4 : 3); ++b) out.push_back(uint8_t(p >> (8 * b)));
  }
  out.push_back(0);
  Align2(out);
  Put32(out, 16, uint32_t(out.size() / 2));
  return out;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write, and a failed flush
  // also counts as failure.
  return std::fclose(f) == 0 && ok;
}

}  // namespace testing_support

// Character lookups for right-to-left ordering and Arabic shaping.
#pragma once
#include <cstdint>

// Bidirectional class numbers: 1 L, 2 LRE, 3 LRO, 4 R, 5 AL, 6 RLE, 7 RLO,
// 8 PDF, 9 EN, 10 ES, 11 ET, 12 AN, 13 CS, 14 NSM, 15 BN, 16 B, 17 S, 18 WS,
// 19 ON; 0 for code points without an entry of their own.
enum : int {
  kLeftToRight = 0,
  kRightToLeft = 1,
  kNeutral = 2,
};

// Contextual form indexes.
enum : int {
  kFormIsolated = 0,
  kFormFinal = 1,
  kFormMedial = 2,
  kFormInitial = 3,
};

int CodeBidiClass(uint16_t code);
int CodeDirection(uint16_t code);
// 0 none, 1 joins the preceding character only, 2 both sides, 3 the following only.
int CodeJoiningType(uint16_t code);
// The presentation form of `code` in form `form` (0-3); 0 when it has none.
uint16_t PresentationFormOf(uint16_t code, int form);
// The code to draw: the presentation form, or the code itself when it has none.
uint16_t ShapedCode(uint16_t code, int form);

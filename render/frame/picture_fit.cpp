/*
 * Works out from sizes alone, without touching pixels, how far a picture is halved and how it is
 * then placed. The high byte of the fit mode picks the path: halving each axis on its own, fitting
 * to the screen, asking first, or halving both axes together. The low byte is the placement unless
 * the chosen path replaces it. Halving only brings the picture near the target size; the remaining
 * scaling is left to the caller.
 */
#include "render/frame/picture_fit.h"

#include "render/frame/picture_import.h"
#include "render/page/message_funnel.h"

const char kScaleQuestion[] = "Graphic is larger than screen\nDo you want to scale the Graphic?";
const char kAspectQuestion[] =
    "Graphic does not have the same\naspect ratio as the screen\n\nDo you want to Preserve the "
    "Aspect Ratio?";

namespace {

// Shown directly, not through the message funnel: it asks even while the
// library's message boxes are disabled.
bool AskYes(const char* question) {
  return ShowPlatformBox("Warning", question, kBoxYesNo | kBoxIconQuestion) == kAnswerYes;
}

// 3 (full height) when the picture is relatively taller than the target,
// 0x18 (full width) when wider, `equal` otherwise.
int FitByShape(const ImportFit& f, int64_t target_rows, int64_t target_columns, int equal) {
  // Cross-multiplying compares the two shapes without division: 400 rows by 300 columns on a 480
  // by 640 target gives 256000 against 144000, so full height.
  int64_t a = f.rows * target_columns;
  int64_t b = f.columns * target_rows;
  return a > b ? kFitFullHeight : a < b ? kFitFullWidth : equal;
}

// Each axis stops below twice its target: 1000 rows for a target of 240 go to 500, then 250, a
// shift of 2. The axes may end with different shifts.
void HalveApart(ImportFit& f, int64_t target_rows, int64_t target_columns) {
  while (f.rows > 1 && f.rows >= 2 * target_rows) {
    f.rows >>= 1;
    ++f.row_shift;
  }
  while (f.columns > 1 && f.columns >= 2 * target_columns) {
    f.columns >>= 1;
    ++f.column_shift;
  }
}

void HalveTogether(ImportFit& f) {
  f.rows = f.rows >> 1 > 0 ? f.rows >> 1 : 1;
  f.columns = f.columns >> 1 > 0 ? f.columns >> 1 : 1;
  ++f.row_shift;
  ++f.column_shift;
}

void FitToScreen(ImportFit& f, int64_t target_rows, int64_t target_columns) {
  HalveApart(f, target_rows, target_columns);
  f.placement = kFitStretch;
  // A picture close to 3:4 is stretched without a question, even when the target has another
  // shape.
  if (IsSameAspect(f.rows, f.columns, target_rows, target_columns) ||
      IsSameAspect(f.rows, f.columns, 3, 4))
    return;
  if (AskYes(kAspectQuestion)) f.placement = FitByShape(f, target_rows, target_columns, kFitFullWidth);
}

void AskToScale(ImportFit& f, int64_t target_rows, int64_t target_columns) {
  if ((f.rows > target_rows || f.columns > target_columns) && AskYes(kScaleQuestion))
    FitToScreen(f, target_rows, target_columns);
}

}  // namespace

ImportFit DecideImportFit(int64_t rows, int64_t columns, int64_t target_rows,
                          int64_t target_columns, int fit_mode) {
  ImportFit f;
  f.rows = rows;
  f.columns = columns;
  f.placement = fit_mode & 0xff;
  // The loops of kind 4 have no lower stop of their own: with a target of 0 they would never end,
  // because HalveTogether holds the size at 1.
  if (target_rows < 1) target_rows = 1;
  if (target_columns < 1) target_columns = 1;
  switch (fit_mode >> 8) {
    case 0:
      HalveApart(f, target_rows, target_columns);
      break;
    case 1:
      FitToScreen(f, target_rows, target_columns);
      break;
    case 2:
      AskToScale(f, target_rows, target_columns);
      break;
    case 3:
      f.placement = kFitTileBoth;
      AskToScale(f, target_rows, target_columns);
      break;
    case 4:
      if (f.rows > target_rows || f.columns > target_columns) {
        while (f.rows >= 2 * target_rows) HalveTogether(f);
        while (f.columns >= 2 * target_columns) HalveTogether(f);
        f.placement = FitByShape(f, target_rows, target_columns, kFitStretch);
      }
      break;
    default:
      break;
  }
  return f;
}

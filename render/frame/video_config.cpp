/*
 * Settles the frame size, pixel width and screen ratio that rendering uses, and keeps them in a
 * profile file. ReadVideoFormat takes the size from its caller or, if either dimension is 0, from
 * the file, and publishes the result in globals. RunVideoFormatDialog only writes new settings to
 * the file; the globals change when ReadVideoFormat next runs.
 */
#include "render/frame/video_config.h"

#include <cstdio>
#include <string>

#include "platform/profile.h"
#include "render/frame/interface_state.h"
#include "render/frame/video_format.h"
#include "render/page/message_funnel.h"

namespace {

constexpr char kSection[] = "VIDEO_FORMAT";

std::string InFolder(const char* folder, const char* name) { return std::string(folder) + "\\" + name; }

int32_t ReadInt(const std::string& path, const char* key, int32_t fallback) {
  return static_cast<int32_t>(pf::ProfileGetInt(kSection, key, fallback, path.c_str()));
}

void WriteInt(const std::string& path, const char* key, int32_t value) {
  pf::ProfileWriteString(kSection, key, std::to_string(value).c_str(), path.c_str());
}

int32_t LimitToFrame(int32_t v, int32_t limit) {
  return static_cast<uint32_t>(v) > static_cast<uint32_t>(limit) ? limit : v;
}

}  // namespace

// Matches the formula in RunVideoFormatDialog for these sizes: 576 * 64 / (720 * 3) = 17 and 480 *
// 64 / 2160 = 14, both rounded down.
int32_t DefaultPixelWidth(int32_t lines, int32_t columns) {
  if (columns == 720) {
    if (lines >= 480 && lines <= 486) return 14;
    if (lines == 576) return 17;
  }
  return 16;
}

// Returns false only when the requested size is too large; the error text is then set and the
// globals keep their former values.
bool ReadVideoFormat(const char* folder, int32_t lines, int32_t columns, int32_t pixel_width) {
  std::string path = InFolder(folder, "CONFIGURATION.DAT");
  // The second file is used only when the first lacks a nonzero INITIALIZED, so the defaults
  // written below can only land in the second.
  if (ReadInt(path, "INITIALIZED", 0) == 0) path = InFolder(folder, "SCRIVENT.CFG");

  if (lines != 0 && columns != 0) {
    // Compared as unsigned, so a negative dimension is refused as too large.
    if (static_cast<uint32_t>(lines) > kMaxFrameLines || static_cast<uint32_t>(columns) > kMaxFrameColumns) {
      std::snprintf(g_InitErrorText, sizeof g_InitErrorText,
                    "You have requested image dimensions\nof %d by %d pixels.\n\nThe maximum image "
                    "dimensions supported\nby the Corvanne Graphics Rendering Library\nis %d by %d pixels.",
                    static_cast<int>(columns), static_cast<int>(lines), kMaxFrameColumns, kMaxFrameLines);
      return false;
    }
  } else {
    if (ReadInt(path, "INITIALIZED", 0) == 0) {
      pf::ProfileWriteString(kSection, "INITIALIZED", "1", path.c_str());
      pf::ProfileWriteString(kSection, "VERT_RES", "576", path.c_str());
      pf::ProfileWriteString(kSection, "HORZ_RES", "720", path.c_str());
      pf::ProfileWriteString(kSection, "PIXEL_WIDTH", "17", path.c_str());
      pf::ProfileWriteString(kSection, "SCREEN_RATIO", "12", path.c_str());
    }
    lines = ReadInt(path, "VERT_RES", 576);
    columns = ReadInt(path, "HORZ_RES", 720);
    pixel_width = ReadInt(path, "PIXEL_WIDTH", 17);
    // The value read so far is the fallback, so a MAX_ key overrides the plain one only where it
    // exists.
    lines = ReadInt(path, "MAX_VERTICAL", lines);
    columns = ReadInt(path, "MAX_HORIZONAL", columns);
  }
  g_ScreenRatio = ReadInt(path, "SCREEN_RATIO", 12);
  lines = LimitToFrame(lines, kMaxFrameLines);
  columns = LimitToFrame(columns, kMaxFrameColumns);
  // A frame needs at least one line and one column; a file's zero or negative
  // size takes the default format.
  if (lines <= 0 || columns <= 0) {
    lines = 576;
    columns = 720;
  }
  // Reached with zero when the caller gives a size but no pixel width.
  if (pixel_width <= 0) pixel_width = DefaultPixelWidth(lines, columns);
  g_ScreenLines = lines;
  g_ScreenColumns = columns;
  g_PixelWidth = pixel_width;
  return true;
}

// Returns 0 whatever the user answers, so the caller cannot go on with the larger frame in this
// run. Columns must not be zero, as both branches below divide by it.
int32_t RunVideoFormatDialog(const char* folder, int32_t rows, int32_t columns) {
  char text[512];
  std::snprintf(text, sizeof text,
                "Configuration Error\n\nYou are attempting to render a frame\nthat has the of dimensions %d by "
                "%d.\n\nScrivent is currently configured to\nrender a maximum frame size of:\n%d by %d.\n\nWould "
                "you like to configure Scrivent\nso that it can render frames that are\nthis size?",
                static_cast<int>(columns), static_cast<int>(rows), static_cast<int>(g_ScreenColumns),
                static_cast<int>(g_ScreenLines));
  if (ShowPlatformBox("Scrivent Configuration error", text, kBoxYesNo | kBoxIconQuestion) != kAnswerYes) return 0;

  std::string path = InFolder(folder, "Configuration.dat");
  int32_t ratio = 12;
  int32_t pixel_width = 16;
  if (rows >= 1024) {
    // Height in sixteenths of the width: 1080 rows by 1920 columns give 9. Smaller frames keep
    // ratio 12 and adjust the pixel width instead, so 480 by 640 gives 16.
    ratio = rows * 16 / columns;
  } else {
    pixel_width = rows * 64 / (columns * 3);
  }
  WriteInt(path, "VERT_RES", rows);
  WriteInt(path, "HORZ_RES", columns);
  WriteInt(path, "SCREEN_RATIO", ratio);
  WriteInt(path, "PIXEL_WIDTH", pixel_width);
  // Without this mark ReadVideoFormat would pass over the file and use the other one.
  pf::ProfileWriteString(kSection, "INITIALIZED", "1", path.c_str());
  pf::ProfileWriteString(kSection, "CHANGED", "1", path.c_str());
  ShowPlatformBox("Scrivent Configuration changed",
                  "Exit the program and start\nScrivent by itself in order\nto apply the changes to the\nconfiguartion.",
                  kBoxOk | kBoxIconStop);
  return 0;
}

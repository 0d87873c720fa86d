// What the page stream reader reaches in parts of the renderer built beside
// it: faces, the character cache, colour boxes, the video window, the page
// palette, styles, the background picture and the text-area layout. Their
// owners register real functions; the defaults keep the reader working on an
// engine without those parts (nothing loaded, nothing drawn).
#pragma once
#include <cstdint>

#include "render/page/text_object.h"

constexpr int kFaceSlots = 49;
constexpr int kFirstTextureSlotNumber = 25;
constexpr int kFirstLogoSlotNumber = 33;

// A box of a page stream, in screen rows and columns (inclusive).
struct PageBoxSpec {
  int32_t top, bottom, left, right;
  TextColor topLeft, topRight, bottomLeft, bottomRight;
};

// The video window of record 73.
struct PageVideoWindowSpec {
  int32_t mode;        // low two bits: 0 off, 1 window, 2 full screen
  int32_t keepAspect;
  int32_t top, bottom, left, right;
};

struct PageReaderLinks {
  // Character cache and glyph rasteriser.
  void (*clear_character_cache)();
  void (*clear_glyph_buffers)();
  void (*compact_face_memory)(int flags);
  // Path buffer (260 bytes) of face slot 0..48; null when the face memory is absent.
  char* (*face_path)(int slot);
  bool (*face_has_data)(int slot);
  void (*unload_face)(int slot);      // data, length and name cleared
  void (*unload_logos)();
  void (*load_typeface_slot)(int slot, const char* extension);
  void (*reload_logo)(int slot);      // a bracketed logo path read again as a picture
  // The face pool's free space; null when there is none. commit moves the
  // free pointer past `bytes` written there.
  uint8_t* (*pool_free)(int32_t* free_bytes);
  void (*pool_commit)(int32_t bytes);
  // Takes slot data placed in the pool: length in words, face name from the header when asked.
  void (*adopt_slot_data)(int slot, uint8_t* data, int32_t words, bool name_from_header);

  // Colour boxes and the video window.
  void (*clear_color_boxes)();
  int (*color_box_count)();
  void (*add_color_box)(const PageBoxSpec& box);
  void (*reset_video_window)();
  void (*set_video_window)(const PageVideoWindowSpec& window);
  void (*set_video_window_values)(const int16_t values[4]);
  void (*set_video_window_colors)(const TextColor& first, const TextColor& second);
  // Page palette entry 0..63.
  void (*set_palette_color)(int index, const TextColor& color);
  // Style n (0 default, 1-60) takes the current attributes.
  void (*capture_style)(int n);

  // Background picture.
  void (*clear_background)();
  void (*load_background)(const char* path, int fit_mode);

  // Layout and settings after a stream.
  void (*place_text_area)();
  void (*resolve_setup_directories)();
  void (*refresh_row_states)();
  int (*find_line_of_block)(int block_id);

  // For the writer: a slot's pool data and its length in words (null when empty),
  // style n (0 default, 1-60) and page palette entry n.
  const uint8_t* (*face_data)(int slot, int32_t* words);
  TextObject* (*style_object)(int n);
  TextColor (*palette_color)(int n);
};

extern PageReaderLinks g_PageReaderLinks;

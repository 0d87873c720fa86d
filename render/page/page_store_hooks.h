// Calls from the page store into parts of the renderer built beside it.
// Their owners register real functions; until then the defaults below do the
// least that keeps the store consistent.
#pragma once
#include <cstdint>

struct BidiOrder;

struct PageStoreHooks {
  // Drops a character-cache entry (cells keep only its number).
  void (*drop_cache_entry)(uint16_t entry);
  // Marks logo n (1-16) unloaded: its face slot's pool data reference becomes 0.
  void (*release_logo)(int logo);
  // Lays out the lines of a text block from a row (block -1: every block).
  void (*layout_lines)(int row, int block_id);
  // Marks every frame row for redraw and the lines from `row` on changed.
  void (*invalidate_all_rows)(int row);
  // Brings the output's row states up to date.
  void (*update_all_row_states)();
  // Makes `order` describe `row`; returns the logical column of a visual one.
  int (*map_visual_column)(BidiOrder* order, int row, int column);
  // Inserts a character cell at the cursor (the editor's insertion); may be null.
  void (*insert_character)(uint16_t code);
  // Makes a text object the current attributes, without notification.
  void (*set_current_attributes)(const struct TextObject& object);
};

// The default of set_current_attributes: slots 0, 1 and 4-9 and the prompts
// that mirror the object's fields.
void RestoreCurrentAttributes(const struct TextObject& object);

extern PageStoreHooks g_PageStoreHooks;

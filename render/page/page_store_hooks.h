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
};

extern PageStoreHooks g_PageStoreHooks;

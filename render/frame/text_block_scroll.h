// Moving the rows of a text block by a signed count.
#pragma once

// n > 0 moves rows first.. of `block` (-1 all) down, n < 0 up; then `line` is
// marked changed and the output frame takes over the row states.
void ScrollTextBlock(int first, int n, int line, int block);

// Placing a whole text block between the top and bottom margins by its drawn rows.
#pragma once

// Centred between the margins (not on roll pages); drawn top at the top
// margin; drawn bottom at the bottom margin. A block without cells stays.
void CentreBlockVertically(int block_id);
void AlignBlockTop(int block_id);
void AlignBlockBottom(int block_id);

/*
 * Defines the shared block list, whose count starts at 1.
 */
#include "render/page/text_block_list.h"

CTextBlockList g_TextBlockList;

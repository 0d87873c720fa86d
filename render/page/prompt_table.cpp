/*
 * Holds the starting state of the numbered prompts, the writable buffers their texts live in, and
 * the accessors for both. An entry's position in the table is its prompt number, so rows must not
 * be reordered or dropped. The accessors go through g_Prompts and not the table itself, so they
 * follow that pointer wherever it is set. Setting a value ends in NotifyPromptChanged, and the
 * clamping setter gets there through the plain one.
 */
#include "render/page/prompt_table.h"

#include "render/page/message_funnel.h"

namespace {

// Text buffers. Some prompts share one buffer, so writing one text changes the others.
char t0[5] = " 032";
char t1[4] = "100";
// The texts of signed entries start with a blank where a minus sign can stand: the lowest value
// here, -45, fills all three characters.
char t2[4] = " 00";
char t3[5] = " 000";
// The array is one longer than the entry's text length, 21 for 20, to hold the terminator. Change
// the two together.
char t4[21] = "NONE";
char t5[12] = "LOWER RIGHT";
char t6[3] = "2";
char t7[17] = "";
char t8[5] = "30";
char t9[5] = "600";
char t10[21] = "WIPE TOP TO BOTTOM";
// Sized as kPromptPathLength plus the terminator.
char t11[264], t12[264], t13[264], t14[264], t15[264];
char t16[10] = "OVERWRITE";
char t17[4], t18[4], t19[4], t20[4];
char t21[3], t22[4], t23[4], t24[4], t25[4], t26[4], t27[4], t28[4];
char t29[2] = "1";
char t30[2] = "1";
char t31[264], t32[264], t33[264], t34[264], t35[264];
char t36[257];
// Only the text is shared; each of these prompts keeps its own value. After a text is written for
// prompt 46, prompt 37 shows it too.
char shared_37[5];      // 37 and 46-53
char t38[5];
char shared_39[5];      // 39 and 42
char shared_40[5];      // 40, 41, 43 and 44
char t45[5];
// Prompts 54-64, 67 and 69-81 have no buffer: their text pointer in the table is null and their
// text length 0.
char t65[264], t66[264], t68[264];

}  // namespace

// value, text length, maximum, minimum, kind, text, changed word
PromptEntry g_PromptTable[kPromptCount] = {
    {32, 4, 600, -600, 1, t0, 1},
    {100, 3, 500, 10, 2, t1, 1},
    {0, 3, 45, -45, 1, t2, 1},
    {0, 4, 360, -360, 1, t3, 1},
    {0, 20, 10, 0, 5, t4, 1},
    {0, 11, 16, 0, 4, t5, 1},
    {2, 2, 99, 0, 2, t6, 1},
    {1, 16, 10, 1, 8, t7, 1},
    {30, 4, 9999, 10, 2, t8, 0},
    {600, 4, 9999, 10, 2, t9, 0},
    {6, 20, 0, 0, 3, t10, 0},
    {0, 263, 0, 0, 0, t11, 0},
    {0, 263, 0, 0, 9, t12, 0},
    {0, 263, 0, 0, 9, t13, 0},
    {0, 263, 0, 0, 0, t14, 0},
    {7, 263, 3, 0, 0, t15, 0},
    {0, 9, 9, 0, 10, t16, 5},
    {0, 3, 3, 0, 6, t17, 5},
    {0, 3, 3, 0, 6, t18, 1},
    {0, 3, 3, 0, 6, t19, 1},
    {0, 3, 3, 0, 6, t20, 1},
    {1, 2, 10, 1, 2, t21, 1},
    {0, 3, 3, 0, 6, t22, 5},
    {48, 3, 256, 1, 2, t23, 1},
    {100, 3, 200, 10, 2, t24, 1},
    {0, 3, 400, -40, 2, t25, 1},
    {0, 3, 255, 0, 2, t26, 1},
    {0, 3, 255, 0, 2, t27, 1},
    {0, 3, 600, 0, 2, t28, 1},
    {1, 1, 12, 1, 2, t29, 0},
    {1, 1, 12, 1, 2, t30, 0},
    {0, 263, 0, 0, 9, t31, 0},
    {0, 263, 0, 0, 9, t32, 0},
    {0, 263, 0, 0, 9, t33, 0},
    {0, 263, 0, 0, 9, t34, 0},
    {0, 263, 0, 0, 9, t35, 0},
    {0, 256, 0, 0, 0, t36, 0},
    {0, 4, 32767, 0, 2, shared_37, 0},
    {0, 4, 127, -127, 1, t38, 0},
    {0, 4, 255, 0, 2, shared_39, 0},
    {0, 4, 100, -100, 1, shared_40, 0},
    {0, 4, 100, -100, 1, shared_40, 0},
    {0, 4, 255, 0, 2, shared_39, 0},
    {0, 4, 100, -100, 1, shared_40, 0},
    {0, 4, 100, -100, 1, shared_40, 0},
    {0, 4, 999, 0, 2, t45, 0},
    {0, 4, 255, 0, 6, shared_37, 0},
    {0, 4, 255, 0, 6, shared_37, 0},
    {0, 4, 255, 0, 6, shared_37, 0},
    {0, 4, 255, 0, 6, shared_37, 0},
    {0, 4, 255, 0, 6, shared_37, 0},
    {0, 4, 255, 0, 6, shared_37, 0},
    {0, 4, 255, 0, 6, shared_37, 0},
    {0, 4, 255, 0, 6, shared_37, 0},
    {0, 0, 16, 0, 2, nullptr, 1},
    {0, 0, 16, 0, 2, nullptr, 1},
    {4, 0, 99, 0, 2, nullptr, 1},
    {2, 0, 12, 1, 2, nullptr, 1},
    {0, 0, 16, 0, 2, nullptr, 1},
    {0, 0, 100, -100, 1, nullptr, 1},
    {0, 0, 100, -100, 1, nullptr, 1},
    {0, 0, 0, 0, 6, nullptr, 1},
    {0, 0, 0, 0, 6, nullptr, 1},
    {0, 0, 0, 0, 6, nullptr, 1},
    {0, 0, 0, 0, 6, nullptr, 1},
    {0, 263, 0, 0, 0, t65, 0},
    {0, 263, 0, 0, 0, t66, 1},
    {100, 0, 100, 0, 2, nullptr, 1},
    {0, 263, 0, 0, 0, t68, 0},
    {0, 0, 9, 0, 2, nullptr, 1},
    {4, 0, 16, 0, 2, nullptr, 1},
    {0, 0, 16, 0, 2, nullptr, 1},
    {4, 0, 99, 0, 2, nullptr, 1},
    {2, 0, 12, 2, 2, nullptr, 1},
    {0, 0, 0, 0, 2, nullptr, 1},
    {0, 0, 0, 0, 2, nullptr, 1},
    {0, 0, 0, 0, 0, nullptr, 0},
    {0, 0, 0, 0, 0, nullptr, 0},
    {0, 0, 0, 0, 0, nullptr, 0},
    {0, 0, 0, 0, 0, nullptr, 0},
    {0, 0, 0, 0, 0, nullptr, 0},
    {0, 0, 0, 0, 0, nullptr, 0},
};

// Points at the table from load so engine code reached before initialisation
// never follows a null pointer.
PromptEntry* g_Prompts = g_PromptTable;

// Returns the live buffer, not a copy, so writing through it changes the prompt. Callers must
// allow for null and stay within text_length.
char* GetPromptText(int index) { return g_Prompts[index].text; }

int GetPromptValueInternal(int index) { return g_Prompts[index].value; }

void SetPromptValueNotify(int index, int value) {
  // The value is stored before the notice, which works on the stored one. Only 16 bits are kept,
  // so the caller's value has to fit in them.
  g_Prompts[index].value = static_cast<int16_t>(value);
  NotifyPromptChanged(index);
}

// The limits are applied to the full int, before it is narrowed: for prompt 1, with limits 10 to
// 500, 65636 becomes 500, where a plain store would keep 100. Where both limits are 0, as for
// prompt 10, the result is 0 whatever is passed.
void SetPromptValueClampedNotify(int index, int value) {
  const PromptEntry& p = g_Prompts[index];
  if (value < p.minimum) value = p.minimum;
  if (value > p.maximum) value = p.maximum;
  SetPromptValueNotify(index, value);
}

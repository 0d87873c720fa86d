/*
 * Supplies the shared hook object and stubs that ignore their arguments.
 */
#include "render/frame/edit_hooks.h"

CEditHooks g_EditHooks;

int ConfigureEditHooks(int) { return 0; }

void BeforeInsertText(int, int, int, int) {}

// Hooks called before editing steps; in this library they do nothing.
#pragma once

class CPageStore;

class CEditHooks {
 public:
  void AttachPageStore(CPageStore*) {}
  void BeginTextEdit() {}
  void BeforeBoxAdd(int) {}
  void BeforeBoxMove(int, int) {}
  void BeforeBoxChange(int) {}
  void BeforeBoxColor(int, int) {}
  void BeforeEdit(int, int) {}
};

extern CEditHooks g_EditHooks;

int ConfigureEditHooks(int size);
void BeforeInsertText(int, int, int, int);

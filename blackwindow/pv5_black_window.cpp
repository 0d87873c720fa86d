// PV5BlackWindow's entry: the Windows program entry on Windows, main elsewhere.
#include "supervisor/black_window.h"

#ifdef _WIN32
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return pv5bg::RunBlackWindow(); }
#else
int main() { return pv5bg::RunBlackWindow(); }
#endif

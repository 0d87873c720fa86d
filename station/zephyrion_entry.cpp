// Zephyrion DLL entry: the library does no work of its own at load or unload,
// beyond the module-wide records its static objects build.
#if defined(_WIN32)
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif

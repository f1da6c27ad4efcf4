/* A library the program imports; it imports libb.dll in turn. */
__declspec(dllimport) int b(void);
__declspec(dllexport) int a(void) { return b() + 1; }

/* A library only other libraries import. */
__declspec(dllexport) int b(void) { return 1; }

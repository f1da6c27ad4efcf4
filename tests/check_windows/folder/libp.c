/* A library only the plugin imports. */
__declspec(dllexport) int p(void) { return 3; }

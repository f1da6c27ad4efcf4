/* A plugin (loaded at run time, imported by nobody): it imports libp.dll. */
__declspec(dllimport) int p(void);
__declspec(dllexport) int plugin(void) { return p(); }

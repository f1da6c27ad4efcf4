/* The planted program: imports liba.dll and a system library (user32). */
__declspec(dllimport) int a(void);
__declspec(dllimport) int __stdcall MessageBeep(unsigned int type);
int main(void) { return a() + MessageBeep(0); }

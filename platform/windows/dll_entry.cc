// The entry point of our DLLs in the Microsoft C++ ABI build, in place of the
// one vcruntime would provide: static initialisers on load, the DLL's atexit
// functions on unload. Threads need nothing.

#include "startup.h"

namespace {

// The loader's reasons (winnt.h), without pulling in all of <windows.h>.
enum : unsigned long { kProcessDetach = 0, kProcessAttach = 1 };

}  // namespace

// BOOL WINAPI (HINSTANCE, DWORD, LPVOID); WINAPI is the only convention on
// x64. Returns TRUE: nothing here can fail.
extern "C" int _DllMainCRTStartup(void* instance, unsigned long reason, void* reserved) {
  (void)instance;
  (void)reserved;
  if (reason == kProcessAttach) {
    fyl_init_security_cookie();
    fyl_run_initialisers();
  } else if (reason == kProcessDetach) {
    fyl_run_exit_functions();
  }
  return 1;
}

// Static initialisers and the atexit list of one image.
//
// This file defines atexit itself, so it must not see <stdlib.h>: the C
// runtime's header declares atexit as imported from ucrtbase.dll, and a
// definition cannot follow that declaration. Each image gets its own list,
// as with the platform's runtime, where a DLL's atexit functions run when the
// DLL is unloaded, not when the process exits.

#include "startup.h"

namespace {

typedef void(__cdecl* Initialiser)(void);
typedef void(__cdecl* ExitFunction)(void);

// The compiler puts the address of each object file's initialiser in a
// section .CRT$XCU; the linker merges all .CRT$X* sections into one, sorted by
// the name after "$". These two entries, in .CRT$XCA and .CRT$XCZ, bracket
// the initialisers of the image. Read-only, like the compiler's own entries,
// so that the merged section keeps one set of attributes.
#pragma section(".CRT$XCA", read)
#pragma section(".CRT$XCZ", read)
__declspec(allocate(".CRT$XCA")) const Initialiser kFirstInitialiser = nullptr;
__declspec(allocate(".CRT$XCZ")) const Initialiser kLastInitialiser = nullptr;

// Our libraries have no static objects with destructors; the room is for a
// build that adds a few. A registration beyond it fails, as atexit may.
enum { kMaxExitFunctions = 32 };
ExitFunction gExitFunctions[kMaxExitFunctions];
int gExitFunctionCount;

}  // namespace

extern "C" int __cdecl atexit(ExitFunction function) {
  if (function == nullptr || gExitFunctionCount == kMaxExitFunctions) return -1;
  gExitFunctions[gExitFunctionCount++] = function;
  return 0;
}

extern "C" void fyl_run_initialisers(void) {
  const Initialiser* entry = &kFirstInitialiser + 1;
  // The walk runs from one object to another, which the compiler could
  // otherwise reason away as leaving the first one.
  __asm__("" : "+r"(entry));
  for (; entry < &kLastInitialiser; ++entry) {
    // The linker may pad between the contributions of object files.
    if (*entry != nullptr) (*entry)();
  }
}

extern "C" void fyl_run_exit_functions(void) {
  while (gExitFunctionCount > 0) {
    ExitFunction function = gExitFunctions[--gExitFunctionCount];
    function();
  }
}

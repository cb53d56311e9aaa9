/* The entry point of our console programs in the Microsoft C++ ABI build (the
 * ABI host test), in place of vcruntime's mainCRTStartup. C, not C++: C++
 * forbids calling main. */

#include <corecrt_startup.h>
#include <stdlib.h>

#include "startup.h"

int main(int argc, char** argv);

/* int mainCRTStartup(void), as the loader calls it. */
int mainCRTStartup(void) {
  fyl_init_security_cookie();
  _configure_narrow_argv(_crt_argv_unexpanded_arguments);
  fyl_run_initialisers();
  int status = main(*__p___argc(), *__p___argv());
  fyl_run_exit_functions();
  /* ucrtbase's exit flushes the streams before the process ends. */
  exit(status);
}

/* The stack cookie of platform/windows/security.cc at work: the loader or the
 * entry point has given it a value of this process, and a buffer overrun
 * that reaches it ends the process at the check, before the function returns
 * through its damaged frame, with STATUS_STACK_BUFFER_OVERRUN. Without the
 * check the overrun would return to a smashed address instead (an access
 * violation, or worse). The overrun runs in a child process, this program
 * started again with an argument, whose full exit code the parent reads.
 * Prints "N passed, M failed". */

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

extern uintptr_t __security_cookie;

/* Through a volatile, so that the compiler cannot see the overrun. */
static volatile size_t gLength = 64;

__declspec(noinline) static void Overrun(void) {
  char buffer[8];
  memset(buffer, 'x', gLength);
  printf("overran %c\n", buffer[0]);
}

static int gPassed, gFailed;

static void Check(int ok, const char* what) {
  if (ok) {
    ++gPassed;
  } else {
    ++gFailed;
    printf("FAILED: %s\n", what);
  }
}

int main(int argc, char** argv) {
  (void)argv;
  if (argc > 1) {
    Overrun();
    return 0;
  }
  Check(__security_cookie != 0x00002B992DDFA232ull, "the cookie is not the default");

  char self[MAX_PATH];
  char command[MAX_PATH + 16];
  DWORD length = GetModuleFileNameA(NULL, self, MAX_PATH);
  Check(length > 0 && length < MAX_PATH, "GetModuleFileNameA");
  snprintf(command, sizeof command, "\"%s\" overrun", self);
  STARTUPINFOA startup;
  PROCESS_INFORMATION child;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  BOOL started =
      CreateProcessA(self, command, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &child);
  Check(started, "CreateProcessA");
  if (started) {
    DWORD code = 0;
    Check(WaitForSingleObject(child.hProcess, 60000) == WAIT_OBJECT_0, "the child ends");
    GetExitCodeProcess(child.hProcess, &code);
    if (code != STATUS_STACK_BUFFER_OVERRUN)
      printf("the child's exit code: 0x%lX\n", code);
    Check(code == STATUS_STACK_BUFFER_OVERRUN,
          "the overrun ends the child with STATUS_STACK_BUFFER_OVERRUN");
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  }
  printf("%d passed, %d failed\n", gPassed, gFailed);
  return gFailed == 0 ? 0 : 1;
}

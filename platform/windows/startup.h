// Start-up and shut-down of our Windows images in the Microsoft C++ ABI.
//
// With the platform compiler, vcruntime and the CRT's start-up objects run
// the static initialisers of an image and keep its atexit list. We link
// against ucrtbase.dll alone, which does neither for images other than
// itself, so each image carries these few calls (see startup.cc), driven by
// its entry point (dll_entry.cc, exe_entry.c).

#ifndef FYL_PLATFORM_WINDOWS_STARTUP_H_
#define FYL_PLATFORM_WINDOWS_STARTUP_H_

#ifdef __cplusplus
extern "C" {
#endif

// Calls the image's static initialisers, in the order the linker laid them
// out (per object file, in declaration order).
void fyl_run_initialisers(void);

// Calls the functions registered with atexit since, the latest first, and
// forgets them.
void fyl_run_exit_functions(void);

// Gives __security_cookie a value of this process, unless the loader has
// already (security.cc). First thing of each entry point: a function that
// is running while the cookie changes fails its check on return.
void fyl_init_security_cookie(void);

#ifdef __cplusplus
}
#endif

#endif  // FYL_PLATFORM_WINDOWS_STARTUP_H_

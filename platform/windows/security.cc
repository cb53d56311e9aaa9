// The stack cookie (/GS) and control-flow guard (/guard:cf) of our images in
// the Microsoft C++ ABI build: what vcruntime's gs_support, guard_support and
// loadcfg objects would provide, which these images do not link.
//
// The compiler's side: -fstack-protector-strong puts __security_cookie, XORed
// with RSP, below the locals of each function with an array or an address
// taken, and calls __security_check_cookie with it, unXORed, before return;
// -cfguard sends every indirect call through __guard_dispatch_icall_fptr
// (target in RAX) and lists each function whose address is taken. The
// linker's side (/guard:cf): it gathers those lists into __guard_fids_table
// and defines __guard_fids_count, __guard_flags and the other __guard_*
// symbols, and it points the image's load configuration directory at
// _load_config_used. The loader's side: it reads SecurityCookie and the guard
// fields there, writes a fresh cookie and, when the process enforces the
// guard, the checking functions into the two pointers. Until then (and on a
// system that does not enforce it) the pointers hold the functions below,
// which check nothing.

#include <stdlib.h>
#include <windows.h>

#include "startup.h"

extern "C" {

// The value the loader recognises as "not yet set"; the top 16 bits stay 0 on
// x64, as the platform's runtime keeps them.
const UINT_PTR kDefaultCookie = 0x00002B992DDFA232ull;
UINT_PTR __security_cookie = kDefaultCookie;

// Only a corrupted stack comes here: end the process at once, as the
// platform's runtime does, without unwinding through the damaged frame.
void __cdecl __security_check_cookie(UINT_PTR cookie) {
  if (cookie != __security_cookie) __fastfail(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE);
}

// From the C runtime's rand_s (the system's random numbers), so that the
// images import nothing more for it: dbfast.dll imports ucrtbase.dll alone.
// Not protected itself: the cookie changes under its frame.
__attribute__((no_stack_protector)) void fyl_init_security_cookie(void) {
  if (__security_cookie != kDefaultCookie) return;
  unsigned int high = 0, low = 0;
  rand_s(&high);
  rand_s(&low);
  UINT_PTR cookie = static_cast<UINT_PTR>(high) << 32 | low;
  // Should rand_s fail, the image's address still differs from run to run.
  cookie ^= reinterpret_cast<UINT_PTR>(&__security_cookie);
  cookie &= 0x0000FFFFFFFFFFFFull;
  __security_cookie = cookie != kDefaultCookie ? cookie : kDefaultCookie + 1;
}

}  // extern "C"

// The two guard pointers, read-only like the platform runtime's (the loader
// lifts the protection to write them), and the functions they start with: a
// check that lets every target through, and a dispatch that jumps to it.
__asm__(
    "  .text\n"
    "  .p2align 4\n"
    "fyl_guard_check_nothing:\n"
    "  ret\n"
    "  .p2align 4\n"
    "fyl_guard_dispatch_unchecked:\n"
    "  rex64 jmpq *%rax\n"
    "  .section .00cfg,\"dr\"\n"
    "  .p2align 3\n"
    "  .globl __guard_check_icall_fptr\n"
    "__guard_check_icall_fptr:\n"
    "  .quad fyl_guard_check_nothing\n"
    "  .globl __guard_dispatch_icall_fptr\n"
    "__guard_dispatch_icall_fptr:\n"
    "  .quad fyl_guard_dispatch_unchecked\n");

// _load_config_used, IMAGE_LOAD_CONFIG_DIRECTORY64 of winnt.h up to the
// long-jump target table (Wine's header stops before the guard fields). In
// assembly because GuardFlags is a 32-bit field holding the value of an
// absolute symbol, which no C++ constant initialiser can express.
__asm__(
    "  .section .rdata,\"dr\"\n"
    "  .p2align 3\n"
    "  .globl _load_config_used\n"
    "_load_config_used:\n"
    "  .long 192\n"      // Size: this structure's, through the last field here
    "  .long 0\n"        // TimeDateStamp
    "  .short 0, 0\n"    // MajorVersion, MinorVersion
    "  .long 0, 0, 0\n"  // GlobalFlagsClear, GlobalFlagsSet,
                         // CriticalSectionDefaultTimeout
    "  .quad 0, 0, 0\n"  // DeCommitFreeBlockThreshold, DeCommitTotalFreeThreshold,
                         // LockPrefixTable
    "  .quad 0, 0, 0\n"  // MaximumAllocationSize, VirtualMemoryThreshold,
                         // ProcessAffinityMask
    "  .long 0\n"        // ProcessHeapFlags
    "  .short 0, 0\n"    // CSDVersion, DependentLoadFlags
    "  .quad 0\n"        // EditList
    "  .quad __security_cookie\n"
    "  .quad 0, 0\n"  // SEHandlerTable, SEHandlerCount: x86 only
    "  .quad __guard_check_icall_fptr\n"
    "  .quad __guard_dispatch_icall_fptr\n"
    "  .quad __guard_fids_table\n"
    "  .quad __guard_fids_count\n"
    "  .long __guard_flags\n"
    "  .short 0, 0\n"  // CodeIntegrity: Flags, Catalog,
    "  .long 0, 0\n"   //   CatalogOffset, Reserved
    "  .quad __guard_iat_table\n"
    "  .quad __guard_iat_count\n"
    "  .quad __guard_longjmp_table\n"
    "  .quad __guard_longjmp_count\n");

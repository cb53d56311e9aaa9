// What code from clang in the Microsoft C++ ABI calls but neither ucrtbase.dll
// nor kernel32.dll should supply.

#include <stddef.h>
#include <stdlib.h>

// The global operators new and delete, over the C runtime's heap. Built
// without exceptions, a failed allocation cannot throw; since callers of this
// form of new may rely on a non-null result, it ends the process instead.
// Our library object does not come here: it has its own noexcept operator new
// that yields null.
void* operator new(size_t size) {
  void* block = malloc(size != 0 ? size : 1);
  if (block == nullptr) abort();
  return block;
}
void* operator new[](size_t size) {
  return operator new(size);
}
void operator delete(void* block) noexcept {
  free(block);
}
void operator delete[](void* block) noexcept {
  free(block);
}
void operator delete(void* block, size_t) noexcept {
  free(block);
}
void operator delete[](void* block, size_t) noexcept {
  free(block);
}

extern "C" {

// Called through the vtable slot of a pure virtual function, which only a
// call during construction or destruction of an abstract class can reach.
int __cdecl _purecall(void) {
  abort();
}

// The linker's sign that floating point is used; its value does not matter.
int _fltused = 0x9875;

}  // extern "C"

// __chkstk: every function whose frame is larger than a page calls it with
// the frame size in RAX before it moves RSP down. It touches each page of the
// new frame in order, from the top, so that the guard page below the stack
// grows it one page at a time; a jump over the guard page would fault. RSP and
// every register, RAX included, keep their values; only the flags change.
//
// Wine's import library resolves __chkstk from kernel32.dll, which exports it
// only under Wine, not on Windows; defining it here keeps it out of our
// import tables.
__asm__(
    "  .text\n"
    "  .globl __chkstk\n"
    "  .def __chkstk; .scl 2; .type 32; .endef\n"
    "  .p2align 4\n"
    "__chkstk:\n"
    "  .seh_proc __chkstk\n"
    "  pushq %rcx\n"
    "  .seh_pushreg %rcx\n"
    "  pushq %rax\n"
    "  .seh_pushreg %rax\n"
    "  .seh_endprologue\n"
    // RCX: the caller's RSP, above our two pushes and the return address.
    "  leaq 24(%rsp), %rcx\n"
    "1:\n"
    "  cmpq $0x1000, %rax\n"
    "  jb 2f\n"
    "  subq $0x1000, %rcx\n"
    "  testq %rcx, (%rcx)\n"
    "  subq $0x1000, %rax\n"
    "  jmp 1b\n"
    "2:\n"
    // The last, partial page: the bottom of the new frame.
    "  subq %rax, %rcx\n"
    "  testq %rcx, (%rcx)\n"
    "  popq %rax\n"
    "  popq %rcx\n"
    "  ret\n"
    "  .seh_endproc\n");

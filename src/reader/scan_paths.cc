#include "reader/scan_paths.h"

#include <string.h>

#include "reader/token_scanner.h"

// The vector paths are written with the compilers' vector extensions and
// builtins rather than the intrinsics' headers: in the Microsoft ABI, clang's
// headers leave out the AVX2 intrinsics unless the whole build targets AVX2.
#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#define FYL_SCAN_X86 1
#endif

namespace fyl {
namespace {

// The path chosen, as a ScanPath, or -1 until the first scan asks.
int gPath = -1;

#if defined(FYL_SCAN_X86)
typedef unsigned char Bytes16 __attribute__((vector_size(16)));
typedef char SignedBytes16 __attribute__((vector_size(16)));
typedef unsigned char Bytes32 __attribute__((vector_size(32)));
typedef char SignedBytes32 __attribute__((vector_size(32)));

// Whitespace is a blank, or tab to carriage return: byte - '\t' at most 4,
// unsigned.
inline unsigned SpaceMask16(const char* p) {
  Bytes16 bytes;
  memcpy(&bytes, p, sizeof bytes);
  const Bytes16 shifted = bytes - (unsigned char)'\t';
  const SignedBytes16 space =
      (SignedBytes16)((bytes == (unsigned char)' ') | (shifted <= 4));
  return (unsigned)__builtin_ia32_pmovmskb128(space);
}

void MapSpacesSse2(const char* text, size_t words, uint64_t* spaces) {
  for (size_t w = 0; w < words; ++w) {
    const char* b = text + kSpaceWordBytes * w;
    spaces[w] = (uint64_t)SpaceMask16(b) | (uint64_t)SpaceMask16(b + 16) << 16 |
                (uint64_t)SpaceMask16(b + 32) << 32 | (uint64_t)SpaceMask16(b + 48) << 48;
  }
}

__attribute__((target("avx2"))) inline uint64_t SpaceMask32(const char* p) {
  Bytes32 bytes;
  memcpy(&bytes, p, sizeof bytes);
  const Bytes32 shifted = bytes - (unsigned char)'\t';
  const SignedBytes32 space =
      (SignedBytes32)((bytes == (unsigned char)' ') | (shifted <= 4));
  return (uint32_t)__builtin_ia32_pmovmskb256(space);
}

__attribute__((target("avx2"))) void MapSpacesAvx2(const char* text, size_t words,
                                                   uint64_t* spaces) {
  for (size_t w = 0; w < words; ++w) {
    const char* b = text + kSpaceWordBytes * w;
    spaces[w] = SpaceMask32(b) | SpaceMask32(b + 32) << 32;
  }
}

// CPUID and XGETBV, spelt out so that no compiler's header is needed.
void Cpuid(uint32_t leaf, uint32_t subleaf, uint32_t out[4]) {
  __asm__ __volatile__("cpuid"
                       : "=a"(out[0]), "=b"(out[1]), "=c"(out[2]), "=d"(out[3])
                       : "a"(leaf), "c"(subleaf));
}

uint64_t EnabledRegisterState() {
  uint32_t low, high;
  __asm__ __volatile__(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(0));
  return (uint64_t)high << 32 | low;
}

// AVX2 on the processor, AVX with OSXSAVE, and the system saving the
// vector registers' upper halves (XCR0 bits 1 and 2).
bool ProcessorHasAvx2() {
  uint32_t r[4];
  Cpuid(0, 0, r);
  if (r[0] < 7) return false;
  Cpuid(1, 0, r);
  const uint32_t kOsxsave = 1u << 27, kAvx = 1u << 28;
  if ((r[2] & (kOsxsave | kAvx)) != (kOsxsave | kAvx)) return false;
  if ((EnabledRegisterState() & 6) != 6) return false;
  Cpuid(7, 0, r);
  return (r[1] & (1u << 5)) != 0;
}
#endif

void MapSpacesBytewise(const char* text, size_t length, size_t words, uint64_t* spaces) {
  for (size_t w = 0; w < words; ++w) {
    uint64_t word = 0;
    const size_t base = kSpaceWordBytes * w;
    const size_t n = length - base < kSpaceWordBytes ? length - base : kSpaceWordBytes;
    for (size_t i = 0; i < n; ++i) {
      if (IsSpace((unsigned char)text[base + i])) word |= 1ull << i;
    }
    spaces[w] = word;
  }
}

ScanPath FastestScanPath() {
#if defined(FYL_SCAN_X86)
  return ProcessorHasAvx2() ? kAvx2Scan : kSse2Scan;
#else
  return kBytewiseScan;
#endif
}

}  // namespace

bool HasScanPath(ScanPath path) {
  switch (path) {
    case kBytewiseScan:
      return true;
#if defined(FYL_SCAN_X86)
    case kSse2Scan:
      return true;
    case kAvx2Scan:
      return ProcessorHasAvx2();
#endif
    default:
      return false;
  }
}

ScanPath CurrentScanPath() {
  // Loads on several threads may ask at once; each finds the same answer.
  int path = __atomic_load_n(&gPath, __ATOMIC_RELAXED);
  if (path < 0) {
    path = FastestScanPath();
    __atomic_store_n(&gPath, path, __ATOMIC_RELAXED);
  }
  return (ScanPath)path;
}

void SetScanPathForTesting(ScanPath path) {
  __atomic_store_n(&gPath, path == kScanPathCount ? -1 : (int)path, __ATOMIC_RELAXED);
}

void MapSpaces(ScanPath path, const char* text, size_t length, uint64_t* spaces) {
  const size_t words = SpaceWordsFor(length);
  switch (path) {
#if defined(FYL_SCAN_X86)
    case kAvx2Scan:
      MapSpacesAvx2(text, words, spaces);
      break;
    case kSse2Scan:
      MapSpacesSse2(text, words, spaces);
      break;
#endif
    default:
      MapSpacesBytewise(text, length, words, spaces);
      break;
  }
  // What stands past the end counts as whitespace.
  spaces[words - 1] |= ~0ull << (length % kSpaceWordBytes);
}

}  // namespace fyl

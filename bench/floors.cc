#include "floors.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

namespace fyl_bench {
namespace {

// Large enough that a read's system-call cost vanishes per line, small enough
// that the block stays in the second-level cache while it is split: of 16 KiB
// to 1 MiB, 64 KiB was the fastest on both the small and the large files.
const size_t kBlock = 64 * 1024;
// Room for the unfinished line carried from one block to the next; a line
// longer than this is passed over as the format's line reader drops it.
const size_t kCarry = 4096;
const size_t kHugePage = 2 * 1024 * 1024;

// Whether a line's first byte makes it a definition line; whether the line
// is the bindings header, which ends the definitions.
inline bool IsDefinition(const char* line, const char* end) {
  if (line == end) return false;
  const char c = *line;
  return c != '/' && c != '#' && c != '\n' && c != '\r' && c != '[';
}

inline bool IsBindingsHeader(const char* line, const char* end) {
  return end - line >= 10 && memcmp(line, "[BINDINGS]", 10) == 0;
}

}  // namespace

Floor::Floor() : buffer_(kCarry + kBlock) {}

int64_t Floor::Read(const char* path) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return -1;
  const int64_t first = Pass(fd, false);
  const int64_t definitions = first < 0 ? -1 : Pass(fd, true);
  close(fd);
  return definitions;
}

int64_t Floor::Pass(int fd, bool definitions) {
  if (lseek(fd, 0, SEEK_SET) != 0) return -1;
  char* const buffer = buffer_.data();
  size_t held = 0;  // the unfinished line, at the start of the buffer
  bool skipping = false;
  int64_t count = 0;
  for (;;) {
    const ssize_t got = read(fd, buffer + held, kBlock);
    if (got < 0) return -1;
    const char* p = buffer;
    const char* const end = buffer + held + got;
    for (;;) {
      const char* feed = static_cast<const char*>(memchr(p, '\n', end - p));
      if (feed == nullptr) {
        if (got != 0) break;
        feed = end;  // the last line, without a line feed
        if (p == end) break;
      }
      if (skipping) {
        skipping = false;
      } else if (definitions && *p == '[' && IsBindingsHeader(p, feed)) {
        return count;
      } else if (IsDefinition(p, feed)) {
        ++count;
      }
      p = feed + 1;
      if (feed == end) break;
    }
    if (got == 0) return count;
    held = static_cast<size_t>(end - p);
    if (held > kCarry) {
      held = 0;
      skipping = true;
    } else {
      memmove(buffer, p, held);
    }
  }
}

bool HugePagesAvailable() {
  FILE* file = fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
  if (file == nullptr) return false;
  char text[128] = {0};
  const bool read = fgets(text, sizeof text, file) != nullptr;
  fclose(file);
  return read && strstr(text, "[never]") == nullptr;
}

void* FaultFresh(size_t bytes, bool huge) {
  if (bytes == 0) return nullptr;
  void* mapping =
      mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  char* const start = static_cast<char*>(mapping);
  if (huge && bytes > 2 * kHugePage) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(start) + kHugePage;
    char* const aligned =
        reinterpret_cast<char*>((at + kHugePage - 1) & ~uintptr_t{kHugePage - 1});
    madvise(aligned, static_cast<size_t>(start + bytes - aligned), MADV_HUGEPAGE);
  }
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  for (size_t offset = 0; offset < bytes; offset += page) {
    *static_cast<volatile char*>(start + offset) = 1;
  }
  return mapping;
}

void ReleaseFresh(void* mapping, size_t bytes) {
  if (mapping != nullptr) munmap(mapping, bytes);
}

}  // namespace fyl_bench

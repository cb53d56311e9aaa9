// The run-length token of the fuzzers' inputs, so that a few bytes of input
// make a line of any length: longer than a line holds (2047 characters with
// its newline), longer than the reader's block (64 KiB), or ending exactly
// at the edge of one.
//
//   ESC '{' DIGITS '}' B   stands for the byte B repeated DIGITS times
//
// DIGITS is 1 to 7 decimal digits, so that libFuzzer's integer mutations
// work on the count; a count over kMaxRun is kMaxRun. Every other byte, an
// ESC that starts no whole token included, stands for itself, so inputs
// without the token (every older seed) decode to themselves. The decoded
// text stops growing at kMaxDecoded: a run that would pass it is cut there.

#ifndef FYL_FUZZ_RUN_LENGTH_H_
#define FYL_FUZZ_RUN_LENGTH_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace fyl_fuzz {

enum : size_t {
  kMaxRun = 512 * 1024,          // past the second block edge of a line
  kMaxDecoded = 2 * 1024 * 1024  // all runs of one input together
};

inline std::string DecodeRuns(const uint8_t* data, size_t size) {
  std::string out;
  size_t i = 0;
  while (i < size) {
    if (data[i] == 0x1b && i + 1 < size && data[i + 1] == '{') {
      size_t at = i + 2, count = 0, digits = 0;
      while (at < size && digits < 7 && data[at] >= '0' && data[at] <= '9') {
        count = count * 10 + (data[at] - '0');
        ++at;
        ++digits;
      }
      if (digits > 0 && at + 1 < size && data[at] == '}') {
        if (count > kMaxRun) count = kMaxRun;
        size_t room = out.size() < kMaxDecoded ? kMaxDecoded - out.size() : 0;
        out.append(count < room ? count : room, static_cast<char>(data[at + 1]));
        i = at + 2;
        continue;
      }
    }
    if (out.size() < kMaxDecoded) out.push_back(static_cast<char>(data[i]));
    ++i;
  }
  return out;
}

}  // namespace fyl_fuzz

#endif  // FYL_FUZZ_RUN_LENGTH_H_

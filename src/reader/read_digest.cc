#include "reader/read_digest.h"

#include <string.h>

#include "reader/scan_paths.h"

// As in scan_paths.cc: the compilers' vector extensions rather than the
// intrinsics' headers, which the Microsoft ABI's clang leaves without AVX2.
#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#define FYL_DIGEST_X86 1
#endif

namespace fyl {
namespace {

const unsigned kChunk = 16;

// Adds one chunk, numbered `number`, whose bytes stand at their places in
// `chunk` (bytes the read did not cover are zero).
void AddChunk(ReadDigest* digest, unsigned long long number, const unsigned char* chunk) {
  unsigned long long words[2];
  memcpy(words, chunk, sizeof words);
  for (int lane = 0; lane < 2; ++lane) {
    digest->sums[lane] += words[lane];
    digest->weighted[lane] += words[lane] * number;
  }
}

// Sums of a run of `count` whole chunks: per lane, s the plain sum and t
// the sum of the running sums, in which the chunk at place p of the run
// (from 0) is counted count - p times.
struct RunSums {
  unsigned long long s[2], t[2];
};

RunSums SumRunBytewise(const char* data, size_t count) {
  RunSums run = {{0, 0}, {0, 0}};
  for (size_t i = 0; i < count; ++i) {
    unsigned long long words[2];
    memcpy(words, data + i * kChunk, sizeof words);
    for (int lane = 0; lane < 2; ++lane) {
      run.s[lane] += words[lane];
      run.t[lane] += run.s[lane];
    }
  }
  return run;
}

#if defined(FYL_DIGEST_X86)
typedef unsigned long long Words2 __attribute__((vector_size(16)));
typedef unsigned long long Words4 __attribute__((vector_size(32)));

RunSums SumRunSse2(const char* data, size_t count) {
  Words2 s = {0, 0}, t = {0, 0};
  for (size_t i = 0; i < count; ++i) {
    Words2 chunk;
    memcpy(&chunk, data + i * kChunk, sizeof chunk);
    s += chunk;
    t += s;
  }
  RunSums run = {{s[0], s[1]}, {t[0], t[1]}};
  return run;
}

// Two chunks a step: lanes 0 and 1 hold the chunks at even places of the
// run, lanes 2 and 3 those at odd places, so that the running sums count
// pairs. With n pairs, the chunk at even place 2q is counted n - q times in
// the even lanes' t, and so is the one at 2q + 1 in the odd lanes'; the
// chunk at place p is to be counted 2n - p times.
__attribute__((target("avx2"))) RunSums SumRunAvx2(const char* data, size_t count) {
  const size_t pairs = count / 2;
  Words4 s = {0, 0, 0, 0}, t = {0, 0, 0, 0};
  size_t i = 0;
  for (; i + 2 <= pairs; i += 2) {  // two pairs a turn: less loop per byte
    Words4 first, second;
    memcpy(&first, data + i * 2 * kChunk, sizeof first);
    memcpy(&second, data + (i + 1) * 2 * kChunk, sizeof second);
    s += first;
    t += s;
    s += second;
    t += s;
  }
  if (i < pairs) {
    Words4 two;
    memcpy(&two, data + i * 2 * kChunk, sizeof two);
    s += two;
    t += s;
  }
  // Even place 2q: 2(n - q) = 2t; odd place 2q + 1: 2(n - q) - 1 = 2t - s.
  RunSums run;
  for (int lane = 0; lane < 2; ++lane) {
    run.s[lane] = s[lane] + s[lane + 2];
    run.t[lane] = 2 * t[lane] + 2 * t[lane + 2] - s[lane + 2];
  }
  if (count % 2 != 0) {
    // The last chunk, at place 2n, is counted once; every earlier one once
    // more.
    unsigned long long words[2];
    memcpy(words, data + pairs * 2 * kChunk, sizeof words);
    for (int lane = 0; lane < 2; ++lane) {
      run.s[lane] += words[lane];
      run.t[lane] += run.s[lane];
    }
  }
  return run;
}
#endif

// Adds `count` whole chunks from `data`, the first numbered `first`: the
// chunk at place p of the run, numbered first + p, is counted count - p
// times in t, so the weighted sum is (first + count) * s - t.
void AddChunks(ReadDigest* digest, unsigned long long first, const char* data,
               size_t count) {
#if defined(FYL_DIGEST_X86)
  const ScanPath path = CurrentScanPath();
  const RunSums run = path == kAvx2Scan   ? SumRunAvx2(data, count)
                      : path == kSse2Scan ? SumRunSse2(data, count)
                                          : SumRunBytewise(data, count);
#else
  const RunSums run = SumRunBytewise(data, count);
#endif
  for (int lane = 0; lane < 2; ++lane) {
    digest->sums[lane] += run.s[lane];
    digest->weighted[lane] += (first + count) * run.s[lane] - run.t[lane];
  }
}

}  // namespace

void ReadDigest::Clear() {
  memset(this, 0, sizeof *this);
}

void ReadDigest::Add(unsigned long long offset, const char* data, size_t size,
                     unsigned long long from, unsigned long long to) {
  unsigned long long start = offset > from ? offset : from;
  unsigned long long end = offset + size < to ? offset + size : to;
  if (start >= end) return;
  data += start - offset;
  bytes += end - start;
  // A chunk that the range starts or ends inside is summed with zeros for
  // the bytes outside it, which another read supplies.
  if (start % kChunk != 0 || end - start < kChunk) {
    unsigned char chunk[kChunk] = {0};
    const unsigned at = (unsigned)(start % kChunk);
    const size_t n = end - start < kChunk - at ? (size_t)(end - start) : kChunk - at;
    memcpy(chunk + at, data, n);
    AddChunk(this, start / kChunk, chunk);
    start += n;
    data += n;
  }
  const size_t whole = (size_t)((end - start) / kChunk);
  if (whole != 0) {
    AddChunks(this, start / kChunk, data, whole);
    start += whole * kChunk;
    data += whole * kChunk;
  }
  if (start < end) {
    unsigned char chunk[kChunk] = {0};
    memcpy(chunk, data, (size_t)(end - start));
    AddChunk(this, start / kChunk, chunk);
  }
}

ReadDigest ReadDigest::Plus(const ReadDigest& other) const {
  ReadDigest both = *this;
  for (int lane = 0; lane < 2; ++lane) {
    both.sums[lane] += other.sums[lane];
    both.weighted[lane] += other.weighted[lane];
  }
  both.bytes += other.bytes;
  return both;
}

bool ReadDigest::Equals(const ReadDigest& other) const {
  return memcmp(this, &other, sizeof *this) == 0;
}

}  // namespace fyl

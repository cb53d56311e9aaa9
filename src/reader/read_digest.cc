#include "reader/read_digest.h"

#include <string.h>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define FYL_DIGEST_SSE2 1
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

// Adds `count` whole chunks from `data`, the first numbered `first`. Summed
// as runs: with s the running sum and t the sum of the running sums, the
// chunk numbered j is counted (last - j + 1) times in t, so its weighted sum
// is (last + 1) * s - t.
void AddChunks(ReadDigest* digest, unsigned long long first, const char* data,
               size_t count) {
  unsigned long long s[2], t[2];
#if defined(FYL_DIGEST_SSE2)
  __m128i sum = _mm_setzero_si128(), sumOfSums = _mm_setzero_si128();
  for (size_t i = 0; i < count; ++i) {
    const __m128i chunk = _mm_loadu_si128((const __m128i*)(data + i * kChunk));
    sum = _mm_add_epi64(sum, chunk);
    sumOfSums = _mm_add_epi64(sumOfSums, sum);
  }
  _mm_storeu_si128((__m128i*)s, sum);
  _mm_storeu_si128((__m128i*)t, sumOfSums);
#else
  s[0] = s[1] = t[0] = t[1] = 0;
  for (size_t i = 0; i < count; ++i) {
    unsigned long long words[2];
    memcpy(words, data + i * kChunk, sizeof words);
    for (int lane = 0; lane < 2; ++lane) {
      s[lane] += words[lane];
      t[lane] += s[lane];
    }
  }
#endif
  const unsigned long long last = first + count - 1;
  for (int lane = 0; lane < 2; ++lane) {
    digest->sums[lane] += s[lane];
    digest->weighted[lane] += (last + 1) * s[lane] - t[lane];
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

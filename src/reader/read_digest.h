// Telling whether the passes over a file read the bytes its first read did.
//
// A file that tells its size is read again by each pass, so another program
// that rewrites it during a load could hand each pass a different version.
// Every byte a pass reads is summed into a ReadDigest by its offset in the
// file: in 16-byte chunks at offsets that are multiples of 16, as two lanes
// of 64-bit words, each summed plainly and weighted by the chunk's number.
// Sums over parts of a file add up to the sum over the whole, however the
// reads cut it, so the part after the bindings header that the bindings
// pass reads and the part before it that the definitions pass reads can be
// checked against the first read of the whole. A change to the text that
// keeps all four sums is a coincidence no writer makes by accident; the
// digest guards against a file that changes, not against one crafted to
// fool it (such a file could as well be written whole before the load).

#ifndef FYL_READER_READ_DIGEST_H_
#define FYL_READER_READ_DIGEST_H_

#include <stddef.h>

namespace fyl {

struct ReadDigest {
  unsigned long long sums[2];      // of each lane's words
  unsigned long long weighted[2];  // of each lane's words times the chunk's number
  unsigned long long bytes;        // how many were summed

  void Clear();
  // Sums the `size` bytes at `data`, read from `offset` in the file, as far
  // as they fall into [from, to).
  void Add(unsigned long long offset, const char* data, size_t size,
           unsigned long long from, unsigned long long to);
  // `this` plus `other`, as if one digest had summed the bytes of both.
  ReadDigest Plus(const ReadDigest& other) const;
  bool Equals(const ReadDigest& other) const;
};

}  // namespace fyl

#endif  // FYL_READER_READ_DIGEST_H_

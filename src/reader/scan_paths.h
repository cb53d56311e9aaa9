// The ways the token scanner can find the whitespace of a line, all with the
// same answers, and which one runs.
//
// A scan first makes a bitmap of the line's whitespace, one bit per byte, 64
// bytes to a word; every later step reads only the bitmap and is the same for
// every path. The paths differ in how they make it:
//   kBytewiseScan  byte by byte, on every target;
//   kSse2Scan      sixteen bytes at a time, on every x86-64 target;
//   kAvx2Scan      thirty-two bytes at a time, on an x86-64 processor that
//                  has AVX2 and a system that saves its registers, which is
//                  asked at run time: the shipped libraries target plain
//                  x86-64.
// The fastest path the processor has runs, unless a test chose another.

#ifndef FYL_READER_SCAN_PATHS_H_
#define FYL_READER_SCAN_PATHS_H_

#include <stddef.h>
#include <stdint.h>

namespace fyl {

enum ScanPath { kBytewiseScan, kSse2Scan, kAvx2Scan, kScanPathCount };

// Whether this build, on this processor, can scan by `path`.
bool HasScanPath(ScanPath path);

// The path that scans run by: the fastest one there is, or the one a test
// chose.
ScanPath CurrentScanPath();

// Makes every later scan run by `path`, which HasScanPath must allow;
// kScanPathCount goes back to the fastest.
void SetScanPathForTesting(ScanPath path);

const size_t kSpaceWordBytes = 64;
// Readable bytes that the vector paths need behind a text: they read the
// whole of its last word.
const size_t kSpaceMapSlack = kSpaceWordBytes;

// The number of words a bitmap of `length` bytes takes: one more than whole
// words hold, so that the last one always has a bit past the end.
inline size_t SpaceWordsFor(size_t length) {
  return length / kSpaceWordBytes + 1;
}

// Fills `spaces` (SpaceWordsFor(length) words) with the bitmap of the
// `length` bytes at `text`: bit i of word w set where byte 64 * w + i is
// whitespace or past the end. The vector paths read up to kSpaceMapSlack
// bytes past the end.
void MapSpaces(ScanPath path, const char* text, size_t length, uint64_t* spaces);

}  // namespace fyl

#endif  // FYL_READER_SCAN_PATHS_H_

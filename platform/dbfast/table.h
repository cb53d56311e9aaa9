// A table: its column layout, the arena of packed rows and the row directory.
//
// A caller's row is the columns of the column list laid end to end. The arena
// keeps every row packed, starting on an 8-byte boundary, in four sections:
//   number  the row's number, 4 bytes (native order)
//   header  the length of each text, in column order, in 1, 2 or 4 bytes
//           (little-endian; the width is fixed per column by the largest
//           length its size allows)
//   texts   the texts' bytes, in column order, without terminator or padding
//   ints    each integer column, in column order, in 1 byte when small and
//           5 otherwise (packed_ints.h)
// So a text's length is one load and a text's place the sum of the header's
// lengths before it, found without reading an integer; the integers start
// where the texts end, which a reader of the whole row reaches anyway. A row
// of the definition library's shape takes 4 bytes for its four integers
// instead of 16. No packed row needs more than `packed_max` bytes; a typical
// one needs far less than the caller's row, which is the point of packing.
//
// A row is named by its reference: its arena offset in 8-byte units. Indexes
// hold references, so that a select reaches the row with no table lookup in
// between; the arena's first unit holds no row, so reference 0 means none,
// and 2^32 - 1 units (32 GiB) bound the arena. A row's number (insertion
// order, dense from 0) is in the row.
//
// The arena can be walked: from unit 1 to arena_used it holds, one after
// the other, live rows (each rounded up to whole units) and dead spans, which
// start with kDeadRow, a number no row has, and their size in bytes (4 bytes
// each, native order; every span is a whole number of units, so at least
// 8 bytes). An update that makes a packed row longer moves it to the arena's
// end (or grows it there, when it is the last one) and leaves a dead span
// behind; a row that shrank in place marks its slack the same way. A move
// changes the row's reference, and the caller updates the indexes. Once
// garbage outweighs the live rows the caller compacts the arena, so repeated
// updates cost amortised O(1) and the arena stays within about twice the
// live data.
//
// The directory (row number -> reference) serves only dbf_rowat, which no
// client reads rows with but tests and tools: it is made by a walk on the
// first dbf_rowat and kept up to date from then on, so that a table that is
// only filled and searched spends no 4 bytes a row on it. Lacking memory for
// it, dbf_rowat walks the arena instead.
//
// The arena always keeps kSlack bytes beyond what is in use, so that packing
// and unpacking may move whole 16-byte chunks past a text's end.
//
// Every buffer grows by doubling, with overflow checked; a failed allocation
// leaves the table as it was (but the directory, which is dropped and made
// again when next needed). The arena and the directory come from region.h,
// which backs large ones with huge pages.

#ifndef DBFAST_TABLE_H_
#define DBFAST_TABLE_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "dbfast.h"

namespace dbfast {

// Rows are numbered with 32 bits; reference 0 is no row.
constexpr uint32_t kMaxRows = 0xFFFFFFFEu;
constexpr uint32_t kNoRef = 0;
// The number field of a dead span.
constexpr uint32_t kDeadRow = 0xFFFFFFFFu;
constexpr uint32_t kRowNumberBytes = 4;
constexpr size_t kSlack = 64;

// A column, as the caller's row and the packed row place it.
struct Column {
  int32_t kind;     // DBF_KIND_INT or DBF_KIND_TEXT
  uint32_t size;    // bytes in the caller's row
  uint32_t offset;  // where the column starts in the caller's row
  uint32_t width;   // text: bytes of its length in the header; integer: 0
  uint32_t packed;  // text: where its length is in the header; integer: 0
  uint32_t rank;    // how many columns of its kind come before it
  uint32_t chunks;  // text: size / 16 when the column is whole 16-byte chunks
                    // (at most kSlack bytes), which move without a byte loop;
                    // otherwise 0
};

// Integer columns that follow each other in the caller's row; they follow
// each other among the packed row's integers too, so a run moves in one
// loop.
struct IntRun {
  uint32_t offset;  // in the caller's row
  uint32_t size;
};

// The most texts a chunked table has (see chunked_rows.h).
constexpr uint32_t kMaxChunkedTexts = 16;

// The layout of a chunked table, as chunked_rows.h moves its rows: every
// text column a whole number of 16-byte chunks, at most 64 bytes, and at
// most kMaxChunkedTexts of them.
struct ChunkedLayout {
  uint32_t text_count;
  uint32_t text_offset[kMaxChunkedTexts];  // in the caller's row
  uint32_t text_chunks[kMaxChunkedTexts];
  uint32_t run_count;
  IntRun runs[kMaxChunkedTexts + 1];
  uint32_t texts_offset;  // where the texts begin in a packed row
};

struct HashIndex;
struct Probe;

struct Table {
  Column* columns;  // every column, in list order
  int32_t column_count;
  Column* texts;  // the text columns, in list order
  uint32_t text_count;
  IntRun* int_runs;
  uint32_t int_run_count;
  uint32_t int_count;
  int32_t row_size;
  int32_t packed_max;
  uint32_t texts_offset;  // where the texts begin in a packed row
  bool narrow;            // every length is 1 byte: header byte i is text i's
  bool chunked;           // the layout is a ChunkedLayout
  bool common;            // and the one of kCommonShape (chunked_rows.h)
  ChunkedLayout chunked_layout;

  uint8_t* arena;
  size_t arena_used;      // bytes in use, garbage included
  size_t arena_capacity;  // bytes allocated
  size_t arena_garbage;   // bytes of arena_used no row owns

  uint32_t* directory;  // row number -> reference; null until dbf_rowat
  uint32_t row_count;
  uint32_t directory_capacity;
  // The rows that fit without growing the directory: its capacity, or
  // kMaxRows while there is none.
  uint32_t row_room;

  // Counts inserts, updates and clears; a select's pairing with a later
  // update holds only while this has not moved.
  uint64_t stamp;

  uint8_t* scratch;    // one caller-layout row for internal unpacking
  uint8_t* packing;    // one packed row (with slack) for rewriting in place
  HashIndex* indexes;  // open indexes, newest first
  // Room for one probe per index, for the C call at work: an insert or an
  // update settles every index's part before it changes any. Nothing in it
  // outlives the call.
  Probe* probes;
  uint32_t probe_room;
};

inline uint32_t load_length(const uint8_t* p, uint32_t width) {
  uint32_t n = p[0];
  if (width > 1) n |= static_cast<uint32_t>(p[1]) << 8;
  if (width > 2) {
    n |= (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  }
  return n;
}

inline uint32_t packed_length(const Column& text, const uint8_t* packed) {
  return load_length(packed + text.packed, text.width);
}

inline uint8_t* row_at(const Table* table, uint32_t ref) {
  return table->arena + static_cast<size_t>(ref) * 8;
}

// Where the integers of a packed row begin: after its texts.
inline const uint8_t* packed_ints(const Table* table, const uint8_t* packed) {
  const uint8_t* at = packed + table->texts_offset;
  if (table->narrow) {
    const uint8_t* lengths = packed + kRowNumberBytes;
    for (uint32_t i = 0; i < table->text_count; ++i) at += lengths[i];
    return at;
  }
  for (uint32_t i = 0; i < table->text_count; ++i) {
    at += packed_length(table->texts[i], packed);
  }
  return at;
}

inline uint32_t row_number(const uint8_t* packed) {
  uint32_t number;
  memcpy(&number, packed, 4);
  return number;
}

// The arena bytes a packed row takes: its size rounded up to whole units.
size_t table_row_bytes(const Table* table, const uint8_t* packed);

// Calls visit(ref, packed) for every live row, in arena order.
template <class Visit>
inline void table_walk(const Table* table, const uint8_t* arena, Visit visit) {
  for (size_t at = 8; at < table->arena_used;) {
    const uint8_t* packed = arena + at;
    if (row_number(packed) == kDeadRow) {
      uint32_t bytes;
      memcpy(&bytes, packed + 4, 4);
      at += bytes;
      continue;
    }
    visit(static_cast<uint32_t>(at / 8), packed);
    at += table_row_bytes(table, packed);
  }
}

// The reference of row `number` (< row_count), for dbf_rowat: from the
// directory, made first when there is none (and memory for it), or else by
// a walk.
uint32_t table_ref_of(Table* table, uint32_t number);

// Returns null for a null or malformed column list, or when memory runs out.
Table* table_create(const int32_t* columns);
void table_destroy(Table* table);

// Makes room for one more row: false when memory runs out or the table is
// full. table_append, which cannot fail, needs it first; it stores `row` as
// the newest row and returns its reference.
bool table_reserve_row(Table* table);
uint32_t table_append(Table* table, const uint8_t* row);

// Whether table_reserve_row would find room without growing anything.
inline bool table_has_room(const Table* table) {
  return table->row_count < table->row_room &&
         table->arena_capacity >=
             table->arena_used + static_cast<size_t>(table->packed_max) + 8 + kSlack;
}

// The reference table_append gives the next row, and the space it takes,
// for callers that pack it themselves (chunked_rows.h): the row is packed
// at row_at(table, ref), and table_appended(table, bytes) records it.
inline uint32_t table_next_ref(const Table* table) {
  return static_cast<uint32_t>(table->arena_used / 8);
}

inline void table_appended(Table* table, uint32_t ref, size_t bytes) {
  if (table->directory) table->directory[table->row_count] = ref;
  ++table->row_count;
  table->arena_used += (bytes + 7) & ~static_cast<size_t>(7);
}

// Replaces the contents of the row at `*ref`, keeping its number; `*ref` is
// its reference before and after (a row that grows may move). False when
// memory runs out; the row is then unchanged.
bool table_replace(Table* table, const uint8_t* row, uint32_t* ref);

// Whether garbage outweighs the live rows.
bool table_wants_compaction(const Table* table);

// Copies the live rows, in arena order, into a fresh arena, and returns the
// old one, where each row's first 4 bytes now hold its new reference, for
// the indexes to translate theirs with (table_moved_to) before the caller
// frees it (region_free, with the arena's capacity, which compaction keeps).
// Null when no fresh arena could be had; compaction only reclaims space, so
// the table then simply keeps its garbage.
uint8_t* table_compact(Table* table);

inline uint32_t table_moved_to(const uint8_t* old, uint32_t ref) {
  return row_number(old + static_cast<size_t>(ref) * 8);
}

// Writes a packed row out in the caller's layout, texts zero-filled.
void table_unpack(const Table* table, const uint8_t* packed, uint8_t* row);

// Forgets every row, keeping the buffers.
void table_clear(Table* table);

}  // namespace dbfast

#endif  // DBFAST_TABLE_H_

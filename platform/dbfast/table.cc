#include "table.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "bytes.h"
#include "chunked_rows.h"
#include "packed_ints.h"
#include "region.h"

namespace dbfast {
namespace {

constexpr size_t kMinArena = 4096;
// Bytes of arena that references can name: 2^32 - 1 units of 8.
constexpr uint64_t kMaxArena = 0xFFFFFFFFull * 8;
constexpr uint32_t kMinDirectory = 64;

uint32_t prefix_width(int32_t size) {
  if (size <= 0xFF) return 1;
  if (size <= 0xFFFF) return 2;
  return 4;
}

void store_length(uint8_t* p, uint32_t n, uint32_t width) {
  p[0] = static_cast<uint8_t>(n);
  if (width > 1) p[1] = static_cast<uint8_t>(n >> 8);
  if (width > 2) {
    p[2] = static_cast<uint8_t>(n >> 16);
    p[3] = static_cast<uint8_t>(n >> 24);
  }
}

// Loops that store bytes copy what they read of the table into locals first:
// a store through a byte pointer may alias anything, and would make the
// compiler reload the table after every store.

// Whether two column lists are the same.
bool same_list(const int32_t* a, const int32_t* b) {
  for (;; a += 2, b += 2) {
    if (a[0] != b[0] || a[1] != b[1]) return false;
    if (a[0] == DBF_KIND_END) return true;
  }
}

inline size_t round_up(size_t n) {
  return (n + 7) & ~static_cast<size_t>(7);
}

// Packs `row` as row `number` at `out`, which has kSlack bytes to spare past
// packed_max: texts move in whole chunks that may overrun their length.
size_t pack_row(const Table* table, uint32_t number, const uint8_t* row, uint8_t* out) {
  if (table->common) return pack_chunked<true>(table->chunked_layout, number, row, out);
  if (table->chunked) return pack_chunked<false>(table->chunked_layout, number, row, out);
  const IntRun* runs = table->int_runs;
  const uint32_t run_count = table->int_run_count;
  const Column* texts = table->texts;
  const uint32_t text_count = table->text_count;
  memcpy(out, &number, kRowNumberBytes);
  uint8_t* text = out + table->texts_offset;
  for (uint32_t i = 0; i < text_count; ++i) {
    const Column column = texts[i];
    const uint8_t* source = row + column.offset;
    uint32_t n;
    switch (column.chunks) {
      case 1:
        n = pack_chunks<1>(text, source);
        break;
      case 2:
        n = pack_chunks<2>(text, source);
        break;
      case 3:
        n = pack_chunks<3>(text, source);
        break;
      case 4:
        n = pack_chunks<4>(text, source);
        break;
      default:
        n = text_length(source, column.size);
        copy_bytes(text, source, n);
        break;
    }
    store_length(out + column.packed, n, column.width);
    text += n;
  }
  // After the texts, whose chunks may have overrun their ends.
  for (uint32_t i = 0; i < run_count; ++i) {
    text = put_ints(text, row + runs[i].offset, runs[i].size);
  }
  return static_cast<size_t>(text - out);
}

size_t packed_size(const Table* table, const uint8_t* packed) {
  const uint8_t* end = packed_ints(table, packed);
  for (uint32_t i = 0; i < table->int_count; ++i) end = skip_int(end);
  return static_cast<size_t>(end - packed);
}

// Marks the `bytes` at `at` (a whole number of units) as a dead span.
void mark_dead(uint8_t* at, size_t bytes) {
  const uint32_t dead = kDeadRow;
  const uint32_t size = static_cast<uint32_t>(bytes);
  memcpy(at, &dead, 4);
  memcpy(at + 4, &size, 4);
}

// The next directory capacity past `capacity` (0 for none yet).
uint32_t grown_directory(uint32_t capacity) {
  return capacity == 0             ? kMinDirectory
         : capacity > kMaxRows / 2 ? kMaxRows
                                   : capacity * 2;
}

void drop_directory(Table* table) {
  region_free(table->directory,
              static_cast<size_t>(table->directory_capacity) * sizeof(uint32_t));
  table->directory = nullptr;
  table->directory_capacity = 0;
  table->row_room = kMaxRows;
}

// Makes room for `extra` more bytes in use, and the slack after them.
bool arena_reserve(Table* table, size_t extra) {
  const size_t free_bytes = table->arena_capacity > table->arena_used
                                ? table->arena_capacity - table->arena_used
                                : 0;
  if (free_bytes >= kSlack && extra <= free_bytes - kSlack) return true;
  if (extra > kMaxArena - table->arena_used) return false;
  const size_t need = table->arena_used + extra + kSlack;
  size_t capacity = table->arena_capacity ? table->arena_capacity : kMinArena;
  while (capacity < need) capacity = capacity > SIZE_MAX / 2 ? need : capacity * 2;
  void* arena = region_resize(table->arena, table->arena_capacity, capacity);
  if (!arena) return false;
  table->arena = static_cast<uint8_t*>(arena);
  table->arena_capacity = capacity;
  return true;
}

}  // namespace

bool table_wants_compaction(const Table* table) {
  return table->arena_garbage > table->arena_used - table->arena_garbage;
}

size_t table_row_bytes(const Table* table, const uint8_t* packed) {
  return round_up(packed_size(table, packed));
}

uint8_t* table_compact(Table* table) {
  uint8_t* fresh = static_cast<uint8_t*>(region_allocate(table->arena_capacity));
  if (!fresh) return nullptr;
  size_t used = 8;  // unit 0 is no row
  uint8_t* old = table->arena;
  uint32_t* directory = table->directory;
  table_walk(table, old, [&](uint32_t ref, const uint8_t* packed) {
    const size_t size = packed_size(table, packed);
    memcpy(fresh + used, packed, size);
    const uint32_t moved = static_cast<uint32_t>(used / 8);
    if (directory) directory[row_number(packed)] = moved;
    memcpy(old + static_cast<size_t>(ref) * 8, &moved, 4);
    used += round_up(size);
  });
  table->arena = fresh;
  table->arena_used = used;
  table->arena_garbage = 0;
  return old;
}

Table* table_create(const int32_t* columns) {
  if (!columns) return nullptr;
  int32_t count = 0;
  int64_t row_size = 0;
  int64_t packed_max = 0;
  for (const int32_t* c = columns; c[0] != DBF_KIND_END; c += 2, ++count) {
    if (c[0] == DBF_KIND_TEXT && c[1] >= 1) {
      row_size += c[1];
      packed_max += static_cast<int64_t>(c[1]) + prefix_width(c[1]);
    } else if (c[0] == DBF_KIND_INT && c[1] == 0) {
      row_size += 4;
      packed_max += kWideInt;
    } else {
      return nullptr;
    }
    // packed_max >= row_size, and both stay far from int64 overflow because
    // this stops them at the first column past the limit.
    if (packed_max > INT32_MAX) return nullptr;
  }
  if (count == 0 || columns[2 * count + 1] != 0) return nullptr;

  Table* table = static_cast<Table*>(calloc(1, sizeof(Table)));
  if (!table) return nullptr;
  const size_t n = static_cast<size_t>(count);
  table->columns = static_cast<Column*>(calloc(n, sizeof(Column)));
  table->texts = static_cast<Column*>(calloc(n, sizeof(Column)));
  table->int_runs = static_cast<IntRun*>(calloc(n, sizeof(IntRun)));
  table->scratch = static_cast<uint8_t*>(malloc(static_cast<size_t>(row_size)));
  table->packing =
      static_cast<uint8_t*>(malloc(static_cast<size_t>(packed_max) + kSlack));
  if (!table->columns || !table->texts || !table->int_runs || !table->scratch ||
      !table->packing) {
    table_destroy(table);
    return nullptr;
  }
  uint32_t offset = 0;
  uint32_t header = kRowNumberBytes;
  for (int32_t i = 0; i < count; ++i) {
    Column& column = table->columns[i];
    column.kind = columns[2 * i];
    column.offset = offset;
    if (column.kind == DBF_KIND_INT) {
      column.size = 4;
    } else {
      column.size = static_cast<uint32_t>(columns[2 * i + 1]);
      column.width = prefix_width(columns[2 * i + 1]);
      column.packed = header;
      column.rank = table->text_count;
      column.chunks =
          column.size % 16 == 0 && column.size <= kSlack ? column.size / 16 : 0;
      header += column.width;
      table->texts[table->text_count++] = column;
    }
    offset += column.size;
  }
  for (int32_t i = 0; i < count; ++i) {
    Column& column = table->columns[i];
    if (column.kind != DBF_KIND_INT) continue;
    column.rank = table->int_count++;
    IntRun* last =
        table->int_run_count ? &table->int_runs[table->int_run_count - 1] : nullptr;
    if (last && last->offset + last->size == column.offset) {
      last->size += 4;
    } else {
      table->int_runs[table->int_run_count++] = IntRun{column.offset, 4};
    }
  }
  table->texts_offset = header;
  table->narrow = header - kRowNumberBytes == table->text_count;
  table->chunked = table->narrow && table->text_count <= kMaxChunkedTexts;
  for (uint32_t i = 0; i < table->text_count; ++i) {
    table->chunked = table->chunked && table->texts[i].chunks != 0;
  }
  if (table->chunked) {
    table->chunked_layout = chunked_layout_of(columns);
    table->common = same_list(columns, kCommonShape);
  }
  table->arena_used = 8;
  table->row_room = kMaxRows;
  table->column_count = count;
  table->row_size = static_cast<int32_t>(row_size);
  table->packed_max = static_cast<int32_t>(packed_max);
  return table;
}

void table_destroy(Table* table) {
  free(table->columns);
  free(table->texts);
  free(table->int_runs);
  free(table->scratch);
  free(table->packing);
  region_free(table->arena, table->arena_capacity);
  drop_directory(table);
  free(table->probes);
  free(table);
}

bool table_reserve_row(Table* table) {
  if (table->row_count >= kMaxRows) return false;
  if (table->directory && table->row_count == table->directory_capacity) {
    // Short of memory for it, the directory goes, to be made again when
    // next needed: the row still fits.
    const uint32_t old_capacity = table->directory_capacity;
    const uint32_t capacity = grown_directory(old_capacity);
    const size_t bytes = static_cast<size_t>(capacity) * sizeof(uint32_t);
    void* directory =
        bytes / sizeof(uint32_t) != capacity
            ? nullptr
            : region_resize(table->directory,
                            static_cast<size_t>(old_capacity) * sizeof(uint32_t), bytes);
    if (directory) {
      table->directory = static_cast<uint32_t*>(directory);
      table->directory_capacity = table->row_room = capacity;
    } else {
      drop_directory(table);
    }
  }
  return arena_reserve(table, round_up(static_cast<size_t>(table->packed_max)));
}

uint32_t table_append(Table* table, const uint8_t* row) {
  const uint32_t number = table->row_count++;
  const uint32_t ref = static_cast<uint32_t>(table->arena_used / 8);
  if (table->directory) table->directory[number] = ref;
  table->arena_used +=
      round_up(pack_row(table, number, row, table->arena + table->arena_used));
  return ref;
}

bool table_replace(Table* table, const uint8_t* row, uint32_t* ref) {
  const size_t offset = static_cast<size_t>(*ref) * 8;
  const uint32_t number = row_number(table->arena + offset);
  const size_t old_size = round_up(packed_size(table, table->arena + offset));
  const bool last = offset + old_size == table->arena_used;
  // Packed aside first: packing overruns the row's end, which here is the
  // next row's start.
  const size_t packed = pack_row(table, number, row, table->packing);
  const size_t new_size = round_up(packed);
  if (new_size <= old_size) {
    memcpy(table->arena + offset, table->packing, packed);
    if (last) {
      table->arena_used -= old_size - new_size;
    } else if (new_size < old_size) {
      mark_dead(table->arena + offset + new_size, old_size - new_size);
      table->arena_garbage += old_size - new_size;
    }
    return true;
  }
  if (last) {
    if (!arena_reserve(table, new_size - old_size)) return false;
    memcpy(table->arena + offset, table->packing, packed);
    table->arena_used += new_size - old_size;
    return true;
  }
  if (!arena_reserve(table, new_size)) return false;
  *ref = static_cast<uint32_t>(table->arena_used / 8);
  if (table->directory) table->directory[number] = *ref;
  mark_dead(table->arena + offset, old_size);
  memcpy(table->arena + table->arena_used, table->packing, packed);
  table->arena_used += new_size;
  table->arena_garbage += old_size;
  return true;
}

void table_unpack(const Table* table, const uint8_t* packed, uint8_t* row) {
  if (table->common) return unpack_chunked<true>(table->chunked_layout, packed, row);
  if (table->chunked) return unpack_chunked<false>(table->chunked_layout, packed, row);
  const IntRun* runs = table->int_runs;
  const uint32_t run_count = table->int_run_count;
  const Column* texts = table->texts;
  const uint32_t text_count = table->text_count;
  const uint8_t* text = packed + table->texts_offset;
  if (table->narrow) {
    // The common layout, short texts: clear the row in wide stores, then
    // move each text in a few fixed-size moves over it.
    zero_bytes(row, static_cast<size_t>(table->row_size));
    const uint8_t* lengths = packed + kRowNumberBytes;
    for (uint32_t i = 0; i < text_count; ++i) {
      const uint32_t n = lengths[i];
      copy_bytes(row + texts[i].offset, text, n);
      text += n;
    }
    for (uint32_t i = 0; i < run_count; ++i) {
      text = take_ints(row + runs[i].offset, text, runs[i].size);
    }
    return;
  }
  for (uint32_t i = 0; i < text_count; ++i) {
    const Column column = texts[i];
    const uint32_t n = packed_length(column, packed);
    uint8_t* to = row + column.offset;
    // The arena's slack covers the chunks' reads.
    switch (column.chunks) {
      case 1:
        unpack_chunks<1>(to, text, n);
        break;
      case 2:
        unpack_chunks<2>(to, text, n);
        break;
      case 3:
        unpack_chunks<3>(to, text, n);
        break;
      case 4:
        unpack_chunks<4>(to, text, n);
        break;
      default:
        memset(to + n, 0, column.size - n);  // the text's padding
        copy_bytes(to, text, n);
        break;
    }
    text += n;
  }
  for (uint32_t i = 0; i < run_count; ++i) {
    text = take_ints(row + runs[i].offset, text, runs[i].size);
  }
}

uint32_t table_ref_of(Table* table, uint32_t number) {
  if (!table->directory) {
    uint32_t capacity = kMinDirectory;
    while (capacity < table->row_count) capacity = grown_directory(capacity);
    void* directory = region_allocate(static_cast<size_t>(capacity) * sizeof(uint32_t));
    if (!directory) {
      uint32_t found = kNoRef;
      table_walk(table, table->arena, [&](uint32_t ref, const uint8_t* packed) {
        if (row_number(packed) == number) found = ref;
      });
      return found;
    }
    table->directory = static_cast<uint32_t*>(directory);
    table->directory_capacity = table->row_room = capacity;
    uint32_t* const to = table->directory;
    table_walk(table, table->arena, [to](uint32_t ref, const uint8_t* packed) {
      to[row_number(packed)] = ref;
    });
  }
  return table->directory[number];
}

void table_clear(Table* table) {
  table->row_count = 0;
  table->arena_used = 8;
  table->arena_garbage = 0;
}

}  // namespace dbfast

#include "table.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "bytes.h"

namespace dbfast {
namespace {

constexpr size_t kMinArena = 4096;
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

size_t pack_row(const Table* table, const uint8_t* row, uint8_t* out) {
  const IntRun* runs = table->int_runs;
  const uint32_t run_count = table->int_run_count;
  const Column* texts = table->texts;
  const uint32_t text_count = table->text_count;
  for (uint32_t i = 0; i < run_count; ++i) {
    const IntRun run = runs[i];
    copy_bytes(out + run.packed, row + run.offset, run.size);
  }
  uint8_t* text = out + table->texts_offset;
  for (uint32_t i = 0; i < text_count; ++i) {
    const Column column = texts[i];
    const uint8_t* source = row + column.offset;
    const uint32_t n = text_length(source, column.size);
    store_length(out + column.packed, n, column.width);
    copy_bytes(text, source, n);
    text += n;
  }
  return static_cast<size_t>(text - out);
}

size_t packing_size(const Table* table, const uint8_t* row) {
  size_t size = table->texts_offset;
  for (uint32_t i = 0; i < table->text_count; ++i) {
    const Column& column = table->texts[i];
    size += text_length(row + column.offset, column.size);
  }
  return size;
}

size_t packed_size(const Table* table, const uint8_t* packed) {
  size_t size = table->texts_offset;
  for (uint32_t i = 0; i < table->text_count; ++i) {
    size += packed_length(table->texts[i], packed);
  }
  return size;
}

bool arena_reserve(Table* table, size_t extra) {
  if (extra <= table->arena_capacity - table->arena_used) return true;
  if (extra > SIZE_MAX - table->arena_used) return false;
  const size_t need = table->arena_used + extra;
  size_t capacity = table->arena_capacity ? table->arena_capacity : kMinArena;
  while (capacity < need) capacity = capacity > SIZE_MAX / 2 ? need : capacity * 2;
  void* arena = realloc(table->arena, capacity);
  if (!arena) return false;
  table->arena = static_cast<uint8_t*>(arena);
  table->arena_capacity = capacity;
  return true;
}

// Copies the live rows, in row order, into a fresh arena of the same
// capacity. Compaction only reclaims space, so when the copy cannot be had
// the table simply keeps its garbage.
void arena_compact(Table* table) {
  uint8_t* fresh = static_cast<uint8_t*>(malloc(table->arena_capacity));
  if (!fresh) return;
  size_t used = 0;
  for (uint32_t row = 0; row < table->row_count; ++row) {
    const uint8_t* packed = packed_row(table, row);
    const size_t size = packed_size(table, packed);
    memcpy(fresh + used, packed, size);
    table->directory[row] = used;
    used += size;
  }
  free(table->arena);
  table->arena = fresh;
  table->arena_used = used;
  table->arena_garbage = 0;
}

}  // namespace

Table* table_create(const int32_t* options, const int32_t* columns) {
  if (!columns) return nullptr;
  int32_t count = 0;
  int64_t row_size = 0;
  int64_t packed_max = 0;
  for (const int32_t* c = columns; c[0] != kKindEnd; c += 2, ++count) {
    if (c[0] == kKindText && c[1] >= 1) {
      row_size += c[1];
      packed_max += static_cast<int64_t>(c[1]) + prefix_width(c[1]);
    } else if (c[0] == kKindInt && c[1] == 0) {
      row_size += 4;
      packed_max += 4;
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
  if (!table->columns || !table->texts || !table->int_runs || !table->scratch) {
    table_destroy(table);
    return nullptr;
  }
  uint32_t offset = 0;
  uint32_t header = 0;
  for (int32_t i = 0; i < count; ++i) {
    Column& column = table->columns[i];
    column.kind = columns[2 * i];
    column.offset = offset;
    if (column.kind == kKindInt) {
      column.size = 4;
    } else {
      column.size = static_cast<uint32_t>(columns[2 * i + 1]);
      column.width = prefix_width(columns[2 * i + 1]);
      column.packed = header;
      column.rank = table->text_count;
      header += column.width;
      table->texts[table->text_count++] = column;
    }
    offset += column.size;
  }
  // The integers follow the header, whose size is known only now.
  uint32_t at = header;
  for (int32_t i = 0; i < count; ++i) {
    Column& column = table->columns[i];
    if (column.kind != kKindInt) continue;
    column.packed = at;
    at += 4;
    IntRun* last =
        table->int_run_count ? &table->int_runs[table->int_run_count - 1] : nullptr;
    if (last && last->offset + last->size == column.offset) {
      last->size += 4;
    } else {
      table->int_runs[table->int_run_count++] = IntRun{column.offset, column.packed, 4};
    }
  }
  table->texts_offset = at;
  table->narrow = header == table->text_count;
  table->column_count = count;
  table->row_size = static_cast<int32_t>(row_size);
  table->packed_max = static_cast<int32_t>(packed_max);
  if (options) {
    table->options[0] = options[0];
    table->options[1] = options[1];
  }
  return table;
}

void table_destroy(Table* table) {
  free(table->columns);
  free(table->texts);
  free(table->int_runs);
  free(table->scratch);
  free(table->arena);
  free(table->directory);
  free(table);
}

bool table_reserve_row(Table* table) {
  if (table->row_count >= kMaxRows) return false;
  if (table->row_count == table->directory_capacity) {
    const uint32_t old_capacity = table->directory_capacity;
    const uint32_t capacity = old_capacity == 0             ? kMinDirectory
                              : old_capacity > kMaxRows / 2 ? kMaxRows
                                                            : old_capacity * 2;
    const size_t bytes = static_cast<size_t>(capacity) * sizeof(uint64_t);
    if (bytes / sizeof(uint64_t) != capacity) return false;
    void* directory = realloc(table->directory, bytes);
    if (!directory) return false;
    table->directory = static_cast<uint64_t*>(directory);
    table->directory_capacity = capacity;
  }
  return arena_reserve(table, static_cast<size_t>(table->packed_max));
}

uint32_t table_append(Table* table, const uint8_t* row) {
  const uint32_t number = table->row_count++;
  table->directory[number] = table->arena_used;
  table->arena_used += pack_row(table, row, table->arena + table->arena_used);
  return number;
}

bool table_replace(Table* table, uint32_t number, const uint8_t* row) {
  const size_t offset = static_cast<size_t>(table->directory[number]);
  const size_t old_size = packed_size(table, table->arena + offset);
  const size_t new_size = packing_size(table, row);
  const bool last = offset + old_size == table->arena_used;
  if (new_size <= old_size) {
    pack_row(table, row, table->arena + offset);
    if (last) {
      table->arena_used -= old_size - new_size;
    } else {
      table->arena_garbage += old_size - new_size;
    }
    return true;
  }
  if (last) {
    if (!arena_reserve(table, new_size - old_size)) return false;
    table->arena_used += pack_row(table, row, table->arena + offset) - old_size;
    return true;
  }
  if (!arena_reserve(table, new_size)) return false;
  table->directory[number] = table->arena_used;
  table->arena_used += pack_row(table, row, table->arena + table->arena_used);
  table->arena_garbage += old_size;
  if (table->arena_garbage > table->arena_used - table->arena_garbage) {
    arena_compact(table);
  }
  return true;
}

void table_unpack(const Table* table, const uint8_t* packed, uint8_t* row) {
  const IntRun* runs = table->int_runs;
  const uint32_t run_count = table->int_run_count;
  const Column* texts = table->texts;
  const uint32_t text_count = table->text_count;
  const uint8_t* text = packed + table->texts_offset;
  memset(row, 0, static_cast<size_t>(table->row_size));  // the texts' padding
  for (uint32_t i = 0; i < run_count; ++i) {
    const IntRun run = runs[i];
    copy_bytes(row + run.offset, packed + run.packed, run.size);
  }
  for (uint32_t i = 0; i < text_count; ++i) {
    const Column column = texts[i];
    const uint32_t n = packed_length(column, packed);
    copy_bytes(row + column.offset, text, n);
    text += n;
  }
}

void table_clear(Table* table) {
  table->row_count = 0;
  table->arena_used = 0;
  table->arena_garbage = 0;
}

}  // namespace dbfast

#include "faults.h"

#if defined(DBFAST_FAULT_INJECTION) && DBFAST_FAULT_INJECTION

#include <string.h>

#include "hash_index.h"

namespace dbfast {
namespace {

constexpr int kOpCount = DBF_OP_UPDATE + 1;

// Calls of each op left until the armed one; 0 when disarmed. Plain data, so
// the library needs no static initialisation.
int64_t g_countdown[kOpCount];

const char* const kOpNames[kOpCount] = {"", "createtable", "createindex", "insert",
                                        "update"};

// The log's text, never terminated inside the buffer: dbf_calllog adds the
// terminator. A fixed buffer, so that logging neither allocates nor fails.
constexpr int64_t kLogCapacity = 16 * 1024;
char g_log[kLogCapacity];
int64_t g_log_length;
int64_t g_log_calls;
int64_t g_log_faults;
bool g_log_full;

// The key column loose selects pass over, plus one; 0 while keys match
// exactly.
int32_t g_loose_column_plus_one;

void log_append(const char* text, int64_t length) {
  memcpy(g_log + g_log_length, text, static_cast<size_t>(length));
  g_log_length += length;
}

}  // namespace

void call_log(const char* name) {
  ++g_log_calls;
  if (g_log_full) return;
  const int64_t length = static_cast<int64_t>(strlen(name));
  // Room for the blank, the name and a later "!".
  if (g_log_length + 1 + length + 1 > kLogCapacity) {
    g_log_full = true;
    return;
  }
  if (g_log_length > 0) log_append(" ", 1);
  log_append(name, length);
}

uint32_t loose_select(const HashIndex* index, const uint8_t* row) {
  if (g_loose_column_plus_one == 0) return kNoRef;
  Table* t = index->table;
  if (g_loose_column_plus_one > t->column_count) return kNoRef;
  const uint32_t loose_offset = t->columns[g_loose_column_plus_one - 1].offset;
  // The matching row inserted first, as rows come back in insertion order.
  uint32_t found = kNoRef;
  uint32_t found_number = 0;
  table_walk(t, t->arena, [&](uint32_t ref, const uint8_t* packed) {
    if (found != kNoRef && row_number(packed) > found_number) return;
    table_unpack(t, packed, t->scratch);
    bool equal = true;
    for (int32_t k = 0; k < index->key_count && equal; ++k) {
      const Column& key = index->keys[k];
      if (key.offset == loose_offset) continue;
      const char* wanted = reinterpret_cast<const char*>(row + key.offset);
      const char* stored = reinterpret_cast<const char*>(t->scratch + key.offset);
      equal = key.kind == DBF_KIND_INT ? memcmp(wanted, stored, 4) == 0
                                       : strncmp(wanted, stored, key.size) == 0;
    }
    if (equal) {
      found = ref;
      found_number = row_number(packed);
    }
  });
  return found;
}

bool fault_take(int op) {
  call_log(kOpNames[op]);
  if (g_countdown[op] == 0) return false;
  if (--g_countdown[op] != 0) return false;
  ++g_log_faults;
  if (!g_log_full) log_append("!", 1);
  return true;
}

}  // namespace dbfast

extern "C" {

DBFAST_EXPORT void dbf_setfault(int op, int64_t n) {
  if (op < DBF_OP_CREATETABLE || op > DBF_OP_UPDATE) return;
  dbfast::g_countdown[op] = n > 0 ? n : 0;
}

DBFAST_EXPORT void dbf_setloosekey(int32_t column) {
  dbfast::g_loose_column_plus_one = column >= 0 && column < INT32_MAX ? column + 1 : 0;
}

DBFAST_EXPORT void dbf_clearfaults(void) {
  for (int op = 0; op < dbfast::kOpCount; ++op) dbfast::g_countdown[op] = 0;
  dbfast::g_loose_column_plus_one = 0;
}

DBFAST_EXPORT void dbf_calllog_reset(void) {
  dbfast::g_log_length = 0;
  dbfast::g_log_calls = 0;
  dbfast::g_log_faults = 0;
  dbfast::g_log_full = false;
}

DBFAST_EXPORT int64_t dbf_calllog(char* out, int64_t size) {
  if (out != nullptr && size > 0) {
    static const char kCut[] = " ...";
    int64_t n = dbfast::g_log_length < size - 1 ? dbfast::g_log_length : size - 1;
    memcpy(out, dbfast::g_log, static_cast<size_t>(n));
    if (dbfast::g_log_full) {
      for (const char* p = kCut; *p != '\0' && n < size - 1; ++p) out[n++] = *p;
    }
    out[n] = '\0';
  }
  return dbfast::g_log_calls;
}

DBFAST_EXPORT int64_t dbf_calllog_faults(void) {
  return dbfast::g_log_faults;
}

}  // extern "C"

#endif

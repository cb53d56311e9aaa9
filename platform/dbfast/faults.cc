#include "faults.h"

#if defined(DBFAST_FAULT_INJECTION) && DBFAST_FAULT_INJECTION

namespace dbfast {
namespace {

constexpr int kOpCount = DBF_OP_UPDATE + 1;

// Calls of each op left until the armed one; 0 when disarmed. Plain data, so
// the library needs no static initialisation.
int64_t g_countdown[kOpCount];

}  // namespace

bool fault_take(int op) {
  if (g_countdown[op] == 0) return false;
  return --g_countdown[op] == 0;
}

}  // namespace dbfast

extern "C" {

DBFAST_EXPORT void dbf_setfault(int op, int64_t n) {
  if (op < DBF_OP_CREATETABLE || op > DBF_OP_UPDATE) return;
  dbfast::g_countdown[op] = n > 0 ? n : 0;
}

DBFAST_EXPORT void dbf_clearfaults(void) {
  for (int op = 0; op < dbfast::kOpCount; ++op) dbfast::g_countdown[op] = 0;
}

}  // extern "C"

#endif

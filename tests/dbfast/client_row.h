// The main client's row, its column list and its key: what the store's
// tests and its benchmark store. Needs nothing but the store's header.

#ifndef FYL_TESTS_DBFAST_CLIENT_ROW_H_
#define FYL_TESTS_DBFAST_CLIENT_ROW_H_

#include <stdint.h>

#include "dbfast.h"

// Hosts and other stores write these numbers into their column lists.
static_assert(DBF_KIND_INT == 0 && DBF_KIND_TEXT == 3 && DBF_KIND_END == 100,
              "the column kinds are part of the interface");

namespace dbfast_test {

// The main client's row and its table.
struct ClientRow {
  char name[64];
  char kind[16];
  char scope[16];
  int32_t line;
  int32_t flags;
  int32_t count;
  int32_t extra;
  char text1[64];
  char text2[64];
  char text3[64];
  char variant[64];
};
static_assert(sizeof(ClientRow) == 368, "the client row has no padding");

const int32_t kClientColumns[] = {DBF_KIND_TEXT, 64,  // name
                                  DBF_KIND_TEXT, 16,  // kind
                                  DBF_KIND_TEXT, 16,  // scope
                                  DBF_KIND_INT,  0,   // line
                                  DBF_KIND_INT,  0,   // flags
                                  DBF_KIND_INT,  0,   // count
                                  DBF_KIND_INT,  0,   // extra
                                  DBF_KIND_TEXT, 64,  // text1
                                  DBF_KIND_TEXT, 64,  // text2
                                  DBF_KIND_TEXT, 64,  // text3
                                  DBF_KIND_TEXT, 64,  // variant
                                  DBF_KIND_END,  0};
const int32_t kClientKey[] = {0, 10, -1};

}  // namespace dbfast_test

#endif  // FYL_TESTS_DBFAST_CLIENT_ROW_H_

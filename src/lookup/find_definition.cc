#include "lookup/find_definition.h"

#include <string.h>

#include "dbfast.h"

namespace fyl {

DefinitionRow sharedQueryRow;

int FindDefinition(void* index, const char* key, const char** valueType,
                   const char** text1, const char** text2, const char** text3,
                   int* precision) {
  if (key == nullptr) return 0;
  DefinitionRow* row = &sharedQueryRow;

  // The key, cut after 63 characters, split once at its last "#".
  size_t length = 0;
  while (length < kNameSize - 1 && key[length] != '\0') ++length;
  memset(row->name, 0, sizeof row->name);
  memset(row->variant, 0, sizeof row->variant);
  memcpy(row->name, key, length);
  size_t hash = length;
  while (hash > 0 && row->name[hash - 1] != '#') --hash;
  if (hash > 0) {
    size_t at = hash - 1;
    memcpy(row->variant, row->name + at, length - at);
    memset(row->name + at, 0, length - at);
    length = at;
  }

  // Each try drops the leading component of the name still to be tried.
  char remaining[kNameSize];
  memcpy(remaining, row->name, sizeof remaining);
  const char* tail = remaining;
  for (;;) {
    ResetRow(row);
    if (dbf_select(index, row) == 0 && row->valueType[0] != '\0') break;
    const char* dot = (const char*)memchr(tail, '.', length);
    if (dot == nullptr) return 0;
    length -= (size_t)(dot + 1 - tail);
    tail = dot + 1;
    memset(row->name, 0, sizeof row->name);
    memcpy(row->name, tail, length);
  }
  *valueType = row->valueType;
  *text1 = row->text1;
  *text2 = row->text2;
  *text3 = row->text3;
  *precision = row->precision;
  return 1;
}

}  // namespace fyl

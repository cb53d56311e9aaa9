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

  // The key, cut after 63 characters, split once at its last "#", copied
  // once: the key may point into the row that the tries overwrite.
  char name[kNameSize];
  const char* nul = (const char*)memchr(key, '\0', kNameSize - 1);
  size_t length = nul != nullptr ? (size_t)(nul - key) : kNameSize - 1;
  memcpy(name, key, length);
  size_t variantLength = 0;
  const char* hash = FindVariantSuffix(name, length);
  if (hash != nullptr) {
    variantLength = (size_t)(name + length - hash);
    length = (size_t)(hash - name);
  }
  // Key texts end at their terminator for the store; what follows it in the
  // column does not count, so neither column is cleared.
  memcpy(row->variant, name + length, variantLength);
  row->variant[variantLength] = '\0';

  // Each try drops the leading component of the name still to be tried. A
  // select that finds nothing leaves the row as it was; one that finds a row
  // writes every column, the key columns with the key they already hold.
  const char* tail = name;
  for (;;) {
    memcpy(row->name, tail, length);
    row->name[length] = '\0';
    if (dbf_select(index, row) == 0 && row->valueType[0] != '\0') break;
    const char* dot = (const char*)memchr(tail, '.', length);
    if (dot == nullptr) {
      // A miss leaves no earlier answer behind in the shared row.
      row->valueType[0] = '\0';
      row->text1[0] = '\0';
      row->text2[0] = '\0';
      row->text3[0] = '\0';
      return 0;
    }
    length -= (size_t)(dot + 1 - tail);
    tail = dot + 1;
  }
  *valueType = row->valueType;
  *text1 = row->text1;
  *text2 = row->text2;
  *text3 = row->text3;
  *precision = row->precision;
  return 1;
}

}  // namespace fyl

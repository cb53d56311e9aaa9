// The one record type of the definition table, and the lists that describe
// its layout to the table store.

#ifndef FYL_TABLE_DEFINITION_ROW_H_
#define FYL_TABLE_DEFINITION_ROW_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace fyl {

// Text widths, terminator included.
enum {
  kNameSize = 64,
  kWordSize = 16,
  kTextSize = 64,
};

// A flat record of fixed size with its texts inline: building, resetting and
// copying one costs no allocation. The layout is part of the contract with
// the store, which learns it only through kDefinitionColumns.
struct DefinitionRow {
  char name[kNameSize];  // the name without its variant suffix
  char valueType[kWordSize];
  char valueClass[kWordSize];
  int32_t length;
  int32_t precision;  // -1 unless valueType is exactly "FLOAT"
  int32_t bindCount;
  int32_t falseFlag;  // 1 when token 4 of the definition line was "FALSE"
  char text1[kTextSize];
  char text2[kTextSize];
  char text3[kTextSize];
  char variant[kNameSize];  // "" or "#..." with no further "#"
};

static_assert(sizeof(DefinitionRow) == 368, "the store relies on this layout");
static_assert(offsetof(DefinitionRow, length) == 96, "layout");
static_assert(offsetof(DefinitionRow, text1) == 112, "layout");
static_assert(offsetof(DefinitionRow, variant) == 304, "layout");

// Column kinds of a column list.
enum { kColumnInt = 0, kColumnText = 3, kColumnEnd = 100 };

// {kind, size} pairs, closed by {100, 0}; no count travels with the list.
extern const int32_t kDefinitionColumns[24];
// Positions in kDefinitionColumns of the index key (name, variant), closed by -1.
extern const int32_t kKeyColumns[3];
extern const int32_t kTableOptions[2];
extern const int32_t kIndexOptions[2];

// The start of the variant suffix of a name of `length` characters: its last
// "#", or null when it has none. The name proper ends there.
inline const char* FindVariantSuffix(const char* name, size_t length) {
  const char* hash = (const char*)memchr(name, '#', length);
  if (hash == nullptr) return nullptr;
  const char* later;
  while ((later = (const char*)memchr(hash + 1, '#',
                                      (size_t)(name + length - hash - 1))) != nullptr) {
    hash = later;
  }
  return hash;
}

// Gives every column but name and variant its reset value: empty texts,
// length 8, precision 2, bindCount 0, falseFlag 0.
inline void ResetRow(DefinitionRow* row) {
  memset(row->valueType, 0, sizeof row->valueType);
  memset(row->valueClass, 0, sizeof row->valueClass);
  row->length = 8;
  row->precision = 2;
  row->bindCount = 0;
  row->falseFlag = 0;
  memset(row->text1, 0, sizeof row->text1);
  memset(row->text2, 0, sizeof row->text2);
  memset(row->text3, 0, sizeof row->text3);
}

}  // namespace fyl

#endif  // FYL_TABLE_DEFINITION_ROW_H_

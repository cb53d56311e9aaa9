// The one record type of the definition table, and the lists that describe
// its layout to the table store.

#ifndef FYL_TABLE_DEFINITION_ROW_H_
#define FYL_TABLE_DEFINITION_ROW_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "dbfast.h"
#include "dbfast_hint.h"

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

// The row's columns as {kind, size} pairs (DBF_KIND_ of dbfast.h), closed by
// {DBF_KIND_END, 0}; no count travels with the list.
extern const int32_t kDefinitionColumns[24];
// Positions in kDefinitionColumns of the index key (name, variant), closed by -1.
extern const int32_t kKeyColumns[3];
// The option records the table and its index are made with: two integers
// each, {100, 50} for the table (capacity hints) and {1, 1} for the index.
// They are what every store of this interface is handed; dbfast reads neither.
extern const int32_t kTableOptions[2];
extern const int32_t kIndexOptions[2];

// What ResetRow gives length and precision: a new row keeps them when its
// definition line stops before token 5 or token 6 (precision only when the
// value type is exactly "FLOAT"; it is -1 otherwise), and so does every row
// that only a binding made.
enum {
  kResetLength = 8,
  kResetPrecision = 2,
};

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

// Writes the hint of the row's key (dbfast_hint.h) behind its variant: the
// name of `nameLength` and the variant of `variantLength` characters, both
// with their terminators, are in place. A variant too long to leave the
// hint room carries none, and the store hashes the key itself. True when the
// row carries a hint, whose hash is then `*hash`.
inline bool PutKeyHint(DefinitionRow* row, size_t nameLength, size_t variantLength,
                       uint64_t* hash) {
  if (variantLength > kDbfHintMaxVariant) return false;
  uint8_t* variant = (uint8_t*)row->variant;
  *hash = dbf_key_hash((const uint8_t*)row->name, (uint32_t)nameLength, variant,
                       (uint32_t)variantLength);
  dbf_put_hint(variant, *hash, (uint32_t)nameLength, (uint32_t)variantLength);
  return true;
}

inline void PutKeyHint(DefinitionRow* row, size_t nameLength, size_t variantLength) {
  uint64_t hash;
  PutKeyHint(row, nameLength, variantLength, &hash);
}

// Gives every column but name and variant its reset value: empty texts,
// kResetLength, kResetPrecision, bindCount 0, falseFlag 0.
inline void ResetRow(DefinitionRow* row) {
  memset(row->valueType, 0, sizeof row->valueType);
  memset(row->valueClass, 0, sizeof row->valueClass);
  row->length = kResetLength;
  row->precision = kResetPrecision;
  row->bindCount = 0;
  row->falseFlag = 0;
  memset(row->text1, 0, sizeof row->text1);
  memset(row->text2, 0, sizeof row->text2);
  memset(row->text3, 0, sizeof row->text3);
}

}  // namespace fyl

#endif  // FYL_TABLE_DEFINITION_ROW_H_

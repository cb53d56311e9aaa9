#include "reader/definition_file_reader.h"

#include "dbfast.h"
#include "table/definition_row.h"

namespace fyl {

// Creates the table and index the object lacks, or empties the table.
bool SetUpTable(void** table, void** index) {
  if (*table == nullptr) {
    *table = dbf_createtable(kTableOptions, kDefinitionColumns);
    if (*table == nullptr) return false;
  } else {
    dbf_cleartable(*table);
  }
  if (*index == nullptr) {
    *index = dbf_createindex(*table, kIndexOptions, kKeyColumns);
    if (*index == nullptr) return false;
  }
  return true;
}

}  // namespace fyl

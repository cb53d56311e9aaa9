#include "loaded_table.h"

#include "dbfast.h"

namespace fyl_tool {

std::vector<fyl::DefinitionRow> LoadedTable::Rows() const {
  std::vector<fyl::DefinitionRow> rows;
  void* table = table_.table();
  if (table == nullptr) return rows;
  int64_t count = dbf_rowcount(table);
  for (int64_t i = 0; i < count; ++i) {
    fyl::DefinitionRow row;
    if (dbf_rowat(table, i, &row) == 0) rows.push_back(row);
  }
  return rows;
}

std::string FullName(const fyl::DefinitionRow& row) {
  return Column(row.name) + Column(row.variant);
}

}  // namespace fyl_tool

#include "loaded_table.h"

#include <cstdio>

#include "dbfast.h"
#include "reader/definition_file_reader.h"

namespace fyl_tool {

LoadedTable::~LoadedTable() {
  if (index_ != nullptr) dbf_dropindex(index_);
  if (table_ != nullptr) dbf_droptable(table_);
}

int LoadedTable::Load(const char* filter, const char* path, fyl::ReadObserver* observer) {
  fyl::LoadContext context = {&table_, &index_, filter, nullptr, path, observer, false};
  return fyl::ReadDefinitionFile(&context, path, 0);
}

std::vector<fyl::DefinitionRow> LoadedTable::Rows() const {
  std::vector<fyl::DefinitionRow> rows;
  if (table_ == nullptr) return rows;
  int64_t count = dbf_rowcount(table_);
  for (int64_t i = 0; i < count; ++i) {
    fyl::DefinitionRow row;
    if (dbf_rowat(table_, i, &row) == 0) rows.push_back(row);
  }
  return rows;
}

std::string FullName(const fyl::DefinitionRow& row) {
  return Column(row.name) + Column(row.variant);
}

void ReportFailedLoad(const char* path) {
  std::fprintf(stderr,
               "fyl: %s: the load failed (the file cannot be read, has no [BINDINGS] "
               "line, an included file cannot be read, or the table store failed); "
               "'fyl check' tells which\n",
               path);
}

}  // namespace fyl_tool

#include "boundary/definition_table.h"

#include "dbfast.h"
#include "lookup/find_definition.h"
#include "reader/definition_file_reader.h"
#include "reader/read_listener.h"

namespace fyl {

DefinitionTable::~DefinitionTable() {
  if (index_ != nullptr) dbf_dropindex(index_);
  if (table_ != nullptr) dbf_droptable(table_);
}

bool DefinitionTable::Load(const char* filter, const char* path) {
  NullListener nobody;
  const ReadSource source = {path, nullptr, nullptr};
  return Loaded(
      ReadDefinitionFile(&table_, &index_, &buffers_, &keys_, filter, source, &nobody));
}

bool DefinitionTable::Find(const char* key, const char** valueType, const char** text1,
                           const char** text2, const char** text3, int* precision) const {
  return FindDefinition(&lookup_, key, valueType, text1, text2, text3, precision) == 1;
}

}  // namespace fyl

// A definition table loaded by the reader itself, as the library object loads
// it, so that the tool can listen to the read and walk the stored rows.

#ifndef FYL_TOOLS_LOADED_TABLE_H_
#define FYL_TOOLS_LOADED_TABLE_H_

#include <string>
#include <vector>

#include "boundary/definition_table.h"
#include "reader/read_observer.h"
#include "table/definition_row.h"

namespace fyl_tool {

class LoadedTable {
 public:
  // LoadDefinitions(filter, path) of the library, with `observer` (may be
  // null) listening. Returns the load's result, 1 or 0.
  int Load(const char* filter, const char* path, fyl::ReadObserver* observer) {
    return table_.Load(filter, path, observer) ? 1 : 0;
  }

  // Every stored row, in insertion order.
  std::vector<fyl::DefinitionRow> Rows() const;

  void* index() const { return table_.index(); }

 private:
  fyl::DefinitionTable table_;
};

// A row's text column as a string (a column may fill its width).
template <size_t N>
std::string Column(const char (&column)[N]) {
  size_t length = 0;
  while (length < N && column[length] != '\0') ++length;
  return std::string(column, length);
}

// The name of a row or key with its variant suffix: "Boiler.Temp#raw".
std::string FullName(const fyl::DefinitionRow& row);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_LOADED_TABLE_H_

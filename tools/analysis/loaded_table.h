// A definition table loaded by the reader itself, as the library object loads
// it, so that the tool can listen to the read and walk the stored rows.

#ifndef FYL_TOOLS_ANALYSIS_LOADED_TABLE_H_
#define FYL_TOOLS_ANALYSIS_LOADED_TABLE_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "boundary/definition_table.h"
#include "reader/read_observer.h"
#include "table/definition_row.h"

namespace fyl_tool {

class LoadedTable {
 public:
  // LoadDefinitions(filter, path) of the library, with each of `observers`
  // (null ones left out) listening, in order. Returns the load's result, 1
  // or 0.
  //
  // When an observer hears FileFailed, errno holds what the failed read left
  // there (0 when it set none: the file reached the size limit): the load
  // starts with errno 0, and so does the opening of each included file.
  int Load(const char* filter, const char* path,
           std::initializer_list<fyl::ReadObserver*> observers);
  int Load(const char* filter, const char* path, fyl::ReadObserver* observer) {
    return Load(filter, path, {observer});
  }
  // The same for `text`, held in memory and named `name` (DefinitionTable::
  // LoadText), its include paths opened by `opener` (null: the file system).
  int LoadText(const char* filter, const char* name, std::string_view text,
               fyl::IncludeOpener* opener,
               std::initializer_list<fyl::ReadObserver*> observers);

  // The answer to `key` as the library's FindDefinition gives it: 1 when
  // found, with the texts in the process-wide query row.
  int Find(const char* key, const char** valueType, const char** text1,
           const char** text2, const char** text3, int* precision) const {
    return table_.Find(key, valueType, text1, text2, text3, precision) ? 1 : 0;
  }

  // The number of stored rows, and row `i` of them (in insertion order);
  // false past the end.
  long long RowCount() const;
  bool RowAt(long long i, fyl::DefinitionRow* row) const;
  // Every stored row, in insertion order: a copy of the table.
  std::vector<fyl::DefinitionRow> Rows() const;

  void* index() const { return table_.index(); }
  const fyl::LookupIndex* lookup() const { return table_.lookup(); }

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

// The same, as a view into the column.
template <size_t N>
std::string_view ColumnView(const char (&column)[N]) {
  size_t length = 0;
  while (length < N && column[length] != '\0') ++length;
  return std::string_view(column, length);
}

// The name of a row or key with its variant suffix: "Boiler.Temp#raw".
std::string FullName(const fyl::DefinitionRow& row);

}  // namespace fyl_tool

#endif  // FYL_TOOLS_ANALYSIS_LOADED_TABLE_H_

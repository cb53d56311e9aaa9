// Shared helpers for the tests: scratch directories (temp_dir.h), a table loaded the way
// the library object loads it, and a canonical one-line dump of a row.

#ifndef FYL_TESTS_TEST_SUPPORT_H_
#define FYL_TESTS_TEST_SUPPORT_H_

#include <string>
#include <vector>

#include "lookup/find_definition.h"
#include "reader/definition_file_reader.h"
#include "table/definition_row.h"
#include "temp_dir.h"

namespace fyl_test {

// Changes into a directory for its lifetime.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::string& path);
  ~ScopedCurrentDir();

 private:
  std::string previous_;
};

// The handles of one library object, driven through the reader and the
// lookup directly so that tests can walk the stored rows.
class TestTable {
 public:
  TestTable() = default;
  ~TestTable();
  TestTable(const TestTable&) = delete;
  TestTable& operator=(const TestTable&) = delete;

  int Load(const char* filter, const std::string& path);
  int LoadText(const char* filter, const std::string& text);  // via a scratch file
  std::vector<fyl::DefinitionRow> Rows() const;               // in insertion order
  std::vector<std::string> Dump() const;                      // DumpRow of each row

  // The lookup's answer as "TYPE|text1|text2|text3|precision", or "-".
  std::string Find(const char* key) const;

  void* table = nullptr;
  void* index = nullptr;

 private:
  TempDir scratch_;
};

// "name|variant|valueType|valueClass|length|precision|bindCount|falseFlag|
// text1|text2|text3".
std::string DumpRow(const fyl::DefinitionRow& row);

}  // namespace fyl_test

#endif  // FYL_TESTS_TEST_SUPPORT_H_

// Shared helpers for the tests: scratch directories (temp_dir.h), a table loaded the way
// the library object loads it, and the text of a row that the tests expect.

#ifndef FYL_TESTS_TEST_SUPPORT_H_
#define FYL_TESTS_TEST_SUPPORT_H_

#include <string>
#include <vector>

#include "boundary/definition_table.h"
#include "reader/read_observer.h"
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

// The definition table of one library object, loaded and looked up in as
// the object does it, with the stored rows at hand.
class TestTable {
 public:
  // The load's result, 1 or 0, as the library object returns it; `observer`
  // (may be null) listens.
  int Load(const char* filter, const std::string& path,
           fyl::ReadObserver* observer = nullptr);
  // The same for `text`, written to a scratch file first.
  int LoadText(const char* filter, const std::string& text,
               fyl::ReadObserver* observer = nullptr);
  // The same for `text` held in memory and named `name`, its includes
  // opened by `opener` (null: the file system).
  int LoadHeld(const char* filter, const std::string& name, const std::string& text,
               fyl::IncludeOpener* opener, fyl::ReadObserver* observer = nullptr);
  std::vector<fyl::DefinitionRow> Rows() const;  // in insertion order
  std::vector<std::string> Dump() const;         // RowText of each row

  // The lookup's answer as "TYPE|text1|text2|text3|precision", or "-".
  std::string Find(const char* key) const;

  void* table() const { return loaded_.table(); }
  void* index() const { return loaded_.index(); }
  const fyl::LookupIndex* lookup() const { return loaded_.lookup(); }

 private:
  fyl::DefinitionTable loaded_;
  TempDir scratch_;
};

// A row as the tests expect it: its name, then only the columns that differ
// from those of a row that only a binding made (no variant, empty texts,
// length 8, precision 2, bindCount 0, falseFlag 0), in column order:
//   "A type=FLOAT class=C prec=3 count=-1 text1=degC"
// with the fields variant, type, class, length, prec, count, falseFlag,
// text1, text2, text3.
std::string RowText(const fyl::DefinitionRow& row);

}  // namespace fyl_test

#endif  // FYL_TESTS_TEST_SUPPORT_H_

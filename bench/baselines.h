// What a host would otherwise write: the straightforward reader of the format
// (fgets into a 2048-byte line buffer, sscanf with the format's scan patterns
// on every line) over two stores.
//
//   MapDefinitions     rows in std::unordered_map<std::string, Row>, keyed by
//                      name and variant
//   SqliteDefinitions  rows in an SQLite ":memory:" database: one table, a
//                      unique index on (name, variant), prepared statements
//                      made once and reused
//
// Both readers have the library's semantics: a header pass that reads each
// included file at its include line, the bindings pass, the definitions pass,
// the same filter rules, and lookups that drop leading components.

#ifndef FYL_BENCH_BASELINES_H_
#define FYL_BENCH_BASELINES_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace fyl_bench {

// The row of the format, 368 bytes.
struct Row {
  char name[64];
  char valueType[16];
  char valueClass[16];
  int32_t length;
  int32_t precision;
  int32_t bindCount;
  int32_t falseFlag;
  char text1[64];
  char text2[64];
  char text3[64];
  char variant[64];
};
static_assert(sizeof(Row) == 368, "the row of the format");

// A store as the reader needs one.
class RowStore {
 public:
  virtual ~RowStore() {}
  virtual bool Open() = 0;
  virtual void Clear() = 0;
  // Finds the row with row->name and row->variant and copies it into *row.
  virtual bool Select(Row* row) = 0;
  virtual bool Insert(const Row& row) = 0;
  // Replaces the row that has row.name and row.variant.
  virtual bool Update(const Row& row) = 0;
  virtual void BeginLoad() {}
  virtual void EndLoad() {}
};

class StraightforwardReader {
 public:
  explicit StraightforwardReader(RowStore* store) : store_(store) {}
  int Load(const char* filter, const char* path);
  int Find(const char* key, const char** valueType, const char** text1,
           const char** text2, const char** text3, int* precision);
  // The number of tries the last Find made.
  int LastTries() const { return tries_; }

 private:
  int ReadPasses(FILE* file, const char* path, bool nested);
  void Include(const char* line);
  void BindingLine(const char* line);
  void BindItem(const char* item, bool passes, const Row& binding);
  void DefinitionLine(const char* line);
  bool Passes(const char* bindingName) const;

  RowStore* store_;
  bool open_ = false;
  bool failed_ = false;
  const char* filter_ = nullptr;
  std::string filterList_;
  const char* topPath_ = nullptr;
  Row result_;
  int tries_ = 0;
};

class MapStore final : public RowStore {
 public:
  bool Open() override { return true; }
  void Clear() override { rows_.clear(); }
  bool Select(Row* row) override;
  bool Insert(const Row& row) override;
  bool Update(const Row& row) override;
  size_t size() const { return rows_.size(); }

 private:
  static std::string Key(const Row& row);
  std::unordered_map<std::string, Row> rows_;
};

class SqliteStore final : public RowStore {
 public:
  ~SqliteStore() override;
  bool Open() override;
  void Clear() override;
  bool Select(Row* row) override;
  bool Insert(const Row& row) override;
  bool Update(const Row& row) override;
  void BeginLoad() override;
  void EndLoad() override;

 private:
  bool Exec(const char* sql);
  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* update_ = nullptr;
};

// Baseline 1 and 2 as the benchmarks use them.
class MapDefinitions final {
 public:
  MapDefinitions() : reader_(&store_) {}
  int Load(const char* filter, const char* path) { return reader_.Load(filter, path); }
  int Find(const char* key, const char** valueType, const char** text1,
           const char** text2, const char** text3, int* precision) {
    return reader_.Find(key, valueType, text1, text2, text3, precision);
  }
  int LastTries() const { return reader_.LastTries(); }
  size_t rows() const { return store_.size(); }

 private:
  MapStore store_;
  StraightforwardReader reader_;
};

class SqliteDefinitions final {
 public:
  SqliteDefinitions() : reader_(&store_) {}
  int Load(const char* filter, const char* path) { return reader_.Load(filter, path); }
  int Find(const char* key, const char** valueType, const char** text1,
           const char** text2, const char** text3, int* precision) {
    return reader_.Find(key, valueType, text1, text2, text3, precision);
  }

 private:
  SqliteStore store_;
  StraightforwardReader reader_;
};

}  // namespace fyl_bench

#endif  // FYL_BENCH_BASELINES_H_

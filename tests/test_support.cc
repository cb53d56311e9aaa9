#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "dbfast.h"

namespace fs = std::filesystem;

namespace fyl_test {

ScopedCurrentDir::ScopedCurrentDir(const std::string& path)
    : previous_(fs::current_path().string()) {
  fs::current_path(path);
}

ScopedCurrentDir::~ScopedCurrentDir() {
  fs::current_path(previous_);
}

TestTable::~TestTable() {
  if (index != nullptr) dbf_dropindex(index);
  if (table != nullptr) dbf_droptable(table);
}

int TestTable::Load(const char* filter, const std::string& path) {
  fyl::LoadContext context = {&table,       &index,  filter, nullptr,
                              path.c_str(), nullptr, false};
  return fyl::ReadDefinitionFile(&context, path.c_str(), 0);
}

int TestTable::LoadText(const char* filter, const std::string& text) {
  return Load(filter, scratch_.Write("main.fyl", text));
}

std::vector<fyl::DefinitionRow> TestTable::Rows() const {
  std::vector<fyl::DefinitionRow> rows;
  if (table == nullptr) return rows;
  int64_t count = dbf_rowcount(table);
  for (int64_t i = 0; i < count; ++i) {
    fyl::DefinitionRow row;
    if (dbf_rowat(table, i, &row) != 0) throw std::runtime_error("dbf_rowat failed");
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> TestTable::Dump() const {
  std::vector<std::string> lines;
  for (const fyl::DefinitionRow& row : Rows()) lines.push_back(DumpRow(row));
  return lines;
}

std::string TestTable::Find(const char* key) const {
  const char *valueType, *text1, *text2, *text3;
  int precision;
  if (fyl::FindDefinition(index, key, &valueType, &text1, &text2, &text3, &precision) !=
      1) {
    return "-";
  }
  return std::string(valueType) + "|" + text1 + "|" + text2 + "|" + text3 + "|" +
         std::to_string(precision);
}

std::string DumpRow(const fyl::DefinitionRow& row) {
  auto text = [](const char* column, size_t size) {
    return std::string(column, strnlen(column, size));
  };
  return text(row.name, sizeof row.name) + "|" + text(row.variant, sizeof row.variant) +
         "|" + text(row.valueType, sizeof row.valueType) + "|" +
         text(row.valueClass, sizeof row.valueClass) + "|" + std::to_string(row.length) +
         "|" + std::to_string(row.precision) + "|" + std::to_string(row.bindCount) + "|" +
         std::to_string(row.falseFlag) + "|" + text(row.text1, sizeof row.text1) + "|" +
         text(row.text2, sizeof row.text2) + "|" + text(row.text3, sizeof row.text3);
}

}  // namespace fyl_test

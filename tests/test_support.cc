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

int TestTable::Load(const char* filter, const std::string& path,
                    fyl::ReadObserver* observer) {
  return loaded_.Load(filter, path.c_str(), observer) ? 1 : 0;
}

int TestTable::LoadText(const char* filter, const std::string& text,
                        fyl::ReadObserver* observer) {
  return Load(filter, scratch_.Write("main.fyl", text), observer);
}

int TestTable::LoadHeld(const char* filter, const std::string& name,
                        const std::string& text, fyl::IncludeOpener* opener,
                        fyl::ReadObserver* observer) {
  const fyl::HeldText held = {text.data(), text.size()};
  return loaded_.LoadText(filter, name.c_str(), held, opener, observer) ? 1 : 0;
}

std::vector<fyl::DefinitionRow> TestTable::Rows() const {
  std::vector<fyl::DefinitionRow> rows;
  if (table() == nullptr) return rows;
  int64_t count = dbf_rowcount(table());
  for (int64_t i = 0; i < count; ++i) {
    fyl::DefinitionRow row;
    if (dbf_rowat(table(), i, &row) != 0) throw std::runtime_error("dbf_rowat failed");
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> TestTable::Dump() const {
  std::vector<std::string> lines;
  for (const fyl::DefinitionRow& row : Rows()) lines.push_back(RowText(row));
  return lines;
}

std::string TestTable::Find(const char* key) const {
  const char *valueType, *text1, *text2, *text3;
  int precision;
  if (!loaded_.Find(key, &valueType, &text1, &text2, &text3, &precision)) return "-";
  return std::string(valueType) + "|" + text1 + "|" + text2 + "|" + text3 + "|" +
         std::to_string(precision);
}

std::string RowText(const fyl::DefinitionRow& row) {
  auto text = [](const char* column, size_t size) {
    return std::string(column, strnlen(column, size));
  };
  std::string out = text(row.name, sizeof row.name);
  auto add = [&out](const char* field, const std::string& value) {
    out += " ";
    out += field;
    out += "=";
    out += value;
  };
  auto addText = [&](const char* field, const char* column, size_t size) {
    if (column[0] != '\0') add(field, text(column, size));
  };
  auto addNumber = [&](const char* field, int32_t value, int32_t boundOnly) {
    if (value != boundOnly) add(field, std::to_string(value));
  };
  addText("variant", row.variant, sizeof row.variant);
  addText("type", row.valueType, sizeof row.valueType);
  addText("class", row.valueClass, sizeof row.valueClass);
  addNumber("length", row.length, fyl::kResetLength);
  addNumber("prec", row.precision, fyl::kResetPrecision);
  addNumber("count", row.bindCount, 0);
  addNumber("falseFlag", row.falseFlag, 0);
  addText("text1", row.text1, sizeof row.text1);
  addText("text2", row.text2, sizeof row.text2);
  addText("text3", row.text3, sizeof row.text3);
  return out;
}

}  // namespace fyl_test

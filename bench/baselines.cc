#include "baselines.h"

#include <ctype.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace fyl_bench {
namespace {

const char kDefinitionPattern[] = "%63s %15s %15s %15s %d %d %63s %63s %63s";

void ResetRow(Row* row) {
  memset(row->valueType, 0, sizeof row->valueType);
  memset(row->valueClass, 0, sizeof row->valueClass);
  row->length = 8;
  row->precision = 2;
  row->bindCount = 0;
  row->falseFlag = 0;
  memset(row->text1, 0, sizeof row->text1);
  memset(row->text2, 0, sizeof row->text2);
  memset(row->text3, 0, sizeof row->text3);
}

void CopyText(char* out, size_t size, const char* text) {
  const size_t n = strnlen(text, size - 1);
  memcpy(out, text, n);
  out[n] = '\0';
}

// fgets into the line buffer, with the format's line rules: a CR before the
// LF belongs to the line end, and the rest of a line longer than the buffer
// is dropped.
bool ReadLine(FILE* file, char* line) {
  if (fgets(line, 2048, file) == nullptr) return false;
  size_t length = strlen(line);
  if (length > 0 && line[length - 1] == '\n') {
    if (length > 1 && line[length - 2] == '\r') {
      line[length - 2] = '\n';
      line[length - 1] = '\0';
    }
  } else if (length == 2047) {
    int c;
    while ((c = fgetc(file)) != EOF && c != '\n') {
    }
  }
  return true;
}

bool IsComment(const char* line) {
  return line[0] == '\0' || line[0] == '#' || (line[0] == '/' && line[1] == '/');
}

bool IsBindingsHeader(const char* line) {
  return strncmp(line, "[BINDINGS]", 10) == 0;
}

bool IsInclude(const char* line) {
  return strncmp(line, "[INCLUDE ", 9) == 0;
}

}  // namespace

int StraightforwardReader::Load(const char* filter, const char* path) {
  if (path == nullptr) return 0;
  FILE* file = fopen(path, "rb");
  if (file == nullptr) return 0;
  if (!open_) {
    if (!store_->Open()) {
      fclose(file);
      return 0;
    }
    open_ = true;
  }
  store_->Clear();
  filter_ = filter;
  filterList_ = filter != nullptr ? filter : "";
  topPath_ = path;
  failed_ = false;
  store_->BeginLoad();
  const int result = ReadPasses(file, path, false);
  store_->EndLoad();
  fclose(file);
  return result;
}

int StraightforwardReader::ReadPasses(FILE* file, const char* path, bool nested) {
  (void)path;
  char line[2048];
  bool header = false;
  while (ReadLine(file, line)) {
    if (IsComment(line)) continue;
    if (IsBindingsHeader(line)) {
      header = true;
      break;
    }
    if (!nested && IsInclude(line)) Include(line);
  }
  if (!header || failed_) return 0;
  while (!failed_ && ReadLine(file, line)) {
    if (IsComment(line) || strlen(line) < 2 || filter_ == nullptr) continue;
    BindingLine(line);
  }
  rewind(file);
  while (!failed_ && ReadLine(file, line)) {
    if (IsComment(line) || strlen(line) < 2 || IsInclude(line)) continue;
    if (IsBindingsHeader(line)) break;
    DefinitionLine(line);
  }
  return failed_ ? 0 : 1;
}

void StraightforwardReader::Include(const char* line) {
  char path[2048];
  if (sscanf(line, "[INCLUDE %2047[^]]", path) != 1) return;
  FILE* file = fopen(path, "rb");
  if (file == nullptr) {
    const char* slash = strrchr(topPath_, '/');
    if (slash == nullptr) return;
    const size_t directory = (size_t)(slash - topPath_) + 1;
    if (directory + strlen(path) > 2047) return;
    char combined[2048];
    memcpy(combined, topPath_, directory);
    strcpy(combined + directory, path);
    file = fopen(combined, "rb");
    if (file == nullptr) return;
  }
  ReadPasses(file, path, true);
  fclose(file);
}

bool StraightforwardReader::Passes(const char* bindingName) const {
  if (strcmp(bindingName, "ALL") == 0) return true;
  const char* list = filterList_.c_str();
  if (list[0] == '\0') return false;
  if (strcmp(bindingName, list) == 0) return true;
  std::string copy = filterList_;
  for (char* token = strtok(&copy[0], " \x01"); token != nullptr;
       token = strtok(nullptr, " \x01")) {
    if (strcmp(token, bindingName) == 0) return true;
  }
  return false;
}

void StraightforwardReader::BindingLine(const char* line) {
  char name[64];
  char equals = 0;
  char rest[2048];
  const int n = sscanf(line, "%63[^=]%c%2047[^\n]", name, &equals, rest);
  if (n < 2) return;
  bool tooLong = false;
  if (equals != '=') {  // more than 63 characters before the "="
    tooLong = true;
    const char* at = strchr(line, '=');
    if (at == nullptr || sscanf(at + 1, "%2047[^\n]", rest) != 1) return;
  } else if (n < 3) {
    return;
  }
  size_t nameLength = strlen(name);
  while (nameLength > 1 && isspace((unsigned char)name[nameLength - 1]))
    name[--nameLength] = 0;

  Row binding;
  memset(&binding, 0, sizeof binding);
  ResetRow(&binding);
  const bool passes = !tooLong && Passes(name);
  if (!passes) binding.bindCount = -1;

  // Items up to the next comma or double quote ("%[^,\"]"); a run of blanks,
  // commas and quotes separates them, and when it ends in a quote the next
  // item is quoted and passed over.
  const char* p = rest;
  while (isspace((unsigned char)*p)) ++p;
  bool nextQuoted = false;
  char item[2048];
  while (*p != '\0') {
    int used = 0;
    const bool quoted = nextQuoted;
    if (sscanf(p, quoted ? "%2047[^\"]%n" : "%2047[^,\"]%n", item, &used) < 1) break;
    p += used;
    if (*p == '\0') {
      if (!quoted) BindItem(item, passes, binding);
      break;
    }
    if (quoted) ++p;
    const char* run = p;
    while (*p != '\0' && (isspace((unsigned char)*p) || *p == ',' || *p == '"')) ++p;
    nextQuoted = p > run && p[-1] == '"';
    if (!quoted) BindItem(item, passes, binding);
    if (failed_) return;
  }
}

void StraightforwardReader::BindItem(const char* text, bool passes,
                                     const Row& bindingRow) {
  size_t length = strlen(text);
  if (length > 63) return;
  char item[64];
  strcpy(item, text);
  while (length > 0 && isspace((unsigned char)item[length - 1])) item[--length] = '\0';
  char variant[64] = {0};
  char* hash = strrchr(item, '#');
  if (hash != nullptr) {
    strcpy(variant, hash);
    *hash = '\0';
    length = (size_t)(hash - item);
  }
  if (length == 0) return;
  // Qualifiers in brackets go; a "." stays only after a character other
  // than ".".
  char name[64] = {0};
  const bool qualified = strchr(item, '[') != nullptr;
  size_t kept = 0;
  bool inside = false;
  for (size_t i = 0; i < length; ++i) {
    const char c = item[i];
    if (inside) {
      if (c == ']') inside = false;
    } else if (c == '[') {
      inside = true;
    } else if (!qualified || c != '.' || (kept > 0 && name[kept - 1] != '.')) {
      name[kept++] = c;
    }
  }

  Row row;
  memset(&row, 0, sizeof row);
  strcpy(row.name, name);
  strcpy(row.variant, variant);
  if (!store_->Select(&row)) {
    Row binding = bindingRow;
    memset(binding.name, 0, sizeof binding.name);
    memset(binding.variant, 0, sizeof binding.variant);
    strcpy(binding.name, name);
    strcpy(binding.variant, variant);
    if (!store_->Insert(binding)) failed_ = true;
    return;
  }
  if (!passes) return;
  row.bindCount += 1;
  if (!store_->Update(row)) failed_ = true;
}

void StraightforwardReader::DefinitionLine(const char* line) {
  char token1[64], valueType[16], valueClass[16], token4[16];
  char text1[64], text2[64], text3[64];
  int length = 0, precision = 0;
  const int n = sscanf(line, kDefinitionPattern, token1, valueType, valueClass, token4,
                       &length, &precision, text1, text2, text3);
  if (n < 1) return;
  Row row;
  memset(&row, 0, sizeof row);
  char* hash = strrchr(token1, '#');
  if (hash != nullptr) {
    strcpy(row.variant, hash);
    *hash = '\0';
  }
  if (token1[0] == '\0') return;
  strcpy(row.name, token1);
  const bool found = store_->Select(&row);
  if (!found) ResetRow(&row);
  if (n >= 2) CopyText(row.valueType, sizeof row.valueType, valueType);
  if (n >= 3) CopyText(row.valueClass, sizeof row.valueClass, valueClass);
  if (n >= 5) row.length = length;
  if (n >= 6) row.precision = precision;
  if (n >= 7) CopyText(row.text1, sizeof row.text1, text1);
  if (n >= 8) CopyText(row.text2, sizeof row.text2, text2);
  if (n >= 9) CopyText(row.text3, sizeof row.text3, text3);
  row.falseFlag = n >= 4 && strcmp(token4, "FALSE") == 0 ? 1 : 0;
  if (strcmp(row.valueType, "FLOAT") != 0) row.precision = -1;
  bool ok;
  if (found) {
    ok = store_->Update(row);
  } else {
    row.bindCount = -1;
    ok = store_->Insert(row);
  }
  if (!ok) failed_ = true;
}

int StraightforwardReader::Find(const char* key, const char** valueType,
                                const char** text1, const char** text2,
                                const char** text3, int* precision) {
  tries_ = 0;
  if (key == nullptr || !open_) return 0;
  char name[64];
  CopyText(name, sizeof name, key);
  char variant[64] = {0};
  char* hash = strrchr(name, '#');
  if (hash != nullptr) {
    strcpy(variant, hash);
    *hash = '\0';
  }
  const char* tail = name;
  for (;;) {
    memset(&result_, 0, sizeof result_);
    strcpy(result_.name, tail);
    strcpy(result_.variant, variant);
    ++tries_;
    if (store_->Select(&result_) && result_.valueType[0] != '\0') break;
    const char* dot = strchr(tail, '.');
    if (dot == nullptr) return 0;
    tail = dot + 1;
  }
  *valueType = result_.valueType;
  *text1 = result_.text1;
  *text2 = result_.text2;
  *text3 = result_.text3;
  *precision = result_.precision;
  return 1;
}

// --- std::unordered_map ---

std::string MapStore::Key(const Row& row) {
  std::string key(row.name);
  key += '\0';
  key += row.variant;
  return key;
}

bool MapStore::Select(Row* row) {
  auto it = rows_.find(Key(*row));
  if (it == rows_.end()) return false;
  *row = it->second;
  return true;
}

bool MapStore::Insert(const Row& row) {
  return rows_.emplace(Key(row), row).second;
}

bool MapStore::Update(const Row& row) {
  auto it = rows_.find(Key(row));
  if (it == rows_.end()) return false;
  it->second = row;
  return true;
}

// --- SQLite ---

SqliteStore::~SqliteStore() {
  sqlite3_finalize(select_);
  sqlite3_finalize(insert_);
  sqlite3_finalize(update_);
  if (db_ != nullptr) sqlite3_close(db_);
}

bool SqliteStore::Exec(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqliteStore::Open() {
  if (sqlite3_open(":memory:", &db_) != SQLITE_OK) return false;
  if (!Exec(
          "CREATE TABLE definitions (name TEXT NOT NULL, variant TEXT NOT NULL, "
          "valueType TEXT, valueClass TEXT, length INTEGER, precision INTEGER, "
          "bindCount INTEGER, falseFlag INTEGER, text1 TEXT, text2 TEXT, text3 TEXT)") ||
      !Exec("CREATE UNIQUE INDEX definitions_key ON definitions (name, variant)")) {
    return false;
  }
  return sqlite3_prepare_v2(db_,
                            "SELECT valueType, valueClass, length, precision, bindCount, "
                            "falseFlag, text1, text2, text3 FROM definitions "
                            "WHERE name = ?1 AND variant = ?2",
                            -1, &select_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_,
                            "INSERT INTO definitions VALUES "
                            "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                            -1, &insert_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(
             db_,
             "UPDATE definitions SET valueType = ?3, valueClass = ?4, "
             "length = ?5, precision = ?6, bindCount = ?7, falseFlag = ?8, "
             "text1 = ?9, text2 = ?10, text3 = ?11 "
             "WHERE name = ?1 AND variant = ?2",
             -1, &update_, nullptr) == SQLITE_OK;
}

void SqliteStore::Clear() {
  Exec("DELETE FROM definitions");
}

// One transaction for the whole load, as any user of SQLite learns to do.
void SqliteStore::BeginLoad() {
  Exec("BEGIN");
}

void SqliteStore::EndLoad() {
  Exec("COMMIT");
}

namespace {

void ColumnText(sqlite3_stmt* statement, int column, char* out, size_t size) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  memset(out, 0, size);
  if (text != nullptr) strncpy(out, reinterpret_cast<const char*>(text), size - 1);
}

void BindRow(sqlite3_stmt* statement, const Row& row) {
  sqlite3_bind_text(statement, 1, row.name, -1, SQLITE_STATIC);
  sqlite3_bind_text(statement, 2, row.variant, -1, SQLITE_STATIC);
  sqlite3_bind_text(statement, 3, row.valueType, -1, SQLITE_STATIC);
  sqlite3_bind_text(statement, 4, row.valueClass, -1, SQLITE_STATIC);
  sqlite3_bind_int(statement, 5, row.length);
  sqlite3_bind_int(statement, 6, row.precision);
  sqlite3_bind_int(statement, 7, row.bindCount);
  sqlite3_bind_int(statement, 8, row.falseFlag);
  sqlite3_bind_text(statement, 9, row.text1, -1, SQLITE_STATIC);
  sqlite3_bind_text(statement, 10, row.text2, -1, SQLITE_STATIC);
  sqlite3_bind_text(statement, 11, row.text3, -1, SQLITE_STATIC);
}

}  // namespace

bool SqliteStore::Select(Row* row) {
  sqlite3_bind_text(select_, 1, row->name, -1, SQLITE_STATIC);
  sqlite3_bind_text(select_, 2, row->variant, -1, SQLITE_STATIC);
  const bool found = sqlite3_step(select_) == SQLITE_ROW;
  if (found) {
    ColumnText(select_, 0, row->valueType, sizeof row->valueType);
    ColumnText(select_, 1, row->valueClass, sizeof row->valueClass);
    row->length = sqlite3_column_int(select_, 2);
    row->precision = sqlite3_column_int(select_, 3);
    row->bindCount = sqlite3_column_int(select_, 4);
    row->falseFlag = sqlite3_column_int(select_, 5);
    ColumnText(select_, 6, row->text1, sizeof row->text1);
    ColumnText(select_, 7, row->text2, sizeof row->text2);
    ColumnText(select_, 8, row->text3, sizeof row->text3);
  }
  sqlite3_reset(select_);
  return found;
}

bool SqliteStore::Insert(const Row& row) {
  BindRow(insert_, row);
  const bool ok = sqlite3_step(insert_) == SQLITE_DONE;
  sqlite3_reset(insert_);
  return ok;
}

bool SqliteStore::Update(const Row& row) {
  BindRow(update_, row);
  const bool ok = sqlite3_step(update_) == SQLITE_DONE;
  sqlite3_reset(update_);
  return ok;
}

}  // namespace fyl_bench

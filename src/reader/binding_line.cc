#include "reader/binding_line.h"

#include <string.h>

#include "reader/token_scanner.h"

namespace fyl {

bool ScanBindingLine(const Line& line, BindingLine* out) {
  const char* text = line.text;
  const char* end = text + line.length;
  const char* equals = (const char*)memchr(text, '=', line.length);
  if (equals == nullptr || equals == text || equals + 1 == end) return false;

  size_t nameLength = (size_t)(equals - text);
  out->nameTooLong = nameLength > kNameSize - 1;
  if (out->nameTooLong) nameLength = kNameSize - 1;
  memset(out->name, 0, sizeof out->name);
  memcpy(out->name, text, nameLength);
  while (nameLength > 1 && IsSpace((unsigned char)out->name[nameLength - 1])) {
    out->name[--nameLength] = '\0';
  }

  const char* items = equals + 1;
  while (items < end && IsSpace((unsigned char)*items)) ++items;
  out->items = items;
  out->itemsEnd = end;
  return true;
}

bool ItemScanner::Next(const char** text, size_t* length, bool* quoted) {
  if (done_) return false;
  const char* start = pos_;
  const char* p = start;
  bool isQuoted = nextQuoted_;
  if (isQuoted) {
    while (p < end_ && *p != '"') ++p;
  } else {
    while (p < end_ && *p != ',' && *p != '"') ++p;
  }
  if (p == start) {
    done_ = true;
    return false;
  }
  *text = start;
  *length = (size_t)(p - start);
  *quoted = isQuoted;
  if (p >= end_) {
    done_ = true;
    return true;
  }
  pos_ = isQuoted ? p + 1 : p;
  const char* run = pos_;
  while (pos_ < end_ && (IsSpace((unsigned char)*pos_) || *pos_ == ',' || *pos_ == '"')) {
    ++pos_;
  }
  nextQuoted_ = pos_ > run && pos_[-1] == '"';
  return true;
}

size_t StripBrackets(const char* item, size_t length, char* out) {
  size_t kept = 0;
  bool inside = false;
  for (size_t i = 0; i < length; ++i) {
    char c = item[i];
    if (inside) {
      if (c == ']') inside = false;
    } else if (c == '[') {
      inside = true;
    } else if (c != '.' || (kept > 0 && out[kept - 1] != '.')) {
      out[kept++] = c;
    }
  }
  out[kept] = '\0';
  return kept;
}

}  // namespace fyl

#include "reader/include_line.h"

#include <stdio.h>
#include <string.h>

#include "reader/token_scanner.h"

namespace fyl {
namespace {

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

// Whether the `length` characters at `name` spell `word`, in any case.
bool SpellsNoCase(const char* name, size_t length, const char* word) {
  size_t i = 0;
  for (; i < length && word[i] != '\0'; ++i) {
    if (Upper(name[i]) != word[i]) return false;
  }
  return i == length && word[i] == '\0';
}

bool IsSuperscriptDigit(unsigned char c) {
  return c == 0xB9 || c == 0xB2 || c == 0xB3;  // 1, 2, 3 in Windows-1252 and Latin-1
}

// The digit of COM1, LPT1 and their kin: 1 to 9, or a superscript 1, 2 or
// 3, in the ANSI code page (one byte) or in UTF-8 (two).
bool IsPortDigit(const unsigned char* digit, size_t length) {
  if (length == 1)
    return (digit[0] >= '1' && digit[0] <= '9') || IsSuperscriptDigit(digit[0]);
  return length == 2 && digit[0] == 0xC2 && IsSuperscriptDigit(digit[1]);
}

bool IsDeviceName(const char* name, size_t length) {
  static const char* const kNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* word : kNames) {
    if (SpellsNoCase(name, length, word)) return true;
  }
  if (length < 4) return false;
  if (!SpellsNoCase(name, 3, "COM") && !SpellsNoCase(name, 3, "LPT")) return false;
  return IsPortDigit((const unsigned char*)name + 3, length - 3);
}

}  // namespace

const char* FindWindowsDeviceName(const char* path, size_t* length) {
  // The last component: after the last slash or backslash, or after the
  // drive of a path such as "C:nul".
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/') name = p + 1;
  }
  if (name == path && path[0] != '\0' && path[1] == ':') name = path + 2;
  // Windows judges the part before the first dot (or colon, as in "COM1:"),
  // without the blanks that end it: "nul.fyl", "Aux .fyl. " and "con" alike.
  const char* end = name;
  while (*end != '\0' && *end != '.' && *end != ':') ++end;
  while (end > name && end[-1] == ' ') --end;
  if (!IsDeviceName(name, (size_t)(end - name))) return nullptr;
  *length = (size_t)(end - name);
  return name;
}

bool TakeIncludePath(const Line& line, char* out) {
  // "[INCLUDE %[^]]": whitespace after the marker word is skipped, then the
  // path is everything up to the first "]", the line end included.
  const char* p = line.text + 8;
  const char* end = line.text + line.length;
  while (p < end && IsSpace((unsigned char)*p)) ++p;
  bool newlineInPath = line.newline;
  if (p == end) newlineInPath = false;  // the newline was skipped as whitespace
  const char* close = (const char*)memchr(p, ']', (size_t)(end - p));
  size_t length;
  if (close != nullptr) {
    length = (size_t)(close - p);
    newlineInPath = false;
  } else {
    length = (size_t)(end - p);
  }
  if (length == 0 && !newlineInPath) return false;
  memcpy(out, p, length);
  if (newlineInPath) out[length++] = '\n';
  out[length] = '\0';
  return true;
}

}  // namespace fyl

#include "reader/token_scanner.h"

#include <limits.h>
#include <string.h>

namespace fyl {

bool ScanWord(Cursor* cursor, char* out, int width) {
  cursor->SkipSpace();
  const char* start = cursor->pos;
  const char* limit = cursor->end - start > width ? start + width : cursor->end;
  const char* p = start;
  while (p < limit && !IsSpace((unsigned char)*p)) ++p;
  if (p == start) return false;
  size_t length = (size_t)(p - start);
  memcpy(out, start, length);
  out[length] = '\0';
  cursor->pos = p;
  return true;
}

bool ScanNumber(Cursor* cursor, int32_t* out) {
  cursor->SkipSpace();
  const char* p = cursor->pos;
  const char* end = cursor->end;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  if (p >= end || *p < '0' || *p > '9') return false;
  // Accumulate the magnitude with headroom above INT32_MAX + 1, then clamp.
  int64_t magnitude = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    if (magnitude <= (int64_t)INT32_MAX + 1) magnitude = magnitude * 10 + (*p - '0');
  }
  if (negative) {
    *out = magnitude > (int64_t)INT32_MAX + 1 ? INT32_MIN : (int32_t)(-magnitude);
  } else {
    *out = magnitude > INT32_MAX ? INT32_MAX : (int32_t)magnitude;
  }
  cursor->pos = p;
  return true;
}

int ScanDefinitionTokens(Cursor* cursor, DefinitionRow* row, char* token4) {
  if (!ScanWord(cursor, row->valueType, kWordSize - 1)) return 0;
  if (!ScanWord(cursor, row->valueClass, kWordSize - 1)) return 1;
  if (!ScanWord(cursor, token4, kWordSize - 1)) return 2;
  if (!ScanNumber(cursor, &row->length)) return 3;
  if (!ScanNumber(cursor, &row->precision)) return 4;
  if (!ScanWord(cursor, row->text1, kTextSize - 1)) return 5;
  if (!ScanWord(cursor, row->text2, kTextSize - 1)) return 6;
  if (!ScanWord(cursor, row->text3, kTextSize - 1)) return 7;
  return 8;
}

int ScanDefinitionLine(const char* text, size_t length, char* name, DefinitionRow* row,
                       char* token4) {
  Cursor cursor = {text, text + length};
  if (!ScanWord(&cursor, name, kNameSize - 1)) return 0;
  return 1 + ScanDefinitionTokens(&cursor, row, token4);
}

}  // namespace fyl

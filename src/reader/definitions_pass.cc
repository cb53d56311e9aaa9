#include <string.h>

#include "dbfast.h"
#include "reader/line_kinds.h"
#include "reader/passes.h"
#include "reader/token_scanner.h"

namespace fyl {

void ApplyDefinitionLine(LoadContext* context, const Line& line) {
  char name[kNameSize];
  char variant[kNameSize];
  char token4[kWordSize];
  memset(name, 0, sizeof name);
  memset(variant, 0, sizeof variant);
  token4[0] = '\0';

  Cursor cursor = {line.text, line.text + line.length};
  if (!ScanWord(&cursor, name, kNameSize - 1)) return;  // only whitespace
  char* hash = strrchr(name, '#');
  if (hash != nullptr) {
    strcpy(variant, hash);
    memset(hash, 0, (size_t)(name + sizeof name - hash));
  }
  if (name[0] == '\0') return;

  DefinitionRow row;
  memcpy(row.name, name, sizeof name);
  memcpy(row.variant, variant, sizeof variant);
  bool found = dbf_select(*context->index, &row) == 0;
  if (!found) ResetRow(&row);
  ScanDefinitionTokens(&cursor, &row, token4);
  if (strcmp(row.variant, variant) != 0) return;
  row.falseFlag = strcmp(token4, "FALSE") == 0 ? 1 : 0;
  if (strcmp(row.valueType, "FLOAT") != 0) row.precision = -1;
  int failed;
  if (found) {
    failed = dbf_update(*context->index, &row);
  } else {
    row.bindCount = -1;
    failed = dbf_insert(*context->table, &row);
  }
  if (failed != 0) context->storeFailed = true;
}

void DefinitionsPass(LoadContext* context, LineReader* lines) {
  Line line;
  while (!context->storeFailed && lines->Next(&line)) {
    if (IsCommentLine(line) || IsShortLine(line) || IsIncludeLine(line)) continue;
    if (IsBindingsHeader(line)) return;
    ApplyDefinitionLine(context, line);
  }
}

}  // namespace fyl

#include <string.h>

#include "dbfast.h"
#include "reader/line_kinds.h"
#include "reader/passes.h"
#include "reader/read_observer.h"
#include "reader/token_scanner.h"

namespace fyl {
namespace {

// Tells the observer what the line did, with a scan of the line that reports
// its tokens (the same scan again: the pass's own scan reports nothing).
void ObserveDefinition(LoadContext* context, const Line& line, DefinitionWrite write,
                       const DefinitionRow* before, const DefinitionRow* after) {
  char name[kNameSize];
  char flagToken[kWordSize];
  DefinitionRow scratch;
  ResetRow(&scratch);
  DefinitionScan scan;
  ScanDefinitionLine(line.text, line.length, name, &scratch, flagToken, &scan);
  context->observer->DefinitionApplied(line, scan, write, before, after);
}

}  // namespace

void ApplyDefinitionLine(LoadContext* context, const Line& line, DefinitionRow* working) {
  // Token 1 goes straight into the row's key: the name up to its last "#",
  // the variant from there. What stands behind a terminator does not count
  // for the store, but it is never left undefined: the pass's working row is
  // cleared once, and every line leaves only text behind.
  DefinitionRow& row = *working;
  char flagToken[kWordSize] = {0};

  Cursor cursor = {line.text, line.text + line.length};
  const char* start = SkipSpaces(cursor.pos, cursor.end);
  if (!ScanWord(&cursor, row.name, kNameSize - 1)) {  // only whitespace
    if (context->observer) {
      ObserveDefinition(context, line, kDefinesNothing, nullptr, nullptr);
    }
    return;
  }
  const size_t length = (size_t)(cursor.pos - start);
  const char* hash = FindVariantSuffix(row.name, length);
  if (hash != nullptr) {
    const size_t at = (size_t)(hash - row.name);
    memcpy(row.variant, hash, length - at + 1);
    row.name[at] = '\0';
  } else {
    row.variant[0] = '\0';
  }
  if (row.name[0] == '\0') {
    if (context->observer) {
      ObserveDefinition(context, line, kDefinesNothing, nullptr, nullptr);
    }
    return;
  }

  // A select that finds the row writes every column, the key as it stands.
  bool found = dbf_select(*context->index, &row) == 0;
  if (!found) ResetRow(&row);
  DefinitionRow before;
  if (context->observer && found) before = row;
  ScanDefinitionTokens(&cursor, &row, flagToken);
  // Both texts are 16 bytes, defined to the end: "FALSE" and "FLOAT" with
  // their terminators compare as whole words.
  row.falseFlag = memcmp(flagToken, "FALSE", 6) == 0 ? 1 : 0;
  if (memcmp(row.valueType, "FLOAT", 6) != 0) row.precision = -1;
  int failed;
  if (found) {
    failed = dbf_update(*context->index, &row);
  } else {
    row.bindCount = -1;
    failed = dbf_insert(*context->table, &row);
  }
  if (failed != 0) context->storeFailed = true;
  if (context->observer) {
    DefinitionWrite write = found ? kRowUpdated : kRowInserted;
    if (failed != 0) write = kWriteFailed;
    ObserveDefinition(context, line, write, found ? &before : nullptr, &row);
  }
}

void DefinitionsPass(LoadContext* context, LineReader* lines) {
  DefinitionRow working;
  memset(&working, 0, sizeof working);
  Line line;
  while (!context->storeFailed && lines->Next(&line)) {
    if (IsCommentLine(line) || IsShortLine(line) || IsIncludeLine(line)) continue;
    if (IsBindingsHeader(line)) return;
    ApplyDefinitionLine(context, line, &working);
  }
}

}  // namespace fyl

#include "reader/definition_file_reader.h"

#include "dbfast.h"
#include "reader/filter.h"
#include "reader/line_kinds.h"
#include "reader/passes.h"
#include "table/definition_row.h"

namespace fyl {
namespace {

// Creates the table and index the object lacks, or empties the table.
bool SetUpTable(LoadContext* context) {
  if (*context->table == nullptr) {
    *context->table = dbf_createtable(kTableOptions, kDefinitionColumns);
    if (*context->table == nullptr) return false;
  } else {
    dbf_cleartable(*context->table);
  }
  if (*context->index == nullptr) {
    *context->index = dbf_createindex(*context->table, kIndexOptions, kKeyColumns);
    if (*context->index == nullptr) return false;
  }
  return true;
}

// Up to the bindings header; false when the file has none.
bool HeaderPass(LoadContext* context, LineReader* lines, int nested) {
  Line line;
  while (lines->Next(&line)) {
    if (IsCommentLine(line)) continue;
    if (IsBindingsHeader(line)) return true;
    if (nested || !IsIncludeLine(line)) continue;
    HandleIncludeLine(context, line);
  }
  return false;
}

int ReadPasses(LoadContext* context, const FileText& file, int nested) {
  LineReader lines(file);
  if (!HeaderPass(context, &lines, nested)) return 0;
  if (context->storeFailed) return 0;
  BindingsPass(context, &lines);
  lines.Rewind();
  DefinitionsPass(context, &lines);
  return context->storeFailed ? 0 : 1;
}

int ReadTopLevel(LoadContext* context, const char* path) {
  if (path == nullptr) return 0;
  FileText file;
  if (!ReadWholeFile(path, &file)) return 0;
  int result = 0;
  if (SetUpTable(context)) {
    context->topPath = path;
    context->storeFailed = false;
    result = ReadPasses(context, file, 0);
  }
  FreeFileText(&file);
  return result;
}

}  // namespace

int ReadDefinitionFile(LoadContext* context, const char* path, int nested) {
  if (nested) {
    FileText file;
    if (!ReadWholeFile(path, &file)) return 1;
    int result = ReadPasses(context, file, 1);
    FreeFileText(&file);
    return result;
  }
  char* copy = nullptr;
  if (context->filter != nullptr && context->filter[0] != '\0') {
    copy = CopyFilterList(context->filter);
    if (copy == nullptr) return 0;
  }
  context->filterCopy = copy;
  int result = ReadTopLevel(context, path);
  context->filterCopy = nullptr;
  FreeFilterList(copy);
  return result;
}

}  // namespace fyl

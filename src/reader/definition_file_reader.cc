#include "reader/definition_file_reader.h"

#include "dbfast.h"
#include "reader/filter.h"
#include "reader/line_kinds.h"
#include "reader/passes.h"
#include "reader/read_observer.h"
#include "table/definition_row.h"

namespace fyl {
namespace {

// The observer's report of a header-section line that is neither a comment,
// the bindings header nor an include line the read acts on.
void ObserveHeaderLine(LoadContext* context, const LineReader& lines, const Line& line,
                       int nested) {
  if (nested && IsIncludeLine(line)) {
    ObserveLine(context, lines, kHeaderPass, line, kIncludeLine);
    context->observer->IncludeLine(line, kIncludeInIncludedFile, nullptr, nullptr,
                                   nullptr);
  } else {
    ObserveLine(context, lines, kHeaderPass, line, kDefinitionLine);
  }
}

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

// Up to the bindings header; false when the file has none, or when the load
// failed in a file that an include line read. Only lines that start with "["
// do anything here (comment lines never do), so without an observer the pass
// goes from one such line to the next.
bool HeaderPass(LoadContext* context, LineReader* lines, int nested) {
  Line line;
  for (;;) {
    if (context->observer == nullptr) lines->SkipToLineStartingWith('[');
    if (!lines->Next(&line)) break;
    if (IsCommentLine(line)) {
      if (context->observer) {
        ObserveLine(context, *lines, kHeaderPass, line, kCommentLine);
      }
      continue;
    }
    if (IsBindingsHeader(line)) {
      if (context->observer) {
        ObserveLine(context, *lines, kHeaderPass, line, kBindingsHeaderLine);
      }
      return true;
    }
    if (nested || !IsIncludeLine(line)) {
      if (context->observer) ObserveHeaderLine(context, *lines, line, nested);
      continue;
    }
    if (context->observer) ObserveLine(context, *lines, kHeaderPass, line, kIncludeLine);
    HandleIncludeLine(context, line);
    if (LoadFailed(*context)) return false;
  }
  if (context->observer) context->observer->NoBindingsHeader(lines->LinesRead());
  return false;
}

int ReadPasses(LoadContext* context, const FileText& file, int nested) {
  if (context->observer) {
    ByteOrderMark mark = FindByteOrderMark(file);
    if (mark != kNoByteOrderMark) context->observer->ByteOrderMarkFound(mark);
  }
  LineReader lines(file);
  if (!HeaderPass(context, &lines, nested)) return 0;
  BindingsPass(context, &lines);
  lines.Rewind();
  DefinitionsPass(context, &lines);
  return LoadFailed(*context) ? 0 : 1;
}

int ReadTopLevel(LoadContext* context, const char* path) {
  if (path == nullptr) return 0;
  FileText file;
  if (ReadWholeFile(path, &file) != kFileRead) {
    if (context->observer) context->observer->FileFailed(path, 0);
    return 0;
  }
  if (context->observer) context->observer->FileOpened(path, 0);
  int result = 0;
  if (SetUpTable(context)) {
    context->topPath = path;
    context->storeFailed = false;
    context->readFailed = false;
    result = ReadPasses(context, file, 0);
  }
  FreeFileText(&file);
  if (context->observer) context->observer->FileClosed(path, 0, result);
  return result;
}

}  // namespace

int ReadIncludedFile(LoadContext* context, const char* path, const FileText& file) {
  if (context->observer) context->observer->FileOpened(path, 1);
  int result = ReadPasses(context, file, 1);
  if (context->observer) context->observer->FileClosed(path, 1, result);
  return result;
}

int ReadDefinitionFile(LoadContext* context, const char* path, int nested) {
  if (nested) {
    FileText file;
    FileReadResult read = ReadWholeFile(path, &file);
    if (read == kFileNotFound) return 1;
    if (read == kFileReadFailed) {
      if (context->observer) context->observer->FileFailed(path, 1);
      context->readFailed = true;
      return 0;
    }
    int result = ReadIncludedFile(context, path, file);
    FreeFileText(&file);
    return result;
  }
  FilterList* copy = nullptr;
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

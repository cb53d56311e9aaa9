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
                       bool nested) {
  if (nested && IsIncludeLine(line)) {
    ObserveLine(context, lines, kHeaderPass, line, kIncludeLine);
    context->observer->IncludeLine(line, kIncludeInIncludedFile, nullptr, nullptr,
                                   nullptr);
  } else {
    ObserveLine(context, lines, kHeaderPass, line, kDefinitionLine);
  }
}

// Creates the table and index the object lacks, or empties the table.
bool SetUpTable(void** table, void** index) {
  if (*table == nullptr) {
    *table = dbf_createtable(kTableOptions, kDefinitionColumns);
    if (*table == nullptr) return false;
  } else {
    dbf_cleartable(*table);
  }
  if (*index == nullptr) {
    *index = dbf_createindex(*table, kIndexOptions, kKeyColumns);
    if (*index == nullptr) return false;
  }
  return true;
}

// Up to the bindings header; false when the file has none, or when the load
// failed in a file that an include line read. Only lines that start with "["
// do anything here (comment lines never do), so without an observer the pass
// goes from one such line to the next.
bool HeaderPass(LoadContext* context, LineReader* lines, bool nested) {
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

// The passes over one file; true unless the file has no bindings header or
// the load failed.
bool ReadPasses(LoadContext* context, const FileText& file, bool nested) {
  if (context->observer) {
    ByteOrderMark mark = FindByteOrderMark(file);
    if (mark != kNoByteOrderMark) context->observer->ByteOrderMarkFound(mark);
  }
  LineReader lines(file);
  if (!HeaderPass(context, &lines, nested)) return false;
  BindingsPass(context, &lines);
  lines.Rewind();
  DefinitionsPass(context, &lines);
  return !LoadFailed(*context);
}

bool ReadTopLevel(void** table, void** index, const char* filter,
                  const FilterList* filterCopy, const char* path,
                  ReadObserver* observer) {
  FileText file;
  if (ReadWholeFile(path, &file) != kFileRead) {
    if (observer) observer->FileFailed(path, 0);
    return false;
  }
  if (observer) observer->FileOpened(path, 0);
  bool read = false;
  if (SetUpTable(table, index)) {
    LoadContext context(*table, *index, filter, filterCopy, path, observer);
    read = ReadPasses(&context, file, false);
  }
  FreeFileText(&file);
  if (observer) observer->FileClosed(path, 0, read ? 1 : 0);
  return read;
}

}  // namespace

void ReadIncludedFile(LoadContext* context, const char* path, const FileText& file) {
  if (context->observer) context->observer->FileOpened(path, 1);
  bool read = ReadPasses(context, file, true);
  if (context->observer) context->observer->FileClosed(path, 1, read ? 1 : 0);
}

bool ReadDefinitionFile(void** table, void** index, const char* filter, const char* path,
                        ReadObserver* observer) {
  FilterList* copy = nullptr;
  if (filter != nullptr && filter[0] != '\0') {
    copy = CopyFilterList(filter);
    if (copy == nullptr) return false;
  }
  bool read = path != nullptr && ReadTopLevel(table, index, filter, copy, path, observer);
  FreeFilterList(copy);
  return read;
}

}  // namespace fyl

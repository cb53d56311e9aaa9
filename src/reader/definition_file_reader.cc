#include "reader/definition_file_reader.h"

#include "dbfast.h"
#include "reader/filter.h"
#include "reader/line_kinds.h"
#include "reader/passes.h"
#include "reader/read_listener.h"
#include "table/definition_row.h"

namespace fyl {
namespace {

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
// do anything here (comment lines never do), so unless the listener hears
// every line the pass goes from one such line to the next.
template <class Listener>
bool HeaderPass(LoadContext<Listener>* context, LineReader* lines, bool nested) {
  Listener* listener = context->listener;
  Line line;
  for (;;) {
    if (!Listener::kHearsEveryLine) lines->SkipToLineStartingWith('[');
    if (!lines->Next(&line)) break;
    if (IsCommentLine(line)) {
      listener->LineRead(*lines, kHeaderPass, line, kCommentLine);
      continue;
    }
    if (IsBindingsHeader(line)) {
      listener->LineRead(*lines, kHeaderPass, line, kBindingsHeaderLine);
      return true;
    }
    if (!IsIncludeLine(line)) {
      listener->LineRead(*lines, kHeaderPass, line, kDefinitionLine);
      continue;
    }
    listener->LineRead(*lines, kHeaderPass, line, kIncludeLine);
    if (nested) {
      listener->IncludeLine(line, kIncludeInIncludedFile, nullptr, nullptr, nullptr);
      continue;
    }
    HandleIncludeLine(context, line);
    if (LoadFailed(*context)) return false;
  }
  listener->NoBindingsHeader(*lines);
  return false;
}

// The passes over one file; true unless the file has no bindings header or
// the load failed.
template <class Listener>
bool ReadPasses(LoadContext<Listener>* context, const FileText& file, bool nested) {
  context->listener->FileStarts(file);
  LineReader lines(file);
  if (!HeaderPass(context, &lines, nested)) return false;
  BindingsPass(context, &lines);
  lines.Rewind();
  DefinitionsPass(context, &lines);
  return !LoadFailed(*context);
}

template <class Listener>
bool ReadTopLevel(void** table, void** index, const char* filter,
                  const FilterList* filterCopy, const char* path, Listener* listener) {
  FileText file;
  if (ReadWholeFile(path, &file) != kFileRead) {
    listener->FileFailed(path, false);
    return false;
  }
  listener->FileOpened(path, false);
  bool read = false;
  if (SetUpTable(table, index)) {
    LoadContext<Listener> context(*table, *index, filter, filterCopy, path, listener);
    read = ReadPasses(&context, file, false);
  }
  FreeFileText(&file);
  listener->FileClosed(path, false, read);
  return read;
}

}  // namespace

template <class Listener>
void ReadIncludedFile(LoadContext<Listener>* context, const char* path,
                      const FileText& file) {
  context->listener->FileOpened(path, true);
  bool read = ReadPasses(context, file, true);
  context->listener->FileClosed(path, true, read);
}

template <class Listener>
bool ReadDefinitionFile(void** table, void** index, const char* filter, const char* path,
                        Listener* listener) {
  FilterList* filterCopy = nullptr;
  if (filter != nullptr && filter[0] != '\0') {
    filterCopy = CopyFilterList(filter);
    if (filterCopy == nullptr) return false;
  }
  bool read =
      path != nullptr && ReadTopLevel(table, index, filter, filterCopy, path, listener);
  FreeFilterList(filterCopy);
  return read;
}

template void ReadIncludedFile(LoadContext<NullListener>*, const char*, const FileText&);
template void ReadIncludedFile(LoadContext<ObserverListener>*, const char*,
                               const FileText&);
template bool ReadDefinitionFile(void**, void**, const char*, const char*, NullListener*);
template bool ReadDefinitionFile(void**, void**, const char*, const char*,
                                 ObserverListener*);

}  // namespace fyl

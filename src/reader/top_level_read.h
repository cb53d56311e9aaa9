// The bodies of ReadDefinitionFile and ReadIncludedFile
// (definition_file_reader.h): the frame around the passes.

#ifndef FYL_READER_TOP_LEVEL_READ_H_
#define FYL_READER_TOP_LEVEL_READ_H_

#include "lookup/key_filter.h"
#include "reader/filter.h"
#include "reader/line_kinds.h"
#include "reader/passes.h"

namespace fyl {

// Moves to the bindings header that the first read found and reads it; false
// when the file has none, or when it is no longer there (the file changed
// since), which fails the load.
template <class Listener>
bool ReadBindingsHeader(LoadContext<Listener>* context, InputFile* file) {
  LineReader* lines = file->lines();
  const FileSurvey& survey = file->survey();
  if (!survey.hasBindingsHeader) {
    context->listener->NoBindingsHeader(*lines);
    return false;
  }
  lines->Seek(survey.bindingsHeaderOffset);
  Line line;
  if (!lines->Next(&line) || !IsBindingsHeader(line)) {
    if (!lines->Failed()) context->listener->FileChanged();
    context->readFailed = true;
    return false;
  }
  return true;
}

// Up to the bindings header; false when the file has none, or when the load
// failed in a file that an include line read. Only lines that start with "["
// do anything here (comment lines never do), and of those only the include
// lines of a top-level read: unless the listener hears every line, the pass
// goes from one such line to the next, and from the last include line
// straight to the bindings header.
template <class Listener>
bool HeaderPass(LoadContext<Listener>* context, InputFile* file, bool nested) {
  Listener* listener = context->listener;
  LineReader* lines = file->lines();
  long includesLeft = nested ? 0 : file->survey().includeLines;
  if (!Listener::kHearsEveryLine && includesLeft == 0) {
    return ReadBindingsHeader(context, file);
  }
  Line line;
  for (;;) {
    if (!Listener::kHearsEveryLine) lines->SkipToLineStartingWith('[');
    if (!lines->Next(&line)) break;
    const LineKind kind = HeaderSectionKind(line);
    listener->LineRead(*lines, kHeaderPass, line, kind);
    if (kind == kBindingsHeaderLine) return true;
    if (kind != kIncludeLine) continue;
    if (nested) {
      listener->IncludeLine(line, kIncludeInIncludedFile, nullptr, nullptr, nullptr);
      continue;
    }
    HandleIncludeLine(context, line);
    if (LoadFailed(*context)) return false;
    if (!Listener::kHearsEveryLine && --includesLeft == 0) {
      return ReadBindingsHeader(context, file);
    }
  }
  if (lines->Failed()) {
    context->readFailed = true;
    return false;
  }
  listener->NoBindingsHeader(*lines);
  return false;
}

// A pass that could not read the file again fails the load.
template <class Listener>
void CheckRead(LoadContext<Listener>* context, const LineReader& lines) {
  if (lines.Failed()) context->readFailed = true;
}

// The passes over one file; true unless the file has no bindings header or
// the load failed.
template <class Listener>
bool ReadPasses(LoadContext<Listener>* context, InputFile* file, bool nested) {
  context->listener->FileStarts(file->Head());
  LineReader* lines = file->lines();
  if (!HeaderPass(context, file, nested)) return false;
  BindingsPass(context, lines);
  CheckRead(context, *lines);
  if (LoadFailed(*context)) return false;
  file->StartDefinitionsPass();
  const unsigned long long headerAt = DefinitionsPass(context, lines);
  CheckRead(context, *lines);
  if (LoadFailed(*context)) return false;
  if (!file->PassesReadFirstVersion(headerAt)) {
    context->listener->FileChanged();
    context->readFailed = true;
    return false;
  }
  return true;
}

template <class Listener>
bool ReadTopLevel(void** table, void** index, ReadBuffers* buffers,
                  KeyFilterBuilder* keys, const char* filter,
                  const FilterList* filterCopy, const ReadSource& source,
                  Listener* listener) {
  const char* path = source.path;
  InputFile file;
  const FileReadResult opened = source.held != nullptr
                                    ? file.OpenHeld(*source.held, listener->Tap())
                                    : file.Open(path, &buffers->host, listener->Tap());
  if (opened != kFileRead) {
    listener->FileFailed(path, false);
    return false;
  }
  listener->FileOpened(path, false);
  bool read = false;
  // From here the table's rows change: the filter holds every key until the
  // passes are over, and then the keys they wrote, whatever the result.
  if (keys != nullptr) keys->Start();
  if (SetUpTable(table, index)) {
    LoadContext<Listener> context(*table, *index, keys, filter, filterCopy, path,
                                  &buffers->included, source.opener, listener);
    read = ReadPasses(&context, &file, false);
    if (keys != nullptr) keys->Build();
  }
  listener->FileClosed(path, false, read);
  return read;
}

template <class Listener>
void ReadIncludedFile(LoadContext<Listener>* context, const char* path, InputFile* file) {
  context->listener->FileOpened(path, true);
  bool read = ReadPasses(context, file, true);
  context->listener->FileClosed(path, true, read);
}

template <class Listener>
bool ReadDefinitionFile(void** table, void** index, ReadBuffers* buffers,
                        KeyFilterBuilder* keys, const char* filter,
                        const ReadSource& source, Listener* listener) {
  FilterList* filterCopy = nullptr;
  if (filter != nullptr && filter[0] != '\0') {
    filterCopy = CopyFilterList(filter);
    if (filterCopy == nullptr) return false;
  }
  bool read = source.path != nullptr && ReadTopLevel(table, index, buffers, keys, filter,
                                                     filterCopy, source, listener);
  FreeFilterList(filterCopy);
  return read;
}

}  // namespace fyl

#endif  // FYL_READER_TOP_LEVEL_READ_H_

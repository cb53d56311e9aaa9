// The body of HandleIncludeLine (passes.h), for definition_file_reader.h.

#ifndef FYL_READER_INCLUDE_HANDLER_H_
#define FYL_READER_INCLUDE_HANDLER_H_

#include <string.h>

#include "reader/include_line.h"
#include "reader/include_opener.h"
#include "reader/input_file.h"
#include "reader/load_context.h"
#include "reader/passes.h"

namespace fyl {

// The character that ends the directory of the including file.
#if defined(_WIN32)
const char kIncludeDirectorySeparator = '\\';
#else
const char kIncludeDirectorySeparator = '/';
#endif

// Opens one path tried for an include line: a text the load's opener holds
// under it, else the file at it (unless the opener opens no files).
template <class Listener>
FileReadResult OpenIncluded(LoadContext<Listener>* context, const char* path,
                            InputFile* file) {
  if (context->opener != nullptr) {
    HeldText held;
    if (context->opener->Held(path, &held))
      return file->OpenHeld(held, context->listener->Tap());
    if (!context->opener->OpensFiles()) return kFileNotFound;
  }
  return file->Open(path, context->includedBuffer, context->listener->Tap());
}

// Reads the file that an include line found, `file` as Open left it with
// `read`; a found file that cannot be read to its end fails the load.
template <class Listener>
void ReadFoundFile(LoadContext<Listener>* context, const char* path, FileReadResult read,
                   InputFile* file) {
  if (read == kFileReadFailed) {
    context->listener->FileFailed(path, true);
    context->readFailed = true;
    return;
  }
  ReadIncludedFile(context, path, file);
}

// Each path is opened once, and what opened is what is read: opening to test
// and then again to read would let the file change in between, and would use
// up the only writer of a pipe.
template <class Listener>
void HandleIncludeLine(LoadContext<Listener>* context, const Line& line) {
  Listener* listener = context->listener;
  char includePath[kLineBufferSize];
  if (!TakeIncludePath(line, includePath)) {
    listener->IncludeLine(line, kIncludeNoPath, "", nullptr, nullptr);
    return;
  }
#if defined(_WIN32)
  // Opening a device can block the load for ever (AUX, COM1) or read the
  // console; the path beside the including file ends in the same name.
  size_t deviceLength;
  if (FindWindowsDeviceName(includePath, &deviceLength) != nullptr) {
    listener->IncludeLine(line, kIncludeDeviceName, includePath, nullptr, nullptr);
    return;
  }
#endif
  InputFile file;
  FileReadResult read = OpenIncluded(context, includePath, &file);
  if (read != kFileNotFound) {
    listener->IncludeLine(line, kIncludeFoundAsWritten, includePath, nullptr,
                          includePath);
    ReadFoundFile(context, includePath, read, &file);
    return;
  }
  const char* includingPath = context->topPath;
  const char* separator = strrchr(includingPath, kIncludeDirectorySeparator);
  size_t directoryLength = 0;
  size_t pathLength = strlen(includePath);
  if (separator != nullptr) directoryLength = (size_t)(separator - includingPath) + 1;
  if (separator == nullptr || directoryLength + pathLength > kMaxLineLength) {
    listener->IncludeLine(line, kIncludeNotFound, includePath, nullptr, nullptr);
    return;
  }
  char combinedPath[kLineBufferSize];
  memcpy(combinedPath, includingPath, directoryLength);
  memcpy(combinedPath + directoryLength, includePath, pathLength + 1);
  read = OpenIncluded(context, combinedPath, &file);
  bool found = read != kFileNotFound;
  listener->IncludeLine(line, found ? kIncludeFoundBeside : kIncludeNotFound, includePath,
                        combinedPath, found ? combinedPath : nullptr);
  if (found) ReadFoundFile(context, combinedPath, read, &file);
}

}  // namespace fyl

#endif  // FYL_READER_INCLUDE_HANDLER_H_

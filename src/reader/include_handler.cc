#include <stdio.h>
#include <string.h>

#include "reader/definition_file_reader.h"
#include "reader/passes.h"
#include "reader/read_observer.h"
#include "reader/token_scanner.h"

namespace fyl {
namespace {

// The character that ends the directory of the including file.
#if defined(_WIN32)
const char kDirectorySeparator = '\\';
#else
const char kDirectorySeparator = '/';
#endif

bool CanOpen(const char* path) {
  FILE* file = fopen(path, "rb");
  if (file == nullptr) return false;
  fclose(file);
  return true;
}

}  // namespace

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

void HandleIncludeLine(LoadContext* context, const Line& line) {
  char includePath[kLineBufferSize];
  if (!TakeIncludePath(line, includePath)) {
    if (context->observer) {
      context->observer->IncludeLine(line, kIncludeNoPath, "", nullptr, nullptr);
    }
    return;
  }
  if (CanOpen(includePath)) {
    if (context->observer) {
      context->observer->IncludeLine(line, kIncludeFoundAsWritten, includePath, nullptr,
                                     includePath);
    }
    ReadDefinitionFile(context, includePath, 1);
    return;
  }
  const char* includingPath = context->topPath;
  const char* separator = strrchr(includingPath, kDirectorySeparator);
  size_t directoryLength = 0;
  size_t pathLength = strlen(includePath);
  if (separator != nullptr) directoryLength = (size_t)(separator - includingPath) + 1;
  if (separator == nullptr || directoryLength + pathLength > kMaxLineLength) {
    if (context->observer) {
      context->observer->IncludeLine(line, kIncludeNotFound, includePath, nullptr,
                                     nullptr);
    }
    return;
  }
  char combinedPath[kLineBufferSize];
  memcpy(combinedPath, includingPath, directoryLength);
  memcpy(combinedPath + directoryLength, includePath, pathLength + 1);
  bool found = CanOpen(combinedPath);
  if (context->observer) {
    context->observer->IncludeLine(line, found ? kIncludeFoundBeside : kIncludeNotFound,
                                   includePath, combinedPath,
                                   found ? combinedPath : nullptr);
  }
  if (found) ReadDefinitionFile(context, combinedPath, 1);
}

}  // namespace fyl

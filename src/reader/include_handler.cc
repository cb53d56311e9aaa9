#include <stdio.h>
#include <string.h>

#include "reader/definition_file_reader.h"
#include "reader/passes.h"
#include "reader/read_listener.h"
#include "reader/token_scanner.h"

namespace fyl {
namespace {

// The character that ends the directory of the including file.
#if defined(_WIN32)
const char kDirectorySeparator = '\\';
#else
const char kDirectorySeparator = '/';
#endif

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

// Whether the `length` characters at `name` spell `word`, in any case.
bool SpellsNoCase(const char* name, size_t length, const char* word) {
  size_t i = 0;
  for (; i < length && word[i] != '\0'; ++i) {
    if (Upper(name[i]) != word[i]) return false;
  }
  return i == length && word[i] == '\0';
}

bool IsSuperscriptDigit(unsigned char c) {
  return c == 0xB9 || c == 0xB2 || c == 0xB3;  // 1, 2, 3 in Windows-1252 and Latin-1
}

// The digit of COM1, LPT1 and their kin: 1 to 9, or a superscript 1, 2 or
// 3, in the ANSI code page (one byte) or in UTF-8 (two).
bool IsPortDigit(const unsigned char* digit, size_t length) {
  if (length == 1)
    return (digit[0] >= '1' && digit[0] <= '9') || IsSuperscriptDigit(digit[0]);
  return length == 2 && digit[0] == 0xC2 && IsSuperscriptDigit(digit[1]);
}

bool IsDeviceName(const char* name, size_t length) {
  static const char* const kNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* word : kNames) {
    if (SpellsNoCase(name, length, word)) return true;
  }
  if (length < 4) return false;
  if (!SpellsNoCase(name, 3, "COM") && !SpellsNoCase(name, 3, "LPT")) return false;
  return IsPortDigit((const unsigned char*)name + 3, length - 3);
}

}  // namespace

const char* FindWindowsDeviceName(const char* path, size_t* length) {
  // The last component: after the last slash or backslash, or after the
  // drive of a path such as "C:nul".
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/') name = p + 1;
  }
  if (name == path && path[0] != '\0' && path[1] == ':') name = path + 2;
  // Windows judges the part before the first dot (or colon, as in "COM1:"),
  // without the blanks that end it: "nul.fyl", "Aux .fyl. " and "con" alike.
  const char* end = name;
  while (*end != '\0' && *end != '.' && *end != ':') ++end;
  while (end > name && end[-1] == ' ') --end;
  if (!IsDeviceName(name, (size_t)(end - name))) return nullptr;
  *length = (size_t)(end - name);
  return name;
}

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

namespace {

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

}  // namespace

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
  const char* separator = strrchr(includingPath, kDirectorySeparator);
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

template void HandleIncludeLine(LoadContext<NullListener>*, const Line&);
template void HandleIncludeLine(LoadContext<ObserverListener>*, const Line&);

}  // namespace fyl

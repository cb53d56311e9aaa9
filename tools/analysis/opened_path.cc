#include "analysis/opened_path.h"

#include "analysis/text_escape.h"
#include "reader/file_open.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fyl_tool {

#if defined(_WIN32)
namespace {

// `path` read in `codePage`, as the wide API is to be given it (the path as
// it is when it has no such reading, which an empty one has not).
std::filesystem::path Reading(const std::string& path, UINT codePage, DWORD flags) {
  const int units = MultiByteToWideChar(codePage, flags, path.data(),
                                        static_cast<int>(path.size()), nullptr, 0);
  if (units <= 0) return std::filesystem::path(path);
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(codePage, flags, path.data(), static_cast<int>(path.size()),
                      &wide[0], units);
  return std::filesystem::path(wide);
}

}  // namespace
#endif

bool HoldsNonAscii(const std::string& path) {
  for (char c : path) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

size_t FirstNonUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    size_t length = Utf8Length(text, i);
    if (length == 0) return i;
    i += length;
  }
  return std::string::npos;
}

std::filesystem::path AsOpened(const std::string& path) {
#if defined(_WIN32)
  // Both readings through the code pages themselves, as fopen and the
  // library's wide open read the bytes: a narrow std::filesystem::path is
  // read by the C++ library's own conversion, which need not be that page.
  const std::filesystem::path ansi = Reading(path, CP_ACP, 0);
  std::error_code error;
  if (std::filesystem::exists(ansi, error) || !HoldsNonAscii(path) ||
      path.size() > fyl::kMaxUtf8PathLength || FirstNonUtf8(path) != std::string::npos) {
    return ansi;
  }
  return Reading(path, CP_UTF8, MB_ERR_INVALID_CHARS);
#else
  return path;
#endif
}

}  // namespace fyl_tool
